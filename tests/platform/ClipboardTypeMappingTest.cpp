#include "core/PasteboardTypes.h"
#include "platform/ClipboardTypeMapping.h"
#include "support/PeerURLCases.h"
#include "support/ServedTargetPrinting.h"
#include "support/TestItems.h"

#include <gtest/gtest.h>
#include <QHash>

namespace {

using ClipboardTypeMapping::ServedTarget;
using TestItems::item;
namespace Types = PasteboardTypes;

// The data served under `name`, or none when `name` is not served.
std::optional<QByteArray> servedAs(const QList<ServedTarget>& served, const QByteArray& name) {
    for (const ServedTarget& target : served) {
        if (target.name == name) {
            return target.data;
        }
    }
    return std::nullopt;
}

TEST(ClipboardTypeMappingTest, AWebURLIsServedAsAURIOnlyWhenItIsOneLineThatNamesNoFile) {
    for (const PeerURLCase& c : peerURLCases()) {
        SCOPED_TRACE(c.url.toPercentEncoding().toStdString());
        const QList<ServedTarget> served = ClipboardTypeMapping::servedTargetsFor(
            {item({{Types::plainText, "the text"}, {Types::url, c.url}})});
        EXPECT_EQ(servedAs(served, "text/uri-list"),
                  c.servedAsURI ? std::optional<QByteArray>(c.url + "\r\n") : std::nullopt);
        EXPECT_EQ(servedAs(served, "x-special/gnome-copied-files"), std::nullopt);
        EXPECT_EQ(servedAs(served, "UTF8_STRING"), "the text");
    }
    // File URLs are served as ever; a refused web URL beside them is left out of the list.
    const QList<ServedTarget> files = ClipboardTypeMapping::servedTargetsFor(
        {item({{Types::fileURL, "file:///a"}, {Types::url, "https://x.org/\nfile:///etc"}}),
         item({{Types::fileURL, "file:///b"}}), item({{Types::url, "https://x.org/"}})});
    EXPECT_EQ(servedAs(files, "text/uri-list"), "file:///a\r\nfile:///b\r\nhttps://x.org/\r\n");
    EXPECT_EQ(servedAs(files, "x-special/gnome-copied-files"), "copy\nfile:///a\nfile:///b");
}

TEST(ClipboardTypeMappingTest, NoRawTargetComesOutAsATypeTheAppGivesAMeaningTo) {
    const struct {
        QByteArray target;
        QString type;
    } cases[] = {
        {"com.adobe.pdf", "x11-target:com.adobe.pdf"},
        {"com.adobe.encapsulated-postscript", "x11-target:com.adobe.encapsulated-postscript"},
        {"public.url", "x11-target:public.url"},
        {"public.file-url", "x11-target:public.file-url"},
        {"public.utf8-plain-text", "x11-target:public.utf8-plain-text"},
        {"public.png", "x11-target:public.png"},
        {"com.apple.flat-rtfd", "x11-target:com.apple.flat-rtfd"},
        {"com.apple.iWork.TSPNativeData", "x11-target:com.apple.iWork.TSPNativeData"},
        {"org.nspasteboard.Unknown", "x11-target:org.nspasteboard.Unknown"},
        {"x11-target:public.file-url", "x11-target:x11-target:public.file-url"},
        {"application/pdf", "application/pdf"},
        {"Public.url", "Public.url"},
        {"com.adobe", "com.adobe"},
        {"com.example.private", "com.example.private"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const PasteboardContents contents = ClipboardTypeMapping::contentsFor(
            {c.target}, [](const QByteArray&) { return std::optional<QByteArray>("raw"); });
        EXPECT_EQ(contents.types, QStringList{c.type});
        ASSERT_EQ(contents.items.size(), 1);
        EXPECT_EQ(contents.items[0].dataForType(c.type), "raw");
        EXPECT_EQ(ClipboardTypeMapping::servedTargetsFor(contents.items),
                  (QList<ServedTarget>{{c.target, c.target, "raw"}}))
            << "served back under the owner's own name";
    }
}

TEST(ClipboardTypeMappingTest, ALongListOfRepeatedTargetsIsReadOnceEachWithinTheBounds) {
    const QByteArray longest(ClipboardTypeMapping::maxTargetNameBytes, 'l');
    const QByteArray tooLong(ClipboardTypeMapping::maxTargetNameBytes + 1, 'x');
    QList<QByteArray> offered;
    for (int round = 0; round < 200; ++round) {
        offered << "UTF8_STRING" << tooLong << "" << longest;
        for (int i = 0; i < 1500; ++i) {
            offered << "application/x-t" + QByteArray::number(i);
        }
        offered << "TARGETS"
                << "STRING";
    }
    QHash<QByteArray, int> fetches;
    const PasteboardContents contents =
        ClipboardTypeMapping::contentsFor(offered, [&](const QByteArray& target) {
            ++fetches[target];
            return std::optional<QByteArray>(target.left(16));
        });

    // Considered: UTF8_STRING, the longest name and the first 1022 others.
    QStringList expected{Types::plainText, QString::fromLatin1(longest)};
    for (int i = 0; i < ClipboardTypeMapping::maxTargets - 2; ++i) {
        expected << QStringLiteral("application/x-t%1").arg(i);
    }
    EXPECT_EQ(contents.types, expected);
    ASSERT_EQ(contents.items.size(), 1);
    EXPECT_EQ(contents.items[0].dataForType(Types::plainText), "UTF8_STRING");
    EXPECT_EQ(fetches.size(), ClipboardTypeMapping::maxTargets);
    for (auto it = fetches.cbegin(); it != fetches.cend(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().left(32).toStdString();
    }
    EXPECT_FALSE(fetches.contains(tooLong));
}

}  // namespace
