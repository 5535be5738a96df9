#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The one table of the user's settings: each key with what it holds, its default and what
// the command line accepts for it. Every list of keys, types or defaults is derived from it.
namespace SettingsSchema {

// What a setting holds, which decides how "--set key=value" reads the value.
enum class Kind {
    boolean,    // true or false
    count,      // a non-negative 64-bit integer
    text,       // any string, the empty one included
    choice,     // one of `choices`, stored lower-cased
    textList,   // a list of strings, typed as "a,b,c"
    generated,  // made by the app itself and never set by hand
};

struct Setting {
    QString key;
    Kind kind = Kind::boolean;
    QVariant defaultValue;  // invalid when the setting has no registered default
    QStringList choices;    // the accepted names of a choice, in the order they are listed
    // The setting protects secrets: a stored value that does not read as its kind stands
    // for the default (with a warning), never for "off" or "nothing".
    bool guardsSecrets = false;
};

// Every setting, in the order of SettingsKey::all.
const QList<Setting>& all();

// The setting named `key` exactly (case-sensitively); null when there is none.
const Setting* find(const QString& key);

}  // namespace SettingsSchema
