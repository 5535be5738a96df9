/*
 * Turns a QVariant tree into JSON text by walking it recursively and feeding each piece to a
 * JsonStreamWriter that appends to the Writer's own buffer. take accepts only a map or a list at
 * the top; then writeValue dispatches on the variant's type and descends through writeList and
 * writeMap. The first failure records its reason in error_ and returns false up through the whole
 * recursion, so take drops the partly written bytes and returns the error instead.
 */
#include "app/cli/JsonWriter.h"

#include "app/cli/JsonStreamWriter.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace {

// The buffer, the writer's nesting state and the error all persist after take, so prettySorted
// makes a fresh Writer for each call.
class Writer {
public:
    Result<QByteArray> take(const QVariant& value) {
        const int type = value.typeId();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList &&
            type != QMetaType::QStringList) {
            return std::unexpected(
                Error(QStringLiteral("the top level is not an array or object")));
        }
        if (!writeValue(value)) {
            return std::unexpected(Error(error_));
        }
        return out_;
    }

private:
    bool fail(const QString& reason) {
        error_ = reason;
        return false;
    }

    bool writeValue(const QVariant& value) {
        switch (value.typeId()) {
            case QMetaType::Nullptr:
                json_.null();
                return true;
            case QMetaType::Bool:
                json_.boolean(value.toBool());
                return true;
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Long:
            case QMetaType::LongLong:
                json_.integer(value.toLongLong());
                return true;
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                json_.unsignedInteger(value.toULongLong());
                return true;
            case QMetaType::Float:
            case QMetaType::Double:
                // number refuses NaN and the infinities, and the || turns its false into a
                // recorded reason.
                return json_.number(value.toDouble()) ||
                       fail(QStringLiteral("a number is not finite"));
            case QMetaType::QString:
                return writeString(value.toString());
            case QMetaType::QStringList:
                return writeList(value.toStringList());
            case QMetaType::QVariantList:
                return writeList(value.toList());
            case QMetaType::QVariantMap:
                return writeMap(value.toMap());
            // Reached by every type the cases above do not list, such as QChar or QDateTime, and
            // by an invalid QVariant, whose null typeName is reported as "invalid".
            default:
                return fail(
                    QStringLiteral("a value of type %1 has no JSON form")
                        .arg(QString::fromLatin1(value.typeName() ? value.typeName() : "invalid")));
        }
    }

    bool writeString(QStringView text) {
        return json_.string(text) || fail(QStringLiteral("a string holds a lone surrogate"));
    }

    bool enter() {
        // Checked before the bracket is written: depth counts the containers already open, so the
        // outermost opens at 0 and the deepest allowed opens at kMaxDepth - 1, giving kMaxDepth
        // levels.
        return json_.depth() < JsonWriter::kMaxDepth ||
               fail(QStringLiteral("the value is nested too deeply"));
    }

    template <typename List>
    bool writeList(const List& list) {
        if (!enter()) {
            return false;
        }
        json_.beginArray();
        for (const auto& element : list) {
            if (!writeElement(element)) {
                return false;
            }
        }
        json_.endArray();
        return true;
    }

    // QStringList elements are QStrings and go straight to writeString; QVariantList elements go
    // through the type switch.
    bool writeElement(const QVariant& element) { return writeValue(element); }
    bool writeElement(const QString& element) { return writeString(element); }

    // QVariantMap iterates its keys in QString order, which is UTF-16 code-unit order.
    bool writeMap(const QVariantMap& map) {
        if (!enter()) {
            return false;
        }
        json_.beginObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!json_.key(it.key())) {
                return fail(QStringLiteral("a string holds a lone surrogate"));
            }
            if (!writeValue(it.value())) {
                return false;
            }
        }
        json_.endObject();
        return true;
    }

    QByteArray out_;
    // Declared after out_ so that out_ is constructed first; json_ keeps a reference to it.
    JsonStreamWriter json_{out_};
    QString error_;
};

}  // namespace

namespace JsonWriter {

Result<QByteArray> prettySorted(const QVariant& value) {
    return Writer().take(value);
}

}  // namespace JsonWriter
