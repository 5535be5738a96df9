/*
 * Tests how settings behave across separate processes. One test starts this same test binary
 * again, filtered to a child test that polls historyLimit through AppSettings. The parent then
 * changes the setting through separate CLI runs and waits until the child reports the last value.
 * The remaining tests check that a FIFO at either settings path hangs no command, and that
 * emptying the exclusion list prints a warning.
 */
#include "app/support/BrimwellHome.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace {

// The child test runs only when this variable names a settings folder; an ordinary test run skips
// it.
constexpr const char* kReaderFolderVariable = "BRIMWELL_TEST_SETTINGS_READER_FOLDER";
// The last value the parent sets; the child exits successfully once it reads this value.
constexpr int64_t kLastValue = 4242;

// The child of the test below, in a process of its own: reads "historyLimit" again and
// again, as a running app would, and prints every value it sees.
TEST(SettingsReaderChild, PrintsEveryHistoryLimitItSees) {
    const QString folder = qEnvironmentVariable(kReaderFolderVariable);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of SettingsProcessesTest";
    }
    AppSettings settings(folder);
    settings.registerDefaults();
    // Starts at -1 so the first value read is always printed, and after that only changes are
    // printed.
    int64_t last = -1;
    QDeadlineTimer deadline(120'000);
    while (!deadline.hasExpired()) {
        const int64_t now = settings.integerValue(SettingsKey::historyLimit);
        if (now != last) {
            std::printf("historyLimit=%lld\n", static_cast<long long>(now));
            std::fflush(stdout);
            last = now;
        }
        if (now == kLastValue) {
            return;
        }
        // Polls every 2 ms until the 120 s deadline, which outlasts the parent's own 60 s waits.
        QThread::msleep(2);
    }
    FAIL() << "never saw historyLimit=" << kLastValue;
}

// Appends everything the process prints to seen, so text that arrived during an earlier call still
// counts. Polls in 1 s steps for up to 60 s and returns whether wanted appeared.
bool waitForOutput(QProcess& process, QByteArray& seen, const QByteArray& wanted) {
    QDeadlineTimer deadline(60'000);
    while (!seen.contains(wanted) && !deadline.hasExpired()) {
        process.waitForReadyRead(1000);
        seen += process.readAllStandardOutput();
    }
    return seen.contains(wanted);
}

TEST(SettingsProcessesTest, ARunningProcessSeesASetFromAnotherAtItsNextRead) {
    BrimwellHome home;
    QProcessEnvironment environment = home.environment();
    environment.insert(kReaderFolderVariable, home.settingsFolder());
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SettingsReaderChild.PrintsEveryHistoryLimitItSees"});
    ASSERT_TRUE(reader.waitForStarted(10'000));
    QByteArray seen;
    // The child must print 500 before any set runs, so the parent knows the child is reading
    // before the values change.
    ASSERT_TRUE(waitForOutput(reader, seen, "historyLimit=500\n")) << seen.toStdString();

    // Intermediate values may be skipped between two reads; only the final 4242 has to be seen.
    for (const QString& value : QStringList{"300", "301", QString::number(kLastValue)}) {
        const BrimwellHome::Run run = home.run({"--set", "historyLimit=" + value});
        ASSERT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    }
    EXPECT_TRUE(waitForOutput(reader, seen, "historyLimit=4242\n")) << seen.toStdString();
    ASSERT_TRUE(reader.waitForFinished(60'000));
    EXPECT_EQ(reader.exitCode(), 0) << seen.toStdString();
}

// A FIFO where a settings file belongs must not hang a command: it is reported and left
// alone, and a change that would replace it fails with a clear message.
TEST(SettingsProcessesTest, AFifoInPlaceOfASettingsFileHangsNoCommand) {
    // The same FIFO is placed first at the current settings path and then at the earlier edition's
    // path, each in a fresh home.
    for (const QString& folder : {QStringLiteral("Brimwell"), QStringLiteral("Pastehold")}) {
        SCOPED_TRACE(folder.toStdString());
        BrimwellHome home;
        const QString fifo = home.configHome() + "/" + folder + "/settings.json";
        QDir().mkpath(QFileInfo(fifo).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        const BrimwellHome::Run help = home.run({"--help"});
        ASSERT_TRUE(help.finished) << "--help waits on the FIFO";
        EXPECT_EQ(help.exitStatus, 0) << help.standardError.toStdString();
        const BrimwellHome::Run set = home.run({"--set", "historyLimit=5"});
        ASSERT_TRUE(set.finished);
        // A set fails with status 1 only when the FIFO stands in the current file's place; at the
        // earlier path it is left alone and the set succeeds.
        if (folder == u"Brimwell") {
            EXPECT_EQ(set.exitStatus, 1);
            EXPECT_TRUE(set.standardError.contains("is not a regular file"))
                << set.standardError.toStdString();
        } else {
            EXPECT_EQ(set.exitStatus, 0) << set.standardError.toStdString();
        }
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
}

TEST(SettingsProcessesTest, SettingNoExcludedAppsSaysTheDefaultsAreGone) {
    BrimwellHome home;
    const BrimwellHome::Run run = home.run({"--set", "excludedBundleIds="});
    EXPECT_EQ(run.exitStatus, 0);
    // An empty value is accepted with status 0, but the warning on standard error is checked word
    // for word.
    EXPECT_EQ(run.standardError,
              "excludedBundleIds is empty now: the default exclusions are removed, so copies "
              "from password managers are recorded\n");
}

}  // namespace
