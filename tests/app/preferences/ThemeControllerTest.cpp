/*
 * Exercises ThemeController with an AppSettings store in a temporary folder and a desktop
 * appearance source. That source is either FakeDesktopAppearance or a PortalDesktopAppearance that
 * talks to a fake settings portal on a private session bus. Tests create the controller lazily
 * through controller(), so settings can be stored first. They then check what it reads, what it
 * writes, and which of appearanceChanged, accentChanged and lookChanged it emits. They also check
 * whether apply() has installed its own application palette, shown by Qt::AA_SetPalette, or left
 * the platform's in force. SetUp and TearDown reset the application palette, so one test's dark
 * palette cannot reach the next.
 */
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/xdg/PortalDesktopAppearance.h"
#include "support/FakeSettingsPortal.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Scheme = DesktopAppearance::ColorScheme;

// Counts the emissions of one signal.
class SignalCounter {
public:
    // Uses receiver_ as the context object, so the connection is removed when the counter is
    // destroyed and the lambda's captured this is never called after that. The lambda ignores the
    // signal's arguments, so signals of any signature can be counted.
    template <typename Sender, typename Signal>
    SignalCounter(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &receiver_, [this] { ++count_; });
    }
    int count() const { return count_; }

private:
    QObject receiver_;
    int count_ = 0;
};

// QColor::lightness() runs from 0 to 255, so a window colour below the midpoint 128 counts as
// dark; a lightness of 30 is dark and 240 is light.
bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

