// The clear-history question of MessageBoxDialogs on Qt's widgets, which the test binaries
// (a GUI application without widgets) cannot show. Usage: clear_dialog_probe <button>
// Asks the question, prints what it shows: "title <window title>", "text <message>",
// "informative <informative text>", one "button <text>" per button from left to right,
// "default <text>" and "escape <text>"; then clicks the button titled <button> and prints
// the answer the question returned: "choice clear", "choice cancel" or
// "choice clearIncludingPinned".
#include "app/shell/MessageBoxDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

void print(const char* what, const QString& text) {
    std::printf("%s %s\n", what, qPrintable(text));
}

// The box's buttons as they are laid out, left to right.
QList<QPushButton*> buttonsInOrder(QMessageBox* box) {
    QList<QPushButton*> buttons;
    for (QPushButton* button : box->findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            buttons.append(button);
        }
    }
    std::sort(buttons.begin(), buttons.end(), [box](QPushButton* left, QPushButton* right) {
        return left->mapTo(box, QPoint()).x() < right->mapTo(box, QPoint()).x();
    });
    return buttons;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: clear_dialog_probe <button>\n", stderr);
        return 2;
    }
    const QString answer = QString::fromUtf8(argv[1]);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll.stop();
        print("title", box->windowTitle());
        print("text", box->text());
        print("informative", box->informativeText());
        QPushButton* chosen = nullptr;
        for (QPushButton* button : buttonsInOrder(box)) {
            print("button", button->text());
            if (button->text() == answer) {
                chosen = button;
            }
        }
        print("default", box->defaultButton() != nullptr ? box->defaultButton()->text() : "");
        print("escape", box->escapeButton() != nullptr ? box->escapeButton()->text() : "");
        if (chosen != nullptr) {
            chosen->click();
        } else {
            box->close();
        }
    });
    poll.start(20);
    MessageBoxDialogs dialogs;
    switch (dialogs.confirmClearHistory()) {
        case AppDialogs::ClearChoice::clear:
            print("choice", "clear");
            break;
        case AppDialogs::ClearChoice::cancel:
            print("choice", "cancel");
            break;
        case AppDialogs::ClearChoice::clearIncludingPinned:
            print("choice", "clearIncludingPinned");
            break;
    }
    std::fflush(stdout);
    return 0;
}
