#pragma once

#include "app/settings/KeyboardShortcuts.h"
#include "app/settings/SettingsFile.h"
#include "app/settings/SettingsSchema.h"
#include "core/CapturePolicy.h"
#include "core/Error.h"
#include "core/RetentionPolicy.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <mutex>
#include <optional>

// The user's settings: typed values under the keys of SettingsKey, kept in one file that
// every Brimwell process shares. Nothing is held in memory that could go stale: every
// read asks the file as it is at that moment (cheaply, see SettingsFile), so a change
// written by another process, such as "brimwell --set", takes effect at the next read.
// Thread-safe once the defaults are registered.
class AppSettings {
public:
    // Error codes of `apply`.
    static constexpr int kRejected = 1;  // the value or key is not accepted; nothing stored
    static constexpr int kNotSaved = 2;  // accepted, but the settings file cannot be written

    // The settings kept in `folder`: the values in "settings.json", the shortcut choices
    // in "shortcuts.json".
    explicit AppSettings(const QString& folder);

    // $XDG_CONFIG_HOME/Brimwell (see XdgDirectories::configHome); fails when no
    // configuration folder is known.
    static Result<QString> defaultFolder();

    const QString& filePath() const { return file_.path(); }
    const KeyboardShortcuts& shortcuts() const { return shortcuts_; }
    KeyboardShortcuts& shortcuts() { return shortcuts_; }

    // Registers the default of every key except syncDeviceId. Defaults answer reads of
    // keys the user never set and are never written to the file. Call once, before any
    // other thread reads a setting.
    void registerDefaults();

    // The stored value of `key`, else its registered default; none when there is neither.
    // A setting that guards secrets (excludedBundleIds, ignoreConcealed) whose stored value
    // does not read as its kind has its default instead, with a warning once per value:
    // a slip in a hand-edited file never turns protection off.
    std::optional<QVariant> value(const QString& key) const;

    // The stored value of `key` alone, registered defaults left out.
    std::optional<QVariant> storedValue(const QString& key) const;

    // Typed reads of `value`. A missing value reads as false, 0 or none. A value of
    // another type is converted where that makes sense: numbers count as booleans (not
    // 0), booleans as 0 or 1, numeric text as a number, "true"/"yes"/"1" (any case) as true,
    // a number as its decimal text; a list is a string list only when every element is a
    // string. Anything else reads as false, 0 or none.
    bool boolValue(const QString& key) const;
    int64_t integerValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;

    // Stores `value` under `key`.
    Result<void> setValue(const QString& key, const QVariant& value);

    // Stores each entry of `values` whose key has no stored value yet; the others keep
    // theirs. One write.
    Result<void> addMissingValues(const QVariantMap& values);

    // What may be recorded, from "excludedBundleIds", "maxItemMegabytes" (see maxBytes) and
    // "ignoreConcealed", read as `value` reads them.
    CapturePolicy capturePolicy() const;

    // What the history keeps, from "historyLimit" (at least 1) and "retentionDays" (an age
    // limit only when it is 1 or more).
    RetentionPolicy retentionPolicy() const;

    // The size cap in bytes for "maxItemMegabytes": the larger of it and 1, times
    // 1,048,576, clamped to the largest signed 64-bit count when it does not fit.
    static int64_t maxBytes(int64_t megabytes);

    // This machine's identifier in sync files: the stored "syncDeviceId" when present and
    // not empty; otherwise a new random UUID in upper-case text, stored for every later
    // read (when the file cannot be written, the new identifier is still returned).
    QString syncDeviceId();

    // Every key of SettingsKey::all that has a value (registered defaults count), with that
    // value as stored, and "hotkey": the display text of the openPanel shortcut ("" when
    // cleared).
    QVariantMap snapshot() const;

    // Validates `value` for `key` as typed on the command line and stores it. Fails with
    // kRejected and the message for people (no trailing newline) when the key is unknown
    // or the value unfit, storing nothing; with kNotSaved when the file cannot be written.
    // On success, a warning for people (no trailing newline) when the change removes a
    // protection the defaults give (an empty "excludedBundleIds"), else empty.
    Result<QString> apply(const QString& key, const QString& value);

private:
    void warnUnreadable(const SettingsSchema::Setting& setting, const QVariant& stored) const;

    SettingsFile file_;
    KeyboardShortcuts shortcuts_;
    QVariantMap defaults_;
    mutable std::mutex warnedMutex_;
    mutable QVariantMap warnedValues_;  // the last unreadable value warned about, by key
};
