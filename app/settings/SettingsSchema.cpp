/*
 * Defines the settings table as a function-local static list built on first use, with defaults
 * drawn from the capture and retention policies. Lookups search it by exact key. Since the list is
 * const, references and pointers into it remain valid afterwards.
 */
#include "app/settings/SettingsSchema.h"

#include "app/settings/SettingsKey.h"
#include "core/CapturePolicy.h"
#include "core/RetentionPolicy.h"

#include <algorithm>

namespace {

constexpr qint64 kBytesPerMegabyte = 1024 * 1024;

// The apps whose copies are never kept, sorted.
QStringList defaultExcludedBundleIds() {
    // Sorting fixes the order whatever the policy's container yields, so {"b", "a"} becomes ["a",
    // "b"].
    QStringList ids(CapturePolicy::defaultExcludedBundleIds().cbegin(),
                    CapturePolicy::defaultExcludedBundleIds().cend());
    ids.sort();
    return ids;
}

}  // namespace

namespace SettingsSchema {

const QList<Setting>& all() {
    using namespace SettingsKey;
    // Each entry reads key, kind, default, choices, guardsSecrets. The megabyte default divides
    // the policy's byte limit with integer division, so 10485760 bytes gives 10 and any remainder
    // is dropped.
    static const QList<Setting> settings{
        {pasteAutomatically, Kind::boolean, true, {}, false},
        {preferPlainText, Kind::boolean, false, {}, false},
        {historyLimit, Kind::count, qint64(RetentionPolicy::defaultMaxCount), {}, false},
        {retentionDays, Kind::count, qint64(0), {}, false},
        {maxItemMegabytes,
         Kind::count,
         qint64(CapturePolicy::defaultMaxBytes / kBytesPerMegabyte),
         {},
         false},
        {excludedBundleIds, Kind::textList, defaultExcludedBundleIds(), {}, true},
        {ignoreConcealed, Kind::boolean, true, {}, true},
        {allowURLCommands, Kind::boolean, false, {}, false},
        {persistHistory, Kind::boolean, true, {}, false},
        {ocrImages, Kind::boolean, true, {}, false},
        {syncEnabled, Kind::boolean, false, {}, false},
        {syncFolderPath, Kind::text, QString(), {}, false},
        {syncDeviceId, Kind::generated, QVariant(), {}, false},
        {appearanceTheme,
         Kind::choice,
         QStringLiteral("system"),
         {"system", "light", "dark"},
         false},
        {accentTheme,
         Kind::choice,
         QStringLiteral("system"),
         {"system", "blue", "purple", "pink", "red", "orange", "yellow", "green", "graphite"},
         false},
        {hasSeenWelcome, Kind::boolean, false, {}, false},
    };
    return settings;
}

const Setting* find(const QString& key) {
    const QList<Setting>& settings = all();
    const auto it = std::find_if(settings.cbegin(), settings.cend(),
                                 [&](const Setting& setting) { return setting.key == key; });
    // This is a linear search over the list. The returned pointer aims into the static list, so it
    // outlives the call.
    return it == settings.cend() ? nullptr : &*it;
}

}  // namespace SettingsSchema
