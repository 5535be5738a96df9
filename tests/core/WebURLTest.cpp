/*
 * Runs a table of blobs through two predicates: WebURL::isServable for local copies, and the
 * stricter WebURL::isAcceptedFromPeer for data from another machine. isServable refuses a file
 * scheme in any case, even after leading spaces. It also refuses any line break, tab, NUL or DEL,
 * and empty or blank input, while allowing other schemes and loose text. In these cases a peer
 * blob is taken only when it is one strict absolute URL with scheme http, https, ftp or mailto.
 */
#include "core/WebURL.h"

#include <gtest/gtest.h>
#include <QByteArray>

namespace {

TEST(WebURLTest, OnlyOneLineThatNamesNoFileIsServedAndOnlyOneWebURLIsTakenFromAPeer) {
    // Every case with fromPeer true also has servable true, so peer acceptance is never looser
    // than serving.
    const struct {
        QByteArray blob;
        bool servable;
        bool fromPeer;
    } cases[] = {
        {"https://example.org/a?b=c#d", true, true},
        {"http://example.org", true, true},
        {"HTTPS://Example.org/", true, true},
        {"ftp://ftp.example.org/pub/file.txt", true, true},
        {"mailto:someone@example.org", true, true},
        {"file:///home/u/.ssh/id_ed25519", false, false},
        {"FILE:///home/u/.ssh/id_ed25519", false, false},
        {"File://localhost/etc/passwd", false, false},
        {"file://host/share/secret", false, false},
        {"file:relative", false, false},
        {"   file:///home/u/.ssh/id_ed25519", false, false},
        {"https://example.org/a\r\nfile:///home/u/.ssh/id_ed25519", false, false},
        {"https://example.org/a\nfile:///etc/passwd", false, false},
        {"https://example.org/a\rb", false, false},
        {"https://example.org/\n", false, false},
        {"https://example.org/\ta", false, false},
        {QByteArray("https://example.org/\0file:///etc/passwd", 40), false, false},
        {"https://example.org/\x7f", false, false},
        {"", false, false},
        {"   ", false, false},
        // Local copies may name any other scheme; a peer may not.
        {"sftp://host/home/u/.ssh/id_ed25519", true, false},
        {"smb://server/share", true, false},
        {"trash:///", true, false},
        {"javascript:alert(1)", true, false},
        {"data:text/html,<b>x</b>", true, false},
        // Not one strict absolute URL.
        {" https://example.org/", true, false},
        {"https://example.org/ ", true, false},
        {"https://example.org/a b", true, false},
        {"example.org/path", true, false},
        {"/home/u/.ssh/id_ed25519", true, false},
        {"https://", true, false},
        {"https:///path-without-host", true, false},
        {"mailto:", true, false},
        {"https://example.org/\xff\xfe", true, false},
        {"https://[::1", true, false},
    };
    for (const auto& c : cases) {
        // Percent-encoding makes control bytes, NUL and 0xff readable in the failure trace.
        SCOPED_TRACE(c.blob.toPercentEncoding().toStdString());
        EXPECT_EQ(WebURL::isServable(c.blob), c.servable);
        EXPECT_EQ(WebURL::isAcceptedFromPeer(c.blob), c.fromPeer);
    }
}

}  // namespace
