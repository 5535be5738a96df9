/*
 * Runs the built executable in a fresh BrimwellHome and checks its exact standard output, standard
 * error and exit status for the help text, the value errors, --set, --settings-dump, --dump,
 * --clear and --restore. Histories are made with HistoryStore, damaged with raw SQL through
 * damage(), and held locked from a separate sqlite3 shell. One test runs the program under setpriv
 * as a user id with no user-database entry. Exit status 2 marks a rejected setting, 1 a failed
 * history or settings operation, and 0 everything else, including argument errors that only print
 * a message.
 */
#include "app/support/BrimwellHome.h"

#include "core/CapturePolicy.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "support/PeerProgram.h"
#include "support/SqliteShell.h"
#include "support/ThreadSleep.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The help text is compared byte for byte, so any spacing change breaks every help case; the
// accent line ends with an encoded ellipsis.
const QByteArray kUsage =
    "Brimwell\n"
    "  --dump                 print the history as JSON and exit\n"
    "  --restore <id>         put item <id> back on the clipboard and exit\n"
    "  --settings-dump        print settings as JSON and exit\n"
    "  --set key=value        change one setting and exit (historyLimit, retentionDays,\n"
    "                         pasteAutomatically, preferPlainText, maxItemMegabytes,\n"
    "                         excludedBundleIds=a,b, ignoreConcealed, allowURLCommands,\n"
    "                         persistHistory, ocrImages, syncEnabled, syncFolderPath=/path,\n"
    "                         appearanceTheme=system|light|dark, "
    "accentTheme=system|blue|\xe2\x80\xa6,\n"
    "                         hasSeenWelcome=false to see the welcome again)\n"
    "  --clear                delete the whole history and exit\n"
    "  --show                 open the panel right after launch, or in the running app\n"
    "  --hide-after <sec>     close the panel that many seconds after it opened\n"
    "  --version              print the version and exit\n"
    "  --log-level debug      log every capture decision to stderr\n";

// The dump of an empty history under default settings: retentionDays 0 shows as a null maxAgeDays,
// and the default historyLimit of 500 shows as maxCount.
const QByteArray kEmptyDump =
    "{\n"
    "  \"count\" : 0,\n"
    "  \"items\" : [\n"
    "\n"
    "  ],\n"
    "  \"retention\" : {\n"
    "    \"maxAgeDays\" : null,\n"
    "    \"maxCount\" : 500\n"
    "  }\n"
    "}\n";

// The key list printed after an unknown setting, in this order. It names syncDeviceId even though
// --set rejects that key as unknown.
const QByteArray kKnownKeys =
    "pasteAutomatically, preferPlainText, historyLimit, retentionDays, maxItemMegabytes, "
    "excludedBundleIds, ignoreConcealed, allowURLCommands, persistHistory, ocrImages, "
    "syncEnabled, syncFolderPath, syncDeviceId, appearanceTheme, accentTheme, hasSeenWelcome";

struct LineCase {
    QStringList arguments;
    QByteArray standardOutput;
    QByteArray standardError;
    int exitStatus;
};

// gtest uses this to name each parameter in failure output, so a failing row shows as its
// arguments.
void PrintTo(const LineCase& line, std::ostream* os) {
    *os << line.arguments.join(' ').toStdString();
}

class CommandLineLines : public testing::TestWithParam<LineCase> {};

// Each line runs in a fresh home, with an empty history and default settings.
TEST_P(CommandLineLines, PrintsAndExitsAsExpected) {
    const LineCase& line = GetParam();
    BrimwellHome home;
    const BrimwellHome::Run run = home.run(line.arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.standardOutput.toStdString(), line.standardOutput.toStdString());
    EXPECT_EQ(run.standardError.toStdString(), line.standardError.toStdString());
    EXPECT_EQ(run.exitStatus, line.exitStatus);
}

