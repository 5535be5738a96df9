/*
 * Points the XDG config and data variables at folders under one temporary root, then installs
 * desktop entries and writes mimeapps.list and mimeinfo.cache files. The tests check which
 * application MimeApps::defaultApp picks for a type and the order in which MimeApps::listFiles
 * returns the lists. The EnvironmentGuard members are built after root_ because their values use
 * its path. An XDG_CURRENT_DESKTOP of Test:Other yields the test- and other- prefixed lists.
 */
#include "platform/xdg/MimeApps.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A home of its own: config, data and system folders under one temporary folder.
class MimeAppsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    QString path(const QString& relative) const { return root_.filePath(relative); }

    void write(const QString& relative, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Writes a minimal application entry named by id into the folder's applications subfolder; an
    // id only counts once it has been installed this way.
    void install(const QString& folder, const QString& id) const {
        write(folder + "/applications/" + id,
              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=true\n");
    }

    QTemporaryDir root_;
    EnvironmentGuard configHome_{"XDG_CONFIG_HOME", path("config").toUtf8()};
    EnvironmentGuard configDirs_{"XDG_CONFIG_DIRS", path("etc").toUtf8()};
    EnvironmentGuard dataHome_{"XDG_DATA_HOME", path("data").toUtf8()};
    EnvironmentGuard dataDirs_{"XDG_DATA_DIRS", path("usr").toUtf8()};
    EnvironmentGuard desktop_{"XDG_CURRENT_DESKTOP", QByteArray("Test:Other")};
};

TEST_F(MimeAppsTest, TheUsersDefaultWinsOverTheSystemsAndSkipsMissingApps) {
    install("usr", "viewer.desktop");
    install("usr", "editor.desktop");
    // gone.desktop comes first but is not installed, so the next entry, editor.desktop, is
    // expected.
    write("config/mimeapps.list",
          "[Default Applications]\nimage/png=gone.desktop;editor.desktop;\n");
    write("etc/mimeapps.list", "[Default Applications]\nimage/png=viewer.desktop\n");
    EXPECT_EQ(MimeApps::defaultApp("image/png"), "editor.desktop");
    // The current desktop's own list comes before the general one.
    write("config/test-mimeapps.list", "[Default Applications]\nimage/png=viewer.desktop\n");
    EXPECT_EQ(MimeApps::defaultApp("image/png"), "viewer.desktop");
}

TEST_F(MimeAppsTest, FallsBackToAddedAssociationsThenTheCache) {
    install("usr", "viewer.desktop");
    install("data", "editor.desktop");
    write("usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=viewer.desktop;\n");
    // No mimeapps.list names text/plain yet, so the cache's entry is used.
    EXPECT_EQ(MimeApps::defaultApp("text/plain"), "viewer.desktop");
    write("data/applications/mimeapps.list", "[Added Associations]\ntext/plain=editor.desktop;\n");
    // An Added Associations entry in the user's data folder now comes before the cache.
    EXPECT_EQ(MimeApps::defaultApp("text/plain"), "editor.desktop");
    EXPECT_EQ(MimeApps::defaultApp("application/x-unknown"), std::nullopt);
    EXPECT_EQ(MimeApps::defaultApp(""), std::nullopt);
}

// An id never leads outside the applications folders.
TEST_F(MimeAppsTest, IgnoresIdsThatAreNotDesktopFileNames) {
    // Each id fails for its own reason: it climbs out with .., it starts with a dot, or it lacks
    // the .desktop suffix. browser and evil.desktop exist on disk, so only the name check can
    // refuse them.
    write("config/mimeapps.list",
          "[Default Applications]\ntext/html=../../etc/evil.desktop;.hidden.desktop;browser\n");
    install("usr", "browser");
    write("usr/etc/evil.desktop", "[Desktop Entry]\nName=evil\n");
    EXPECT_EQ(MimeApps::defaultApp("text/html"), std::nullopt);
}

TEST_F(MimeAppsTest, ListsFilesInPrecedence) {
    const QStringList files = MimeApps::listFiles();
    // At least four, as more lists may follow. The first three come from the config home in
    // desktop order: Test, then Other, then the general list.
    ASSERT_GE(files.size(), 4);
    EXPECT_EQ(files[0], path("config/test-mimeapps.list"));
    EXPECT_EQ(files[1], path("config/other-mimeapps.list"));
    EXPECT_EQ(files[2], path("config/mimeapps.list"));
    EXPECT_LT(files.indexOf(path("etc/mimeapps.list")),
              files.indexOf(path("data/applications/mimeapps.list")));
}

}  // namespace
