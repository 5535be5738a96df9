/*
 * Tests SettingsFile, the reader and writer of one JSON settings file, against temporary folders.
 * parse accepts only objects the writer can write back. A file that cannot be reproduced is set
 * aside as a "settings.json.corrupt-*" copy and replaced on the next update. FIFOs, devices,
 * dangling links and links to files the user does not own are neither read nor replaced. An
 * oversized file is never replaced. A death test checks that reading a small file under a tight
 * address-space limit still succeeds.
 */
#include "app/settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>

namespace {

class SettingsFileTest : public testing::Test {
protected:
    // Resolves a name inside the fixture's temporary folder, which is removed along with the
    // fixture.
    QString path(const QString& name = QStringLiteral("settings.json")) const {
        return dir_.filePath(name);
    }

    static void writeBytes(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    static QByteArray readBytes(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QStringList copies() const {
        // Lists only the set-aside copies, so a test can count them and read their bytes back.
        return QDir(dir_.path()).entryList({"settings.json.corrupt-*"}, QDir::Files);
    }

    // Writes one key through update, whose callback inserts the value into the map it is given and
    // returns true.
    static Result<void> store(SettingsFile& file, const QString& key, const QVariant& value) {
        return file.update([&](QVariantMap& values) {
            values.insert(key, value);
            return true;
        });
    }

    QTemporaryDir dir_;
};

// Builds an object whose nesting depth equals depth: the outer object plus depth - 1 arrays, e.g.
// nested(3) gives {"deep":[[]]}.
QByteArray nested(int depth) {
    return "{\"deep\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// Whatever the reader accepts, the writer must be able to write back; otherwise every
// later change to the file would fail.
TEST_F(SettingsFileTest, ParseAcceptsOnlyObjectsTheWriterCanWriteBack) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString problem;  // empty: accepted
    };
    // An empty problem means the case must parse; otherwise the error message must contain that
    // text. The two nesting cases place the writer's limit somewhere between 400 and 600 levels.
    const QList<Case> cases{
        {"plain object", R"({"historyLimit": 3, "syncFolderPath": "\ud83d\ude00"})", {}},
        {"nesting the writer writes", nested(400), {}},
        {"lone surrogate", R"({"syncFolderPath":"\ud800"})", "cannot be written back"},
        {"nesting past the writer's limit", nested(600), "cannot be written back"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"not JSON", "{\"a\": ", "at offset"},
    };
    for (const Case& c : cases) {
        const Result<QVariantMap> parsed = SettingsFile::parse(c.bytes);
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(parsed.has_value())
                << c.name << ": " << parsed.error().message.toStdString();
        } else {
            ASSERT_FALSE(parsed.has_value()) << c.name;
            EXPECT_TRUE(parsed.error().message.contains(c.problem))
                << c.name << ": " << parsed.error().message.toStdString();
        }
    }
}

TEST_F(SettingsFileTest, AFileTheWriterCannotReproduceIsKeptAsideAndReplaced) {
    // Each case starts from an emptied folder, so exactly one set-aside copy can be expected,
    // holding the original bytes unchanged.
    for (const QByteArray& bytes :
         {QByteArray(R"({"syncFolderPath":"\ud800","x":1})"), nested(600)}) {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        writeBytes(path(), bytes);
        SettingsFile file(path());
        // The unreproducible file reads as empty, and the first store replaces it with a file
        // holding only the new key.
        EXPECT_TRUE(file.values().isEmpty());
        ASSERT_TRUE(store(file, "syncDeviceId", "A").has_value());
        EXPECT_EQ(SettingsFile(path()).values(), (QVariantMap{{"syncDeviceId", "A"}}));
        ASSERT_EQ(copies().size(), 1);
        EXPECT_EQ(readBytes(path(copies().first())), bytes);
    }
}

// A FIFO, a device or a link to one in the file's place is never opened for reading (a
// FIFO would block every command) and never replaced; a link to a regular file of the
// user's is read, and a write replaces the link, leaving its target as it was.
TEST_F(SettingsFileTest, OnlyRegularFilesAreReadAndOnlyLinksToTheUsersOwnAreReplaced) {
    const QByteArray original = R"({"a": 1})";
    writeBytes(path("target.json"), original);
    writeBytes(path("others.json"), original);
    // Only root can give a file another owner, so the "another user's file" case is added only
    // when running as root.
    const bool root = ::geteuid() == 0;
    if (root) {
        // Gives the second copy an owner and group other than root's, so a link to it points at a
        // file the effective user does not own.
        ASSERT_EQ(::chown(QFile::encodeName(path("others.json")).constData(), 65534, 65534), 0);
    }
    struct Case {
        const char* name;
        std::function<void()> make;
        QVariantMap read;
        bool replaced;
    };
    const QList<Case> cases{
        {"link to the user's file",
         [&] { QFile::link(path("target.json"), path()); },
         {{"a", 1}},
         true},
        {"link to a device", [&] { QFile::link("/dev/null", path()); }, {}, false},
        {"dangling link", [&] { QFile::link(path("missing.json"), path()); }, {}, false},
        {"FIFO",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0); },
         {},
         false},
        {"link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
             QFile::link(path("fifo"), path());
         },
         {},
         false},
    };
    QList<Case> all = cases;
    if (root) {
        all.append({"link to another user's file",
                    [&] { QFile::link(path("others.json"), path()); },
                    {{"a", 1}},
                    false});
    }
    // Each case removes whatever the previous one left at the settings path and at the FIFO path,
    // then builds its own entry. Comparing inodes from lstat before and after the store tells
    // whether the entry itself was replaced.
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        QFile::remove(path("fifo"));
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &before), 0);
        SettingsFile file(path());
        EXPECT_EQ(file.values(), c.read);
        const Result<void> stored = store(file, "b", 2);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &after), 0);
        if (c.replaced) {
            ASSERT_TRUE(stored.has_value()) << stored.error().message.toStdString();
            EXPECT_TRUE(S_ISREG(after.st_mode));
            // A replaced entry must be a regular file with mode 0600 that holds both the old and
            // the new key.
            EXPECT_EQ(after.st_mode & 0777, 0600u);
            EXPECT_EQ(SettingsFile(path()).values(), (QVariantMap{{"a", 1}, {"b", 2}}));
        } else {
            ASSERT_FALSE(stored.has_value());
            EXPECT_TRUE(stored.error().message.contains(path()));
            EXPECT_TRUE(stored.error().message.contains("the settings are not saved"))
                << stored.error().message.toStdString();
            EXPECT_EQ(after.st_ino, before.st_ino) << "what was there stays";
        }
        EXPECT_TRUE(copies().isEmpty());
    }
    // Neither link target may change: a replacement swaps out the link itself, never the file it
    // points to.
    EXPECT_EQ(readBytes(path("target.json")), original);
    EXPECT_EQ(readBytes(path("others.json")), original);
}

