#include "app/settings/AppSettings.h"

#include "app/common/NumberText.h"
#include "app/settings/SettingsKey.h"
#include "core/XdgDirectories.h"

#include <QUuid>
#include <limits>

namespace {

constexpr int64_t kBytesPerMegabyte = 1024 * 1024;

const QStringList& booleanKeys() {
    static const QStringList keys{
        SettingsKey::pasteAutomatically, SettingsKey::preferPlainText, SettingsKey::ignoreConcealed,
        SettingsKey::allowURLCommands,   SettingsKey::persistHistory,  SettingsKey::ocrImages,
        SettingsKey::syncEnabled,        SettingsKey::hasSeenWelcome,
    };
    return keys;
}

const QStringList& countKeys() {
    static const QStringList keys{SettingsKey::historyLimit, SettingsKey::retentionDays,
                                  SettingsKey::maxItemMegabytes};
    return keys;
}

const QStringList& appearanceThemes() {
    static const QStringList names{"system", "light", "dark"};
    return names;
}

const QStringList& accentThemes() {
    static const QStringList names{"system", "blue",   "purple", "pink",    "red",
                                   "orange", "yellow", "green",  "graphite"};
    return names;
}

// The default of "excludedBundleIds": the apps whose copies are never kept, sorted.
QStringList defaultExcludedBundleIds() {
    QStringList ids(CapturePolicy::defaultExcludedBundleIds().cbegin(),
                    CapturePolicy::defaultExcludedBundleIds().cend());
    ids.sort();
    return ids;
}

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
    for (const QString& piece : value.split(u',', Qt::SkipEmptyParts)) {
        qsizetype begin = 0;
        qsizetype end = piece.size();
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

std::unexpected<Error> rejected(const QString& message) {
    return std::unexpected(Error(message, ErrorDomain::settings, AppSettings::kRejected));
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
    defaults_ = {
        {SettingsKey::pasteAutomatically, true},
        {SettingsKey::preferPlainText, false},
        {SettingsKey::historyLimit, qint64(RetentionPolicy::defaultMaxCount)},
        {SettingsKey::retentionDays, qint64(0)},
        {SettingsKey::maxItemMegabytes, qint64(CapturePolicy::defaultMaxBytes / kBytesPerMegabyte)},
        {SettingsKey::excludedBundleIds, defaultExcludedBundleIds()},
        {SettingsKey::ignoreConcealed, true},
        {SettingsKey::allowURLCommands, false},
        {SettingsKey::persistHistory, true},
        {SettingsKey::ocrImages, true},
        {SettingsKey::syncEnabled, false},
        {SettingsKey::syncFolderPath, QString()},
        {SettingsKey::appearanceTheme, QStringLiteral("system")},
        {SettingsKey::accentTheme, QStringLiteral("system")},
        {SettingsKey::hasSeenWelcome, false},
    };
}

std::optional<QVariant> AppSettings::storedValue(const QString& key) const {
    const QVariantMap values = file_.values();
    const auto it = values.constFind(key);
    return it == values.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
}

std::optional<QVariant> AppSettings::value(const QString& key) const {
    if (std::optional<QVariant> stored = storedValue(key)) {
        return stored;
    }
    const auto it = defaults_.constFind(key);
    return it == defaults_.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
}

bool AppSettings::boolValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    if (!found) {
        return false;
    }
    if (found->typeId() == QMetaType::Bool || isNumber(*found)) {
        return found->toDouble() != 0;
    }
    if (found->typeId() == QMetaType::QString) {
        const QString lowered = found->toString().trimmed().toLower();
        return lowered == u"true" || lowered == u"yes" || lowered == u"1";
    }
    return false;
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
            return int64_t(
                std::min<qulonglong>(found->toULongLong(), std::numeric_limits<int64_t>::max()));
        case QMetaType::Double: {
            // Truncated towards zero, saturating at the ends of the range; NaN reads as 0.
            const double number = found->toDouble();
            if (!(number == number)) {
                return 0;
            }
            if (number >= 9223372036854775807.0) {
                return std::numeric_limits<int64_t>::max();
            }
            if (number <= -9223372036854775808.0) {
                return std::numeric_limits<int64_t>::min();
            }
            return int64_t(number);
        }
        case QMetaType::QString:
            return NumberText::toInt64(found->toString().trimmed()).value_or(0);
        default:
            return 0;
    }
}

