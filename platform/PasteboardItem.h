#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// One item of a pasteboard: the type identifiers it declares, in the owner's order, and
// the bytes of every type whose data could be read. A declared type may have no data
// (the owner refused it or never answered); empty data is still data.
struct PasteboardItem {
    QStringList types;
    QHash<QString, QByteArray> data;

    // Declares `type` (at the end, unless already declared) and sets its bytes; a second
    // call for the same type replaces the bytes and keeps the first position.
    void setData(const QString& type, const QByteArray& bytes) {
        if (!types.contains(type)) {
            types.append(type);
        }
        data.insert(type, bytes);
    }

    // The bytes of `type`, or none when the type is undeclared or unreadable.
    std::optional<QByteArray> dataForType(const QString& type) const {
        auto it = data.constFind(type);
        return it == data.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    }

    bool operator==(const PasteboardItem&) const = default;
};