// The rows expect --help or -h anywhere to print only the usage and exit 0. A flag that lacks its
// value prints a message and still exits 0. A --restore or --hide-after value that is not a
// number, including an overflowing one, prints nothing and exits 0. A rejected --set exits 2 and
// stops the commands after it: setting keys keep their case, values keep their types, and "+20" is
// accepted. On the empty history, restore reports the missing id with status 1, and each --clear
// prints its own line.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineLines,
    testing::Values(
        LineCase{{"--help"}, kUsage, "", 0}, LineCase{{"-h"}, kUsage, "", 0},
        LineCase{{"--dump", "--help"}, kUsage, "", 0},
        LineCase{{"--clear", "--help"}, kUsage, "", 0},
        LineCase{{"--dump", "--restore"}, "", "--restore needs a value\n", 0},
        LineCase{{"--log-level"}, "", "--log-level needs a value\n", 0},
        LineCase{{"--restore", "--dump"}, "", "", 0}, LineCase{{"--restore", "12abc"}, "", "", 0},
        LineCase{{"--restore", "99999999999999999999"}, "", "", 0},
        LineCase{{"--hide-after", "soon", "--dump"}, "", "", 0},
        LineCase{{"--set", "historyLimit", "--dump"}, "", "--set needs key=value\n", 0},
        LineCase{{"--dump", "--set", "a"}, "", "--set needs key=value\n", 0},
        LineCase{{"--set", "historyLimit=-1", "--dump"},
                 "",
                 "historyLimit needs a non-negative integer\n",
                 2},
        LineCase{
            {"--set", "historyLimit=1.5"}, "", "historyLimit needs a non-negative integer\n", 2},
        LineCase{{"--set", "historylimit=5"},
                 "",
                 "unknown setting historylimit; known: " + kKnownKeys + "\n",
                 2},
        LineCase{{"--set", "=5"}, "", "unknown setting ; known: " + kKnownKeys + "\n", 2},
        LineCase{{"--set", "syncDeviceId=X"},
                 "",
                 "unknown setting syncDeviceId; known: " + kKnownKeys + "\n",
                 2},
        LineCase{
            {"--set", "pasteAutomatically=on"}, "", "pasteAutomatically needs true or false\n", 2},
        LineCase{{"--set", "appearanceTheme=blue"},
                 "",
                 "appearanceTheme needs system, light or dark\n",
                 2},
        LineCase{
            {"--set", "accentTheme=teal"},
            "",
            "accentTheme needs one of: system, blue, purple, pink, red, orange, yellow, green, "
            "graphite\n",
            2},
        LineCase{{"--set", "historyLimit=+20"}, "", "", 0}, LineCase{{"--dump"}, kEmptyDump, "", 0},
        LineCase{{"--show", "--dump"}, kEmptyDump, "", 0},
        LineCase{{"--restore", "5"}, "", "no item 5\n", 1},
        LineCase{{"--restore", "-3", "--dump"}, "", "no item -3\n", 1},
        LineCase{{"--clear"}, "history cleared\n", "", 0},
        LineCase{{"--clear", "--clear"}, "history cleared\nhistory cleared\n", "", 0}));

// The default excluded apps as the settings dump lists them.
std::string excludedAppsLines() {
    // Builds the indented, quoted, comma-joined id lines that the JSON dump prints: {"b", "a"}
    // becomes `    "a",\n    "b"\n`, with no comma after the last.
    QStringList ids(CapturePolicy::defaultExcludedBundleIds().cbegin(),
                    CapturePolicy::defaultExcludedBundleIds().cend());
    ids.sort();
    return ("    \"" + ids.join("\",\n    \"") + "\"\n").toStdString();
}

