/*
 * Answers whether desktop animations are off by reading one GTK and one KDE settings file afresh
 * on each call; either saying so is enough, and a missing file counts as no.
 */
#include "app/shell/ReduceMotion.h"

#include "core/XdgDirectories.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Desktop settings files are small; anything bigger is not read.
constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

// The value under `key`, trimmed and lower-cased, so "False " matches "false"; none for a missing
// or oversized file or an absent key.
std::optional<QString> iniValue(const QString& path, const QString& key) {
    const QFileInfo file(path);
    if (!file.isFile() || file.size() > kMaxSettingsFileBytes) {
        return std::nullopt;
    }
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    return value.isValid() ? std::optional(value.toString().trimmed().toLower()) : std::nullopt;
}

}  // namespace

namespace ReduceMotion {

bool requested() {
    const Result<QString> folder = XdgDirectories::configHome();
    return folder && requestedIn(*folder);
}

bool requestedIn(const QString& configFolder) {
    const std::optional<QString> gtk =
        iniValue(configFolder + QStringLiteral("/gtk-3.0/settings.ini"),
                 QStringLiteral("Settings/gtk-enable-animations"));
    if (gtk && (*gtk == u"false" || *gtk == u"0")) {
        return true;
    }
    const std::optional<QString> kde = iniValue(configFolder + QStringLiteral("/kdeglobals"),
                                                QStringLiteral("KDE/AnimationDurationFactor"));
    bool isNumber = false;
    return kde && kde->toDouble(&isNumber) == 0.0 && isNumber;
}

}  // namespace ReduceMotion
