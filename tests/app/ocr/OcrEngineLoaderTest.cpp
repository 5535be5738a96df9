#include "app/ocr/ImageOCR.h"
#include "app/ocr/OcrEngineLoader.h"
#include "app/support/BrimwellHome.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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

// Here the module is beside the tests and the model data installed, so nothing is known to
// stop recognition.
TEST(OcrEngineLoaderTest, NothingStopsRecognitionWhereTheModuleAndItsDataAre) {
    EXPECT_EQ(OcrEngineLoader::unavailableReason(), QString());
    EXPECT_EQ(ImageOCR::unavailableText(), QString());
}

// A copy of the app without its module beside it (and none installed) starts, and its trace
// says once why copied images will not be searchable.
TEST(OcrEngineLoaderTest, AnAppWithoutItsModuleSaysOnceWhyTextIsNotRecognised) {
    if (QFileInfo::exists(OcrEngineLoader::moduleCandidates().at(1)))
        GTEST_SKIP() << "a module is installed on this machine";
    QTemporaryDir folder(QCoreApplication::applicationDirPath() + "/alone-XXXXXX");
    ASSERT_TRUE(folder.isValid());
    const QString app = folder.filePath(QStringLiteral("brimwell"));
    ASSERT_TRUE(QFile::copy(BRIMWELL_EXECUTABLE, app));
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    BrimwellHome home;
    QProcessEnvironment environment = home.environment();
    environment.insert("DISPLAY", xvfb.display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PASTEHOLD_LOG", "debug");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(app, {});
    QByteArray trace;
    ASSERT_TRUE(waitUntil([&] {
        trace.append(process.readAllStandardError());
        return trace.contains("started, watching the clipboard");
    })) << trace.toStdString();
    process.kill();
    process.waitForFinished(30'000);
    trace.append(process.readAllStandardError());
    const QByteArray line = "ocr: text recognition is unavailable: no recognition module at " +
                            QFile::encodeName(folder.path());
    EXPECT_EQ(trace.count(line), 1) << trace.toStdString();
}

}  // namespace
