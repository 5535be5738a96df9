#pragma once

#include <QString>
#include <QUrl>

// Where the views compiled into the app live: `fileName` ("HistoryPanel.qml") as a URL a
// QQmlComponent loads.
inline QUrl qmlViewUrl(const QString& fileName) {
    return QUrl(QStringLiteral("qrc:/Brimwell/") + fileName);
}