TEST_F(SettingsFileTest, AFileTooLargeToKeepACopyOfIsNotReplaced) {
    {
        QFile big(path());
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // resize makes a file one byte past 16 MiB without writing its contents; the test expects
        // that size to be refused as too large.
        ASSERT_TRUE(big.resize(16 * 1024 * 1024 + 1));
    }
    SettingsFile file(path());
    EXPECT_TRUE(file.values().isEmpty());
    const Result<void> stored = store(file, "b", 2);
    ASSERT_FALSE(stored.has_value());
    EXPECT_TRUE(stored.error().message.contains("larger than"))
        << stored.error().message.toStdString();
    // The file keeps its exact size and no copy is made, so a refused store leaves the folder as
    // it was.
    EXPECT_EQ(QFileInfo(path()).size(), 16 * 1024 * 1024 + 1);
    EXPECT_TRUE(copies().isEmpty());
}

// Runs in a child process whose address space leaves only a few MiB free: reading a small
// file must not reserve room for the largest file it could read.
[[noreturn]] void readWithLittleMemory(const QString& file) {
    // The first field of /proc/self/statm is the process's total size in pages; if it cannot be
    // read, pages stays 0 and the child exits with status 2.
    long pages = 0;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        pages = statm.readAll().split(' ').first().toLong();
    }
    // The limit is the current size plus 8 MiB; e.g. 50000 pages of 4096 bytes give 204800000 +
    // 8388608 bytes. The soft and hard limits are both set to this value.
    const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + 8 * 1024 * 1024;
    const rlimit bound{limit, limit};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &bound) != 0) {
        std::exit(2);
    }
    const QVariantMap values = SettingsFile(file).values();
    // Status 0 only when the small file's value came through intact, and 3 when it did not, so
    // each failure cause has its own status.
    std::exit(values.value("historyLimit").toInt() == 7 ? 0 : 3);
}

using SettingsFileDeathTest = SettingsFileTest;

TEST_F(SettingsFileDeathTest, ReadingASmallFileTakesMemoryForItsSizeOnly) {
    // The threadsafe style re-executes the test binary to run only this test, so the memory limit
    // applies to that child process alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeBytes(path(), R"({"historyLimit": 7})");
    EXPECT_EXIT(readWithLittleMemory(path()), testing::ExitedWithCode(0), "");
}

}  // namespace
