/*
 * Builds the key list once from the settings table, so it follows the schema's order and contents.
 */
#include "app/settings/SettingsKey.h"

#include "app/settings/SettingsSchema.h"

namespace SettingsKey {

const QStringList& all() {
    static const QStringList keys = [] {
        QStringList names;
        for (const SettingsSchema::Setting& setting : SettingsSchema::all()) {
            names.append(setting.key);
        }
        return names;
    }();
    return keys;
}

}  // namespace SettingsKey
