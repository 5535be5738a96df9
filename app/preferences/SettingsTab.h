#pragma once

#include <QList>
#include <QString>
#include <optional>

// The settings window's tabs, in toolbar order; the value is the tab's index.
enum class SettingsTab { general = 0, history = 1, sync = 2, privacy = 3 };

namespace SettingsTabs {

// Every tab in toolbar order.
QList<SettingsTab> all();
// The tab's title: its label in the toolbar, its accessible name and the window's title.
QString title(SettingsTab tab);
// The icon-theme name of the tab's icon (a bundled image stands in when the theme has none).
QString iconName(SettingsTab tab);
// The tab named `name` ("general", "history", "sync", "privacy", any case); none otherwise.
std::optional<SettingsTab> fromName(const QString& name);
// The tab at `index`; none outside 0..3.
std::optional<SettingsTab> fromIndex(int index);

}  // namespace SettingsTabs
