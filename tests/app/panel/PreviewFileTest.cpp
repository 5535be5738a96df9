/*
 * Tests PreviewFile, which places the preview files handed to other apps in a private folder and
 * removes them again. Each test works under its own QTemporaryDir. The preview folder starts out
 * missing, so write has to create it. Modes are read with lstat so that a symbolic link is seen as
 * itself, and several tests plant links to a "victim" file outside the folder, then check that it
 * still holds "keep me". folder() takes its location from XDG_RUNTIME_DIR, which EnvironmentGuard
 * sets for the span of one scope.
 */
#include "app/panel/PreviewFile.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// lstat describes a link itself rather than its target, so S_ISREG fails for a link. A failed call
// is reported with the path, and the zeroed mode is returned.
mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode;
}

// An unopenable file gives a marker string, so a comparison fails visibly instead of matching
// empty content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class PreviewFileTest : public testing::Test {
protected:
    // Every test needs the temporary root; if it cannot be made, the test stops here.
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }

    QTemporaryDir root_;
    // Two levels below the root and not created, so write must make the missing runtime folder as
    // well.
    QString folder_ = root_.filePath("runtime/PasteholdPreview");
};

TEST_F(PreviewFileTest, WritesAUserOnlyFileInAUserOnlyFolder) {
    // write returns the full path of the file or an error that carries a message.
    const Result<QString> written = PreviewFile::write(folder_, "clip-7.png", "png bytes");
    ASSERT_TRUE(written) << written.error().message.toStdString();
    EXPECT_EQ(*written, folder_ + "/clip-7.png");
    EXPECT_EQ(contentOf(*written), "png bytes");
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits. The file must be
    // exactly 0600 and the folder exactly 0700.
    EXPECT_EQ(modeOf(*written) & 07777, 0600u);
    EXPECT_TRUE(S_ISREG(modeOf(*written)));
    EXPECT_EQ(modeOf(folder_) & 07777, 0700u);
    // Nothing but the file is left behind.
    EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"clip-7.png"});
}

// The folder is loosened to 0755 between the writes. The second write must set it back to 0700 and
// replace the longer content whole, leaving no tail of "first, longer".
TEST_F(PreviewFileTest, TheSameClipAgainOverwritesAndALooseFolderIsTightened) {
    ASSERT_TRUE(PreviewFile::write(folder_, "clip-7.txt", "first, longer"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder_).constData(), 0755), 0);
    const Result<QString> again = PreviewFile::write(folder_, "clip-7.txt", "second");
    ASSERT_TRUE(again);
    EXPECT_EQ(contentOf(*again), "second");
    EXPECT_EQ(modeOf(folder_) & 07777, 0700u);
    // Overwriting the same name leaves one file, with no leftover hidden files.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A link planted under the file's name is replaced, and the file it points to is untouched.
TEST_F(PreviewFileTest, APlantedLinkIsNotFollowed) {
    // The folder is made first so that the link can take the preview's name before write runs.
    ASSERT_TRUE(QDir().mkpath(folder_));
    const QString victim = root_.filePath("victim");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // A symbolic link under the preview name that points at the victim file.
    ASSERT_TRUE(QFile::link(victim, folder_ + "/clip-3.html"));
    const Result<QString> written = PreviewFile::write(folder_, "clip-3.html", "<p>hi</p>");
    ASSERT_TRUE(written);
    EXPECT_EQ(contentOf(victim), "keep me");
    // After the write the name holds a regular file, not the link, and the victim is unchanged.
    EXPECT_TRUE(S_ISREG(modeOf(*written)));
    EXPECT_EQ(contentOf(*written), "<p>hi</p>");
}

// Here the preview folder itself is a link to another folder. write fails and puts nothing there.
TEST_F(PreviewFileTest, RefusesALinkedFolderAndNamesOutsideIt) {
    const QString elsewhere = root_.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(root_.filePath("runtime")));
    ASSERT_TRUE(QFile::link(elsewhere, folder_));
    EXPECT_FALSE(PreviewFile::write(folder_, "clip-1.txt", "x"));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    const QString real = root_.filePath("real");
    // An empty name, a name that climbs out with "..", and a dot-prefixed name are each refused,
    // even for a real folder.
    for (const char* name : {"", "../clip-1.txt", ".clip-1.txt"}) {
        EXPECT_FALSE(PreviewFile::write(real, name, "x")) << name;
    }
}