// Keys come out in alphabetical order. The hotkey is listed even though --set does not take it,
// and syncDeviceId is absent.
TEST(CommandLineTest, SettingsDumpPrintsEveryRegisteredDefaultAndTheHotkey) {
    BrimwellHome home;
    const BrimwellHome::Run run = home.run({"--settings-dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError.toStdString(), "");
    EXPECT_EQ(run.standardOutput.toStdString(),
              "{\n"
              "  \"accentTheme\" : \"system\",\n"
              "  \"allowURLCommands\" : false,\n"
              "  \"appearanceTheme\" : \"system\",\n"
              "  \"excludedBundleIds\" : [\n" +
                  excludedAppsLines() +
                  "  ],\n"
                  "  \"hasSeenWelcome\" : false,\n"
                  "  \"historyLimit\" : 500,\n"
                  "  \"hotkey\" : \"Shift+Super+V\",\n"
                  "  \"ignoreConcealed\" : true,\n"
                  "  \"maxItemMegabytes\" : 50,\n"
                  "  \"ocrImages\" : true,\n"
                  "  \"pasteAutomatically\" : true,\n"
                  "  \"persistHistory\" : true,\n"
                  "  \"preferPlainText\" : false,\n"
                  "  \"retentionDays\" : 0,\n"
                  "  \"syncEnabled\" : false,\n"
                  "  \"syncFolderPath\" : \"\"\n"
                  "}\n");
    // Pins the byte order of the ids: '1' sorts before 'a', and "Passwords" before
    // "keychainaccess" because 'P' sorts before 'k'.
    EXPECT_TRUE(
        run.standardOutput.contains("    \"com.1password.1password\",\n"
                                    "    \"com.agilebits.onepassword7\",\n"
                                    "    \"com.apple.Passwords\",\n"
                                    "    \"com.apple.keychainaccess\",\n"));
}

// Only the first '=' splits key from value, so "/a=b" is kept whole and printed with an escaped
// slash. The list is trimmed and loses empty items but keeps its duplicate "x".
TEST(CommandLineTest, SetChangesRunInOrderAndStopAtTheFirstRejection) {
    BrimwellHome home;
    BrimwellHome::Run run =
        home.run({"--set", "syncFolderPath=/a=b", "--set", "historyLimit=300", "--set",
                  "excludedBundleIds= x , ,y,,x\t", "--settings-dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.standardOutput.contains("  \"syncFolderPath\" : \"\\/a=b\"\n"))
        << run.standardOutput.toStdString();
    EXPECT_TRUE(run.standardOutput.contains("  \"historyLimit\" : 300,\n"));
    EXPECT_TRUE(run.standardOutput.contains(
        "  \"excludedBundleIds\" : [\n    \"x\",\n    \"y\",\n    \"x\"\n  ],\n"));

    // retentionDays=7 is saved before accentTheme=teal is rejected; historyLimit=12 and --dump
    // never run, as the later dump's maxAgeDays 7 and maxCount 300 show.
    run = home.run({"--set", "retentionDays=7", "--set", "accentTheme=teal", "--set",
                    "historyLimit=12", "--dump"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.standardOutput, "");
    run = home.run({"--dump"});
    EXPECT_TRUE(run.standardOutput.contains("    \"maxAgeDays\" : 7,\n    \"maxCount\" : 300\n"))
        << run.standardOutput.toStdString();
}

// A historyLimit of 0 is shown as a maxCount of 1, and a retentionDays of 0 as a null maxAgeDays.
TEST(CommandLineTest, DumpRetentionFollowsTheSettings) {
    BrimwellHome home;
    const BrimwellHome::Run run =
        home.run({"--set", "historyLimit=0", "--set", "retentionDays=0", "--dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(run.standardOutput.contains("    \"maxAgeDays\" : null,\n    \"maxCount\" : 1\n"))
        << run.standardOutput.toStdString();
}

// Sets the creation time, the last-use time (the same value) and the hash; every other field keeps
// its default.
ClipItem makeItem(const QString& hash, const QDateTime& created) {
    ClipItem item;
    item.createdAt = created;
    item.lastUsedAt = created;
    item.hash = hash;
    return item;
}

// Two entries: an older text clip with an awkward title, and a newer pinned image clip of
// two pasteboard items with recognised text.
void fillHistory(const QString& path) {
    // The ASSERTs here end only this helper; after a failure the caller goes on and fails on the
    // dump instead.
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
    HistoryStore& store = **opened;

    // Each item gets a distinct 64-character hash. The title holds a quote, a slash, an angle
    // bracket, a backslash and a newline to exercise the JSON escaping. byteSize equals the bytes
    // of the representations: 11 + 18 = 29.
    ClipItem text = makeItem(QString(64, u'a'),
                             QDateTime::fromString("2025-03-14T09:26:53.589Z", Qt::ISODateWithMs));
    text.title = "Say \"hi\" / <b>\\\nline2";
    text.kind = ClipKind::text;
    text.text = "secret text";
    text.sourceBundleId = "org.example.Editor";
    text.byteSize = 29;
    ASSERT_TRUE(store
                    .record(text, {{PasteboardTypes::plainText, "secret text", 0},
                                   {PasteboardTypes::html, "<b>secret text</b>", 0}})
                    .has_value());

    // The image's byteSize is 9 + 1 = 10. Its thumbnail only has to be present, since the dump
    // reports only has_thumbnail.
    ClipItem image = makeItem(QString(64, u'b'),
                              QDateTime::fromString("2025-03-15T10:00:00.007Z", Qt::ISODateWithMs));
    image.title = QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x91\x8d");
    image.subtitle = "640 \u00d7 480";
    image.kind = ClipKind::image;
    image.ocrText = QString::fromUtf8("e\xcc\x81t\xc3\xa9 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd");
    image.thumbnail = QByteArray("\xff\xd8thumb", 7);
    image.pixelWidth = 640;
    image.pixelHeight = 480;
    image.byteSize = 10;
    // The third field places the PNG in pasteboard item 0 and the plain text in item 1.
    auto recorded = store.record(
        image, {{PasteboardTypes::png, "png-bytes", 0}, {PasteboardTypes::plainText, "x", 1}});
    ASSERT_TRUE(recorded.has_value());
    // Pinning gives the dumped pin_order of 1; the text item stays unpinned, with a null
    // pin_order.
    ASSERT_TRUE(store.setPinned(*recorded->id, true).has_value());
}

// Expects the newer item first, ids in insertion order, keys in alphabetical order, and types in
// recorded order. Content such as "secret text" is left out, and unset values (source app, pixel
// sizes, pin order) appear as null.
TEST(CommandLineTest, DumpPrintsEveryEntryNewestFirstWithoutItsContent) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    fillHistory(home.historyFile());
    const BrimwellHome::Run run = home.run({"--dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError.toStdString(), "");
    EXPECT_EQ(run.standardOutput.toStdString(),
              "{\n"
              "  \"count\" : 2,\n"
              "  \"items\" : [\n"
              "    {\n"
              "      \"byte_size\" : 10,\n"
              "      \"created_at\" : \"2025-03-15T10:00:00.007Z\",\n"
              "      \"file_count\" : 0,\n"
              "      \"has_thumbnail\" : true,\n"
              "      \"id\" : 2,\n"
              "      \"kind\" : \"image\",\n"
              "      \"last_used_at\" : \"2025-03-15T10:00:00.007Z\",\n"
              "      \"ocr_chars\" : 5,\n"
              "      \"pin_order\" : 1,\n"
              "      \"pinned\" : true,\n"
              "      \"pixel_height\" : 480,\n"
              "      \"pixel_width\" : 640,\n"
              "      \"source_bundle_id\" : null,\n"
              "      \"subtitle\" : \"640 \xc3\x97 480\",\n"
              "      \"title\" : \"Caf\xc3\xa9 \xf0\x9f\x91\x8d\",\n"
              "      \"types\" : [\n"
              "        \"public.png\",\n"
              "        \"public.utf8-plain-text\"\n"
              "      ]\n"
              "    },\n"
              "    {\n"
              "      \"byte_size\" : 29,\n"
              "      \"created_at\" : \"2025-03-14T09:26:53.589Z\",\n"
              "      \"file_count\" : 0,\n"
              "      \"has_thumbnail\" : false,\n"
              "      \"id\" : 1,\n"
              "      \"kind\" : \"text\",\n"
              "      \"last_used_at\" : \"2025-03-14T09:26:53.589Z\",\n"
              "      \"ocr_chars\" : 0,\n"
              "      \"pin_order\" : null,\n"
              "      \"pinned\" : false,\n"
              "      \"pixel_height\" : null,\n"
              "      \"pixel_width\" : null,\n"
              "      \"source_bundle_id\" : \"org.example.Editor\",\n"
              "      \"subtitle\" : \"\",\n"
              "      \"title\" : \"Say \\\"hi\\\" \\/ <b>\\\\\\nline2\",\n"
              "      \"types\" : [\n"
              "        \"public.utf8-plain-text\",\n"
              "        \"public.html\"\n"
              "      ]\n"
              "    }\n"
              "  ],\n"
              "  \"retention\" : {\n"
              "    \"maxAgeDays\" : null,\n"
              "    \"maxCount\" : 500\n"
              "  }\n"
              "}\n");
}

TEST(CommandLineTest, ClearDeletesPinnedEntriesToo) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    fillHistory(home.historyFile());
    // Clear and dump run in one invocation, so the dump already sees the emptied history.
    BrimwellHome::Run run = home.run({"--clear", "--dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput.toStdString(), "history cleared\n" + kEmptyDump.toStdString());
}

// An entry with no representations is reported exactly like an id that does not exist.
TEST(CommandLineTest, RestoreOfAnEntryWithoutRepresentationsFails) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    {
        auto store = HistoryStore::open(home.historyFile());
        ASSERT_TRUE(store.has_value());
        ASSERT_TRUE((*store)
                        ->record(makeItem(QString(64, u'c'), QDateTime::currentDateTimeUtc()), {})
                        .has_value());
    }
    const BrimwellHome::Run run = home.run({"--restore", "1"});
    EXPECT_EQ(run.standardError.toStdString(), "no item 1\n");
    EXPECT_EQ(run.exitStatus, 1);
}

// Runs `sql` on the database at `path` behind the store's back.
int damage(const QString& path, const char* sql) {
    // The database is opened without a create flag, so a wrong path fails instead of making a new
    // file, and it is closed whichever step failed. The result is the first SQLite error, or
    // SQLITE_OK.
    sqlite3* db = nullptr;
    int result =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK) {
        result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    return result;
}

TEST(CommandLineTest, AnUnreadableEntryIsSkippedByDumpAndRestoreReportsWhy) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    fillHistory(home.historyFile());
    // "Text" is not a kind the reader accepts, as the expected message shows, so entry 2 becomes
    // unreadable while entry 1 stays intact.
    ASSERT_EQ(damage(home.historyFile(), "UPDATE items SET kind = 'Text' WHERE id = 2"), SQLITE_OK);

    BrimwellHome::Run run = home.run({"--dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError.toStdString(),
              "skipped unreadable item 2: unknown kind \"Text\" in entry 2\n");
    EXPECT_TRUE(run.standardOutput.contains("\"count\" : 1,\n")) << run.standardOutput.data();
    EXPECT_TRUE(run.standardOutput.contains("\"id\" : 1,\n"));
    EXPECT_FALSE(run.standardOutput.contains("\"id\" : 2,\n"));

    // The entry is there, so it is not "no item 2": the database's own error is.
    run = home.run({"--restore", "2"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError.toStdString(),
              "restore failed: unknown kind \"Text\" in entry 2\n");
    EXPECT_EQ(run.standardOutput, "");
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // Returns an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A history that cannot be opened stops every database command with status 1 and is left
// as it was.
TEST(CommandLineTest, AHistoryThatIsNotADatabaseIsReportedAndLeftAlone) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    // About 5 KB of text that is not an SQLite file; the final check proves that none of the
    // commands, --clear included, rewrote it.
    const QByteArray garbage = QByteArray("not a database, just bytes ").repeated(200);
    {
        QFile file(home.historyFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    for (const QString& command : QStringList{"--dump", "--clear", "--restore"}) {
        QStringList arguments{command};
        if (command == "--restore") {
            arguments << "1";
        }
        const BrimwellHome::Run run = home.run(arguments);
        EXPECT_EQ(run.exitStatus, 1) << command.toStdString();
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_TRUE(run.standardError.startsWith("cannot open history: "))
            << run.standardError.toStdString();
        EXPECT_TRUE(run.standardError.endsWith("\n"));
        EXPECT_EQ(run.standardError.count('\n'), 1);
    }
    EXPECT_EQ(readAll(home.historyFile()), garbage);
}

// Tests run as root, for whom file modes do not block reading; a folder where the file
// should be cannot be opened by anyone.
TEST(CommandLineTest, AHistoryPathThatIsAFolderIsReported) {
    BrimwellHome home;
    // A folder made at the history file's own path, so opening it fails for any user.
    QDir().mkpath(home.historyFile());
    const BrimwellHome::Run run = home.run({"--dump"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.standardError.startsWith("cannot open history: "))
        << run.standardError.toStdString();
    EXPECT_TRUE(QFileInfo(home.historyFile()).isDir());
}

// A user with neither HOME nor a home folder in the user database has no folder for the
// settings or the history unless XDG_CONFIG_HOME and XDG_DATA_HOME name one; the missing one
// is reported with status 1, never replaced by a folder under "/".
TEST(CommandLineTest, NoHomeFolderIsReportedForSettingsAndHistory) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "running as a user without a user-database entry needs root";
    }
    // Counts upward from 54321 until getpwuid finds no entry, so the program runs as a user id
    // unknown to the user database.
    uid_t stranger = 54321;
    while (::getpwuid(stranger)) {
        ++stranger;
    }
    BrimwellHome home;
    for (const QString& folder : {home.root(), home.configHome()}) {
        // Gives the home root and the config folder to that user id.
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), stranger, stranger), 0);
    }
    const struct {
        const char* name;
        bool configHomeSet;
        QStringList arguments;
        QByteArray standardError;
    } cases[] = {
        {"no configuration folder",
         false,
         {"--settings-dump"},
         "cannot open settings: XDG_CONFIG_HOME is not set to an absolute path and no home "
         "folder is known (HOME is not an absolute path and the user database has none for "
         "this user)\n"},
        {"no data folder",
         true,
         {"--dump"},
         "cannot open history: XDG_DATA_HOME is not set to an absolute path and no home folder "
         "is known (HOME is not an absolute path and the user database has none for this "
         "user)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // HOME and XDG_DATA_HOME are always removed; XDG_CONFIG_HOME is removed only in the first
        // case, so that run fails at the settings and the second gets past them and fails at the
        // history.
        QProcessEnvironment environment = home.environment();
        environment.remove("HOME");
        environment.remove("XDG_DATA_HOME");
        if (!c.configHomeSet) {
            environment.remove("XDG_CONFIG_HOME");
        }
        ASSERT_TRUE(PeerProgram::isInstalled("setpriv"));
        QProcess process;
        process.setProcessEnvironment(environment);
        // setpriv switches the real and effective user and group ids and drops supplementary
        // groups before it starts the program.
        process.start("setpriv", QStringList{"--reuid=" + QString::number(stranger),
                                             "--regid=" + QString::number(stranger),
                                             "--clear-groups", BRIMWELL_EXECUTABLE} +
                                     c.arguments);
        ASSERT_TRUE(process.waitForFinished(60'000));
        EXPECT_EQ(process.readAllStandardError(), c.standardError);
        EXPECT_EQ(process.readAllStandardOutput(), "");
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
    }
}

// Another program writing the history (here the sqlite3 shell, between BEGIN IMMEDIATE and
// COMMIT) does not stop a reading command; a writing one waits for it.
TEST(CommandLineTest, ACommandWaitsForAnotherProgramThatWritesTheHistory) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    fillHistory(home.historyFile());
    ASSERT_TRUE(PeerProgram::isInstalled("sqlite3"));
    // The shell stays open across the runs below. BEGIN IMMEDIATE takes the write lock, and its
    // uncommitted title change must stay invisible to the dump.
    SqliteShell holder(home.historyFile());
    ASSERT_TRUE(holder.run("BEGIN IMMEDIATE; UPDATE items SET title = 'uncommitted';"));

    const BrimwellHome::Run dump = home.run({"--dump"});
    EXPECT_EQ(dump.exitStatus, 0);
    EXPECT_TRUE(dump.standardOutput.contains("\"count\" : 2,"))
        << dump.standardOutput.toStdString();
    EXPECT_FALSE(dump.standardOutput.contains("uncommitted"));

    QProcess clear;
    clear.setProcessEnvironment(home.environment());
    // Started without waiting, so the test can watch it block on the lock.
    clear.start(BRIMWELL_EXECUTABLE, {"--clear"});
    ASSERT_TRUE(clear.waitForStarted(60'000));
    const auto pid = static_cast<pid_t>(clear.processId());
    // Its main thread sleeps between tries for the lock.
    ASSERT_TRUE(waitUntil([&] {
        // On Linux the main thread's id equals the process id, so this asks whether the main
        // thread is asleep between lock attempts.
        return clear.state() == QProcess::NotRunning || ThreadSleep::isSleeping(pid, pid);
    }));
    // If clear had already exited, it never waited for the lock, and its error output explains
    // why.
    ASSERT_EQ(clear.state(), QProcess::Running) << clear.readAllStandardError().toStdString();

    // Committing frees the lock, so the waiting clear can finish and empty the history.
    ASSERT_TRUE(holder.run("COMMIT;"));
    ASSERT_TRUE(clear.waitForFinished(60'000));
    EXPECT_EQ(clear.readAllStandardError(), "");
    EXPECT_EQ(clear.readAllStandardOutput(), "history cleared\n");
    EXPECT_EQ(clear.exitCode(), 0);
    EXPECT_TRUE(home.run({"--dump"}).standardOutput.contains("\"count\" : 0,"));
}

// A program that holds the lock past the busy wait makes a writing command fail, with
// nothing lost.
TEST(CommandLineTest, ACommandLockedOutPastTheBusyWaitSaysTheHistoryIsBusy) {
    BrimwellHome home;
    QDir().mkpath(home.historyFolder());
    fillHistory(home.historyFile());
    ASSERT_TRUE(PeerProgram::isInstalled("sqlite3"));
    SqliteShell holder(home.historyFile());
    // The lock is held until after clear has given up, so clear exits 1 with the busy message.
    // After ROLLBACK both entries are still there.
    ASSERT_TRUE(holder.run("BEGIN IMMEDIATE;"));

    const BrimwellHome::Run run = home.run({"--clear"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError.toStdString(),
              "clear failed: the history is busy (database is locked)\n");

    ASSERT_TRUE(holder.run("ROLLBACK;"));
    const BrimwellHome::Run dump = home.run({"--dump"});
    EXPECT_TRUE(dump.standardOutput.contains("\"count\" : 2,"))
        << dump.standardOutput.toStdString();
}

}  // namespace
