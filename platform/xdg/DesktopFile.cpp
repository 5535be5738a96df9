/*
 * Parses a desktop-style key file into a flat map keyed "Group/Key", keeping the first value of
 * each key.
 */
#include "platform/xdg/DesktopFile.h"

#include "core/FileDescriptor.h"

#include <QStringList>

QHash<QString, QString> DesktopFile::read(const QString& path, qint64 maxBytes) {
    QHash<QString, QString> values;
    const Result<QByteArray> content = FileDescriptor::readRegularFile(path, maxBytes);
    if (!content) {
        return values;
    }
    QString group;
    for (const QString& rawLine : QString::fromUtf8(*content).split('\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // "[Name]" gives "Name". Without a closing ']', everything after '[' is kept.
            group = line.mid(1, line.endsWith(']') ? line.size() - 2 : -1);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Skips comments and lines with no '=' or a leading '='. Keys before any header get an
        // empty group, as "/Key".
        if (line.startsWith('#') || equals <= 0) {
            continue;
        }
        const QString key = group + '/' + line.left(equals).trimmed();
        if (!values.contains(key)) {
            values.insert(key, line.mid(equals + 1).trimmed());
        }
    }
    return values;
}