TEST_F(PreviewFileTest, TheFolderIsInTheRuntimeFolderOnly) {
    {
        // The trailing slash in the value is not doubled in the joined path.
        const EnvironmentGuard runtime("XDG_RUNTIME_DIR", QByteArray("/run/user/1234/"));
        EXPECT_EQ(PreviewFile::folder(), "/run/user/1234/PasteholdPreview");
    }
    // An unset, an empty and a relative XDG_RUNTIME_DIR each give no folder.
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""),
          std::optional<QByteArray>("relative")}) {
        const EnvironmentGuard runtime("XDG_RUNTIME_DIR", value);
        EXPECT_FALSE(PreviewFile::folder());
    }
}

// Removing takes the file, or a link of that name without what it points to; a file that is
// gone already is no failure; a folder of that name, or a linked folder, is refused.
TEST_F(PreviewFileTest, RemovesAFileOrALinkButNeverFollowsOne) {
    // The folder now holds a real preview file, a link to the victim, and a subfolder, all with
    // preview-style names.
    ASSERT_TRUE(PreviewFile::write(folder_, "clip-1.png", "png"));
    const QString victim = root_.filePath("victim");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, folder_ + "/clip-2.txt"));
    ASSERT_TRUE(QDir().mkpath(folder_ + "/clip-3.txt"));

    // In order: a file is removed, a link is removed without touching its target, a name already
    // gone counts as success, a subfolder is refused, and a name leaving the folder is refused.
    EXPECT_TRUE(PreviewFile::remove(folder_, "clip-1.png"));
    EXPECT_TRUE(PreviewFile::remove(folder_, "clip-2.txt"));
    EXPECT_TRUE(PreviewFile::remove(folder_, "clip-1.png"));
    EXPECT_FALSE(PreviewFile::remove(folder_, "clip-3.txt"));
    EXPECT_FALSE(PreviewFile::remove(folder_, "../victim"));
    EXPECT_EQ(contentOf(victim), "keep me");
    EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"clip-3.txt"});

    // A link to the root used as the folder is refused even though the named file exists behind
    // it.
    const QString linked = root_.filePath("linked");
    ASSERT_TRUE(QFile::link(root_.path(), linked));
    EXPECT_FALSE(PreviewFile::remove(linked, "victim"));
    EXPECT_EQ(contentOf(victim), "keep me");
    // A folder that does not exist holds nothing to remove, so this succeeds.
    EXPECT_TRUE(PreviewFile::remove(root_.filePath("missing"), "clip-1.png"));
}

// Clearing takes what `write` leaves, finished or not, and links of those names; anything
// else in the folder, and whatever a link points to, stays.
TEST_F(PreviewFileTest, ClearingTakesOnlyPreviewFiles) {
    // Clearing a folder that does not exist yet succeeds and does not create it.
    EXPECT_TRUE(PreviewFile::clear(folder_));
    EXPECT_FALSE(QDir(folder_).exists());
    ASSERT_TRUE(PreviewFile::write(folder_, "clip-4.html", "<p>"));
    const QString victim = root_.filePath("victim.png");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, folder_ + "/clip-9.png"));
    ASSERT_TRUE(QDir().mkpath(folder_ + "/clip-5.txt"));
    // The dot-prefixed name with a long suffix is removed by clear, like clip-4.html and the link
    // clip-9.png. The other three names only look similar and stay.
    for (const char* name :
         {".clip-4.html.0123456789abcdef", "notes.txt", "clip-x.png", "clip-6.txt.bak"}) {
        QFile file(folder_ + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }

    EXPECT_TRUE(PreviewFile::clear(folder_));
    QStringList left =
        QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    // Sorted so that the check does not depend on listing order. The subfolder clip-5.txt survives
    // even though its name matches.
    EXPECT_EQ(left, (QStringList{"clip-5.txt", "clip-6.txt.bak", "clip-x.png", "notes.txt"}));
    EXPECT_EQ(contentOf(victim), "keep me");

    const QString linked = root_.filePath("linked");
    // A link to the preview folder is refused as a folder to clear, and the file reached through
    // it stays.
    ASSERT_TRUE(QFile::link(folder_, linked));
    ASSERT_TRUE(PreviewFile::write(folder_, "clip-7.png", "png"));
    EXPECT_FALSE(PreviewFile::clear(linked));
    EXPECT_TRUE(QFile::exists(folder_ + "/clip-7.png"));
}

}  // namespace
