/*
 * Converts shortcuts between Qt key sequences and the app's text form: displayText builds the
 * "Ctrl+Alt+Shift+Super+key" string from a sequence's first combination, fromText maps "Super"
 * back to Qt's "Meta" before parsing the portable form, and defaultOpenPanel gives the starting
 * shortcut.
 */
#include "platform/GlobalShortcut.h"

#include <QRegularExpression>
#include <QStringList>
#include <utility>

QString GlobalShortcut::displayText() const {
    return displayText(shortcut());
}

QString GlobalShortcut::displayText(const QKeySequence& keys) {
    if (keys.isEmpty()) {
        return {};
    }
    // Only the first combination is shown; any later chords of a multi-key sequence are left out.
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QStringList parts;
    for (const auto& [modifier, name] :
         {std::pair{Qt::ControlModifier, "Ctrl"}, std::pair{Qt::AltModifier, "Alt"},
          std::pair{Qt::ShiftModifier, "Shift"}, std::pair{Qt::MetaModifier, "Super"}}) {
        if (modifiers & modifier) {
            parts.append(QLatin1String(name));
        }
    }
    parts.append(QKeySequence(combination.key()).toString(QKeySequence::PortableText));
    return parts.join('+');
}

QKeySequence GlobalShortcut::fromText(const QString& text) {
    // Only a modifier (a part followed by "+") is renamed, so a key of that name stays a key.
    static const QRegularExpression super(QStringLiteral("(^|\\+)Super(?=\\+)"));
    QString portable = text;
    portable.replace(super, QStringLiteral("\\1Meta"));
    return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

QKeySequence GlobalShortcut::defaultOpenPanel() {
    return QKeySequence(Qt::ShiftModifier | Qt::MetaModifier | Qt::Key_V);
}
