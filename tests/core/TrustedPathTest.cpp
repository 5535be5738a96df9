/*
 * Checks TrustedPath::openFile and TrustedPath::check against files and folders that another user
 * could have changed. Each case builds a fresh tree under a temporary folder beside the test
 * executable: the temporary folder at 0700, modules at 0755, and module.so at 0755. One lambda
 * then alters the tree before the open. An empty expected problem means the open must give a
 * descriptor to a regular file; otherwise the error message must contain the given text. The
 * ownership cases need root to chown, so they are added only when running as root.
 */
#include "core/TrustedPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

namespace {

void changeMode(const QString& path, mode_t mode) {
    // ASSERT inside a void helper records the failure and returns only from the helper, so the
    // test goes on after a failed chmod.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void giveAway(const QString& path) {
    // Gives the path a different user and group id; changing ownership to another user needs root.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
}

// Each case makes one thing about a file (in a private folder beside this executable, whose
// folders are trusted) that another user could have written, or that none could.
TEST(TrustedPathTest, OnlyFilesThatNoOtherUserCouldHaveWrittenAreOpened) {
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& file)> make;
        QString problem;  // empty: opened
    };
    QList<Case> cases{
        {"a private file", [](const QString&, const QString&) {}, {}},
        {"a link to a private file",
         [](const QString& folder, const QString& file) {
             // module.so becomes a symlink to a file with the same 0755 mode, so a link alone must
             // not be refused.
             QFile::rename(file, folder + "/real.so");
             QFile::link(folder + "/real.so", file);
         },
         {}},
        {"a file others may write",
         [](const QString&, const QString& file) { changeMode(file, 0646); },
         "is writable by its group or by others"},
        {"a file its group may write",
         [](const QString&, const QString& file) { changeMode(file, 0664); },
         "is writable by its group or by others"},
        {"a folder others may write",
         [](const QString& folder, const QString&) { changeMode(folder, 0777); },
         "is writable by its group or by others"},
        // As in /tmp: others may add files but not rename or remove this one.
        {"a sticky folder others may write",
         [](const QString& folder, const QString&) { changeMode(folder, 01777); },
         {}},
        {"a sticky folder above the file's own",
         [](const QString& folder, const QString&) { changeMode(QFileInfo(folder).path(), 01777); },
         {}},
        {"a link to a file others may write",
         [](const QString& folder, const QString& file) {
             QFile::rename(file, folder + "/real.so");
             // The target is writable by others, and the message names real.so, so it is the
             // target's mode that is checked, not the link's.
             changeMode(folder + "/real.so", 0666);
             QFile::link(folder + "/real.so", file);
         },
         "real.so is writable by its group or by others"},
        {"a folder in the file's place",
         [](const QString&, const QString& file) {
             // A folder in the file's place has an acceptable mode but must still be refused.
             QFile::remove(file);
             QDir().mkdir(file);
         },
         "is not a regular file"},
        {"no file", [](const QString&, const QString& file) { QFile::remove(file); },
         "No such file"},
    };
    // chown to another owner works only as root, so these cases run only then.
    if (::geteuid() == 0) {
        cases.append({"a file of another user",
                      [](const QString&, const QString& file) { giveAway(file); },
                      "belongs to another user"});
        cases.append({"a folder of another user",
                      [](const QString& folder, const QString&) { giveAway(folder); },
                      "belongs to another user"});
        cases.append({"a sticky folder of another user",
                      [](const QString& folder, const QString&) {
                          // A sticky bit does not help when the folder itself belongs to someone
                          // else.
                          changeMode(folder, 01777);
                          giveAway(folder);
                      },
                      "belongs to another user"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own tree, so one case's changes cannot leak into the next.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/trust-XXXXXX");
        ASSERT_TRUE(dir.isValid());
        changeMode(dir.path(), 0700);
        const QString folder = dir.filePath("modules");
        ASSERT_TRUE(QDir().mkdir(folder));
        changeMode(folder, 0755);
        const QString file = folder + "/module.so";
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("code");
        written.close();
        // 0755 lets group and others read and run the file but not write it; this is the base each
        // case alters.
        changeMode(file, 0755);
        c.make(folder, file);
        const Result<int> opened = TrustedPath::openFile(file);
        if (c.problem.isEmpty()) {
            ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
            struct stat info {};
            EXPECT_EQ(::fstat(*opened, &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            ::close(*opened);
        } else {
            ASSERT_FALSE(opened.has_value());
            EXPECT_TRUE(opened.error().message.contains(c.problem))
                << opened.error().message.toStdString();
        }
        // Folder modes are set back before QTemporaryDir removes the tree when the iteration ends.
        changeMode(folder, 0700);
        changeMode(dir.path(), 0700);
    }
}

// A folder is trusted on the same terms, and the checked path is given back resolved; the
// folder itself may never be open to others, sticky or not.
TEST(TrustedPathTest, AFolderIsCheckedAndResolved) {
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/trust-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("sync");
    ASSERT_TRUE(QDir().mkdir(folder));
    changeMode(folder, 0700);
    ASSERT_TRUE(QFile::link(folder, dir.filePath("link")));
    // check follows the link and gives back the canonical path of the 0700 folder.
    const Result<QString> resolved = TrustedPath::check(dir.filePath("link"));
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message.toStdString();
    EXPECT_EQ(*resolved, QFileInfo(folder).canonicalFilePath());
    changeMode(folder, 01777);
    // The same folder fails check once it is 01777.
    EXPECT_FALSE(TrustedPath::check(folder).has_value());
    // A relative path through a folder that does not exist cannot be resolved, so check fails.
    EXPECT_FALSE(TrustedPath::check(QStringLiteral("relative/../nowhere-at-all")).has_value());
}

}  // namespace
