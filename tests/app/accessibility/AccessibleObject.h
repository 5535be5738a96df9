#pragma once

#include <QString>
#include <QStringList>

// One object of an application as AT-SPI shows it to a screen reader: its depth in the
// application's tree (the windows are at 1), its role as AT-SPI names it ("push button",
// "list item"), its name, its description and its states ("focused", "showing", ...).
struct AccessibleObject {
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QStringList states;
    // For an object reported by an event: the event's type.
    QString event;

    bool has(const QString& state) const { return states.contains(state); }
};
