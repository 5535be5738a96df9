#include "platform/xdg/DesktopFile.h"
#include "support/WaitUntil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>
#include <future>

namespace {

constexpr qint64 kMaxBytes = 4096;

class DesktopFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }

    void write(const QString& name, const QByteArray& content) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    QTemporaryDir folder_;
};

// The files the desktop reads in this format: a desktop entry, the default-app list and an
// icon theme's index. A named pipe under any of those names is refused without waiting for
// a writer that never comes.
TEST_F(DesktopFileTest, ANamedPipeUnderAnyOfTheFormatsNamesIsRefusedWithoutBlocking) {
    for (const QString name : {"viewer.desktop", "mimeapps.list", "index.theme"}) {
        const QByteArray pipe = QFile::encodeName(path(name));
        ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0) << qPrintable(name);
        auto read = std::async(std::launch::async,
                               [&] { return DesktopFile::read(path(name), kMaxBytes); });
        const bool finished = waitUntilBlocked(
            [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        if (!finished) {
            // Lets a reader stuck in open(2) go, so that the failure is reported, not hung on.
            ::close(::open(pipe.constData(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_TRUE(finished) << qPrintable(name);
        EXPECT_TRUE(read.get().isEmpty()) << qPrintable(name);
    }
}

TEST_F(DesktopFileTest, AFileUpToTheBoundIsReadThroughLinksAndALargerOneIsRefused) {
    const QByteArray entry = "[Desktop Entry]\nName=Viewer\n# comment\nExec=viewer %f\n";
    write("viewer.desktop", entry + QByteArray(kMaxBytes - entry.size(), '\n'));
    ASSERT_TRUE(QFile::link(path("viewer.desktop"), path("linked.desktop")));
    const QHash<QString, QString> expected{{"Desktop Entry/Name", "Viewer"},
                                           {"Desktop Entry/Exec", "viewer %f"}};
    EXPECT_EQ(DesktopFile::read(path("viewer.desktop"), kMaxBytes), expected);
    // Some systems install their entries and theme indexes as links (Debian's default
    // icon theme is one); they are read like the file they lead to.
    EXPECT_EQ(DesktopFile::read(path("linked.desktop"), kMaxBytes), expected);

    write("large.desktop", entry + QByteArray(kMaxBytes + 1 - entry.size(), '\n'));
    EXPECT_TRUE(DesktopFile::read(path("large.desktop"), kMaxBytes).isEmpty());
    EXPECT_TRUE(DesktopFile::read(folder_.path(), kMaxBytes).isEmpty());
    EXPECT_TRUE(DesktopFile::read(path("missing.desktop"), kMaxBytes).isEmpty());
}

}  // namespace
