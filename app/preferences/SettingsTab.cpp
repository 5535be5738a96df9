/*
 * Maps SettingsTab values to titles, icon-theme names and lookups by name or index. fromName goes
 * through fromIndex, which holds the only range check.
 */
#include "app/preferences/SettingsTab.h"

#include <QCoreApplication>

QList<SettingsTab> SettingsTabs::all() {
    return {SettingsTab::general, SettingsTab::history, SettingsTab::sync, SettingsTab::privacy};
}

QString SettingsTabs::title(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general:
            return QCoreApplication::translate("SettingsTab", "General");
        case SettingsTab::history:
            return QCoreApplication::translate("SettingsTab", "History");
        case SettingsTab::sync:
            return QCoreApplication::translate("SettingsTab", "Sync");
        case SettingsTab::privacy:
            return QCoreApplication::translate("SettingsTab", "Privacy");
    }
    // Reached only for a value outside the enumerators, such as a cast integer.
    return {};
}

QString SettingsTabs::iconName(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::general:
            return QStringLiteral("preferences-system");
        case SettingsTab::history:
            return QStringLiteral("document-open-recent");
        case SettingsTab::sync:
            return QStringLiteral("view-refresh");
        case SettingsTab::privacy:
            return QStringLiteral("security-high");
    }
    return {};
}

std::optional<SettingsTab> SettingsTabs::fromName(const QString& name) {
    static const QStringList names = {QStringLiteral("general"), QStringLiteral("history"),
                                      QStringLiteral("sync"), QStringLiteral("privacy")};
    // Lower-cased before the lookup, so "History" finds index 1; the list's order matches the enum
    // values.
    const qsizetype index = names.indexOf(name.toLower());
    return index < 0 ? std::nullopt : fromIndex(int(index));
}

std::optional<SettingsTab> SettingsTabs::fromIndex(int index) {
    // Bounded by all().size(), which is 4, so both 4 and -1 give none.
    if (index < 0 || index >= all().size()) {
        return std::nullopt;
    }
    // Valid because each enumerator's value equals its position in all().
    return SettingsTab(index);
}
