/*
 * Drives one long-lived sqlite3 process through its pipes. Each run writes the batch plus a SELECT
 * of a numbered mark, then reads standard output until the mark shows, so the whole batch has run
 * when it returns. The destructor closes input to let the shell exit, and kills it only after the
 * timeout.
 */
#include "support/SqliteShell.h"

#include <QStringList>

namespace {

// Long enough for a loaded machine; the shell answers at once on an idle one.
constexpr int kAnswerTimeoutMs = 30'000;

}  // namespace

SqliteShell::SqliteShell(const QString& path) {
    process_.start(QStringLiteral("sqlite3"), QStringList{path});
}

SqliteShell::~SqliteShell() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kAnswerTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(kAnswerTimeoutMs);
    }
}

testing::AssertionResult SqliteShell::run(const QByteArray& sql) {
    if (process_.state() != QProcess::Running && !process_.waitForStarted(kAnswerTimeoutMs)) {
        return testing::AssertionFailure()
               << "sqlite3 did not start: " << process_.errorString().toStdString();
    }
    // A fresh number per call keeps an earlier mark in output_ from ending this wait; the third
    // run waits for sqlite-shell-mark-3.
    const QByteArray mark = "sqlite-shell-mark-" + QByteArray::number(++marks_);
    process_.write(sql + "\nSELECT '" + mark + "';\n");
    while (!output_.contains(mark)) {
        if (!process_.waitForReadyRead(kAnswerTimeoutMs)) {
            return testing::AssertionFailure()
                   << "sqlite3 did not get through " << sql.toStdString() << "; it printed \""
                   << output_.toStdString() << "\" and said \""
                   << process_.readAllStandardError().toStdString() << "\"";
        }
        output_ += process_.readAllStandardOutput();
    }
    return testing::AssertionSuccess();
}
