#pragma once

#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QProcess>
#include <memory>

// xclip, the command-line clipboard tool, as a real peer on one test X server's CLIPBOARD.
class Xclip {
public:
    // What one paste gave.
    struct Paste {
        // xclip ran to the end and reported success.
        bool succeeded = false;
        QByteArray bytes;
    };

    explicit Xclip(const XvfbServer& server) : server_(server) {}

    // Copies `bytes` offered under `target` (xclip's default, UTF8_STRING, when empty).
    // True once xclip has finished and the child it leaves behind owns the clipboard.
    // A failure names xclip and says what went wrong.
    testing::AssertionResult copy(const QByteArray& target, const QByteArray& bytes) const;

    // Copies `bytes` with xclip staying in the foreground ("-quiet"): the process started
    // here serves the clipboard itself until another client takes it, or until the returned
    // process goes (it is killed then). The copy lands some time after this returns; none when
    // xclip did not start.
    std::unique_ptr<QProcess> copyInForeground(const QByteArray& bytes) const;

    // What the clipboard's owner gives for `target` (xclip's default when empty).
    Paste paste(const QByteArray& target = {}) const;

private:
    const XvfbServer& server_;
};
