// The tray icon's menu on Qt's widgets, which the test binaries (a GUI application without
// widgets) cannot show. Usage: tray_menu_probe [<version>]
// Builds the tray icon of an app that offers updates, tells it of an available update
// <version> when one is given, opens its menu and prints every entry as a screen reader reads
// it, top to bottom: "entry <name>", or "separator". Then closes the menu and ends.
#include "app/shell/StatusItemController.h"
#include "platform/fake/FakeDesktopAppearance.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FakeDesktopAppearance desktop;
    StatusItemController tray(StatusItemController::Desktop{
        .appearance = desktop,
        .palette = [] { return QGuiApplication::palette(); },
    });
    tray.setUpdatesOffered(true);
    if (argc > 1) {
        tray.setAvailableUpdate(QString::fromUtf8(argv[1]));
    }
    QMenu* menu = tray.menu();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!menu->isVisible()) {
            return;
        }
        poll.stop();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; reader != nullptr && i < reader->childCount(); ++i) {
            QAccessibleInterface* entry = reader->child(i);
            if (entry->role() == QAccessible::Separator) {
                std::puts("separator");
            } else if (!entry->state().invisible) {
                std::printf("entry %s\n", qPrintable(entry->text(QAccessible::Name)));
            }
        }
        std::fflush(stdout);
        menu->close();
        QCoreApplication::quit();
    });
    poll.start(20);
    menu->popup(QPoint(40, 40));
    return application.exec();
}