std::optional<QString> AppSettings::stringValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    if (!found || !(found->typeId() == QMetaType::QString || isNumber(*found))) {
        return std::nullopt;
    }
    return found->toString();
}

std::optional<QStringList> AppSettings::stringListValue(const QString& key) const {
    const std::optional<QVariant> found = value(key);
    if (!found) {
        return std::nullopt;
    }
    if (found->typeId() == QMetaType::QStringList) {
        return found->toStringList();
    }
    if (found->typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    QStringList list;
    for (const QVariant& element : found->toList()) {
        if (element.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

Result<void> AppSettings::setValue(const QString& key, const QVariant& value) {
    return file_.update([&](QVariantMap& values) {
        values.insert(key, value);
        return true;
    });
}

Result<void> AppSettings::addMissingValues(const QVariantMap& additions) {
    return file_.update([&](QVariantMap& values) {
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
    const int64_t days = integerValue(SettingsKey::retentionDays);
    return RetentionPolicy{std::max<int64_t>(integerValue(SettingsKey::historyLimit), 1),
                           days >= 1 ? std::optional<int64_t>(days) : std::nullopt};
}

int64_t AppSettings::maxBytes(int64_t megabytes) {
    const int64_t counted = std::max<int64_t>(megabytes, 1);
    if (counted > std::numeric_limits<int64_t>::max() / kBytesPerMegabyte) {
        return std::numeric_limits<int64_t>::max();
    }
    return counted * kBytesPerMegabyte;
}

QString AppSettings::syncDeviceId() {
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
            return false;
        }
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        values.insert(SettingsKey::syncDeviceId, identifier);
        return true;
    });
    if (!stored && identifier.isEmpty()) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    return identifier;
}

QVariantMap AppSettings::snapshot() const {
    const QVariantMap stored = file_.values();
    QVariantMap snapshot;
    for (const QString& key : SettingsKey::all()) {
        if (const auto it = stored.constFind(key); it != stored.constEnd()) {
            snapshot.insert(key, *it);
        } else if (const auto fallback = defaults_.constFind(key);
                   fallback != defaults_.constEnd()) {
            snapshot.insert(key, *fallback);
        }
    }
    snapshot.insert(QStringLiteral("hotkey"),
                    shortcuts_.displayText(KeyboardShortcuts::openPanel()));
    return snapshot;
}

Result<void> AppSettings::apply(const QString& key, const QString& value) {
    QVariant accepted;
    if (booleanKeys().contains(key)) {
        const std::optional<bool> flag = parseBoolean(value);
        if (!flag) {
            return rejected(key + QStringLiteral(" needs true or false"));
        }
        accepted = *flag;
    } else if (countKeys().contains(key)) {
        const std::optional<int64_t> count = NumberText::toInt64(value);
        if (!count || *count < 0) {
            return rejected(key + QStringLiteral(" needs a non-negative integer"));
        }
        accepted = qint64(*count);
    } else if (key == SettingsKey::syncFolderPath) {
        accepted = value;
    } else if (key == SettingsKey::appearanceTheme) {
        if (!appearanceThemes().contains(value.toLower())) {
            return rejected(key + QStringLiteral(" needs system, light or dark"));
        }
        accepted = value.toLower();
    } else if (key == SettingsKey::accentTheme) {
        if (!accentThemes().contains(value.toLower())) {
            return rejected(key + QStringLiteral(" needs one of: ") +
                            accentThemes().join(QStringLiteral(", ")));
        }
        accepted = value.toLower();
    } else if (key == SettingsKey::excludedBundleIds) {
        accepted = parseList(value);
    } else {
        return rejected(QStringLiteral("unknown setting ") + key + QStringLiteral("; known: ") +
                        SettingsKey::all().join(QStringLiteral(", ")));
    }
    if (Result<void> stored = setValue(key, accepted); !stored) {
        return std::unexpected(Error(stored.error().message, ErrorDomain::settings, kNotSaved));
    }
    return {};
}
