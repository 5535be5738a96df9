#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QProcess>
#include <QString>

// The real sqlite3 shell on a database file, as another program that shares the file: it
// runs for as long as the object lives and is fed statements one batch at a time, so that
// a test can hold a transaction open in another process for exactly as long as it needs.
class SqliteShell {
public:
    explicit SqliteShell(const QString& path);
    ~SqliteShell();  // ends its input and waits for it to end

    SqliteShell(const SqliteShell&) = delete;
    SqliteShell& operator=(const SqliteShell&) = delete;

    // Runs `sql` and returns once the shell has run it (it then prints a mark of ours); fails,
    // quoting the shell, when it does not get there or ended.
    testing::AssertionResult run(const QByteArray& sql);

    // All it printed to standard output so far.
    QByteArray output() const { return output_; }

private:
    QProcess process_;
    int marks_ = 0;
    QByteArray output_;
};
