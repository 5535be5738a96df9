/*
 * Tests the debug trace. It checks how a line is formatted with a local timestamp and an escaped
 * message, the exact value of the environment switch, that a disabled log never builds its
 * message, and that lines written from several threads at once arrive whole.
 * StandardError::captured runs the given function, and its result is checked as the standard error
 * written meanwhile.
 */
#include "app/common/CaptureLog.h"
#include "support/StandardError.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QRegularExpression>
#include <thread>

namespace {

TEST(CaptureLogTest, LinesCarryTheLocalTimeInBrackets) {
    // A local time is used so the expected bracket reads 14:03:27.512 whatever the machine's time
    // zone.
    const QDateTime time(QDate(2025, 3, 14), QTime(14, 3, 27, 512), Qt::LocalTime);
    EXPECT_EQ(CaptureLog::formatLine(time.toMSecsSinceEpoch(), "change 3 stored"),
              "[14:03:27.512] change 3 stored\n");
    // The newline and the escape character come out as the literal sequences \n and \x1b. The
    // message stays on one line, and the bracket inside it cannot start a new line.
    EXPECT_EQ(CaptureLog::formatLine(time.toMSecsSinceEpoch(),
                                     "title=\"a\n[14:03:28.000] change 4 stored \x1b[2J\""),
              "[14:03:27.512] title=\"a\\n[14:03:28.000] change 4 stored \\x1b[2J\"\n")
        << "a title, atom or file name in a message cannot end the line or forge another";
}

TEST(CaptureLogTest, EnvironmentSwitchesAreExact) {
    qputenv("PASTEHOLD_LOG", "debug");
    EXPECT_TRUE(CaptureLog::requestedByEnvironment());
    // Only the exact lowercase value turns tracing on, so "Debug" leaves it off.
    qputenv("PASTEHOLD_LOG", "Debug");
    EXPECT_FALSE(CaptureLog::requestedByEnvironment());
    qunsetenv("PASTEHOLD_LOG");
    EXPECT_FALSE(CaptureLog::requestedByEnvironment());
}

TEST(CaptureLogTest, DebugBuildsNothingWhenOff) {
    CaptureLog::setEnabled(false);
    bool built = false;
    const QByteArray output = StandardError::captured([&] {
        // debug takes a function instead of a string, so the text is built only when the log is
        // on. Here the flag must stay false.
        CaptureLog::debug([&] {
            built = true;
            return QString("never");
        });
    });
    EXPECT_FALSE(built);
    EXPECT_TRUE(output.isEmpty());
}

TEST(CaptureLogTest, LinesFromManyThreadsStayWhole) {
    CaptureLog::setEnabled(true);
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    const QByteArray output = StandardError::captured([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    CaptureLog::debug([&] {
                        return QString("thread %1 line %2 ").arg(t).arg(i) + QString(200, u'x');
                    });
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    });
    CaptureLog::setEnabled(false);
    const QList<QByteArray> lines = output.split('\n');
    // 4 threads times 300 lines gives 1200 lines. The newline ending the last line adds one empty
    // piece after split.
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    // Each line must be one timestamp followed by one whole message ending in 200 x's. Writes from
    // two threads mixed inside one line would break this shape.
    const QRegularExpression shape(
        "^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] thread \\d line \\d+ x{200}$");
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(shape.match(QString::fromUtf8(lines[i])).hasMatch()) << lines[i].toStdString();
    }
}

}  // namespace
