/*
 * Reads and writes the user's settings through SettingsFile, with registered defaults answering
 * keys the file lacks. Every typed read goes through value, which for settings that guard secrets
 * swaps an unreadable stored value for the schema default and warns once per distinct value; the
 * typed getters then convert loosely between booleans, numbers and text. Writes go through
 * file_.update, whose callback returns true when it changed the map. apply parses command-line
 * text by the schema's kind before storing, and syncDeviceId settles its identifier inside an
 * update.
 */
#include "app/settings/AppSettings.h"

#include "app/common/NumberText.h"
#include "app/settings/SettingsKey.h"
#include "app/settings/SettingsSchema.h"
#include "core/XdgDirectories.h"

#include <QUuid>
#include <limits>

namespace {

using SettingsSchema::Kind;
using SettingsSchema::Setting;

// 1,048,576 bytes; maxBytes multiplies megabytes by it.
constexpr int64_t kBytesPerMegabyte = 1024 * 1024;

// Case-insensitive but not trimmed; callers trim where spaces may surround the word. Any other
// text, empty included, gives none.
std::optional<bool> parseBoolean(const QString& value) {
    const QString lowered = value.toLower();
    if (lowered == u"true" || lowered == u"1" || lowered == u"yes") {
        return true;
    }
    if (lowered == u"false" || lowered == u"0" || lowered == u"no") {
        return false;
    }
    return std::nullopt;
}

// The pieces between commas, trimmed of spaces and tabs, empty ones dropped; order and
// repetitions kept.
QStringList parseList(const QString& value) {
    QStringList list;
    // Example: " a, ,b\t,a" yields ["a", "b", "a"]: the blank middle piece trims to nothing and is
    // dropped.
    for (const QString& piece : value.split(u',', Qt::SkipEmptyParts)) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
        // Only spaces and tabs are trimmed; QString::trimmed would also take newlines.
        while (begin < end && (piece[begin] == u' ' || piece[begin] == u'\t')) {
            ++begin;
        }
        while (end > begin && (piece[end - 1] == u' ' || piece[end - 1] == u'\t')) {
            --end;
        }
        if (end > begin) {
            list.append(piece.mid(begin, end - begin));
        }
    }
    return list;
}

// Only these numeric types count; a numeric string is not a number here.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

// A stored value read as a boolean: booleans and numbers (true unless 0), and the words
// parseBoolean accepts, in any case and with spaces around; none for anything else.
std::optional<bool> readBoolean(const QVariant& value) {
    // Example: 2 and 0.5 read as true, 0 as false; the string " Yes " as true, "maybe" as none, a
    // list as none.
    if (value.typeId() == QMetaType::Bool || isNumber(value)) {
        return value.toDouble() != 0;
    }
    if (value.typeId() == QMetaType::QString) {
        return parseBoolean(value.toString().trimmed());
    }
    return std::nullopt;
}

