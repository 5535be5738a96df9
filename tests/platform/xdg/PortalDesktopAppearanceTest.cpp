/*
 * Runs PortalDesktopAppearance against a fake settings portal on a private session bus and checks
 * the colour scheme and accent it reports. It covers both the first read and later changes the
 * portal announces. The fixture opens three connections, portal, app and stranger, so a test can
 * send the portal's signals from a name that is not the portal. A test calls startPortal before
 * startReader when it wants the first read answered. settle waits on hasSettled, which the tests
 * expect after an answer, after the timeout, or with no bus at all.
 */
#include "platform/xdg/PortalDesktopAppearance.h"
#include "support/FakeSettingsPortal.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Scheme = DesktopAppearance::ColorScheme;

const QString kGroup = QStringLiteral("org.freedesktop.appearance");

// Packs three doubles into one D-Bus structure, the form an accent colour travels in; wrapping the
// QDBusArgument in a QVariant sends it as that struct.
QVariant rgb(double red, double green, double blue) {
    QDBusArgument argument;
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// A portal on a session bus of the test's own, and the app on another connection to it.
class PortalDesktopAppearanceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.isRunning()) << bus_.failure().toStdString();
        portalBus_ = bus_.connect(QStringLiteral("portal"));
        appBus_ = bus_.connect(QStringLiteral("app"));
        strangerBus_ = bus_.connect(QStringLiteral("stranger"));
        for (const QDBusConnection& connection : {portalBus_, appBus_, strangerBus_}) {
            ASSERT_TRUE(connection.isConnected());
        }
    }

    FakeSettingsPortal& startPortal() {
        EXPECT_TRUE(portal_.serve(portalBus_));
        return portal_;
    }

    // Replaces any earlier reader; the timeout bounds how long the first read may stay unanswered.
    PortalDesktopAppearance& startReader(std::chrono::milliseconds timeout = 30s) {
        reader_ = std::make_unique<PortalDesktopAppearance>(appBus_, timeout);
        return *reader_;
    }

    bool settle() {
        return waitUntil([this] { return reader_->hasSettled(); });
    }

    PrivateSessionBus bus_;
    // QDBusConnection cannot be built without a name, so these start as empty-named connections
    // and SetUp assigns the real ones.
    QDBusConnection portalBus_{QString()};
    QDBusConnection appBus_{QString()};
    QDBusConnection strangerBus_{QString()};
    FakeSettingsPortal portal_;
    std::unique_ptr<PortalDesktopAppearance> reader_;
};

TEST_F(PortalDesktopAppearanceTest, ReadsTheDesktopsSchemeAndAccent) {
    FakeSettingsPortal& portal = startPortal();
    // 1 is expected to read as dark and 2 as light; 7, used later, falls outside and means no
    // preference.
    portal.values["color-scheme"] = QVariant::fromValue(1u);
    portal.values["accent-color"] = rgb(0.2, 0.4, 0.6);
    PortalDesktopAppearance& reader = startReader();
    int changes = 0;
    QObject::connect(&reader, &DesktopAppearance::changed, [&] { ++changes; });

    ASSERT_TRUE(settle());

    EXPECT_EQ(reader.colorScheme(), Scheme::dark);
    ASSERT_TRUE(reader.accentColor());
    EXPECT_EQ(*reader.accentColor(), QColor::fromRgbF(0.2f, 0.4f, 0.6f));
    // Both values differ from the defaults, and the reader must emit changed exactly twice for
    // them.
    EXPECT_EQ(changes, 2);
}

TEST_F(PortalDesktopAppearanceTest, AnOlderPortalIsAskedWithRead) {
    FakeSettingsPortal& portal = startPortal();
    // With knowsReadOne false the fake refuses the newer single-value call, so the reader has to
    // fall back to Read; no accent is set, so none may appear.
    portal.knowsReadOne = false;
    portal.values["color-scheme"] = QVariant::fromValue(2u);
    PortalDesktopAppearance& reader = startReader();

    ASSERT_TRUE(settle());

    EXPECT_EQ(reader.colorScheme(), Scheme::light);
    EXPECT_FALSE(reader.accentColor());
}

TEST_F(PortalDesktopAppearanceTest, FollowsTheDesktopSwitchingLive) {
    FakeSettingsPortal& portal = startPortal();
    portal.values["color-scheme"] = QVariant::fromValue(1u);
    PortalDesktopAppearance& reader = startReader();
    ASSERT_TRUE(settle());
    ASSERT_EQ(reader.colorScheme(), Scheme::dark);

    portal.announce(kGroup, "color-scheme", QVariant::fromValue(2u));
    EXPECT_TRUE(waitUntil([&] { return reader.colorScheme() == Scheme::light; }));

    portal.announce(kGroup, "accent-color", rgb(1, 0.5, 0));
    EXPECT_TRUE(waitUntil([&] { return reader.accentColor().has_value(); }));
    EXPECT_EQ(*reader.accentColor(), QColor::fromRgbF(1, 0.5f, 0));

    // An accent out of range unsets it; an unknown scheme number is no preference.
    portal.announce(kGroup, "accent-color", rgb(0.1, 1.5, 0.1));
    EXPECT_TRUE(waitUntil([&] { return !reader.accentColor().has_value(); }));
    portal.announce(kGroup, "color-scheme", QVariant::fromValue(7u));
    EXPECT_TRUE(waitUntil([&] { return reader.colorScheme() == Scheme::noPreference; }));
}

