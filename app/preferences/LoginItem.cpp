/*
 * Reads, writes and removes the user's XDG autostart entry. forProgram and forThisApp choose the
 * executable the entry will start, keeping a Result that holds either a checked path or the reason
 * no path qualified; setEnabled consults it only when turning the entry on. Every look at the
 * entry's path uses lstat, so a link or folder there is reported and never followed. Writing goes
 * through QSaveFile, so the file is replaced whole or not at all.
 */
#include "app/preferences/LoginItem.h"

#include "core/TrustedPath.h"
#include "core/XdgDirectories.h"
#include "platform/xdg/DesktopFile.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The size limit passed to DesktopFile::read when checking the entry.
constexpr qint64 kMaxEntryBytes = 64 * 1024;
const QString kEntryName = QStringLiteral("brimwell.desktop");

// The text of an errno value in the local encoding, used in error messages.
QString systemMessage(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Whether anything is at `path` without following a symbolic link, and whether it is a
// regular file.
struct Presence {
    bool exists = false;
    bool regular = false;
    // The errno of a failed lstat other than ENOENT; a missing file counts as absent, not as an
    // error.
    int error = 0;
};

Presence presenceOf(const QString& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at the path is seen as a link and not as
    // its target.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return Presence{.exists = false, .regular = false, .error = errno == ENOENT ? 0 : errno};
    }
    return Presence{.exists = true, .regular = S_ISREG(info.st_mode), .error = 0};
}

bool isFalse(const QString& value) {
    // Case-insensitive, so "False" or "FALSE" also turn the entry off.
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The entry's path is always <folder>/brimwell.desktop, and the executable is stored as given,
// with no TrustedPath check.
LoginItem::LoginItem(QString autostartFolder, QString executable)
    : folder_(std::move(autostartFolder)),
      path_(QDir(folder_).filePath(kEntryName)),
      executable_(std::move(executable)) {}

Result<QString> LoginItem::defaultFolder() {
    const Result<QString> config = XdgDirectories::configHome();
    if (!config) {
        return config;
    }
    // For example, a config home of ~/.config gives ~/.config/autostart.
    return QDir(*config).filePath(QStringLiteral("autostart"));
}

QString LoginItem::installedExecutable() {
    // Fixed at build time by the BRIMWELL_INSTALLED_EXECUTABLE definition.
    return QStringLiteral(BRIMWELL_INSTALLED_EXECUTABLE);
}

LoginItem LoginItem::forProgram(QString autostartFolder, const QString& installed,
                                const QString& running) {
    LoginItem item(std::move(autostartFolder), QString());
    // The installed copy is tried only when something exists at its path. A failed check there
    // falls through to the running program.
    if (presenceOf(installed).exists) {
        if (const Result<QString> trusted = TrustedPath::check(installed); trusted) {
            item.executable_ = *trusted;
            return item;
        }
    }
    // Stores the check's Result as it is, so on failure executable_ holds the error that refusal()
    // and setEnabled report.
    item.executable_ = TrustedPath::check(running);
    return item;
}

Result<LoginItem> LoginItem::forThisApp() {
    const Result<QString> folder = defaultFolder();
    if (!folder) {
        return std::unexpected(folder.error());
    }
    return forProgram(*folder, installedExecutable(), QCoreApplication::applicationFilePath());
}

QString LoginItem::refusal() const {
    return executable_ ? QString() : executable_.error().message;
}

bool LoginItem::isEnabled() const {
    // A missing file, a link or a folder all count as off.
    if (!presenceOf(path_).regular) {
        return false;
    }
    const QHash<QString, QString> values = DesktopFile::read(path_, kMaxEntryBytes);
    // Without a Type key in the Desktop Entry group, the file is not treated as an entry.
    if (!values.contains(QStringLiteral("Desktop Entry/Type"))) {
        return false;
    }
    // Hidden is compared case-sensitively to "true", while the GNOME key accepts "false" in any
    // case. A missing key reads as an empty string and leaves the entry on.
    return values.value(QStringLiteral("Desktop Entry/Hidden")) != QLatin1String("true") &&
           !isFalse(values.value(QStringLiteral("Desktop Entry/X-GNOME-Autostart-enabled")));
}

Result<void> LoginItem::setEnabled(bool enabled) {
    const Presence present = presenceOf(path_);
    // Checked first, so a path that cannot be examined fails before anything is removed or
    // written.
    if (present.error != 0) {
        return std::unexpected(
            Error(QStringLiteral("cannot look at %1: %2").arg(path_, systemMessage(present.error)),
                  ErrorDomain::system, present.error));
    }
    if (present.exists && !present.regular) {
        return std::unexpected(Error(
            QStringLiteral("%1 is not a regular file (a link or a folder?); it was left as it is")
                .arg(path_)));
    }
    // Turning the entry off needs no executable, so it works even when refusal() is non-empty. An
    // entry that is already missing counts as success.
    if (!enabled) {
        if (present.exists && !QFile::remove(path_)) {
            return std::unexpected(Error(QStringLiteral("cannot remove %1").arg(path_)));
        }
        return {};
    }
    if (!executable_) {
        return std::unexpected(executable_.error());
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder_)) {
        return std::unexpected(Error(QStringLiteral("cannot create the folder %1").arg(folder_)));
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return std::unexpected(Error(file.errorString()));
    }
    // Owner read-write and read for group and others, that is mode 0644.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    const QString entry = QStringLiteral(
                              "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Brimwell\n"
                              "Comment=Clipboard history\n"
                              "Exec=%1\n"
                              "Icon=brimwell\n"
                              "Terminal=false\n"
                              "NoDisplay=true\n"
                              "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(*executable_));
    // The write's result is not checked here. QSaveFile records a failed write, and commit() then
    // fails, leaving any old entry in place.
    file.write(entry.toUtf8());
    if (!file.commit()) {
        return std::unexpected(
            Error(QStringLiteral("cannot write %1: %2").arg(path_, file.errorString())));
    }
    return {};
}

// Example: for /a$b/brimwell, $ is reserved, so Exec quoting gives "/a\$b/brimwell". The
// string-escape pass then doubles that backslash, giving "/a\\$b/brimwell" in the file.
QString LoginItem::execValue(const QString& executable) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote = std::any_of(executable.begin(), executable.end(),
                                   [](QChar c) { return reserved.contains(c); });
    QString arg;
    for (const QChar c : executable) {
        // Inside double quotes only these four characters take a backslash; an unquoted path is
        // copied unchanged.
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) {
            arg += u'\\';
        }
        arg += c;
    }
    // Doubling % keeps a literal percent sign from being read as a field code such as %f.
    arg.replace(u'%', QStringLiteral("%%"));
    if (quote) {
        arg = u'"' + arg + u'"';
    }
    // The desktop-entry string escapes apply on top of the Exec quoting.
    arg.replace(u'\\', QStringLiteral("\\\\"));
    // Line breaks and tabs become escape sequences, so the value stays on one line of the file.
    arg.replace(u'\n', QStringLiteral("\\n"));
    arg.replace(u'\t', QStringLiteral("\\t"));
    arg.replace(u'\r', QStringLiteral("\\r"));
    return arg;
}
