#include "platform/wayland/WaylandClipboardSource.h"

#include <gtest/gtest.h>

namespace {

AppIdentity named(const QString& appId) {
    return {appId, QStringLiteral("Name of ") + appId};
}

TEST(WaylandClipboardSourceTest, OnlyOneActiveWindowAmongAllFollowedNamesTheSource) {
    const struct Case {
        const char* name;
        QStringList active;
        bool followsAll;
        ClipboardSource expected;
    } cases[] = {
        {"one active window", {"firefox"}, true, {named("firefox"), false}},
        {"no active window", {}, true, {}},
        {"an active window without an app id", {""}, true, {}},
        {"two active windows", {"firefox", "org.keepassxc.KeePassXC"}, true, {std::nullopt, true}},
        {"two active windows, one without an app id", {"", "firefox"}, true, {std::nullopt, true}},
        {"one active window among more than are followed",
         {"firefox"},
         false,
         {std::nullopt, true}},
        {"no active window among more than are followed", {}, false, {std::nullopt, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WaylandClipboardSource::fromActiveWindows(c.active, c.followsAll, &named),
                  c.expected)
            << c.name;
    }
}

}  // namespace
