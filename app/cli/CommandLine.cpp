/*
 * Runs the command-line commands against the history store and the settings, writing results to
 * the given output device and one-line failures to the error device. run dispatches each command
 * in turn. Each history command opens its own store through openHistory, which reports its own
 * failure, so the command only has to return 1. The dump streams every entry through
 * JsonStreamWriter into a side buffer and then assembles the top-level object around it, so the
 * history is never held as QVariants. Settings commands go through AppSettings, whose rejections
 * map to status 2.
 */
#include "app/cli/CommandLine.h"

#include "app/cli/ClipRestorer.h"
#include "app/cli/JsonStreamWriter.h"
#include "app/cli/JsonWriter.h"
#include "app/settings/AppSettings.h"
#include "core/Graphemes.h"
#include "core/PrintableText.h"

#include <QIODevice>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>

namespace {

// Where every description of the usage text starts, counting columns from 0.
constexpr qsizetype kUsageDescriptionColumn = 25;

// About what one entry of the dump takes, so that the listing's buffer is set aside once
// instead of growing (and faulting in fresh pages) as it fills.
constexpr qsizetype kDumpBytesPerEntry = 640;

// What Qt::ISODateWithMs writes for a UTC time of the years 1 to 9999 (every stored time),
// without Qt's general-purpose formatter, which dominated the dump of a long history.
QString isoTime(const QDateTime& time) {
    // Converted to UTC first so the trailing Z holds whatever zone the stored value carries;
    // invalid times and years outside four digits fall back to Qt's formatter.
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    if (!utc.isValid() || date.year() < 1 || date.year() > 9999) {
        return utc.toString(Qt::ISODateWithMs);
    }
    // The format gives 24 characters for a four-digit year, well inside the 32-byte buffer. For
    // example, a time 3 ms past a whole second ends in ".003Z". The length that snprintf returns
    // sizes the string.
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
                                     date.year(), date.month(), date.day(), clock.hour(),
                                     clock.minute(), clock.second(), clock.msec());
    return QString::fromLatin1(text, length);
}

void writeNullable(JsonStreamWriter& json, const std::optional<int64_t>& value) {
    if (value) {
        json.integer(*value);
    } else {
        json.null();
    }
}

// True unless a present text has no JSON form; a missing text becomes null and counts as written.
bool writeOptionalString(JsonStreamWriter& json, const std::optional<QString>& text) {
    if (text) {
        return json.string(*text);
    }
    json.null();
    return true;
}

// One entry of the dump, its members in key order. False when a text has no JSON form.
bool writeEntry(JsonStreamWriter& json, const ClipItem& item, const QStringList& types) {
    // The keys are written in alphabetical order by hand, so the items match the sorted keys of
    // the rest of the output.
    json.beginObject();
    json.key(u"byte_size");
    json.integer(item.byteSize);
    json.key(u"created_at");
    json.string(isoTime(item.createdAt));
    json.key(u"file_count");
    json.integer(item.fileCount);
    json.key(u"has_thumbnail");
    json.boolean(item.thumbnail.has_value());
    json.key(u"id");
    json.integer(item.id.value_or(-1));
    json.key(u"kind");
    json.string(ClipKinds::rawValue(item.kind));
    json.key(u"last_used_at");
    json.string(isoTime(item.lastUsedAt));
    json.key(u"ocr_chars");
    // Only the grapheme count of the recognised text is written, never the text itself; 0 when
    // there is none.
    json.integer(item.ocrText ? Graphemes::count(*item.ocrText) : 0);
    json.key(u"pin_order");
    writeNullable(json, item.pinOrder);
    json.key(u"pinned");
    json.boolean(item.pinned);
    json.key(u"pixel_height");
    writeNullable(json, item.pixelHeight);
    json.key(u"pixel_width");
    writeNullable(json, item.pixelWidth);
    json.key(u"source_bundle_id");
    bool written = writeOptionalString(json, item.sourceBundleId);
    json.key(u"subtitle");
    // The call comes before `&& written`, so each string is still written after an earlier failure
    // and the object stays well-formed; the flag only remembers that one failed.
    written = json.string(item.subtitle) && written;
    json.key(u"title");
    written = json.string(item.title) && written;
    json.key(u"types");
    json.beginArray();
    for (const QString& type : types) {
        written = json.string(type) && written;
    }
    json.endArray();
    json.endObject();
    return written;
}

}  // namespace

CommandLine::CommandLine(AppSettings& settings, ClipRestorer& restorer, QIODevice& standardOutput,
                         QIODevice& standardError, Clock clock)
    : settings_(settings),
      restorer_(restorer),
      out_(standardOutput),
      err_(standardError),
      clock_(std::move(clock)) {}

// Each command's status is checked before the next command runs, so a failed "--set" keeps a later
// "--clear" from running.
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

// Returns `status` so that callers can report and return in one statement; the message is escaped
// before it reaches standard error.
int CommandLine::fail(const QString& message, int status) {
    err_.write((PrintableText::escaped(message) + u'\n').toUtf8());
    return status;
}

