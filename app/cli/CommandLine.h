#pragma once

#include "app/common/Clock.h"
#include "core/Error.h"
#include "core/HistoryStore.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class AppSettings;
class ClipRestorer;
class QIODevice;

// The commands of the command line, run against the history database (at
// HistoryStore::databaseURL) and the settings. Each writes its result to standard output
// and its failure, one line ending in a newline, to standard error, and yields an exit
// status: 0 on success, 1 when the database, the clipboard or JSON fails, 2 when a
// setting is rejected. A command that meets the history locked by another program (the
// running app recording a copy) waits for it up to HistoryStore::kBusyWait and then fails
// saying that the history is busy; reading commands never wait for a writer.
class CommandLine {
public:
    struct Command {
        enum class Kind { dump, restore, settingsDump, set, clear };
        Kind kind = Kind::dump;
        int64_t id = 0;  // restore
        QString key;     // set
        QString value;   // set

        bool operator==(const Command&) const = default;
    };

    CommandLine(AppSettings& settings, ClipRestorer& restorer, QIODevice& standardOutput,
                QIODevice& standardError, Clock clock = Clock());

    // Runs `commands` in order and returns the status of the first that fails, without
    // running the rest; 0 when all succeed.
    int run(const QList<Command>& commands);

    // The history, newest first, as pretty-printed JSON with sorted keys: "count", the
    // "retention" the settings give, and "items" (sixteen members each; never the text,
    // recognised text, hash or thumbnail bytes).
    int dump();

    // Puts entry `id` back on the clipboard with all its representations and marks it used.
    int restore(int64_t id);

    // Deletes every entry, pinned ones included.
    int clear();

    // The settings snapshot as pretty-printed JSON with sorted keys.
    int settingsDump();

    // Validates and stores one setting.
    int set(const QString& key, const QString& value);

    // The text of "--help", without a final newline.
    static QString usageText();

private:
    std::unique_ptr<HistoryStore> openHistory();
    int printJson(const QVariant& value);
    int fail(const QString& message, int status);

    AppSettings& settings_;
    ClipRestorer& restorer_;
    QIODevice& out_;
    QIODevice& err_;
    Clock clock_;
};
