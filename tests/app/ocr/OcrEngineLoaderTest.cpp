#include "app/ocr/OcrEngineLoader.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

}  // namespace
