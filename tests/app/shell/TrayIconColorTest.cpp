/*
 * Checks how the app colours its tray paperclip on two kinds of tray. The first test plays an
 * XEmbed tray through scripted desktop and tray changes. After each change it samples the screen
 * over the icon until the expected colour shows and the previous one is gone. The second test
 * speaks to a StatusNotifierItem over a private session bus. It reads the item's IconName and
 * IconPixmap, pauses recording through the item's dbusmenu, and reads them again. screenPixels and
 * shows serve the first test; itemIcon, entryId and clickMenuEntry serve the second.
 */
#include "app/shell/FakeTrayWatcher.h"
#include "app/shell/TrayDesktop.h"
#include "app/support/BrimwellHome.h"
#include "support/FakeSettingsPortal.h"
#include "support/PrivateSessionBus.h"
#include "support/TrayManagerClient.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// The screen's pixels inside `box`; null when they could not be read.
QImage screenPixels(const TrayDesktop& desktop, const QRect& box) {
    QProcess import;
    import.setProcessEnvironment(desktop.server().environment());
    import.start("import", {"-window", "root", "png:-"});
    // An empty box or a failed grab gives a null image, which shows() scans over zero pixels, so
    // it reports false and waitUntil keeps polling.
    if (box.isEmpty() || !import.waitForFinished(30'000) || import.exitCode() != 0) {
        return {};
    }
    // ImageMagick's import writes the whole root window as PNG on stdout, and only the tray icon's
    // rectangle is kept.
    return QImage::fromData(import.readAllStandardOutput(), "PNG").copy(box);
}

// Whether some pixel of `image` is `color`, give or take the rounding of a scaled drawing.
bool shows(const QImage& image, const QColor& color) {
    // Per channel: a pixel of (0xf4, 0x8a, 0x05) matches orange (0xff, 0x80, 0x00), with
    // differences of 11, 10 and 5, but (0xf0, 0x80, 0x00) does not, being 15 off in red.
    constexpr int kTolerance = 12;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) <= kTolerance &&
                std::abs(pixel.green() - color.green()) <= kTolerance &&
                std::abs(pixel.blue() - color.blue()) <= kTolerance) {
                return true;
            }
        }
    }
    return false;
}

// On an XEmbed tray the paperclip is drawn in the colour the tray announces, else in the
// desktop's, never in the look chosen in the app, and follows the desktop switching, the
// tray changing its colours and the tray restarting.
TEST(TrayIconColorTest, AnXEmbedIconTakesTheTraysColoursElseTheDesktopsAndFollowsThem) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
    FakeSettingsPortal portal;
    // Per the first step's name, 2 is a light desktop; the app's own look is set to dark below, so
    // black proves the icon ignores the app's look.
    portal.values["color-scheme"] = QVariant::fromValue(2u);
    ASSERT_TRUE(portal.serve(bus.connect("portal")));
    ASSERT_EQ(desktop.home().run({"--set", "appearanceTheme=dark"}).exitStatus, 0);
    QProcessEnvironment environment = desktop.environment();
    // The app must use the private bus, or it would not see the fake portal's settings and
    // signals.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    ASSERT_TRUE(desktop.startApp({}, environment)) << desktop.appTrace().toStdString();
    TrayManagerClient tray(desktop.server().display());
    ASSERT_TRUE(tray.isConnected());

    const QColor black(Qt::black), white(Qt::white);
    const QColor orange(0xff, 0x80, 0x00), blue(0x20, 0x40, 0xc0);
    struct Step {
        const char* name;
        std::function<bool()> act;
        QColor expected;
    };
    const Step steps[] = {
        {"a light desktop, the app's look dark", [] { return true; }, black},
        {"the desktop turns dark",
         [&] {
             portal.values["color-scheme"] = QVariant::fromValue(1u);
             // The stored value changes too, so a later read of the setting agrees with the
             // announced change.
             portal.announce(kAppearance, "color-scheme", QVariant::fromValue(1u));
             return true;
         },
         white},
        {"the tray announces its colours", [&] { return tray.setColors({orange}); }, orange},
        {"the tray changes them", [&] { return tray.setColors({blue}); }, blue},
        {"the tray restarts without colours", [&] { return desktop.restartTray(); }, white},
    };
    QColor previous;
    for (const Step& step : steps) {
        ASSERT_TRUE(step.act()) << step.name;
        QImage icon;
        EXPECT_TRUE(waitUntil([&] {
            icon = screenPixels(desktop, desktop.trayIcon());
            // Requiring the previous colour to be gone keeps a frame still drawn in the old colour
            // from passing. On the first step previous is invalid, so only the expected colour
            // counts.
            return shows(icon, step.expected) && (!previous.isValid() || !shows(icon, previous));
        })) << step.name
            << ": " << qPrintable(step.expected.name()) << " not drawn";
        previous = step.expected;
    }
}

