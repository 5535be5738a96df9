/*
 * Shows the app's two dialogs as modal message boxes: a critical alert carrying a launch failure's
 * detail, and the three-way confirmation before history is cleared.
 */
#include "app/shell/MessageBoxDialogs.h"

#include <QMessageBox>
#include <QPushButton>

void MessageBoxDialogs::showLaunchFailure(const QString& detail) {
    QMessageBox alert(QMessageBox::Critical, tr("Brimwell"),
                      tr("Could not open the clipboard history"), QMessageBox::Ok);
    alert.setInformativeText(detail);
    alert.exec();
}

AppDialogs::ClearChoice MessageBoxDialogs::confirmClearHistory() {
    QMessageBox alert(QMessageBox::Warning, tr("Brimwell"), tr("Clear clipboard history?"));
    alert.setInformativeText(tr("Pinned items are kept. This cannot be undone."));
    QPushButton* clear = alert.addButton(tr("Clear"), QMessageBox::ActionRole);
    QPushButton* cancel = alert.addButton(tr("Cancel"), QMessageBox::ActionRole);
    QPushButton* clearAll = alert.addButton(tr("Clear Including Pinned"), QMessageBox::ActionRole);
    // One role for all three keeps them in this order whatever the desktop's button layout.
    alert.setDefaultButton(clear);
    alert.setEscapeButton(cancel);
    alert.exec();
    if (alert.clickedButton() == clear) {
        return ClearChoice::clear;
    }
    // Escape presses Cancel; anything other than the two Clear buttons gives cancel.
    return alert.clickedButton() == clearAll ? ClearChoice::clearIncludingPinned
                                             : ClearChoice::cancel;
}
