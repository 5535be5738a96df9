#include "app/cli/CommandLine.h"

#include "app/cli/ClipRestorer.h"
#include "app/cli/JsonWriter.h"
#include "app/settings/AppSettings.h"
#include "core/Graphemes.h"
#include "core/PrintableText.h"

#include <QIODevice>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Where every description of the usage text starts, counting columns from 0.
constexpr qsizetype kUsageDescriptionColumn = 25;

QVariant nullable(const std::optional<int64_t>& value) {
    return value ? QVariant(qint64(*value)) : QVariant::fromValue(nullptr);
}

QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Keys are literals, so that describing thousands of entries allocates no key.
QVariantMap describe(const ClipItem& item, const QStringList& types) {
    return {
        {QStringLiteral("id"), qint64(item.id.value_or(-1))},
        {QStringLiteral("created_at"), isoTime(item.createdAt)},
        {QStringLiteral("last_used_at"), isoTime(item.lastUsedAt)},
        {QStringLiteral("title"), item.title},
        {QStringLiteral("subtitle"), item.subtitle},
        {QStringLiteral("kind"), ClipKinds::rawValue(item.kind)},
        {QStringLiteral("source_bundle_id"),
         item.sourceBundleId ? QVariant(*item.sourceBundleId) : QVariant::fromValue(nullptr)},
        {QStringLiteral("pinned"), item.pinned},
        {QStringLiteral("pin_order"), nullable(item.pinOrder)},
        {QStringLiteral("byte_size"), qint64(item.byteSize)},
        {QStringLiteral("has_thumbnail"), item.thumbnail.has_value()},
        {QStringLiteral("pixel_width"), nullable(item.pixelWidth)},
        {QStringLiteral("pixel_height"), nullable(item.pixelHeight)},
        {QStringLiteral("file_count"), qint64(item.fileCount)},
        {QStringLiteral("ocr_chars"),
         item.ocrText ? qint64(Graphemes::count(*item.ocrText)) : qint64(0)},
        {QStringLiteral("types"), types},
    };
}

}  // namespace

CommandLine::CommandLine(AppSettings& settings, ClipRestorer& restorer, QIODevice& standardOutput,
                         QIODevice& standardError, Clock clock)
    : settings_(settings),
      restorer_(restorer),
      out_(standardOutput),
      err_(standardError),
      clock_(std::move(clock)) {}

