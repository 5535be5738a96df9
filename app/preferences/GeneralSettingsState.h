#pragma once

#include "app/preferences/LoginItem.h"
#include "app/preferences/ShortcutRecorder.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

class AppSettings;
class ExclusionsModel;
class GlobalShortcut;
class KeySender;
class ThemeController;
class UpdateController;

// What the settings window's General tab shows and changes: the shortcut, pasting, the
// login entry, the theme's swatches and the update rows. Settings are read when asked and
// written at once. Main thread; the collaborators must outlive it.
class GeneralSettingsState : public QObject {
    Q_OBJECT
    Q_PROPERTY(ShortcutRecorder* recorder READ recorder CONSTANT)
    // Whether the desktop lets the app grab a global shortcut; when not, the tab tells the
    // user to bind the command `brimwell` in the desktop's keyboard settings instead.
    Q_PROPERTY(bool shortcutsGrabbable READ shortcutsGrabbable CONSTANT)
    Q_PROPERTY(
        bool pasteAutomatically READ pasteAutomatically WRITE setPasteAutomatically NOTIFY changed)
    Q_PROPERTY(bool preferPlainText READ preferPlainText WRITE setPreferPlainText NOTIFY changed)
    // The accessibility row shows while pasting into the front app is on.
    Q_PROPERTY(bool accessibilityRowVisible READ accessibilityRowVisible NOTIFY changed)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed)
    Q_PROPERTY(bool loginItemAvailable READ loginItemAvailable CONSTANT)
    // "Open at login is unavailable: " and why, when the entry cannot be turned on; empty
    // otherwise. An entry already there can still be turned off.
    Q_PROPERTY(QString loginItemProblem READ loginItemProblem CONSTANT)
    Q_PROPERTY(bool openAtLogin READ openAtLogin WRITE setOpenAtLogin NOTIFY changed)
    // [{id, label, color, selected, accessibleName}] in swatch order.
    Q_PROPERTY(QVariantList accentSwatches READ accentSwatches NOTIFY changed)
    Q_PROPERTY(bool hasUpdater READ hasUpdater CONSTANT)
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY changed)
    Q_PROPERTY(QString updateButtonText READ updateButtonText NOTIFY changed)
    Q_PROPERTY(bool automaticChecks READ automaticChecks WRITE setAutomaticChecks NOTIFY changed)

public:
    struct Collaborators {
        AppSettings& settings;
        ExclusionsModel& exclusions;
        ThemeController& theme;
        KeySender& keySender;
        GlobalShortcut& shortcut;
        // The autostart entry; none when the configuration folder is unknown.
        std::optional<LoginItem> loginItem = std::nullopt;
        // None hides the update rows.
        UpdateController* updates = nullptr;
        bool shortcutsGrabbable = true;
    };

    explicit GeneralSettingsState(Collaborators collaborators, QObject* parent = nullptr);

    ShortcutRecorder* recorder() { return &recorder_; }
    bool shortcutsGrabbable() const { return shortcutsGrabbable_; }

    bool pasteAutomatically() const;
    void setPasteAutomatically(bool on);
    bool preferPlainText() const;
    void setPreferPlainText(bool on);
    bool accessibilityRowVisible() const { return pasteAutomatically(); }
    bool accessibilityGranted() const;

    bool loginItemAvailable() const { return loginItem_.has_value(); }
    QString loginItemProblem() const;
    bool openAtLogin() const;
    void setOpenAtLogin(bool on);

    QVariantList accentSwatches() const;
    // Makes `id` the accent; the current one stays selected.
    Q_INVOKABLE void chooseAccent(const QString& id);

    // Whether the update rows show: there is an updater and it offers updates.
    bool hasUpdater() const;
    QString updateTitle() const;
    QString updateButtonText() const;
    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    // "Check for Updates…" / "Update…": a check the user asked for, with its dialog.
    Q_INVOKABLE void checkForUpdates();

    // Asks the desktop for the permission to paste, where it needs one.
    Q_INVOKABLE void requestAccessibility();

    // This build's version as the update row shows it: the version, or "dev".
    static QString versionText();
    // "Brimwell 1.2 is available" while `availableVersion` is set, else "Brimwell " and
    // `versionText`.
    static QString updateTitle(const QString& availableVersion, const QString& versionText);

    // Reads everything again, for a window about to be shown.
    void refresh();

signals:
    void changed();

private:
    void store(const QString& key, bool on);

    AppSettings& settings_;
    ExclusionsModel& exclusions_;
    ThemeController& theme_;
    KeySender& keySender_;
    std::optional<LoginItem> loginItem_;
    UpdateController* updates_;
    bool shortcutsGrabbable_;
    ShortcutRecorder recorder_;
};
