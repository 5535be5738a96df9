#pragma once

#include "app/settings/SettingsFile.h"
#include "core/Error.h"

#include <QKeySequence>
#include <QString>

// The user's choice of the app's global keyboard shortcuts. Each shortcut is declared by
// name with a default, which is in force until the user records another one or clears it.
// The choices are kept in their own file, apart from the settings keys: a JSON object from
// the name to the shortcut's portable text ("Meta+Shift+V"), or to "" for a cleared one;
// a name that is absent has its default.
class KeyboardShortcuts {
public:
    struct Name {
        QString name;
        QKeySequence defaultShortcut;
    };

    // Opens the history panel; Shift+Super+V by default (Ctrl+Shift+V is the terminals'
    // paste).
    static const Name& openPanel();

    explicit KeyboardShortcuts(QString filePath);

    // The shortcut in force for `name`: the user's choice, else the default; empty when
    // the user cleared it. Read from the file at every call.
    QKeySequence shortcut(const Name& name) const;

    // Records the user's choice for `name`; an empty sequence clears the shortcut.
    Result<void> setShortcut(const Name& name, const QKeySequence& keys);

    // How the shortcut in force is shown ("Shift+Meta+V"), as a grabbed GlobalShortcut
    // shows it; empty when cleared.
    QString displayText(const Name& name) const;

private:
    SettingsFile file_;
};
