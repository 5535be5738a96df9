#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The value of `key` in Brimwell's desktop entry as shipped (data/), as written; empty when
// the entry has no such key.
inline QString shippedDesktopEntryValue(const QByteArray& key) {
    QFile entry(QStringLiteral(BRIMWELL_FIXTURES "/../../data/com.quenmarsh.brimwell.desktop"));
    if (!entry.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray prefix = key + '=';
    for (const QByteArray& line : entry.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return QString::fromUtf8(line.mid(prefix.size()));
        }
    }
    return {};
}
