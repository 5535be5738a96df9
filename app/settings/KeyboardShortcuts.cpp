/*
 * Resolves each named global shortcut from its own settings file, falling back to the name's
 * default, and records a new choice through the file's locked update.
 */
#include "app/settings/KeyboardShortcuts.h"

#include "platform/GlobalShortcut.h"

const KeyboardShortcuts::Name& KeyboardShortcuts::openPanel() {
    static const Name name{QStringLiteral("openPanel"), GlobalShortcut::defaultOpenPanel()};
    return name;
}

KeyboardShortcuts::KeyboardShortcuts(QString filePath) : file_(std::move(filePath)) {}

QKeySequence KeyboardShortcuts::shortcut(const Name& name) const {
    const QVariant stored = file_.values().value(name.name);
    // A missing key or a value that is not a string counts as not set, so the default applies.
    if (stored.typeId() != QMetaType::QString) {
        return name.defaultShortcut;
    }
    const QString text = stored.toString();
    if (text.isEmpty()) {
        return {};
    }
    const QKeySequence keys = GlobalShortcut::fromText(text);
    // Text that yields no keys also gives the default; only "" clears the shortcut.
    return keys.isEmpty() ? name.defaultShortcut : keys;
}

Result<void> KeyboardShortcuts::setShortcut(const Name& name, const QKeySequence& keys) {
    // An empty sequence becomes "", the text that shortcut() reads as cleared.
    const QString text = keys.toString(QKeySequence::PortableText);
    return file_.update([&](QVariantMap& values) {
        values.insert(name.name, text);
        return true;
    });
}

QString KeyboardShortcuts::displayText(const Name& name) const {
    return GlobalShortcut::displayText(shortcut(name));
}
