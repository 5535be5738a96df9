/*
 * Adapts the sync controller to the Sync tab. Every property reads straight from the controller,
 * and they all share one changed signal. Five controller signals are relayed into changed, so any
 * of them makes the view reread the whole tab. The folder is picked through an injectable
 * FolderChooser, which defaults to the desktop dialog.
 */
#include "app/preferences/SyncSettingsState.h"

#include "app/sync/SyncController.h"

#include <QDir>
#include <QFileDialog>

SyncSettingsState::SyncSettingsState(SyncController& sync, FolderChooser chooseFolder,
                                     QObject* parent)
    : QObject(parent), sync_(sync), chooseFolder_(std::move(chooseFolder)) {
    for (const auto signal : {&SyncController::enabledChanged, &SyncController::folderPathChanged,
                              &SyncController::lastSyncChanged, &SyncController::peerCountChanged,
                              &SyncController::statusChanged}) {
        // Each listed controller signal re-emits changed.
        connect(&sync_, signal, this, &SyncSettingsState::changed);
    }
}

bool SyncSettingsState::enabled() const {
    return sync_.enabled();
}
void SyncSettingsState::setEnabled(bool on) {
    sync_.setEnabled(on);
    emit changed();
}
QString SyncSettingsState::folderDisplay() const {
    return sync_.folderDisplay();
}
QString SyncSettingsState::folderButtonText() const {
    return sync_.folderPath().isEmpty() ? tr("Choose…") : tr("Change…");
}
QString SyncSettingsState::statusText() const {
    return sync_.statusText();
}
QString SyncSettingsState::statusIcon() const {
    return iconForStatusSymbol(sync_.statusSymbol());
}

void SyncSettingsState::chooseFolder() {
    // A chooser built empty leaves the folder untouched.
    if (!chooseFolder_) {
        return;
    }
    // The dialog opens at the home folder until a folder is set, then at that folder.
    const QString start = sync_.folderPath().isEmpty() ? QDir::homePath() : sync_.folderPath();
    const QString chosen = chooseFolder_(start);
    // An empty result means the user cancelled, so nothing changes. cleanPath turns
    // "/home/u/sync/" into "/home/u/sync".
    if (!chosen.isEmpty()) {
        sync_.setFolderPath(QDir::cleanPath(chosen));
    }
}

QString SyncSettingsState::iconForStatusSymbol(const QString& symbol) {
    if (symbol == u"checkmark.icloud") {
        return QStringLiteral("emblem-synchronized");
    }
    if (symbol == u"exclamationmark.icloud") {
        return QStringLiteral("dialog-warning");
    }
    // Any other symbol, the empty one included, gets the offline icon.
    return QStringLiteral("network-offline");
}

QString SyncSettingsState::chooseFolderWithDialog(const QString& startFolder) {
    return QFileDialog::getExistingDirectory(nullptr, tr("Choose the folder to sync through"),
                                             startFolder);
}

void SyncSettingsState::refresh() {
    // Lets a caller make the view reread everything without a controller signal.
    emit changed();
}
