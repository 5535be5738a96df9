#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// Password managers and secret stores, by every id under which one may appear: the macOS
// bundle ids of the earlier edition and, for this desktop, app ids, desktop-file names and
// window classes. The one list that both the default exclusions and the names shown for
// them come from.
namespace PasswordManagers {

// Every known id.
const QSet<QString>& ids();

// The name people know each id's app by ("KeePassXC" for "org.keepassxc.KeePassXC").
const QHash<QString, QString>& names();

}  // namespace PasswordManagers
