#include "app/settings/SettingsKey.h"

namespace SettingsKey {

const QStringList& all() {
    static const QStringList keys{
        pasteAutomatically, preferPlainText,   historyLimit,    retentionDays,
        maxItemMegabytes,   excludedBundleIds, ignoreConcealed, allowURLCommands,
        persistHistory,     ocrImages,         syncEnabled,     syncFolderPath,
        syncDeviceId,       appearanceTheme,   accentTheme,     hasSeenWelcome,
    };
    return keys;
}

}  // namespace SettingsKey
