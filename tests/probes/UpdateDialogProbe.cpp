// The update dialog on Qt's widgets, which the test binaries (a GUI application without
// widgets) cannot show. Usage: update_dialog_probe <error>. Shows the dialog of a check
// that failed with <error>, prints every text label as a screen reader reads it, one per
// line as "label <text>" (line breaks as "\n"), then closes the dialog and ends.
#include "app/preferences/UpdateDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: update_dialog_probe <error>\n", stderr);
        return 2;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll.stop();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
            const QString text = reader != nullptr ? reader->text(QAccessible::Name) : QString();
            if (!text.isEmpty()) {
                std::printf("label %s\n",
                            qPrintable(QString(text).replace(u'\n', QStringLiteral("\\n"))));
            }
        }
        std::fflush(stdout);
        box->close();
    });
    poll.start(20);
    UpdateDialog::show(UpdateCheckResult::failure(QString::fromUtf8(argv[1])));
    return 0;
}