// Packs the accent the way the portal sends it over D-Bus: one structure of three doubles in red,
// green, blue order. The portal test expects rgbAccent(0.8, 0.2, 0.4) to come back as
// QColor::fromRgbF(0.8, 0.2, 0.4).
QVariant rgbAccent(double red, double green, double blue) {
    QDBusArgument argument;
    argument.beginStructure();
    argument << red << green << blue;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

class ThemeControllerTest : public testing::Test {
protected:
    void SetUp() override {
        // Every test needs folder_, because settings_ keeps its file inside it.
        ASSERT_TRUE(folder_.isValid());
        // The offscreen platform's own palette is light.
        QGuiApplication::setPalette(QPalette());
        ASSERT_FALSE(isDarkPalette(QGuiApplication::palette()));
    }
    // Restores the default palette, so a dark palette applied by one test does not carry over to
    // later tests in the same process.
    void TearDown() override { QGuiApplication::setPalette(QPalette()); }

    // Meant to be called before controller() first runs, so the controller sees the value when it
    // is constructed.
    void store(const QString& key, const QString& value) {
        ASSERT_TRUE(settings_.setValue(key, value));
    }

    // Creates the controller on first use, which lets a test store settings first. Later calls
    // return the same instance, so counters attached to it see every later change.
    ThemeController& controller() {
        if (!controller_) {
            controller_ = std::make_unique<ThemeController>(settings_, desktop_);
        }
        return *controller_;
    }

    // Returns the raw settings file, or an empty array if it cannot be opened, so a test can
    // compare bytes before and after to prove nothing was written.
    QByteArray settingsFileBytes() const {
        QFile file(settings_.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before settings_ because settings_ is initialised from a path inside it, and
    // members are built in declaration order.
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath(QStringLiteral("settings"))};
    FakeDesktopAppearance desktop_;
    // Declared last so it is destroyed first, before the settings_ and desktop_ it was given.
    std::unique_ptr<ThemeController> controller_;
};

// Only the exact lower-case ids light, dark and system are kept. A missing key, an empty string,
// other casing such as Dark or DARK, or an unknown word all read as system.
TEST_F(ThemeControllerTest, StoredAppearanceIsReadWithSystemForAnythingUnrecognised) {
    const struct {
        std::optional<QString> stored;
        QString expected;
    } cases[] = {
        {std::nullopt, "system"}, {"Dark", "system"},   {"DARK", "system"}, {"night", "system"},
        {"", "system"},           {"system", "system"}, {"light", "light"}, {"dark", "dark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        // A fresh folder and store for each case keep one case's stored value from being seen by
        // the next.
        QTemporaryDir folder;
        AppSettings settings(folder.path());
        if (c.stored) {
            ASSERT_TRUE(settings.setValue(SettingsKey::appearanceTheme, *c.stored));
        }
        ThemeController controller(settings, desktop_);
        EXPECT_EQ(controller.appearanceId(), c.expected);
    }
}

// Matching is exact: graphite, purple and yellow are kept, while the truncated graphit and the
// capitalised Blue fall back to system.
TEST_F(ThemeControllerTest, StoredAccentIsReadWithSystemForAnythingUnrecognised) {
    const struct {
        std::optional<QString> stored;
        QString expected;
    } cases[] = {
        {std::nullopt, "system"}, {"graphite", "graphite"}, {"graphit", "system"},
        {"Blue", "system"},       {"purple", "purple"},     {"yellow", "yellow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)").toStdString());
        QTemporaryDir folder;
        AppSettings settings(folder.path());
        if (c.stored) {
            ASSERT_TRUE(settings.setValue(SettingsKey::accentTheme, *c.stored));
        }
        ThemeController controller(settings, desktop_);
        EXPECT_EQ(controller.accentId(), c.expected);
    }
}

// An HSV saturation below 20 on the 0 to 255 scale counts as gray. Both colours must also equal
// the fixed graphite entries for light and dark.
TEST_F(ThemeControllerTest, GraphiteIsGrayInBothLooks) {
    store(SettingsKey::accentTheme, "graphite");
    store(SettingsKey::appearanceTheme, "light");
    const QColor light = controller().accentColor();
    // Switching the appearance on the same controller changes which of the two fixed colours
    // accentColor returns.
    controller().setAppearance(AppAppearance::dark);
    const QColor dark = controller().accentColor();

    for (const QColor& color : {light, dark}) {
        EXPECT_LT(color.hsvSaturation(), 20) << color.name().toStdString();
    }
    EXPECT_EQ(light, AccentThemes::fixedColor(AccentTheme::graphite, false));
    EXPECT_EQ(dark, AccentThemes::fixedColor(AccentTheme::graphite, true));
}

// The unrecognised stored value Dark must survive construction unchanged in the file, and the
// application palette must stay light; construction alone neither rewrites nor applies.
TEST_F(ThemeControllerTest, CreationWritesAndAppliesNothing) {
    store(SettingsKey::appearanceTheme, "Dark");
    const QByteArray before = settingsFileBytes();

    controller();

    EXPECT_EQ(settingsFileBytes(), before);
    EXPECT_FALSE(isDarkPalette(QGuiApplication::palette()));
}

TEST_F(ThemeControllerTest, ChoosingDarkWritesItAndSwitchesTheWholeAppAtOnce) {
    // apply() runs before the counters are attached, so only the switch itself is counted.
    // lookChanged may fire more than once, hence EXPECT_GE rather than an exact count.
    controller().apply();
    SignalCounter appearance(&controller(), &ThemeController::appearanceChanged);
    SignalCounter look(&controller(), &ThemeController::lookChanged);
    const QColor lightWindow = controller().windowColor();
    const QColor lightText = controller().textColor();

    controller().setAppearanceId("dark");

    EXPECT_EQ(settings_.stringValue(SettingsKey::appearanceTheme), "dark");
    EXPECT_EQ(appearance.count(), 1);
    EXPECT_GE(look.count(), 1);
    EXPECT_TRUE(controller().isDark());
    EXPECT_TRUE(isDarkPalette(QGuiApplication::palette()));
    // AA_SetPalette shows that an application palette was set explicitly rather than the
    // platform's being left in place.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_SetPalette));
    EXPECT_LT(controller().windowColor().lightness(), 128);
    EXPECT_GT(controller().textColor().lightness(), 128);
    EXPECT_NE(controller().windowColor(), lightWindow);
    EXPECT_NE(controller().textColor(), lightText);
    // The application palette's Window and Highlight roles must equal the controller's own
    // colours, so palette-driven widgets and views bound to the controller agree.
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), controller().windowColor());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Highlight), controller().accentColor());
}

