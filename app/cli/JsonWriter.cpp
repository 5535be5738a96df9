#include "app/cli/JsonWriter.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <charconv>
#include <cmath>
#include <cstdio>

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

    void indent(int depth) { out_.append(QByteArray(2 * depth, ' ')); }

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
                out_.append(QByteArray::number(value.toLongLong()));
                return true;
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                out_.append(QByteArray::number(value.toULongLong()));
                return true;
            case QMetaType::Float:
            case QMetaType::Double:
                return writeDouble(value.toDouble());
            case QMetaType::QString:
                return writeString(value.toString());
            case QMetaType::QStringList:
                return writeList(QVariant(value.toStringList()).toList(), depth);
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

    bool writeString(const QString& text) {
        out_.append('"');
        const qsizetype length = text.size();
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = text.at(i).unicode();
            switch (c) {
                case u'"':
                    out_.append("\\\"");
                    continue;
                case u'\\':
                    out_.append("\\\\");
                    continue;
                case u'/':
                    out_.append("\\/");
                    continue;
                case u'\b':
                    out_.append("\\b");
                    continue;
                case u'\f':
                    out_.append("\\f");
                    continue;
                case u'\n':
                    out_.append("\\n");
                    continue;
                case u'\r':
                    out_.append("\\r");
                    continue;
                case u'\t':
                    out_.append("\\t");
                    continue;
                default:
                    break;
            }
            if (c < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
                out_.append(escaped);
            } else if (c < 0x80) {
                out_.append(char(c));
            } else if (QChar::isHighSurrogate(c)) {
                if (i + 1 >= length || !QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                    return fail(QStringLiteral("a string holds a lone surrogate"));
                }
                out_.append(text.mid(i, 2).toUtf8());
                ++i;
            } else if (QChar::isLowSurrogate(c)) {
                return fail(QStringLiteral("a string holds a lone surrogate"));
            } else {
                out_.append(QString(QChar(c)).toUtf8());
            }
        }
        out_.append('"');
        return true;
    }

    bool writeList(const QVariantList& list, int depth) {
        if (depth >= JsonWriter::kMaxDepth) {
            return fail(QStringLiteral("the value is nested too deeply"));
        }
        out_.append("[\n");
        bool first = true;
        for (const QVariant& element : list) {
            if (!first) {
                out_.append(",\n");
            }
            first = false;
            indent(depth + 1);
            if (!writeValue(element, depth + 1)) {
                return false;
            }
        }
        out_.append('\n');
        indent(depth);
        out_.append(']');
        return true;
    }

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
