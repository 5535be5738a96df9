/*
 * Tests the first-start migration from the earlier edition by running the app against a fresh
 * BrimwellHome and reading its settings file, history dump and folders afterwards. Earlier
 * settings are merged into the current file once, with existing current values winning and three
 * key prefixes dropped. A marker key then blocks any later merge. The earlier data folder moves
 * into place only when no current folder exists. A failed move is reported on standard error and
 * the command still runs.
 */
#include "app/support/BrimwellHome.h"

#include "core/HistoryStore.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Creates any missing parent folders, then truncates and writes the file; a failed open ends only
// this helper through the fatal assertion, and the test records the failure.
void writeJson(const QString& path, const QByteArray& json) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

// Gives an empty object when the file cannot be opened or does not hold a JSON object.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString legacySettingsFile(const BrimwellHome& home) {
    return home.configHome() + "/Pastehold/settings.json";
}

// An entry with the given title in a new history database at `path`.
void makeHistory(const QString& path, const QString& title) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto store = HistoryStore::open(path);
    ASSERT_TRUE(store.has_value()) << store.error().message.toStdString();
    ClipItem item;
    item.createdAt = item.lastUsedAt = QDateTime::currentDateTimeUtc();
    item.title = title;
    // Each entry gets the same fixed 64-character hash and one plain-text representation holding
    // the title's UTF-8 bytes.
    item.hash = QString(64, u'd');
    ASSERT_TRUE(
        (*store)->record(item, {{"public.utf8-plain-text", title.toUtf8(), 0}}).has_value());
}

TEST(LegacyMigrationTest, FirstStartCopiesTheEarlierSettingsOnce) {
    BrimwellHome home;
    // The earlier file mixes plain keys, a nested value, three keys with skipped prefixes and
    // "Suffix", which starts with "Su" and so matches none of them under a case-sensitive prefix
    // test.
    writeJson(legacySettingsFile(home), R"({
        "historyLimit": 42, "pasteAutomatically": false, "excludedBundleIds": ["x.y"],
        "customKey": {"kept": [1, "two"]}, "NSWindow Frame": "0 0 10 10",
        "AppleLanguages": ["en"], "SUEnableAutomaticChecks": true, "Suffix": 1
    })");
    // The current file already holds pasteAutomatically, so the merge must keep true over the
    // earlier false.
    writeJson(home.settingsFile(), R"({"pasteAutomatically": true})");

    // A single run must merge the keys, add the marker and print the merged settings, so the dump
    // output shows historyLimit as 42.
    BrimwellHome::Run run = home.run({"--settings-dump"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError.toStdString(), "");
    QJsonObject current = readJson(home.settingsFile());
    EXPECT_EQ(current.value("historyLimit").toInteger(), 42);
    EXPECT_EQ(current.value("pasteAutomatically").toBool(false), true) << "the current value wins";
    EXPECT_EQ(current.value("excludedBundleIds").toArray().size(), 1);
    EXPECT_EQ(current.value("customKey").toObject().value("kept").toArray().size(), 2);
    EXPECT_EQ(current.value("Suffix").toInteger(), 1)
        << "only the prefixes SU, NS, Apple are skipped";
    EXPECT_FALSE(current.contains("NSWindow Frame"));
    EXPECT_FALSE(current.contains("AppleLanguages"));
    EXPECT_FALSE(current.contains("SUEnableAutomaticChecks"));
    EXPECT_EQ(current.value("migratedFromPastehold").toBool(false), true);
    EXPECT_TRUE(run.standardOutput.contains("\"historyLimit\" : 42,"));

    // The marker stops a second copy, even of keys that are new or gone since.
    writeJson(legacySettingsFile(home), R"({"retentionDays": 9, "historyLimit": 7})");
    writeJson(home.settingsFile(), R"({"migratedFromPastehold": true, "historyLimit": 42})");
    run = home.run({"--settings-dump"});
    current = readJson(home.settingsFile());
    EXPECT_FALSE(current.contains("retentionDays"));
    EXPECT_EQ(current.value("historyLimit").toInteger(), 42);
    EXPECT_TRUE(QFile::exists(legacySettingsFile(home)))
        << "the earlier settings are never deleted";
}

// --help is enough to trigger the first-start step; with no earlier file, the settings file ends
// up holding exactly the marker and no history folder is created.
TEST(LegacyMigrationTest, FirstStartWithoutAnEarlierEditionWritesOnlyTheMarker) {
    BrimwellHome home;
    const BrimwellHome::Run run = home.run({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(readJson(home.settingsFile()), (QJsonObject{{"migratedFromPastehold", true}}));
    EXPECT_FALSE(QFileInfo::exists(home.historyFolder()));
}

TEST(LegacyMigrationTest, TheEarlierDataFolderMovesWhenThereIsNoCurrentOne) {
    BrimwellHome home;
    // The whole earlier folder must move, so the unrelated file arrives in the history folder
    // beside the database and the old path disappears.
    const QString earlier = home.dataHome() + "/Pastehold";
    makeHistory(earlier + "/history.sqlite", "from the earlier edition");
    writeJson(earlier + "/other-file", "{}");

    const BrimwellHome::Run run = home.run({"--dump"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.contains("\"title\" : \"from the earlier edition\""))
        << run.standardOutput.toStdString();
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(QFileInfo::exists(home.historyFolder() + "/other-file"));
}

TEST(LegacyMigrationTest, WithBothFoldersTheCurrentOneWinsAndNothingMoves) {
    BrimwellHome home;
    const QString earlier = home.dataHome() + "/Pastehold";
    makeHistory(earlier + "/history.sqlite", "earlier");
    // Each folder's database holds a different title, so the dump shows which one was read; the
    // earlier database must still exist afterwards.
    makeHistory(home.historyFile(), "current");

    const BrimwellHome::Run run = home.run({"--dump"});
    EXPECT_TRUE(run.standardOutput.contains("\"title\" : \"current\""))
        << run.standardOutput.toStdString();
    EXPECT_FALSE(run.standardOutput.contains("\"title\" : \"earlier\""));
    EXPECT_TRUE(QFileInfo::exists(earlier + "/history.sqlite"));
}

// A dangling link in the current folder's place stops the move even for root (a folder
// cannot replace something that is not a folder); the command still runs.
TEST(LegacyMigrationTest, AFailedMoveIsReportedAndStartUpGoesOn) {
    BrimwellHome home;
    const QString earlier = home.dataHome() + "/Pastehold";
    QDir().mkpath(earlier);
    // A link to a path that does not exist takes the history folder's place, so the move fails
    // with ENOTDIR; the set that follows must still be saved with exit status 0.
    ASSERT_TRUE(QFile::link(home.root() + "/nowhere", home.historyFolder()));

    const BrimwellHome::Run run = home.run({"--set", "historyLimit=9"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardError.toStdString(),
              ("could not move " + earlier + " to " + home.historyFolder() + ": Not a directory\n")
                  .toStdString());
    EXPECT_TRUE(QFileInfo(earlier).isDir());
    EXPECT_EQ(readJson(home.settingsFile()).value("historyLimit").toInteger(), 9);
}

}  // namespace