// The StatusNotifierItem's IconName and IconPixmap properties as the item answers them.
struct ItemIcon {
    QString name;
    int pixmaps = 0;
    // The most opaque pixel's alpha in the pixmaps (ARGB in network order).
    int maxAlpha = 0;
};

// Each property is read with Properties.Get, blocking up to 10 seconds. A failed call gives an
// empty QVariant, so the name comes back empty.
ItemIcon itemIcon(const QDBusConnection& bus, const QString& item) {
    const auto get = [&](const QString& property) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
        call << QStringLiteral("org.kde.StatusNotifierItem") << property;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10'000);
        return reply.type() == QDBusMessage::ReplyMessage
                   ? reply.arguments().value(0).value<QDBusVariant>().variant()
                   : QVariant();
    };
    ItemIcon icon{get("IconName").toString(), 0};
    const QDBusArgument pixmaps = get("IconPixmap").value<QDBusArgument>();
    pixmaps.beginArray();
    while (!pixmaps.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        pixmaps.beginStructure();
        pixmaps >> width >> height >> pixels;
        pixmaps.endStructure();
        // Only well-formed pixmaps are counted: a 22×22 entry must carry exactly 22·22·4 = 1936
        // bytes.
        if (width > 0 && height > 0 && pixels.size() == width * height * 4) {
            ++icon.pixmaps;
            for (qsizetype i = 0; i < pixels.size(); i += 4) {
                // In network-order ARGB, the first byte of each 4-byte pixel is alpha.
                icon.maxAlpha = std::max(icon.maxAlpha, int(uchar(pixels[i])));
            }
        }
    }
    pixmaps.endArray();
    return icon;
}

