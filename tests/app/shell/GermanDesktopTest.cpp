#include "app/ocr/ImageOCR.h"
#include "app/shell/TrayDesktop.h"
#include "core/PasteboardTypes.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <functional>

namespace {

// Saves `window` as `name` among the build's screenshots and returns the words the OCR
// engine reads in it, on one line; empty when there was nothing to read.
QString screenText(const TrayDesktop& desktop, const QString& window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(folder);
    const QString file = folder + "/" + name;
    QProcess import;
    import.setProcessEnvironment(desktop.server().environment());
    import.start("import", {"-window", window, file});
    if (!import.waitForFinished(20'000) || import.exitCode() != 0) {
        return {};
    }
    const QImage shot(file);
    if (shot.isNull()) {
        return {};
    }
    // The engine reads letters of screen size poorly; three times larger it reads them well.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shot.scaled(shot.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "PNG");
    const std::optional<QString> text = ImageOCR::recognizedText({{PasteboardTypes::png, png, 0}});
    return text ? text->simplified() : QString();
}

// Whether `window` comes to show every one of `words`; `*read` is what was read last.
bool showsWords(const TrayDesktop& desktop, const std::function<QString()>& window,
                const QString& name, const QStringList& words, QString* read) {
    return waitUntil([&] {
        const QString id = window();
        *read = id.isEmpty() ? QString() : screenText(desktop, id, name);
        return std::ranges::all_of(words,
                                   [&](const QString& word) { return read->contains(word); });
    });
}

// The open tray menu: the app's window that is neither named nor the tray icon.
QString trayMenu(const TrayDesktop& desktop) {
    const QStringList named = desktop.search({"--onlyvisible", "--name", "^Brimwell"});
    for (const QString& window : desktop.search({"--onlyvisible", "--class", "brimwell"})) {
        if (!named.contains(window) && desktop.geometry(window).height() > 64) {
            return window;
        }
    }
    return {};
}

// The app started with a German LANG (and no LANGUAGE or LC_* that would outrank it) shows
// German in its tray menu, its panel and its settings window, window titles included.
TEST(GermanDesktopTest, TheTrayMenuThePanelAndTheSettingsSpeakGerman) {
    TrayDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_EQ(desktop.runBrimwell({"--set", "allowURLCommands=true"}).exitStatus, 0);
    QProcessEnvironment environment = desktop.environment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        environment.remove(name);
    }
    environment.insert("LANG", "de_DE.UTF-8");
    ASSERT_TRUE(desktop.startApp({}, environment));
    QString read;

    QRect icon;
    ASSERT_TRUE(waitUntil([&] {
        icon = desktop.trayIcon();
        return !icon.isEmpty();
    }));
    ASSERT_TRUE(waitUntil([&] {
        desktop.xdotool({"mousemove", "--sync", QString::number(icon.center().x()),
                         QString::number(icon.center().y()), "click", "3"});
        return waitUntil([&] { return desktop.menuVisible(); }, std::chrono::seconds(2));
    }));
    EXPECT_TRUE(showsWords(
        desktop, [&] { return trayMenu(desktop); }, "tray-menu-de.png",
        {"Zwischenablage", "anzeigen", "Einstellungen", "beenden"}, &read))
        << read.toStdString();
    EXPECT_FALSE(read.contains("Clipboard")) << read.toStdString();
    ASSERT_TRUE(desktop.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { return !desktop.menuVisible(); }));

    const auto panel = [&] {
        return desktop.search({"--onlyvisible", "--name", "^Brimwell-Verlauf$"}).value(0);
    };
    ASSERT_EQ(desktop.runBrimwell({"brimwell://show"}).exitStatus, 0);
    ASSERT_TRUE(waitUntil([&] { return !panel().isEmpty(); }));
    EXPECT_TRUE(showsWords(desktop, panel, "panel-de.png",
                           {"Noch nichts kopiert", "Zwischenablage durchsuchen"}, &read))
        << read.toStdString();

    const auto settings = [&] {
        return desktop.search({"--onlyvisible", "--name", "^Brimwell-Einstellungen$"}).value(0);
    };
    ASSERT_EQ(desktop.runBrimwell({"brimwell://settings"}).exitStatus, 0);
    ASSERT_TRUE(waitUntil([&] { return !settings().isEmpty(); }));
    EXPECT_TRUE(
        showsWords(desktop, settings, "settings-de.png", {"Allgemein", "Datenschutz"}, &read))
        << read.toStdString();
    EXPECT_FALSE(read.contains("General")) << read.toStdString();
}

}  // namespace
