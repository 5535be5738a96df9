#pragma once

#include <QObject>
#include <QString>
#include <functional>

class SyncController;

// What the settings window's Sync tab shows and changes, through the sync controller; the
// status row follows every pass. Main thread; `sync` must outlive it.
class SyncSettingsState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString folderDisplay READ folderDisplay NOTIFY changed)
    // "Choose…" while no folder is set, else "Change…".
    Q_PROPERTY(QString folderButtonText READ folderButtonText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // The icon-theme name of the status row's icon.
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)

public:
    // Asks the user for a folder, starting at the given one; returns the chosen folder, or
    // an empty string when the user cancelled.
    using FolderChooser = std::function<QString(const QString& startFolder)>;

    SyncSettingsState(SyncController& sync, FolderChooser chooseFolder, QObject* parent = nullptr);

    bool enabled() const;
    void setEnabled(bool on);
    QString folderDisplay() const;
    QString folderButtonText() const;
    QString statusText() const;
    QString statusIcon() const;

    // "Choose…"/"Change…": a folder the user picks becomes the sync folder.
    Q_INVOKABLE void chooseFolder();

    // The icon-theme name for one of the sync controller's status symbols.
    static QString iconForStatusSymbol(const QString& symbol);
    // A folder dialog of the desktop.
    static QString chooseFolderWithDialog(const QString& startFolder);

    void refresh();

signals:
    void changed();

private:
    SyncController& sync_;
    FolderChooser chooseFolder_;
};
