/*
 * Checks SourceAppCatalog, which gives an app id a display name and an icon taken from desktop
 * entries and an icon theme, falls back when the id is unknown or empty, and keeps a bounded cache
 * of the apps most recently asked for. The fixture points XDG_DATA_HOME at a temporary folder and
 * XDG_DATA_DIRS at a folder that does not exist, so the single entry written there is the only app
 * found. Both tests delete that entry after looking it up, so that any later answer for it can
 * only come from the cache.
 */
#include "app/panel/SourceAppCatalog.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"
#include "support/EnvironmentGuard.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A desktop made of files in a temporary folder: one installed app, "org.example.Editor",
// named "Editor" with a red icon file, and a blue generic clipboard icon.
class SourceAppCatalogTest : public testing::Test {
protected:
    // Folders and files are written before IconTheme and SourceAppCatalog are built, so that both
    // see a complete desktop. The entry's Icon is an absolute path to the red image.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("data/applications")));
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("pixmaps")));
        write(QStringLiteral("editor.png"), TestImages::solid(QSize(32, 32), Qt::red));
        write(QStringLiteral("pixmaps/edit-paste.png"), TestImages::solid(QSize(48, 48), Qt::blue));
        write(kEntry, "[Desktop Entry]\nType=Application\nName=Editor\nIcon=" +
                          folder_.filePath(QStringLiteral("editor.png")).toUtf8() + "\n");
        icons_ = std::make_unique<IconTheme>(
            QString(), QStringList{}, QStringList{folder_.filePath(QStringLiteral("pixmaps"))});
        catalog_ = std::make_unique<SourceAppCatalog>(entries_, *icons_);
    }

    // A failed open ends only this helper. The file is flushed and closed when `file` goes out of
    // scope.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void uninstallEditor() { ASSERT_TRUE(QFile::remove(folder_.filePath(kEntry))); }

    static inline const QString kEntry =
        QStringLiteral("data/applications/org.example.Editor.desktop");
    static inline const QString kEditor = QStringLiteral("org.example.Editor");
    QTemporaryDir folder_;
    // The guards are declared after folder_, which their paths need, and before entries_, so that
    // DesktopEntries is constructed with the environment already redirected.
    EnvironmentGuard dataHome_{"XDG_DATA_HOME", folder_.filePath(QStringLiteral("data")).toUtf8()};
    EnvironmentGuard dataDirs_{"XDG_DATA_DIRS",
                               folder_.filePath(QStringLiteral("no-data")).toUtf8()};
    DesktopEntries entries_;
    std::unique_ptr<IconTheme> icons_;
    std::unique_ptr<SourceAppCatalog> catalog_;
};

TEST_F(SourceAppCatalogTest, NamesAndIconsComeFromTheDesktopAndAreKeptWhileRecentlyAskedFor) {
    EXPECT_EQ(catalog_->name(kEditor), "Editor");
    EXPECT_EQ(catalog_->icon(kEditor).pixelColor(10, 10), QColor(Qt::red));
    // The icon is 64 × 64 even though the file is 32 × 32.
    EXPECT_EQ(catalog_->icon(kEditor).size(), QSize(64, 64));
    // An id with no entry is named by the id itself; a missing or empty id is named "Unknown app".
    EXPECT_EQ(catalog_->name(QStringLiteral("org.example.Gone")), "org.example.Gone");
    EXPECT_EQ(catalog_->name(std::nullopt), "Unknown app");
    EXPECT_EQ(catalog_->name(QString()), "Unknown app");
    // An empty id gets the generic blue icon from the pixmaps folder.
    EXPECT_EQ(catalog_->icon(QString()).pixelColor(10, 10), QColor(Qt::blue));

    uninstallEditor();
    // maxCachedApps − 1 other apps plus the editor fill the cache exactly. Asking for the editor
    // again in every round keeps it from being the oldest entry.
    for (int i = 0; i < SourceAppCatalog::maxCachedApps - 1; ++i) {
        const QString other = QStringLiteral("org.example.App%1").arg(i);
        catalog_->name(other);
        catalog_->icon(other);
        // The editor stays the most recently asked for of the rest.
        EXPECT_EQ(catalog_->name(kEditor), "Editor");
        EXPECT_EQ(catalog_->icon(kEditor).pixelColor(10, 10), QColor(Qt::red));
    }
}

TEST_F(SourceAppCatalogTest, AtMostTheCapOfAppsIsKept) {
    EXPECT_EQ(catalog_->name(kEditor), "Editor");
    EXPECT_EQ(catalog_->icon(kEditor).pixelColor(10, 10), QColor(Qt::red));
    uninstallEditor();
    // A full cap of other apps, without ever touching the editor, pushes it out.
    for (int i = 0; i < SourceAppCatalog::maxCachedApps; ++i) {
        const QString other = QStringLiteral("org.example.App%1").arg(i);
        catalog_->name(other);
        catalog_->icon(other);
    }
    // The fresh lookup finds no entry file, so the name falls back to the id and the icon to the
    // blue generic one.
    EXPECT_EQ(catalog_->name(kEditor), kEditor) << "the least recently asked for went first";
    EXPECT_EQ(catalog_->icon(kEditor).pixelColor(10, 10), QColor(Qt::blue));
}

}  // namespace