TEST_F(ThemeControllerTest, ChoosingSystemAfterDarkFollowsTheDesktopAgain) {
    controller().apply();
    controller().setAppearance(AppAppearance::dark);

    // Returning to system removes the application palette instead of installing a light copy,
    // which is why AA_SetPalette reads false again.
    controller().setAppearance(AppAppearance::system);

    EXPECT_EQ(settings_.stringValue(SettingsKey::appearanceTheme), "system");
    // No preference from the desktop: the platform's own (light) palette is back.
    EXPECT_FALSE(controller().isDark());
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_SetPalette));
    EXPECT_FALSE(isDarkPalette(QGuiApplication::palette()));

    // With system chosen, each desktop change takes effect at once, without another apply().
    desktop_.set(Scheme::dark);
    EXPECT_TRUE(controller().isDark());
    EXPECT_TRUE(isDarkPalette(QGuiApplication::palette()));

    desktop_.set(Scheme::light);
    EXPECT_FALSE(controller().isDark());
    EXPECT_FALSE(isDarkPalette(QGuiApplication::palette()));
    // A light desktop scheme also leaves the platform palette in force rather than setting a light
    // one.
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_SetPalette));
}

// Values are stored before the counters attach, so only the repeat calls below are measured.
TEST_F(ThemeControllerTest, ChoosingTheCurrentValuesAgainWritesAndSignalsNothing) {
    store(SettingsKey::accentTheme, "green");
    store(SettingsKey::appearanceTheme, "light");
    const QByteArray before = settingsFileBytes();
    const QDateTime modified = QFileInfo(settings_.filePath()).lastModified();
    SignalCounter accent(&controller(), &ThemeController::accentChanged);
    SignalCounter appearance(&controller(), &ThemeController::appearanceChanged);
    SignalCounter look(&controller(), &ThemeController::lookChanged);

    // Repeating the current values, through both the id form and the enum form, must leave the
    // file's bytes and modification time alone and emit no signal at all.
    controller().setAccentId("green");
    controller().setAccent(AccentTheme::green);
    controller().setAppearanceId("light");

    EXPECT_EQ(settingsFileBytes(), before);
    EXPECT_EQ(QFileInfo(settings_.filePath()).lastModified(), modified);
    EXPECT_EQ(accent.count(), 0);
    EXPECT_EQ(appearance.count(), 0);
    EXPECT_EQ(look.count(), 0);
}

TEST_F(ThemeControllerTest, ChoosingAnAccentStoresItAndRecoloursTheViews) {
    store(SettingsKey::appearanceTheme, "light");
    SignalCounter accent(&controller(), &ThemeController::accentChanged);
    SignalCounter look(&controller(), &ThemeController::lookChanged);

    // One accent change emits exactly one accentChanged and one lookChanged. With a light look in
    // force, the colour is the fixed light entry.
    controller().setAccentId("orange");

    EXPECT_EQ(settings_.stringValue(SettingsKey::accentTheme), "orange");
    EXPECT_EQ(accent.count(), 1);
    EXPECT_EQ(look.count(), 1);
    EXPECT_EQ(controller().accentColor(), AccentThemes::fixedColor(AccentTheme::orange, false));

    // A misspelt id from a view is system, like a misspelt stored value.
    controller().setAccentId("ornage");
    // The unknown id is stored as system, not kept as given.
    EXPECT_EQ(controller().accentId(), "system");
    EXPECT_EQ(settings_.stringValue(SettingsKey::accentTheme), "system");
}

