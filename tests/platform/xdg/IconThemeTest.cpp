/*
 * Builds small icon theme trees under a temporary folder and checks how IconTheme turns a name and
 * a requested size into a file path or an image. installThemes lays out a child theme split over
 * two search roots, a parent it inherits from that inherits it back, hicolor and an unthemed
 * pixmaps folder. It also adds decoy files that must not be found. theme() passes the roots a, b
 * and a missing one in that order, then pixmaps as the unthemed folder, so root order decides
 * which index.theme is read first.
 */
#include "platform/xdg/IconTheme.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

class IconThemeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& relative) const { return folder.filePath(relative); }

    // Creates the parent folders first, so callers can name a file deep inside a theme tree.
    void write(const QString& relative, const QByteArray& contents) {
        const QString file = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    // Writes a square image of the given side, so a test can tell from the image size which
    // folder's file was chosen; format picks the encoder, such as XPM for the .xpm files.
    void writeImage(const QString& relative, int size, const char* format = "PNG") {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(path(relative), format)) << qPrintable(relative);
    }

    // "child" (split over two search paths) inherits from "parent", which inherits back;
    // "hicolor" and an unthemed folder come last.
    void installThemes() {
        write("a/child/index.theme",
              "[Icon Theme]\nName=Child\nInherits=parent\n"
              "Directories=32/mime,96/mime,256/mime,scalable/mime,128/mime,112/mime\n\n"
              "[32/mime]\nSize=32\nType=Fixed\n\n[96/mime]\nSize=96\nType=Fixed\n\n"
              "[256/mime]\nSize=256\nType=Fixed\n\n"
              "[scalable/mime]\nSize=64\nType=Scalable\nMinSize=8\nMaxSize=512\n\n"
              "[128/mime]\nSize=128\nType=Fixed\n\n"
              "[112/mime]\nSize=112\nType=Threshold\nThreshold=20\n");
        // Only the first index of a theme counts.
        write("b/child/index.theme", "[Icon Theme]\nDirectories=8/mime\n\n[8/mime]\nSize=8\n");
        // sized exists at 32 and 256 under a and at 96 under b. For a request of 128 the distances
        // are 96, 128 and 32, so b's 96 wins even though its root comes second.
        writeImage("a/child/32/mime/sized.png", 32);
        writeImage("b/child/96/mime/sized.png", 96);
        writeImage("a/child/256/mime/sized.png", 256);
        writeImage("a/child/96/mime/fitting.png", 96);
        writeImage("a/child/128/mime/fitting.png", 128);
        // The Threshold folder of 112 with threshold 20 covers 92 to 132, so a request of 128 fits
        // it and the 256 copy loses.
        writeImage("a/child/112/mime/near.xpm", 112, "XPM");
        writeImage("a/child/256/mime/near.png", 256);
        writeImage("a/child/32/mime/vector.png", 32);
        write("a/child/scalable/mime/vector.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#00f'/></svg>");
        // This folder is named only by b's index, which is ignored because a's index for child is
        // found first, so ignored.png must not be found.
        writeImage("b/child/8/mime/ignored.png", 8);
        // A PNG name with no image data: image() has to pass over it to the next name.
        write("a/child/128/mime/broken.png", "not a PNG");

        // parent exists only under b and names child in Inherits, so the lookup must survive an
        // inheritance loop.
        write("b/parent/index.theme",
              "[Icon Theme]\nInherits=child\nDirectories=48/places\n\n"
              "[48/places]\nSize=48\nContext=Places\n");
        // For the child theme, parent's folder.png must win over hicolor's copy, because inherited
        // themes come before hicolor.
        writeImage("b/parent/48/places/folder.png", 48);

        write("a/hicolor/index.theme",
              "[Icon Theme]\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        writeImage("a/hicolor/48x48/apps/folder.png", 48);
        writeImage("a/hicolor/48x48/apps/only-hicolor.png", 48);

        // only-hicolor also exists unthemed; the hicolor copy is expected because themes are
        // searched before the unthemed folder.
        writeImage("pixmaps/unthemed.xpm", 32, "XPM");
        writeImage("pixmaps/only-hicolor.png", 32);
        // A file outside any theme that a name such as ../secret would reach if names were joined
        // into paths unchecked.
        write("a/secret.png", "");
    }

    IconTheme theme(const QString& name) const {
        // The missing root stays in the list, so a lookup must skip a search path that does not
        // exist.
        return IconTheme(name, {path("a"), path("b"), path("missing")}, {path("pixmaps")});
    }

    QTemporaryDir folder;
};