TEST_F(PortalDesktopAppearanceTest, ValuesOfTheWrongTypeAndOtherSendersAreIgnored) {
    FakeSettingsPortal& portal = startPortal();
    // A string scheme, and an accent sent as a plain list of doubles instead of a structure, both
    // have the wrong D-Bus type and must read as no value.
    portal.values["color-scheme"] = QStringLiteral("dark");
    portal.values["accent-color"] = QVariant::fromValue(QList<double>{0.2, 0.4, 0.6});
    PortalDesktopAppearance& reader = startReader();
    ASSERT_TRUE(settle());
    EXPECT_EQ(reader.colorScheme(), Scheme::noPreference);
    EXPECT_FALSE(reader.accentColor());

    portal.announce(kGroup, "color-scheme", QVariant::fromValue(1u));
    ASSERT_TRUE(waitUntil([&] { return reader.colorScheme() == Scheme::dark; }));

    // A signed int, a double, a string and a colour structure: none is the unsigned value a scheme
    // must be, so dark has to stay.
    const QVariant wrongTypes[] = {QVariant::fromValue(2), QVariant::fromValue(2.0),
                                   QStringLiteral("light"), rgb(1, 1, 1)};
    for (const QVariant& value : wrongTypes) {
        portal.announce(kGroup, "color-scheme", value);
    }
    // A change in another group must be ignored even though the key matches.
    portal.announce("org.example.other", "color-scheme", QVariant::fromValue(2u));
    // These claim the portal's group but come from the stranger's unique name.
    portal.announce(kGroup, "accent-color", rgb(0.1, 0.2, 0.3), strangerBus_);
    portal.announce(kGroup, "color-scheme", QVariant::fromValue(2u), strangerBus_);
    // The bus has routed the stranger's signals once it answers the stranger's next call.
    ASSERT_TRUE(strangerBus_.interface()->isServiceRegistered("org.freedesktop.DBus"));
    // A last valid accent from the portal itself marks that everything before it arrived.
    portal.announce(kGroup, "accent-color", rgb(0, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return reader.accentColor().has_value(); }));

    // dark proves every wrong-typed, foreign-group and stranger change was dropped; blue proves
    // the stranger's accent was not taken and the portal's last one was.
    EXPECT_EQ(reader.colorScheme(), Scheme::dark);
    EXPECT_EQ(*reader.accentColor(), QColor(Qt::blue));
}

TEST_F(PortalDesktopAppearanceTest, WithoutAPortalTheFallbackHoldsFromTheStart) {
    PortalDesktopAppearance& reader = startReader();

    // Before any answer arrives, the defaults already hold.
    EXPECT_EQ(reader.colorScheme(), Scheme::noPreference);
    EXPECT_FALSE(reader.accentColor());
    ASSERT_TRUE(settle());
    EXPECT_EQ(reader.colorScheme(), Scheme::noPreference);
    EXPECT_FALSE(reader.accentColor());
}

TEST_F(PortalDesktopAppearanceTest, APortalThatNeverAnswersNeitherBlocksNorHangs) {
    // The portal registers but ignores calls, so only the timeout can end the first read.
    startPortal().answers = false;
    QElapsedTimer timer;
    timer.start();

    // With a long timeout, creation must not wait for the answer.
    startReader(60s);
    // Creation with a 60 s timeout must return long before that; a 30 s bound catches a blocking
    // call while leaving room for a slow machine.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(reader_->colorScheme(), Scheme::noPreference);
    EXPECT_FALSE(reader_->hasSettled());

    // A new reader with a 200 ms timeout shows that the timeout alone settles it.
    PortalDesktopAppearance& reader = startReader(200ms);
    ASSERT_TRUE(settle());
    EXPECT_EQ(reader.colorScheme(), Scheme::noPreference);
    EXPECT_FALSE(reader.accentColor());
}

TEST(PortalDesktopAppearance, WithoutASessionBusTheFallbackHolds) {
    // A connection name that was never opened gives the reader no bus to ask, so it is settled at
    // once.
    PortalDesktopAppearance reader(QDBusConnection(QStringLiteral("no-such-connection")), 1s);

    EXPECT_TRUE(reader.hasSettled());
    EXPECT_EQ(reader.colorScheme(), Scheme::noPreference);
    EXPECT_FALSE(reader.accentColor());
}

}  // namespace
