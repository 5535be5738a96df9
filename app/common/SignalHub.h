#pragma once

#include <QObject>
#include <QString>

// The process-wide notifications. Any thread may emit them; receivers that live on the
// main thread get them queued on the main thread (Qt's automatic connection does this
// because the hub itself lives on the main thread).
class SignalHub : public QObject {
    Q_OBJECT

public:
    // The one hub of the process, created on first use.
    static SignalHub& instance();

    // Announces that the history changed (a copy recorded, a recognition stored, a clear,
    // a sync pass that merged something).
    static void postHistoryDidChange() { emit instance().historyDidChange(); }
    static void postPanelDidShow() { emit instance().panelDidShow(); }

signals:
    void historyDidChange();
    void panelDidShow();

private:
    SignalHub() = default;
};