TEST_F(ThemeControllerTest, SystemAccentIsTheDesktopsElseThePaletteHighlight) {
    // Before the desktop reports an accent, the system accent is the palette's Highlight. Once the
    // desktop reports one, that colour takes over and lookChanged fires once.
    EXPECT_EQ(controller().accentColor(), QGuiApplication::palette().color(QPalette::Highlight));

    SignalCounter look(&controller(), &ThemeController::lookChanged);
    desktop_.set(Scheme::noPreference, QColor(0x33, 0x99, 0x66));

    EXPECT_EQ(look.count(), 1);
    EXPECT_EQ(controller().accentColor(), QColor(0x33, 0x99, 0x66));
    const QVariantList options = controller().accentOptions();
    // Nine swatches are expected: system at index 0, carrying the desktop's colour, then eight
    // named accents.
    ASSERT_EQ(options.size(), 9);
    EXPECT_EQ(options[0].toMap()["id"], "system");
    EXPECT_EQ(options[0].toMap()["color"].value<QColor>(), QColor(0x33, 0x99, 0x66));

    // The desktop's accent stays the system swatch's colour while a named one is chosen.
    controller().setAccent(AccentTheme::blue);
    EXPECT_EQ(controller().accentOptions()[0].toMap()["color"].value<QColor>(),
              QColor(0x33, 0x99, 0x66));
    // No scheme preference from the desktop means a light look, so the named accent uses its fixed
    // light colour.
    EXPECT_EQ(controller().accentColor(), AccentThemes::fixedColor(AccentTheme::blue, false));
}

TEST_F(ThemeControllerTest, SwatchesAndColoursFollowTheLookInEffect) {
    // For each forced look, swatches 1 onward must carry that look's fixed colour and their label.
    // Window and text must contrast in opposite directions. Secondary text, link and separator
    // colours must differ from both card and text.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        controller().setAppearance(dark ? AppAppearance::dark : AppAppearance::light);
        const QVariantList options = controller().accentOptions();
        ASSERT_EQ(options.size(), 9);
        for (int i = 1; i < options.size(); ++i) {
            const QVariantMap option = options[i].toMap();
            const AccentTheme accent = AccentThemes::fromId(option["id"].toString());
            EXPECT_EQ(option["color"].value<QColor>(), AccentThemes::fixedColor(accent, dark));
            EXPECT_EQ(option["label"], AccentThemes::label(accent));
        }
        // Builds a palette from windowColor so that isDarkPalette can judge it.
        EXPECT_EQ(isDarkPalette(QPalette(controller().windowColor())), dark);
        EXPECT_EQ(controller().textColor().lightness() > 128, dark);
        EXPECT_EQ(controller().cardColor().lightness() > 128, !dark);
        for (const QColor& color : {controller().secondaryTextColor(), controller().linkColor(),
                                    controller().separatorColor()}) {
            EXPECT_NE(color, controller().cardColor());
            EXPECT_NE(color, controller().textColor());
        }
    }
    // Three appearance options, with System first and dark last.
    const QVariantList appearances = controller().appearanceOptions();
    ASSERT_EQ(appearances.size(), 3);
    EXPECT_EQ(appearances[0].toMap()["label"], "System");
    EXPECT_EQ(appearances[2].toMap()["id"], "dark");
}

TEST_F(ThemeControllerTest, FollowingTheDesktopSwitchesLiveWhenItChanges) {
    // After apply(), each desktop switch emits exactly one lookChanged and moves the application
    // palette to the controller's window colour.
    controller().apply();
    SignalCounter look(&controller(), &ThemeController::lookChanged);
    ASSERT_FALSE(controller().isDark());

    desktop_.set(Scheme::dark);

    EXPECT_EQ(look.count(), 1);
    EXPECT_TRUE(controller().isDark());
    EXPECT_TRUE(isDarkPalette(QGuiApplication::palette()));
    EXPECT_EQ(controller().windowColor(), QGuiApplication::palette().color(QPalette::Window));

    desktop_.set(Scheme::light);
    EXPECT_EQ(look.count(), 2);
    EXPECT_FALSE(controller().isDark());
}

