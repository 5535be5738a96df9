/*
 * Presents the outcome of a check the user asked for as a modal message box. checkAndShow asks the
 * controller for a check and hands its result to show when it arrives. show builds the box for the
 * result's kind, forces every label to plain text and runs it, opening the download page only when
 * Download was pressed.
 */
#include "app/preferences/UpdateDialog.h"

#include "app/preferences/UpdateController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

void UpdateDialog::show(const UpdateCheckResult& result, QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(QCoreApplication::translate("UpdateDialog", "Software Update"));
    // Set only for an available version, so the test after exec cannot open a page for the other
    // kinds.
    QPushButton* download = nullptr;
    switch (result.kind) {
        case UpdateCheckResult::Kind::upToDate:
            box.setIcon(QMessageBox::Information);
            box.setText(QCoreApplication::translate("UpdateDialog", "You're up to date!"));
            box.setInformativeText(
                QCoreApplication::translate(
                    "UpdateDialog", "Brimwell %1 is currently the newest version available.")
                    .arg(result.version));
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case UpdateCheckResult::Kind::failed:
            box.setIcon(QMessageBox::Warning);
            box.setText(QCoreApplication::translate("UpdateDialog",
                                                    "Brimwell could not check for updates."));
            box.setInformativeText(result.error);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case UpdateCheckResult::Kind::available:
            box.setIcon(QMessageBox::Information);
            box.setText(QCoreApplication::translate("UpdateDialog", "Brimwell %1 is available")
                            .arg(result.version));
            box.setInformativeText(QCoreApplication::translate(
                "UpdateDialog",
                "Download it from its page and install it as you installed "
                "Brimwell, or update it with your package manager."));
            download = box.addButton(QCoreApplication::translate("UpdateDialog", "Download"),
                                     QMessageBox::AcceptRole);
            box.addButton(QCoreApplication::translate("UpdateDialog", "Later"),
                          QMessageBox::RejectRole);
            // Download is the default button, so Enter accepts it.
            box.setDefaultButton(download);
            break;
    }
    // The texts carry what the network said (an error, a server's reason phrase): shown as
    // written, never as markup that could load images or offer links. Every label of the
    // box, the informative one included, which the box's own text format does not reach.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    // exec blocks until the box closes, after which clickedButton tells which button ended it.
    box.exec();
    if (download != nullptr && box.clickedButton() == download) {
        QDesktopServices::openUrl(result.downloadPage);
    }
}

void UpdateDialog::checkAndShow(UpdateController& updates, QWidget* parent) {
    // The QPointer turns null if the parent widget is destroyed before the check ends, so the box
    // then appears free-standing instead of over a deleted widget. The callback runs only while
    // the controller still exists.
    updates.checkNow([owner = QPointer<QWidget>(parent)](const UpdateCheckResult& result) {
        show(result, owner);
    });
}