// The id of the entry labelled `label` in a dbusmenu layout, (ia{sv}av); -1 when none is.
int entryId(const QDBusArgument& layout, const QString& label) {
    // Walks the layout depth first. The node's own label is checked before its children, so a
    // matching parent wins over a matching child.
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    int found = properties.value("label").toString() == label ? id : -1;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const int inChild = entryId(child.variant().value<QDBusArgument>(), label);
        // The first match is kept, but every child is still read, so the argument reaches the
        // array's end before endArray.
        found = found == -1 ? inChild : found;
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

// Clicks the entry labelled `label` of the item's menu, as the host does; false when the
// menu has no such entry.
bool clickMenuEntry(const QDBusConnection& bus, const QString& item, const QString& label) {
    QDBusMessage getMenu = QDBusMessage::createMethodCall(item, "/StatusNotifierItem",
                                                          "org.freedesktop.DBus.Properties", "Get");
    getMenu << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menuReply = bus.call(getMenu, QDBus::Block, 10'000);
    // The Menu property holds the object path of the item's dbusmenu, which the layout and event
    // calls are sent to.
    const QString menu = menuReply.arguments()
                             .value(0)
                             .value<QDBusVariant>()
                             .variant()
                             .value<QDBusObjectPath>()
                             .path();
    QDBusMessage getLayout =
        QDBusMessage::createMethodCall(item, menu, "com.canonical.dbusmenu", "GetLayout");
    // Parent 0 is the root, depth -1 asks for every level, and an empty list asks for all
    // properties.
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage layout = bus.call(getLayout, QDBus::Block, 10'000);
    // The reply is (revision, layout), so the layout is the second argument.
    if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() < 2) {
        return false;
    }
    const int id = entryId(layout.arguments().value(1).value<QDBusArgument>(), label);
    if (id == -1) {
        return false;
    }
    QDBusMessage event =
        QDBusMessage::createMethodCall(item, menu, "com.canonical.dbusmenu", "Event");
    // Event takes the entry id, the event name, a variant payload and a timestamp, and the host
    // sends "clicked" this way.
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return bus.call(event, QDBus::Block, 10'000).type() == QDBusMessage::ReplyMessage;
}

// A StatusNotifierItem host is given the symbolic icon's name where the app is installed,
// so that it tints the icon itself, a name of its own while paused, and the drawing always; from
// the build folder, where the host would not find the name, it is given the drawing alone.
TEST(TrayIconColorTest, AStatusNotifierHostIsGivenTheInstalledSymbolicIconsName) {
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    // A throwaway install prefix whose hicolor symbolic folder holds the app's two symbolic icons,
    // so a lookup through XDG_DATA_DIRS can find them.
    const QString apps = installed.filePath("share/icons/hicolor/symbolic/apps");
    ASSERT_TRUE(QDir().mkpath(apps));
    const QDir source(QStringLiteral(BRIMWELL_FIXTURES "/../../data/icons"));
    for (const QString name : {"brimwell-symbolic.svg", "brimwell-paused-symbolic.svg"}) {
        ASSERT_TRUE(QFile::copy(source.filePath(name), apps + '/' + name)) << qPrintable(name);
    }
    struct Case {
        const char* name;
        QString dataDirs;
        QString expectedName;
        QString expectedPausedName;
    };
    const Case cases[] = {
        {"installed", installed.filePath("share") + ":/usr/share", "brimwell-symbolic",
         "brimwell-paused-symbolic"},
        {"from the build folder", "/usr/share", "", ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own X server, bus, tray watcher and home, so nothing carries over
        // between cases.
        XvfbServer xvfb;
        ASSERT_TRUE(xvfb.isRunning());
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
        FakeTrayWatcher watcher(bus.connect("tray-watcher"));
        ASSERT_TRUE(watcher.start());
        BrimwellHome home;
        ASSERT_EQ(home.run({"--set", "hasSeenWelcome=true"}).exitStatus, 0);
        QProcessEnvironment environment = home.environment();
        environment.insert("DISPLAY", xvfb.display());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.insert("XDG_DATA_DIRS", c.dataDirs);
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(BRIMWELL_EXECUTABLE, {});
        ASSERT_TRUE(waitUntil([&] { return !watcher.items.isEmpty(); }))
            << c.name << ": the tray icon never registered";
        const QDBusConnection client = bus.connect("icon-reader");
        ItemIcon icon;
        EXPECT_TRUE(waitUntil([&] {
            icon = itemIcon(client, watcher.items.value(0));
            // Alpha 255 means the drawing has a fully opaque pixel; the name must match exactly,
            // so the build-folder case needs an empty IconName.
            return icon.name == c.expectedName && icon.pixmaps > 0 && icon.maxAlpha == 255;
        })) << c.name
            << ": IconName \"" << icon.name.toStdString() << "\", " << icon.pixmaps
            << " pixmaps, alpha " << icon.maxAlpha;
        ASSERT_TRUE(clickMenuEntry(client, watcher.items.value(0), "Pause Recording")) << c.name;
        EXPECT_TRUE(waitUntil([&] {
            icon = itemIcon(client, watcher.items.value(0));
            // Below 128 everywhere means the paused drawing is faded throughout.
            return icon.name == c.expectedPausedName && icon.pixmaps > 0 && icon.maxAlpha < 128;
        })) << c.name
            << ", paused: IconName \"" << icon.name.toStdString() << "\", alpha " << icon.maxAlpha;
        app.kill();
        app.waitForFinished(30'000);
    }
}

}  // namespace
