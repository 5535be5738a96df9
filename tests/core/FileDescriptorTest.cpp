/*
 * Tests FileDescriptor::readRegularFile, which returns a whole file within a byte limit. Otherwise
 * it returns an Error whose message starts with the path, or a system errno error when the path is
 * missing.
 */
#include "core/FileDescriptor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(FileDescriptorTest, ARegularFileIsReadWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath("file");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray content(100'000, 'x');
    ASSERT_EQ(file.write(content), content.size());
    file.close();

    EXPECT_EQ(FileDescriptor::readRegularFile(path, content.size()), content);
    // The limit is inclusive: 100,000 bytes pass at a limit of 100,000 but fail at 99,999.
    const Result<QByteArray> tooLarge = FileDescriptor::readRegularFile(path, content.size() - 1);
    ASSERT_FALSE(tooLarge.has_value());
    EXPECT_EQ(tooLarge.error().message, path + ": larger than 99999 bytes");
}

// A FIFO with no writer and /dev/zero would stall or never end a whole-file read, so they must be
// refused by file type. Folders are refused the same way.
TEST(FileDescriptorTest, WhatIsNotARegularFileIsRefusedBeforeAnyRead) {
    QTemporaryDir folder;
    const QString pipe = folder.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A pipe with no writer, a device that never ends and a folder.
    for (const QString path : {pipe, QStringLiteral("/dev/zero"), folder.path()}) {
        const Result<QByteArray> read = FileDescriptor::readRegularFile(path, 1024);
        ASSERT_FALSE(read.has_value()) << qPrintable(path);
        EXPECT_EQ(read.error().message, path + ": not a regular file");
    }
    const Result<QByteArray> missing = FileDescriptor::readRegularFile(folder.filePath("x"), 1);
    ASSERT_FALSE(missing.has_value());
    // A missing path is reported as system error ENOENT, not by a message.
    EXPECT_TRUE(missing.error().is(ErrorDomain::system, ENOENT));
}

}  // namespace
