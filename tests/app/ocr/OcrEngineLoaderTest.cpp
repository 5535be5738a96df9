#include "app/ocr/OcrEngineLoader.h"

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

const QString moduleName = QStringLiteral("libbrimwell_ocr.so");

// The module is looked for beside the executable and where it is installed; a path in the
// build tree could be gone (a cleaned folder, a copied binary) and taken by someone else.
TEST(OcrEngineLoaderTest, TheModuleIsLookedForOnlyBesideTheExecutableAndWhereItIsInstalled) {
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(moduleName);
    const QStringList candidates = OcrEngineLoader::moduleCandidates();
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0], beside);
    EXPECT_TRUE(QFileInfo(candidates[1]).isAbsolute());
    EXPECT_TRUE(candidates[1].endsWith("/brimwell/" + moduleName)) << candidates[1].toStdString();
    const QString buildTree = QFileInfo(QCoreApplication::applicationDirPath()).path();
    EXPECT_FALSE(candidates[1].startsWith(buildTree + "/")) << candidates[1].toStdString();
    EXPECT_TRUE(QFileInfo(beside).isFile()) << "the build puts the module beside the tests";
}

// Each case makes one thing about a copy of the module (in a private folder beside this
// executable, whose folders are trusted) that another user could have written.
TEST(OcrEngineLoaderTest, OnlyFilesThatNoOtherUserCouldHaveWrittenAreOpened) {
    const QString module = QDir(QCoreApplication::applicationDirPath()).filePath(moduleName);
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void(const QString& folder, const QString& file)> make;
        QString problem;  // empty: opened
    };
    auto chmod = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    auto chown = [](const QString& path) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    };
    QList<Case> cases{
        {"a private copy", [](const QString&, const QString&) {}, {}},
        {"a link to a private copy",
         [](const QString& folder, const QString& file) {
             QFile::rename(file, folder + "/real.so");
             QFile::link(folder + "/real.so", file);
         },
         {}},
        {"a file others may write", [&](const QString&, const QString& file) { chmod(file, 0646); },
         "is writable by its group or by others"},
        {"a file its group may write",
         [&](const QString&, const QString& file) { chmod(file, 0664); },
         "is writable by its group or by others"},
        {"a folder others may write",
         [&](const QString& folder, const QString&) { chmod(folder, 0777); },
         "is writable by its group or by others"},
        {"a sticky folder others may write",
         [&](const QString& folder, const QString&) { chmod(folder, 01777); },
         "is writable by its group or by others"},
        {"a link to a file others may write",
         [&](const QString& folder, const QString& file) {
             QFile::rename(file, folder + "/real.so");
             chmod(folder + "/real.so", 0666);
             QFile::link(folder + "/real.so", file);
         },
         "real.so is writable by its group or by others"},
        {"a folder in the module's place",
         [](const QString&, const QString& file) {
             QFile::remove(file);
             QDir().mkdir(file);
         },
         "is not a regular file"},
        {"no file", [](const QString&, const QString& file) { QFile::remove(file); },
         "No such file"},
    };
    if (root) {
        cases.append({"a file of another user",
                      [&](const QString&, const QString& file) { chown(file); },
                      "belongs to another user"});
        cases.append({"a folder of another user",
                      [&](const QString& folder, const QString&) { chown(folder); },
                      "belongs to another user"});
        // As /tmp is: a clone or build under it still loads its module.
        cases.append(
            {"a root-owned sticky folder above the module's own",
             [&](const QString& folder, const QString&) { chmod(QFileInfo(folder).path(), 01777); },
             ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/trust-XXXXXX");
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("modules");
        ASSERT_TRUE(QDir().mkdir(folder));
        chmod(folder, 0755);
        const QString file = folder + "/" + moduleName;
        ASSERT_TRUE(QFile::copy(module, file));
        chmod(file, 0755);
        c.make(folder, file);
        const Result<int> opened = OcrEngineLoader::openTrustedFile(file);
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
        chmod(folder, 0700);
    }
}

}  // namespace
