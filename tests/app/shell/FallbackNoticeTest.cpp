/*
 * Checks the app's notice when it runs where background capture is unavailable. The setup is an
 * Xvfb display, a private session bus with a fake tray watcher, and a Wayland socket path that
 * nothing serves. The app's standard error is collected until it reports that it started, and the
 * notice must appear there exactly once. The test then finds the tray item through the watcher and
 * reads the item's tooltip over D-Bus until the same notice shows.
 */
#include "app/shell/FakeTrayWatcher.h"
#include "app/support/BrimwellHome.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

namespace {

// The title and text of a StatusNotifierItem's ToolTip property, (sa(iiay)ss).
QString toolTipOf(const QDBusConnection& bus, const QString& item) {
    QDBusMessage get = QDBusMessage::createMethodCall(item, "/StatusNotifierItem",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    // Blocks for up to ten seconds. An error reply gives an empty string, which the caller's retry
    // loop treats as not yet there.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 10'000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return {};
    }
    const QDBusArgument tip =
        reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    QString icon;
    QString title;
    QString text;
    // QDBusArgument reads fields strictly in order. So the icon name and every (width, height,
    // pixels) entry of the image array are read and dropped to reach the title and text behind
    // them.
    tip.beginStructure();
    tip >> icon;
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        tip.beginStructure();
        tip >> width >> height >> pixels;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return title + u'\n' + text;
}

// A Wayland session whose compositor offers no data-control protocol (GNOME's): the app runs
// on X11 through XWayland and says once why it cannot capture in the background.
TEST(FallbackNoticeTest, TheTraceAndTheTrayTooltipSayWhyCaptureNeedsDataControl) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.failure().toStdString();
    FakeTrayWatcher watcher(bus.connect("tray-watcher"));
    ASSERT_TRUE(watcher.start());

    BrimwellHome home;
    QProcessEnvironment environment = home.environment();
    environment.insert("DISPLAY", xvfb.display());
    // A Wayland socket path under the runtime folder that no compositor serves, while
    // QT_QPA_PLATFORM forces the X11 platform.
    environment.insert("WAYLAND_DISPLAY", home.runtimeDir() + "/no-compositor-here");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.insert("PASTEHOLD_LOG", "debug");
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(BRIMWELL_EXECUTABLE, {});
    QByteArray trace;
    ASSERT_TRUE(waitUntil([&] {
        // readAllStandardError drains whatever has arrived, so the trace grows across polls
        // instead of being replaced.
        trace.append(app.readAllStandardError());
        return trace.contains("started, watching the clipboard");
    })) << trace.toStdString();

    const QByteArray notice =
        "background capture needs a compositor with the data-control protocol";
    // Exactly one: the notice must neither be missing nor repeated by the time startup is
    // reported.
    EXPECT_EQ(trace.count(notice), 1) << trace.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !watcher.items.isEmpty(); }))
        << "the tray icon never registered";
    const QDBusConnection client = bus.connect("tooltip-reader");
    QString toolTip;
    EXPECT_TRUE(waitUntil([&] {
        toolTip = toolTipOf(client, watcher.items.value(0));
        return toolTip.contains(QString::fromLatin1(notice));
    })) << toolTip.toStdString();
    // Killed rather than asked to quit. The wait then reaps it within at most thirty seconds.
    app.kill();
    app.waitForFinished(30'000);
}

}  // namespace