TEST_F(ThemeControllerTest, AFixedChoiceIgnoresTheDesktop) {
    // With light and red fixed, a dark desktop with a green accent changes nothing and emits no
    // lookChanged.
    store(SettingsKey::appearanceTheme, "light");
    store(SettingsKey::accentTheme, "red");
    controller().apply();
    SignalCounter look(&controller(), &ThemeController::lookChanged);

    desktop_.set(Scheme::dark, QColor(Qt::green));

    EXPECT_EQ(look.count(), 0);
    EXPECT_FALSE(controller().isDark());
    EXPECT_FALSE(isDarkPalette(QGuiApplication::palette()));
    EXPECT_EQ(controller().accentColor(), AccentThemes::fixedColor(AccentTheme::red, false));
}

TEST_F(ThemeControllerTest, APlatformPaletteChangeIsFollowedWhileThePlatformsPaletteIsInForce) {
    // While the controller has not set its own palette, a platform palette change is passed on as
    // lookChanged. waitUntil lets the notice arrive through the event loop.
    controller().apply();
    SignalCounter look(&controller(), &ThemeController::lookChanged);

    QEvent change(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);

    EXPECT_TRUE(waitUntil([&] { return look.count() == 1; }));
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_SetPalette));

    // Our own palette is not the platform's: its changes are ours and already counted.
    controller().setAppearance(AppAppearance::dark);
    EXPECT_EQ(look.count(), 2);
    // processEvents gives any queued reaction a chance to run before the count is checked, so a
    // count still at 2 shows the event was ignored.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCoreApplication::processEvents();
    EXPECT_EQ(look.count(), 2);
}

// The controller following a fake portal on a session bus of the test's own.
class ThemeControllerPortalTest : public ThemeControllerTest {
protected:
    // Each test gets its own session bus with two connections, one serving the fake portal and one
    // for the app side, so the desktop's real bus is never touched.
    void SetUp() override {
        ThemeControllerTest::SetUp();
        ASSERT_TRUE(bus_.isRunning()) << bus_.failure().toStdString();
        portalBus_ = bus_.connect(QStringLiteral("portal"));
        appBus_ = bus_.connect(QStringLiteral("app"));
        ASSERT_TRUE(portalBus_.isConnected());
        ASSERT_TRUE(appBus_.isConnected());
    }

    PrivateSessionBus bus_;
    // Starts as a connection for an empty name; SetUp replaces it with a live one.
    QDBusConnection portalBus_{QString()};
    QDBusConnection appBus_{QString()};
    FakeSettingsPortal portal_;
};

TEST_F(ThemeControllerPortalTest, TheWholeAppFollowsTheDesktopAsItSwitches) {
    // Values are filled in after serve() but before PortalDesktopAppearance is created. The test
    // expects color-scheme 1 to give a dark look and, when 2 is announced later, a light one.
    ASSERT_TRUE(portal_.serve(portalBus_));
    portal_.values["color-scheme"] = QVariant::fromValue(1u);
    portal_.values["accent-color"] = rgbAccent(0.8, 0.2, 0.4);
    PortalDesktopAppearance desktop(appBus_, 30s);
    ThemeController controller(settings_, desktop);

    // Launch does not wait for the portal: the platform's own palette holds until it answers.
    controller.apply();
    EXPECT_FALSE(controller.isDark());
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_SetPalette));

    // hasSettled() is polled instead of sleeping. Once the portal has answered, the controller
    // reports dark and the accent built from the three doubles.
    ASSERT_TRUE(waitUntil([&] { return desktop.hasSettled(); }));
    EXPECT_TRUE(controller.isDark());
    EXPECT_TRUE(isDarkPalette(QGuiApplication::palette()));
    EXPECT_EQ(controller.accentColor(), QColor::fromRgbF(0.8f, 0.2f, 0.4f));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Highlight), controller.accentColor());

    // announce emits a change for that namespace and key, and the controller must follow it
    // without another apply().
    portal_.announce("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(2u));
    ASSERT_TRUE(waitUntil([&] { return !controller.isDark(); }));
    EXPECT_FALSE(isDarkPalette(QGuiApplication::palette()));
}

}  // namespace
