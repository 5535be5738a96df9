#pragma once

#include "platform/PasteboardItem.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <utility>

namespace TestItems {

// A pasteboard item that declares `types` in the order given, each with its bytes.
inline PasteboardItem item(std::initializer_list<std::pair<QString, QByteArray>> types) {
    PasteboardItem result;
    for (const auto& [type, data] : types) {
        result.setData(type, data);
    }
    return result;
}

}  // namespace TestItems
