#pragma once

#include <QString>
#include <QUrl>

// The outcome of one update check, as the user-initiated check reports it.
struct UpdateCheckResult {
    enum class Kind { upToDate, available, failed };

    Kind kind = Kind::failed;
    QString version;    // the newest version when available; this build's when up to date
    QUrl downloadPage;  // where to get it, when available
    QString error;      // why the check failed, for people

    static UpdateCheckResult failure(const QString& error) {
        UpdateCheckResult result;
        result.error = error;
        return result;
    }
    static UpdateCheckResult newest(const QString& version) {
        UpdateCheckResult result;
        result.kind = Kind::upToDate;
        result.version = version;
        return result;
    }
    static UpdateCheckResult update(const QString& version, const QUrl& downloadPage) {
        UpdateCheckResult result;
        result.kind = Kind::available;
        result.version = version;
        result.downloadPage = downloadPage;
        return result;
    }
};
