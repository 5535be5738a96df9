/*
 * Redirects descriptor 2 to a temporary file while the body runs, flushing stdio on both sides of
 * the swap so buffered text lands on the right side, then restores it and reads the file back.
 */
#include "support/StandardError.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

namespace StandardError {

QByteArray captured(const std::function<void()>& body) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    body();
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    QFile written(file.fileName());
    written.open(QIODevice::ReadOnly);
    return written.readAll();
}

}  // namespace StandardError
