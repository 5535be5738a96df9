/*
 * Reads every QML file in the ":/Brimwell/" resource folder as UTF-8 text into a map keyed by file
 * name. Because QMap orders its keys, callers see the views sorted by name.
 */
#include "app/support/CompiledViews.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

QMap<QString, QString> compiledViewSources() {
    const QString folder = QStringLiteral(":/Brimwell/");
    QMap<QString, QString> sources;
    for (const QString& view : QDir(folder).entryList({QStringLiteral("*.qml")})) {
        QFile file(folder + view);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << view.toStdString();
            continue;
        }
        sources.insert(view, QString::fromUtf8(file.readAll()));
    }
    return sources;
}
