#include "app/cli/JsonWriter.h"

#include "core/JsonString.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <charconv>
#include <cmath>

namespace {

class Writer {
public:
    Result<QByteArray> take(const QVariant& value) {
        const int type = value.typeId();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList &&
            type != QMetaType::QStringList) {
            return std::unexpected(
                Error(QStringLiteral("the top level is not an array or object")));
        }
        if (!writeValue(value, 0)) {
            return std::unexpected(Error(error_));
        }
        return out_;
    }

private:
    bool fail(const QString& reason) {
        error_ = reason;
        return false;
    }

    void indent(int depth) { out_.append(2 * qsizetype(depth), ' '); }

    bool writeValue(const QVariant& value, int depth) {
        switch (value.typeId()) {
            case QMetaType::Nullptr:
                out_.append("null");
                return true;
            case QMetaType::Bool:
                out_.append(value.toBool() ? "true" : "false");
                return true;
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Long:
            case QMetaType::LongLong:
                appendInteger(value.toLongLong());
                return true;
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                appendInteger(value.toULongLong());
                return true;
            case QMetaType::Float:
            case QMetaType::Double:
                return writeDouble(value.toDouble());
            case QMetaType::QString:
                return writeString(value.toString());
            case QMetaType::QStringList:
                return writeList(value.toStringList(), depth);
            case QMetaType::QVariantList:
                return writeList(value.toList(), depth);
            case QMetaType::QVariantMap:
                return writeMap(value.toMap(), depth);
            default:
                return fail(
                    QStringLiteral("a value of type %1 has no JSON form")
                        .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid")));
        }
    }

    template <typename Integer>
    void appendInteger(Integer number) {
        char buffer[24];  // the 20 digits of 2^64 and a sign fit
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        out_.append(buffer, end - buffer);
    }

    bool writeDouble(double number) {
        if (!std::isfinite(number)) {
            return fail(QStringLiteral("a number is not finite"));
        }
        char buffer[32];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
        if (ec != std::errc()) {
            return fail(QStringLiteral("a number cannot be written"));
        }
        out_.append(buffer, end - buffer);
        return true;
    }

    bool writeString(QStringView text) {
        if (!text.isValidUtf16()) {
            return fail(QStringLiteral("a string holds a lone surrogate"));
        }
        JsonString::append(out_, text, JsonString::Solidus::escaped);
        return true;
    }

    template <typename List>
    bool writeList(const List& list, int depth) {
        if (depth >= JsonWriter::kMaxDepth) {
            return fail(QStringLiteral("the value is nested too deeply"));
        }
        out_.append("[\n");
        bool first = true;
        for (const auto& element : list) {
            if (!first) {
                out_.append(",\n");
            }
            first = false;
            indent(depth + 1);
            if (!writeElement(element, depth + 1)) {
                return false;
            }
        }
        out_.append('\n');
        indent(depth);
        out_.append(']');
        return true;
    }

    bool writeElement(const QVariant& element, int depth) { return writeValue(element, depth); }
    bool writeElement(const QString& element, int) { return writeString(element); }

    // QVariantMap iterates its keys in QString order, which is UTF-16 code-unit order.
    bool writeMap(const QVariantMap& map, int depth) {
        if (depth >= JsonWriter::kMaxDepth) {
            return fail(QStringLiteral("the value is nested too deeply"));
        }
        out_.append("{\n");
        bool first = true;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!first) {
                out_.append(",\n");
            }
            first = false;
            indent(depth + 1);
            if (!writeString(it.key())) {
                return false;
            }
            out_.append(" : ");
            if (!writeValue(it.value(), depth + 1)) {
                return false;
            }
        }
        out_.append('\n');
        indent(depth);
        out_.append('}');
        return true;
    }

    QByteArray out_;
    QString error_;
};

}  // namespace

namespace JsonWriter {

Result<QByteArray> prettySorted(const QVariant& value) {
    return Writer().take(value);
}

}  // namespace JsonWriter
