#pragma once

#include <QMap>
#include <QString>

// The source of every view compiled into the app, by file name ("CardView.qml"), as the
// app loads it. A view that cannot be read adds a test failure and is left out.
QMap<QString, QString> compiledViewSources();