int CommandLine::run(const QList<Command>& commands) {
    for (const Command& command : commands) {
        int status = 0;
        switch (command.kind) {
            case Command::Kind::dump:
                status = dump();
                break;
            case Command::Kind::restore:
                status = restore(command.id);
                break;
            case Command::Kind::settingsDump:
                status = settingsDump();
                break;
            case Command::Kind::set:
                status = set(command.key, command.value);
                break;
            case Command::Kind::clear:
                status = clear();
                break;
        }
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

int CommandLine::fail(const QString& message, int status) {
    err_.write((PrintableText::escaped(message) + u'\n').toUtf8());
    return status;
}

std::unique_ptr<HistoryStore> CommandLine::openHistory() {
    const Result<QString> path = HistoryStore::databaseURL();
    if (!path) {
        fail(QStringLiteral("cannot open history: ") + path.error().message, 1);
        return nullptr;
    }
    Result<std::unique_ptr<HistoryStore>> store = HistoryStore::open(*path);
    if (!store) {
        fail(QStringLiteral("cannot open history: ") + store.error().message, 1);
        return nullptr;
    }
    return std::move(*store);
}

int CommandLine::printJson(const QVariant& value) {
    const Result<QByteArray> json = JsonWriter::prettySorted(value);
    if (!json) {
        return fail(QStringLiteral("cannot encode JSON"), 1);
    }
    out_.write(*json + '\n');
    return 0;
}

int CommandLine::dump() {
    const std::unique_ptr<HistoryStore> store = openHistory();
    if (!store) {
        return 1;
    }
    const Result<HistoryStore::Listing> listing = store->listing();
    if (!listing) {
        return fail(QStringLiteral("dump failed: ") + listing.error().message, 1);
    }
    for (const HistoryStore::Listing::Unreadable& skipped : listing->unreadable) {
        err_.write(QStringLiteral("skipped unreadable item %1: %2\n")
                       .arg(skipped.id)
                       .arg(skipped.error.message)
                       .toUtf8());
    }
    QVariantList described;
    described.reserve(listing->entries.size());
    for (const HistoryStore::Listing::Entry& entry : listing->entries) {
        described.append(describe(entry.item, entry.types));
    }
    const RetentionPolicy retention = settings_.retentionPolicy();
    return printJson(QVariantMap{
        {"count", qint64(described.size())},
        {"retention", QVariantMap{{"maxCount", qint64(retention.maxCount)},
                                  {"maxAgeDays", nullable(retention.maxAgeDays)}}},
        {"items", described},
    });
}

int CommandLine::restore(int64_t id) {
    const std::unique_ptr<HistoryStore> store = openHistory();
    if (!store) {
        return 1;
    }
    const QString missing = QStringLiteral("no item ") + QString::number(id);
    const Result<std::optional<ClipItem>> item = store->item(id);
    if (!item) {
        return fail(QStringLiteral("restore failed: ") + item.error().message, 1);
    }
    if (!item->has_value()) {
        return fail(missing, 1);
    }
    const Result<QList<ContentBlob>> contents = store->contents(id);
    if (!contents) {
        return fail(QStringLiteral("restore failed: ") + contents.error().message, 1);
    }
    if (contents->isEmpty()) {
        return fail(missing, 1);
    }
    if (const Result<void> restored = restorer_.restore(*contents); !restored) {
        return fail(QStringLiteral("cannot restore item ") + QString::number(id) +
                        QStringLiteral(": ") + restored.error().message,
                    1);
    }
    // Marking the entry used is a courtesy; the clip is on the clipboard either way.
    (void)store->touch(id, clock_.now());
    out_.write((QStringLiteral("restored ") + QString::number(id) + QStringLiteral(" \"") +
                PrintableText::escaped((*item)->title) + QStringLiteral("\" with ") +
                QString::number(contents->size()) + QStringLiteral(" representation(s)\n"))
                   .toUtf8());
    return 0;
}

int CommandLine::clear() {
    const std::unique_ptr<HistoryStore> store = openHistory();
    if (!store) {
        return 1;
    }
    if (const Result<void> cleared = store->clear(false); !cleared) {
        return fail(QStringLiteral("clear failed: ") + cleared.error().message, 1);
    }
    out_.write("history cleared\n");
    return 0;
}

int CommandLine::settingsDump() {
    return printJson(settings_.snapshot());
}

int CommandLine::set(const QString& key, const QString& value) {
    const Result<QString> applied = settings_.apply(key, value);
    if (applied) {
        if (!applied->isEmpty()) {
            err_.write((*applied + u'\n').toUtf8());
        }
        return 0;
    }
    if (applied.error().is(ErrorDomain::settings, AppSettings::kRejected)) {
        return fail(applied.error().message, 2);
    }
    return fail(QStringLiteral("cannot save settings: ") + applied.error().message, 1);
}

QString CommandLine::usageText() {
    static const QList<std::pair<QString, QStringList>> options{
        {"--dump", {"print the history as JSON and exit"}},
        {"--restore <id>", {"put item <id> back on the pasteboard and exit"}},
        {"--settings-dump", {"print settings as JSON and exit"}},
        {"--set key=value",
         {"change one setting and exit (historyLimit, retentionDays,",
          "pasteAutomatically, preferPlainText, maxItemMegabytes,",
          "excludedBundleIds=a,b, ignoreConcealed, allowURLCommands,",
          "persistHistory, ocrImages, syncEnabled, syncFolderPath=/path,",
          QStringLiteral("appearanceTheme=system|light|dark, accentTheme=system|blue|\u2026,"),
          "hasSeenWelcome=false to see the welcome again)"}},
        {"--clear", {"delete the whole history and exit"}},
        {"--show", {"open the panel right after launch"}},
        {"--hide-after <sec>", {"close the panel that many seconds after it opened"}},
        {"--log-level debug", {"log every capture decision to stderr"}},
    };
    QStringList lines{QStringLiteral("Brimwell")};
    for (const auto& [option, description] : options) {
        lines.append((QStringLiteral("  ") + option).leftJustified(kUsageDescriptionColumn) +
                     description.first());
        for (qsizetype i = 1; i < description.size(); ++i) {
            lines.append(QString(kUsageDescriptionColumn, u' ') + description[i]);
        }
    }
    return lines.join(u'\n');
}
