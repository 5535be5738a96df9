#pragma once

#include "core/Error.h"
#include "platform/AppIdentity.h"
#include "platform/xdg/DesktopEntries.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class AppSettings;
class KeySender;
class Workspace;

// The apps whose copies are never saved, as the settings window shows and edits them.
// The list lives in the setting "excludedBundleIds"; every change is written there at once,
// so the capture policy sees it with the next copy. An app is named by its app id (a
// desktop-entry id such as "org.keepassxc.KeePassXC", or a window class); its desktop entry,
// when one is installed, gives its name and icon. Main thread only.
class ExclusionsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList bundleIds READ bundleIds NOTIFY bundleIdsChanged)
    Q_PROPERTY(
        bool accessibilityGranted READ accessibilityGranted NOTIFY accessibilityGrantedChanged)

public:
    // Side of the square images `icon` returns, in pixels.
    static constexpr int kIconSize = 64;

    // Reads the list and the trust state at once (see reload). The collaborators must
    // outlive the model.
    ExclusionsModel(AppSettings& settings, const Workspace& workspace, const KeySender& keySender,
                    QObject* parent = nullptr);

    // The excluded app ids in the order they were added: the setting "excludedBundleIds"
    // as last read or written (see AppSettings::value: a stored value that is not a list
    // of strings shows the default list, which is then in force).
    const QStringList& bundleIds() const { return bundleIds_; }

    // Whether this process may synthesise the paste key press, as last read.
    bool accessibilityGranted() const { return accessibilityGranted_; }

    // Reads "excludedBundleIds" and the trust state again, for a settings window about to
    // be shown; announces what changed.
    Q_INVOKABLE void reload();

    // Appends `bundleId` and writes the whole list, unless the list already holds it
    // (compared exactly) or it is empty. When the setting cannot be written the list stays
    // as it was and the error is returned, so the list never shows an app as excluded that
    // the capture policy would not skip.
    Q_INVOKABLE Result<void> add(const QString& bundleId);

    // Removes every entry equal to `bundleId`, keeping the order of the rest, and writes the
    // whole list (also when nothing was removed). On a write failure the list stays as it
    // was and the error is returned.
    Q_INVOKABLE Result<void> remove(const QString& bundleId);

    // The running regular apps offered for adding: those with an app id that is not in the
    // list, named by their name (their app id when they have none), sorted by name in the
    // user's language ignoring case; equal names keep the workspace's order.
    QList<AppIdentity> runningApps() const;

    // Whether a desktop entry for `bundleId` is installed (see DesktopEntries::entryForApp).
    Q_INVOKABLE bool isInstalled(const QString& bundleId) const;

    // The name to show for `bundleId`: its installed desktop entry's Name (in the user's
    // language when the entry has one), else the known name of a password manager, else
    // the id itself.
    Q_INVOKABLE QString displayName(const QString& bundleId) const;

    // A kIconSize square image of the app's icon: the installed desktop entry's Icon, looked
    // up in the icon theme (or its fallback pixmaps) or read from its absolute path; the
    // generic application icon when there is no entry or its icon cannot be found or read.
    // Never null. Images are kept per icon name, so showing a list again costs no decoding.
    Q_INVOKABLE QImage icon(const QString& bundleId) const;

    // The names shown for password managers that are not installed, by exact app id.
    static const QHash<QString, QString>& knownNames();

signals:
    void bundleIdsChanged();
    void accessibilityGrantedChanged();

private:
    QStringList storedIds() const;
    Result<void> save(const QStringList& ids);
    QImage iconNamed(const QString& iconName) const;
    QImage genericIcon() const;

    AppSettings& settings_;
    const Workspace& workspace_;
    const KeySender& keySender_;
    QStringList bundleIds_;
    bool accessibilityGranted_ = false;
    DesktopEntries entries_;
    mutable QHash<QString, QImage> icons_;
};
