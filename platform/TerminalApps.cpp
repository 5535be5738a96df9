/*
 * Tells whether an app id or window class names a known terminal emulator, by lower-casing the
 * name and looking it up in a fixed set that is built once, on first use.
 */
#include "platform/TerminalApps.h"

#include <QSet>
#include <QString>

namespace {

// Desktop-entry ids and WM_CLASS names of terminal emulators, in lower case.
const QSet<QString>& knownTerminals() {
    // Each emulator appears under both its reverse-domain desktop id and its short class name, so
    // either form of the name matches. Entries must be lower case, or the lowered lookup can never
    // match them.
    static const QSet<QString> ids{
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.ptyxis"),
        QStringLiteral("org.gnome.ptyxis.devel"),
        QStringLiteral("ptyxis"),
        QStringLiteral("com.raggesilver.blackbox"),
        QStringLiteral("blackbox"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("yakuake"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("org.alacritty.alacritty"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("org.codeberg.dnkl.foot"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("tilix"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("terminator"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("wezterm"),
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("sakura"),
        QStringLiteral("terminology"),
        QStringLiteral("qterminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("io.elementary.terminal"),
        QStringLiteral("deepin-terminal"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("roxterm"),
        QStringLiteral("cool-retro-term"),
    };
    return ids;
}

}  // namespace

bool TerminalApps::isTerminal(const QString& name) {
    // An empty name is turned down before the lookup. Only whole names match: "org.kde.Konsole" is
    // lowered to "org.kde.konsole" and found, while "konsole-beta" is not.
    return !name.isEmpty() && knownTerminals().contains(name.toLower());
}