// Both failure paths report through fail themselves and return null, so callers only return 1.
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
    // The entries are written as they are read; "count" precedes them in key order, so
    // the top level is put together once they are all written.
    QByteArray items;
    // Reserves about kDumpBytesPerEntry per stored entry. For example, 1000 entries set aside
    // 640000 bytes. When the count cannot be read, nothing is reserved and the buffer grows as it
    // fills.
    items.reserve(store->count().value_or(0) * kDumpBytesPerEntry);
    JsonStreamWriter itemsWriter(items, 1);
    itemsWriter.beginArray();
    int64_t listed = 0;
    bool encodable = true;
    const Result<QList<HistoryStore::Listing::Unreadable>> unreadable =
        store->listEach([&](const HistoryStore::Listing::Entry& entry) {
            // Listing goes on after an entry that has no JSON form, but encodable stays false and
            // the dump fails once the listing is done.
            encodable = writeEntry(itemsWriter, entry.item, entry.types) && encodable;
            ++listed;
        });
    // Nothing has reached the output yet, so a failed listing leaves standard output empty.
    if (!unreadable) {
        return fail(QStringLiteral("dump failed: ") + unreadable.error().message, 1);
    }
    if (!encodable) {
        return fail(QStringLiteral("cannot encode JSON"), 1);
    }
    itemsWriter.endArray();
    // Entries the store could not read are left out of the array and only named on standard error.
    // The dump still succeeds, and "count" covers only the entries that were listed.
    for (const HistoryStore::Listing::Unreadable& skipped : *unreadable) {
        err_.write(QStringLiteral("skipped unreadable item %1: %2\n")
                       .arg(skipped.id)
                       .arg(skipped.error.message)
                       .toUtf8());
    }
    const RetentionPolicy retention = settings_.retentionPolicy();
    // Written out piece by piece: the long listing goes to the output as it is, uncopied.
    QByteArray json;
    const auto drain = [&] {
        out_.write(json);
        json.clear();
    };
    JsonStreamWriter writer(json);
    writer.beginObject();
    writer.key(u"count");
    writer.integer(listed);
    writer.key(u"items");
    drain();
    // Drained before and after, so the buffer holding the array's text goes to the output by
    // itself, between the "items" key and the "retention" member.
    writer.written(items);
    drain();
    writer.key(u"retention");
    writer.beginObject();
    writer.key(u"maxAgeDays");
    writeNullable(writer, retention.maxAgeDays);
    writer.key(u"maxCount");
    writer.integer(retention.maxCount);
    writer.endObject();
    writer.endObject();
    json.append('\n');
    drain();
    return 0;
}

int CommandLine::restore(int64_t id) {
    const std::unique_ptr<HistoryStore> store = openHistory();
    if (!store) {
        return 1;
    }
    // A missing entry and an entry with no stored contents are both reported with this same
    // message.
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
    // The restorer returns only once the clipboard holds the clip, so marking the entry used and
    // reporting happen only after the clip is on the clipboard.
    if (const Result<void> restored = restorer_.restore(*contents); !restored) {
        return fail(QStringLiteral("cannot restore item ") + QString::number(id) +
                        QStringLiteral(": ") + restored.error().message,
                    1);
    }
    // Marking the entry used is a courtesy; the clip is on the clipboard either way.
    (void)store->touch(id, clock_.now());
    // The title is escaped like the failure messages, and the count tells how many representations
    // went to the clipboard.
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
        // A successful apply may still return a notice for the user, which goes to standard error;
        // an empty notice prints nothing.
        if (!applied->isEmpty()) {
            err_.write((*applied + u'\n').toUtf8());
        }
        return 0;
    }
    // A value that AppSettings rejects yields status 2; any other error is a failure to store the
    // setting and yields 1.
    if (applied.error().is(ErrorDomain::settings, AppSettings::kRejected)) {
        return fail(applied.error().message, 2);
    }
    return fail(QStringLiteral("cannot save settings: ") + applied.error().message, 1);
}

QString CommandLine::usageText() {
    // Each option pairs with one or more description lines; only the first line shares the
    // option's line.
    static const QList<std::pair<QString, QStringList>> options{
        {"--dump", {"print the history as JSON and exit"}},
        {"--restore <id>", {"put item <id> back on the clipboard and exit"}},
        {"--settings-dump", {"print settings as JSON and exit"}},
        {"--set key=value",
         {"change one setting and exit (historyLimit, retentionDays,",
          "pasteAutomatically, preferPlainText, maxItemMegabytes,",
          "excludedBundleIds=a,b, ignoreConcealed, allowURLCommands,",
          "persistHistory, ocrImages, syncEnabled, syncFolderPath=/path,",
          QStringLiteral("appearanceTheme=system|light|dark, accentTheme=system|blue|\u2026,"),
          "hasSeenWelcome=false to see the welcome again)"}},
        {"--clear", {"delete the whole history and exit"}},
        {"--show", {"open the panel right after launch, or in the running app"}},
        {"--hide-after <sec>", {"close the panel that many seconds after it opened"}},
        {"--version", {"print the version and exit"}},
        {"--log-level debug", {"log every capture decision to stderr"}},
    };
    QStringList lines{QStringLiteral("Brimwell")};
    for (const auto& [option, description] : options) {
        // The option, indented two spaces, is padded out to kUsageDescriptionColumn. For example,
        // "  --dump" has 8 characters and gets 17 spaces. leftJustified does not cut, so an option
        // of 25 or more characters would push its description to the right.
        lines.append((QStringLiteral("  ") + option).leftJustified(kUsageDescriptionColumn) +
                     description.first());
        // Further lines start with the same number of spaces, so they line up under the first.
        for (qsizetype i = 1; i < description.size(); ++i) {
            lines.append(QString(kUsageDescriptionColumn, u' ') + description[i]);
        }
    }
    return lines.join(u'\n');
}
