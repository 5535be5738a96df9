#include "app/preferences/UpdateDialog.h"

#include "app/preferences/UpdateController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpdateDialog", text);
}

}  // namespace

void UpdateDialog::show(const UpdateCheckResult& result, QWidget* parent) {
    QMessageBox box(parent);
    box.setWindowTitle(tr("Software Update"));
    switch (result.kind) {
        case UpdateCheckResult::Kind::upToDate:
            box.setIcon(QMessageBox::Information);
            box.setText(tr("You're up to date!"));
            box.setInformativeText(
                tr("Brimwell %1 is currently the newest version available.").arg(result.version));
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            return;
        case UpdateCheckResult::Kind::failed:
            box.setIcon(QMessageBox::Warning);
            box.setText(tr("Brimwell could not check for updates."));
            box.setInformativeText(result.error);
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            return;
        case UpdateCheckResult::Kind::available: {
            box.setIcon(QMessageBox::Information);
            box.setText(tr("Brimwell %1 is available").arg(result.version));
            box.setInformativeText(
                tr("Download it from its page and install it as you installed "
                   "Brimwell, or update it with your package manager."));
            QPushButton* download = box.addButton(tr("Download"), QMessageBox::AcceptRole);
            box.addButton(tr("Later"), QMessageBox::RejectRole);
            box.setDefaultButton(download);
            box.exec();
            if (box.clickedButton() == download) {
                QDesktopServices::openUrl(result.downloadPage);
            }
            return;
        }
    }
}

void UpdateDialog::checkAndShow(UpdateController& updates, QWidget* parent) {
    updates.checkNow([owner = QPointer<QWidget>(parent)](const UpdateCheckResult& result) {
        show(result, owner);
    });
}
