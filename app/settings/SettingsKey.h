#pragma once

#include <QString>
#include <QStringList>

// The names of the user's settings, as stored in the settings file and as typed after
// "--set". Matched exactly and case-sensitively.
namespace SettingsKey {

inline const QString pasteAutomatically = QStringLiteral("pasteAutomatically");
inline const QString preferPlainText = QStringLiteral("preferPlainText");
inline const QString historyLimit = QStringLiteral("historyLimit");
inline const QString retentionDays = QStringLiteral("retentionDays");
inline const QString maxItemMegabytes = QStringLiteral("maxItemMegabytes");
inline const QString excludedBundleIds = QStringLiteral("excludedBundleIds");
inline const QString ignoreConcealed = QStringLiteral("ignoreConcealed");
inline const QString allowURLCommands = QStringLiteral("allowURLCommands");
inline const QString persistHistory = QStringLiteral("persistHistory");
inline const QString ocrImages = QStringLiteral("ocrImages");
inline const QString syncEnabled = QStringLiteral("syncEnabled");
inline const QString syncFolderPath = QStringLiteral("syncFolderPath");
inline const QString syncDeviceId = QStringLiteral("syncDeviceId");
inline const QString appearanceTheme = QStringLiteral("appearanceTheme");
inline const QString accentTheme = QStringLiteral("accentTheme");
inline const QString hasSeenWelcome = QStringLiteral("hasSeenWelcome");

// The sixteen keys above, in the order of the settings table (SettingsSchema::all).
const QStringList& all();

}  // namespace SettingsKey
