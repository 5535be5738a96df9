#include "core/PasteboardTypes.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/PeerURLCases.h"
#include "support/TestItems.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

namespace {

namespace Types = PasteboardTypes;
using TestItems::item;

// A text clip whose URL names a file, or more than one thing, is pasted as its text alone:
// xclip, a real peer, finds no URI list to take a file from.
TEST(X11PasteboardURLTest, XclipGetsAURIListOnlyForAURLOnOneLineThatNamesNoFile) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    Result<std::unique_ptr<X11Pasteboard>> pasteboard =
        X11Pasteboard::create(xvfb.display().toLocal8Bit());
    ASSERT_TRUE(pasteboard) << pasteboard.error().message.toStdString();
    for (const PeerURLCase& c : peerURLCases()) {
        SCOPED_TRACE(c.url.toPercentEncoding().toStdString());
        (*pasteboard)->write({item({{Types::plainText, "the text"}, {Types::url, c.url}})});
        const Xclip xclip(xvfb);
        EXPECT_EQ(xclip.paste("UTF8_STRING").bytes, "the text");
        EXPECT_EQ(xclip.paste("TARGETS").bytes.split('\n').contains("text/uri-list"),
                  c.servedAsURI);
        const Xclip::Paste uris = xclip.paste("text/uri-list");
        EXPECT_EQ(uris.succeeded, c.servedAsURI);
        EXPECT_EQ(uris.bytes, c.servedAsURI ? c.url + "\r\n" : QByteArray());
    }
}

}  // namespace