// A stored value read as a list of strings; none unless every element is a string.
std::optional<QStringList> readStringList(const QVariant& value) {
    // An empty QVariantList gives an empty list, not none.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList();
    }
    if (value.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList list;
    for (const QVariant& element : value.toList()) {
        if (element.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

// Whether a stored value reads as what `setting` holds, for the kinds of the settings that
// guard secrets.
bool readsAsItsKind(const Setting& setting, const QVariant& value) {
    // Every other kind passes, so value returns such settings as stored.
    switch (setting.kind) {
        case Kind::boolean:
            return readBoolean(value).has_value();
        case Kind::textList:
            return readStringList(value).has_value();
        default:
            return true;
    }
}

const char* kindText(Kind kind) {
    // Only boolean and textList reach here, since readsAsItsKind fails for no other kind.
    return kind == Kind::textList ? "a list of strings" : "true or false";
}

std::unexpected<Error> rejected(const QString& message) {
    return std::unexpected(Error(message, ErrorDomain::settings, AppSettings::kRejected));
}

std::unexpected<Error> unknownSetting(const QString& key) {
    return rejected(QStringLiteral("unknown setting ") + key + QStringLiteral("; known: ") +
                    SettingsKey::all().join(QStringLiteral(", ")));
}

// Example: choices a and b give "key needs a or b"; a, b and c give "key needs a, b or c"; four or
// more are listed after "needs one of:".
QString choicesMessage(const Setting& setting) {
    const QStringList& choices = setting.choices;
    if (choices.size() <= 3) {
        return setting.key + QStringLiteral(" needs ") +
               choices.first(choices.size() - 1).join(QStringLiteral(", ")) +
               QStringLiteral(" or ") + choices.last();
    }
    return setting.key + QStringLiteral(" needs one of: ") + choices.join(QStringLiteral(", "));
}

// The value to store for `text` typed after "--set key=", as `setting` holds it.
Result<QVariant> parseTyped(const Setting& setting, const QString& text) {
    // Example: for a count, "42" stores 42 and "-1" is rejected; for a choice, "Dark" stores
    // "dark" when "dark" is among the choices.
    switch (setting.kind) {
        case Kind::boolean:
            if (const std::optional<bool> flag = parseBoolean(text)) {
                return *flag;
            }
            return rejected(setting.key + QStringLiteral(" needs true or false"));
        case Kind::count:
            if (const std::optional<int64_t> count = NumberText::toInt64(text);
                count && *count >= 0) {
                return qint64(*count);
            }
            return rejected(setting.key + QStringLiteral(" needs a non-negative integer"));
        case Kind::text:
            return text;
        case Kind::choice:
            if (setting.choices.contains(text.toLower())) {
                return text.toLower();
            }
            return rejected(choicesMessage(setting));
        case Kind::textList:
            return parseList(text);
        // Generated settings cannot be set by hand, so they fall through to the unknown-setting
        // error.
        case Kind::generated:
            break;
    }
    return unknownSetting(setting.key);
}

}  // namespace

AppSettings::AppSettings(const QString& folder)
    : file_(folder + QStringLiteral("/settings.json")),
      shortcuts_(folder + QStringLiteral("/shortcuts.json")) {}

Result<QString> AppSettings::defaultFolder() {
    const Result<QString> configHome = XdgDirectories::configHome();
    if (!configHome) {
        return std::unexpected(configHome.error());
    }
    return *configHome + QStringLiteral("/Brimwell");
}

void AppSettings::registerDefaults() {
    // Clearing first makes a repeat call rebuild the map; a setting whose schema default is
    // invalid gets no entry, so reads of it find none.
    defaults_.clear();
    for (const Setting& setting : SettingsSchema::all()) {
        if (setting.defaultValue.isValid()) {
            defaults_.insert(setting.key, setting.defaultValue);
        }
    }
}

std::optional<QVariant> AppSettings::storedValue(const QString& key) const {
    const QVariantMap values = file_.values();
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
}

std::optional<QVariant> AppSettings::value(const QString& key) const {
    if (std::optional<QVariant> stored = storedValue(key)) {
        const Setting* setting = SettingsSchema::find(key);
        // A key outside the schema, a setting that guards nothing, or a stored value of the right
        // kind is returned as stored.
        if (!setting || !setting->guardsSecrets || readsAsItsKind(*setting, *stored)) {
            return stored;
        }
        warnUnreadable(*setting, *stored);
        // The schema default is used, not defaults_, so the guard holds even before
        // registerDefaults ran.
        return setting->defaultValue;
    }
    const auto it = defaults_.constFind(key);
    return it == defaults_.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
}

void AppSettings::warnUnreadable(const SettingsSchema::Setting& setting,
                                 const QVariant& stored) const {
    // Reads run on several threads, so the per-key memory of the last warned value is locked.
    // Example: an unreadable "maybe" warns once, a later "perhaps" warns again, and a return to
    // "maybe" warns once more.
    std::lock_guard lock(warnedMutex_);
    if (const auto it = warnedValues_.constFind(setting.key);
        it != warnedValues_.constEnd() && *it == stored) {
        return;
    }
    warnedValues_.insert(setting.key, stored);
    qWarning("Brimwell: the setting %s in %s is not %s; its default is in force instead",
             qUtf8Printable(setting.key), qUtf8Printable(file_.path()), kindText(setting.kind));
}

bool AppSettings::boolValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    // Values readBoolean cannot read, such as a list, give false.
    return found ? readBoolean(*found).value_or(false) : false;
}

int64_t AppSettings::integerValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    if (!found) {
        return 0;
    }
    switch (found->typeId()) {
        case QMetaType::Bool:
            return found->toBool() ? 1 : 0;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return found->toLongLong();
        case QMetaType::ULongLong:
            // Unsigned values above the signed maximum saturate there instead of wrapping
            // negative.
            return int64_t(
                std::min<qulonglong>(found->toULongLong(), std::numeric_limits<int64_t>::max()));
        case QMetaType::Double: {
            // Truncated towards zero, saturating at the ends of the range; NaN reads as 0.
            const double number = found->toDouble();
            // NaN is the only value unequal to itself.
            if (!(number == number)) {
                return 0;
            }
            // The literal rounds to 2^63, the first double past the range, so >= catches every
            // value the cast cannot hold. Example: 3.9 gives 3, -3.9 gives -3.
            if (number >= 9223372036854775807.0) {
                return std::numeric_limits<int64_t>::max();
            }
            if (number <= -9223372036854775808.0) {
                return std::numeric_limits<int64_t>::min();
            }
            return int64_t(number);
        }
        case QMetaType::QString:
            // Text NumberText cannot read as an integer gives 0.
            return NumberText::toInt64(found->toString().trimmed()).value_or(0);
        default:
            return 0;
    }
}

std::optional<QString> AppSettings::stringValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    // A number comes back as its decimal text, 5 as "5"; booleans and lists give none.
    if (!found || !(found->typeId() == QMetaType::QString || isNumber(*found))) {
        return std::nullopt;
    }
    return found->toString();
}

