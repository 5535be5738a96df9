/*
 * Keeps one fixed table from every id under which a password manager or secret store may appear to
 * the name people know it by, and derives the set of ids from that table's keys, so the two lists
 * cannot disagree. Both are function-local statics: each is built on its first call (C++ makes
 * that initialisation thread-safe) and then returned by reference for the rest of the program.
 * `ids()` reads `names()`, so the table is always built first.
 */
#include "core/PasswordManagers.h"

namespace PasswordManagers {

const QHash<QString, QString>& names() {
    // Lookups here are exact, case-sensitive matches, so each spelling (reverse-DNS id,
    // desktop-file name, window class, in every capitalisation seen) needs its own row. Several
    // rows may share one display name. A new spelling is added as one more row with a key not used
    // before.
    static const QHash<QString, QString> names{
        {QStringLiteral("com.apple.Passwords"), QStringLiteral("Passwords")},
        {QStringLiteral("com.apple.keychainaccess"), QStringLiteral("Keychain Access")},
        {QStringLiteral("com.1password.1password"), QStringLiteral("1Password")},
        {QStringLiteral("com.agilebits.onepassword7"), QStringLiteral("1Password 7")},
        {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC")},
        {QStringLiteral("KeePassXC"), QStringLiteral("KeePassXC")},
        {QStringLiteral("keepassxc"), QStringLiteral("KeePassXC")},
        {QStringLiteral("1Password"), QStringLiteral("1Password")},
        {QStringLiteral("1password"), QStringLiteral("1Password")},
        {QStringLiteral("Bitwarden"), QStringLiteral("Bitwarden")},
        {QStringLiteral("bitwarden"), QStringLiteral("Bitwarden")},
        {QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden")},
        {QStringLiteral("org.gnome.seahorse.Application"), QStringLiteral("Passwords and Keys")},
        {QStringLiteral("Seahorse"), QStringLiteral("Passwords and Keys")},
        {QStringLiteral("seahorse"), QStringLiteral("Passwords and Keys")},
        {QStringLiteral("org.gnome.World.Secrets"), QStringLiteral("Secrets")},
        {QStringLiteral("org.gnome.PasswordSafe"), QStringLiteral("Password Safe")},
        {QStringLiteral("org.kde.kwalletmanager"), QStringLiteral("KWalletManager")},
        {QStringLiteral("org.kde.kwalletmanager5"), QStringLiteral("KWalletManager")},
        {QStringLiteral("kwalletmanager5"), QStringLiteral("KWalletManager")},
        {QStringLiteral("KeePass2"), QStringLiteral("KeePass")},
        {QStringLiteral("keepass2"), QStringLiteral("KeePass")},
        {QStringLiteral("Enpass"), QStringLiteral("Enpass")},
        {QStringLiteral("enpass"), QStringLiteral("Enpass")},
        {QStringLiteral("Proton Pass"), QStringLiteral("Proton Pass")},
        {QStringLiteral("proton-pass"), QStringLiteral("Proton Pass")},
    };
    return names;
}

const QSet<QString>& ids() {
    // Copies exactly the keys of `names()`, so any id given a display name is also a known id, and
    // no id lacks a name.
    static const QSet<QString> ids(names().keyBegin(), names().keyEnd());
    return ids;
}

}  // namespace PasswordManagers