TEST_F(IconThemeTest, IconsAreFoundByTheThemesSizesThenInheritedThemesThenHicolor) {
    installThemes();
    // Whether this Qt build can read SVG decides the expected result for vector.
    const bool svg = QImageReader::supportedImageFormats().contains("svg");
    const struct Case {
        QString name;
        QString expected;
    } cases[] = {
        // No folder fits 128: the closest size wins, wherever the theme's folder is.
        {"sized", "b/child/96/mime/sized.png"},
        // A folder that fits wins over one listed earlier.
        {"fitting", "a/child/128/mime/fitting.png"},
        {"near", "a/child/112/mime/near.xpm"},
        // Scalable icons only when they can be read; else the closest image that can.
        {"vector", svg ? "a/child/scalable/mime/vector.svg" : "a/child/32/mime/vector.png"},
        {"folder", "b/parent/48/places/folder.png"},
        {"only-hicolor", "a/hicolor/48x48/apps/only-hicolor.png"},
        {"unthemed", "pixmaps/unthemed.xpm"},
        {"ignored", ""},
        {"missing", ""},
        {"", ""},
        {"../secret", ""},
        {".hidden", ""},
    };
    const IconTheme child = theme("child");
    for (const Case& c : cases) {
        // An empty expectation means no path, compared as a null QString.
        const QString expected = c.expected.isEmpty() ? QString() : path(c.expected);
        EXPECT_EQ(child.iconPath(c.name, 128), expected) << qPrintable(c.name);
    }
    // Asked for a small icon, the small one fits.
    EXPECT_EQ(child.iconPath("sized", 32), path("a/child/32/mime/sized.png"));
}

// max is listed before small, so once its threshold covers 16 it is taken over the exact 16
// folder. only-scaled lives only where Size and Scale are both INT_MAX, and it must still be
// found.
TEST_F(IconThemeTest, TheLargestSizesAnIndexCanGiveAreStillCompared) {
    write("a/huge/index.theme",
          "[Icon Theme]\nDirectories=max,scaled,small\n\n"
          "[max]\nSize=2147483647\nThreshold=2147483647\n\n"
          "[scaled]\nSize=2147483647\nScale=2147483647\nType=Fixed\n\n"
          "[small]\nSize=16\nType=Fixed\n");
    writeImage("a/huge/max/icon.png", 8);
    writeImage("a/huge/scaled/icon.png", 8);
    writeImage("a/huge/small/icon.png", 16);
    writeImage("a/huge/scaled/only-scaled.png", 8);
    const IconTheme huge = theme("huge");
    // A threshold as wide as an int fits every size.
    EXPECT_EQ(huge.iconPath("icon", 16), path("a/huge/max/icon.png"));
    EXPECT_EQ(huge.iconPath("only-scaled", 16), path("a/huge/scaled/only-scaled.png"));
}

TEST_F(IconThemeTest, AMissingThemeLeavesHicolorAndTheUnthemedIcons) {
    installThemes();
    // None of these names a usable theme: an unknown name, an empty one, and one that climbs back
    // into a root with .. and must not be taken as the child theme.
    for (const QString& name : {QString("no-such-theme"), QString(), QString("../a/child")}) {
        const IconTheme other = theme(name);
        EXPECT_EQ(other.iconPath("only-hicolor", 128),
                  path("a/hicolor/48x48/apps/only-hicolor.png"));
        EXPECT_EQ(other.iconPath("folder", 128), path("a/hicolor/48x48/apps/folder.png"));
        EXPECT_EQ(other.iconPath("unthemed", 128), path("pixmaps/unthemed.xpm"));
        // sized exists only in child's folders, so without that theme nothing is found.
        EXPECT_TRUE(other.iconPath("sized", 128).isEmpty());
    }
}

TEST_F(IconThemeTest, TheImageIsTheFirstNameWithAReadableIcon) {
    installThemes();
    const IconTheme child = theme("child");
    // missing has no icon and broken's file cannot be decoded, so sized's 96 pixel image is the
    // first readable one; folder is never reached.
    EXPECT_EQ(child.image({"missing", "broken", "sized", "folder"}, 128).size(), QSize(96, 96));
    EXPECT_EQ(child.image({"near"}, 128).size(), QSize(112, 112));
    EXPECT_TRUE(child.image({"missing", "broken"}, 128).isNull());
    // An empty name list gives a null image.
    EXPECT_TRUE(child.image({}, 128).isNull());
}

}  // namespace