std::optional<QStringList> AppSettings::stringListValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    return found ? readStringList(*found) : std::nullopt;
}

Result<void> AppSettings::setValue(const QString& key, const QVariant& value) {
    // Reports the map as changed even when the stored value was already equal.
    return file_.update([&](QVariantMap& values) {
        values.insert(key, value);
        return true;
    });
}

Result<void> AppSettings::addMissingValues(const QVariantMap& additions) {
    return file_.update([&](QVariantMap& values) {
        // Stays false when every key already had a value, so update is told nothing changed.
        bool changed = false;
        for (auto it = additions.constBegin(); it != additions.constEnd(); ++it) {
            if (!values.contains(it.key())) {
                values.insert(it.key(), it.value());
                changed = true;
            }
        }
        return changed;
    });
}

CapturePolicy AppSettings::capturePolicy() const {
    const QStringList excluded =
        stringListValue(SettingsKey::excludedBundleIds).value_or(QStringList());
    return CapturePolicy(QSet<QString>(excluded.cbegin(), excluded.cend()),
                         maxBytes(integerValue(SettingsKey::maxItemMegabytes)),
                         boolValue(SettingsKey::ignoreConcealed));
}

RetentionPolicy AppSettings::retentionPolicy() const {
    // Example: historyLimit 0 or missing gives 1; retentionDays 0 or negative gives no age limit,
    // 30 gives 30 days.
    const int64_t days = integerValue(SettingsKey::retentionDays);
    return RetentionPolicy{std::max<int64_t>(integerValue(SettingsKey::historyLimit), 1),
                           days >= 1 ? std::optional<int64_t>(days) : std::nullopt};
}

int64_t AppSettings::maxBytes(int64_t megabytes) {
    // Example: 0 or negative megabytes count as 1, giving 1,048,576 bytes; anything above
    // 8,796,093,022,207 returns the int64 maximum instead of overflowing.
    const int64_t counted = std::max<int64_t>(megabytes, 1);
    if (counted > std::numeric_limits<int64_t>::max() / kBytesPerMegabyte) {
        return std::numeric_limits<int64_t>::max();
    }
    return counted * kBytesPerMegabyte;
}

QString AppSettings::syncDeviceId() {
    // The unlocked read serves the usual case of an existing identifier; the check inside update
    // repeats it for a process that stored one meanwhile.
    if (std::optional<QString> stored = stringValue(SettingsKey::syncDeviceId);
        stored && !stored->isEmpty()) {
        return *stored;
    }
    QString identifier;
    // Decided under the file's lock, so that two processes never create two identifiers.
    const Result<void> stored = file_.update([&](QVariantMap& values) {
        const QVariant existing = values.value(SettingsKey::syncDeviceId);
        if (existing.typeId() == QMetaType::QString && !existing.toString().isEmpty()) {
            identifier = existing.toString();
            // The file already holds one, possibly written by another process since the first
            // read; nothing changes.
            return false;
        }
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        values.insert(SettingsKey::syncDeviceId, identifier);
        return true;
    });
    // When the write fails, the identifier is returned unstored, so a later call may return a
    // different one.
    if (!stored && identifier.isEmpty()) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    return identifier;
}

QVariantMap AppSettings::snapshot() const {
    const QVariantMap stored = file_.values();
    QVariantMap snapshot;
    // Stored values are taken raw, not through value's guard, so an unreadable secret-guarding
    // value shows as it is in the file.
    for (const QString& key : SettingsKey::all()) {
        if (const auto it = stored.constFind(key); it != stored.constEnd()) {
            snapshot.insert(key, *it);
        } else if (const auto fallback = defaults_.constFind(key);
                   fallback != defaults_.constEnd()) {
            snapshot.insert(key, *fallback);
        }
    }
    // hotkey comes from the shortcuts file, so it is added apart from the settings keys.
    snapshot.insert(QStringLiteral("hotkey"),
                    shortcuts_.displayText(KeyboardShortcuts::openPanel()));
    return snapshot;
}

Result<QString> AppSettings::apply(const QString& key, const QString& value) {
    const Setting* setting = SettingsSchema::find(key);
    if (!setting) {
        return unknownSetting(key);
    }
    // Parsing comes first, so an unknown key or unfit value stores nothing.
    const Result<QVariant> accepted = parseTyped(*setting, value);
    if (!accepted) {
        return std::unexpected(accepted.error());
    }
    if (Result<void> stored = setValue(key, *accepted); !stored) {
        // The file error's message is kept but its code becomes kNotSaved, so callers can tell it
        // from kRejected.
        return std::unexpected(Error(stored.error().message, ErrorDomain::settings, kNotSaved));
    }
    // Only an empty list is warned about; a list cut to one entry passes without a warning.
    if (setting->guardsSecrets && setting->kind == Kind::textList &&
        accepted->toStringList().isEmpty()) {
        return key + QStringLiteral(
                         " is empty now: the default exclusions are removed, so copies from "
                         "password managers are recorded");
    }
    return QString();
}
