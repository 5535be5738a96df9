/*
 * Backs the General tab. Getters read live from the settings, exclusions, theme, login entry and
 * update controller; setters write through and then emit `changed`, the single notify signal of
 * every property that can change. The constructor relays the collaborators' own change signals to
 * `changed`, so any change makes QML reread all of them. The update controller may be absent and
 * every use checks it; the shortcut recorder is an owned member built from the stored shortcuts
 * and the global shortcut.
 */
#include "app/preferences/GeneralSettingsState.h"

#include "app/capture/ExclusionsModel.h"
#include "app/preferences/ThemeController.h"
#include "app/preferences/UpdateController.h"
#include "app/preferences/UpdateDialog.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "platform/GlobalShortcut.h"
#include "platform/KeySender.h"

#include <QVariantMap>

GeneralSettingsState::GeneralSettingsState(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      settings_(collaborators.settings),
      exclusions_(collaborators.exclusions),
      theme_(collaborators.theme),
      keySender_(collaborators.keySender),
      loginItem_(std::move(collaborators.loginItem)),
      updates_(collaborators.updates),
      shortcutsGrabbable_(collaborators.shortcutsGrabbable),
      recorder_(collaborators.settings.shortcuts(), collaborators.shortcut) {
    // Each relay turns a collaborator's change into `changed`, because every property here shares
    // that one signal.
    connect(&exclusions_, &ExclusionsModel::accessibilityGrantedChanged, this,
            &GeneralSettingsState::changed);
    connect(&theme_, &ThemeController::accentChanged, this, &GeneralSettingsState::changed);
    connect(&theme_, &ThemeController::lookChanged, this, &GeneralSettingsState::changed);
    if (updates_ != nullptr) {
        connect(updates_, &UpdateController::availableVersionChanged, this,
                &GeneralSettingsState::changed);
        connect(updates_, &UpdateController::automaticChecksChanged, this,
                &GeneralSettingsState::changed);
    }
}

bool GeneralSettingsState::pasteAutomatically() const {
    return settings_.boolValue(SettingsKey::pasteAutomatically);
}
void GeneralSettingsState::setPasteAutomatically(bool on) {
    store(SettingsKey::pasteAutomatically, on);
}
bool GeneralSettingsState::preferPlainText() const {
    return settings_.boolValue(SettingsKey::preferPlainText);
}
void GeneralSettingsState::setPreferPlainText(bool on) {
    store(SettingsKey::preferPlainText, on);
}

bool GeneralSettingsState::accessibilityGranted() const {
    return exclusions_.accessibilityGranted();
}

bool GeneralSettingsState::openAtLogin() const {
    // Without an entry the switch shows off.
    return loginItem_ && loginItem_->isEnabled();
}

QString GeneralSettingsState::loginItemProblem() const {
    // No entry, or an entry with an empty refusal, gives an empty string, which hides the message.
    if (!loginItem_ || loginItem_->refusal().isEmpty()) {
        return QString();
    }
    return tr("Open at login is unavailable: %1").arg(loginItem_->refusal());
}

void GeneralSettingsState::setOpenAtLogin(bool on) {
    if (loginItem_) {
        // On failure the switch shows the entry as it is.
        [[maybe_unused]] const Result<void> written = loginItem_->setEnabled(on);
    }
    // Emitted even when nothing was written, so the switch rereads isEnabled and shows the entry's
    // real state.
    emit changed();
}

QVariantList GeneralSettingsState::accentSwatches() const {
    QVariantList swatches;
    for (const QVariant& option : theme_.accentOptions()) {
        // Each option is copied, then extended with `selected` and `accessibleName`; a label
        // "Blue" gives "Blue accent".
        QVariantMap swatch = option.toMap();
        const QString label = swatch.value(QStringLiteral("label")).toString();
        // The swatch is selected when its id string equals the theme's current accent id.
        swatch.insert(QStringLiteral("selected"),
                      swatch.value(QStringLiteral("id")).toString() == theme_.accentId());
        swatch.insert(QStringLiteral("accessibleName"), tr("%1 accent").arg(label));
        swatches.append(swatch);
    }
    return swatches;
}

void GeneralSettingsState::chooseAccent(const QString& id) {
    theme_.setAccentId(id);
}

bool GeneralSettingsState::hasUpdater() const {
    return updates_ != nullptr && updates_->offersUpdates();
}

QString GeneralSettingsState::updateTitle() const {
    return updateTitle(updates_ != nullptr ? updates_->availableVersion() : QString(),
                       versionText());
}

QString GeneralSettingsState::updateButtonText() const {
    // The button offers the update once a version is known, and a check otherwise.
    return updates_ != nullptr && !updates_->availableVersion().isEmpty()
               ? tr("Update…")
               : tr("Check for Updates…");
}

bool GeneralSettingsState::automaticChecks() const {
    return updates_ != nullptr && updates_->automaticChecks();
}

void GeneralSettingsState::setAutomaticChecks(bool on) {
    if (updates_ != nullptr) {
        // The flag holds for this run even when it cannot be saved.
        [[maybe_unused]] const Result<void> stored = updates_->setAutomaticChecks(on);
    }
    // Emitted whatever the result, so the row shows the flag as the controller now reports it.
    emit changed();
}

void GeneralSettingsState::checkForUpdates() {
    if (updates_ != nullptr) {
        // Without an updater nothing happens.
        UpdateDialog::checkAndShow(*updates_);
    }
}

void GeneralSettingsState::requestAccessibility() {
    // The exclusions model is reloaded right after asking, so the row shows a permission that is
    // already in effect.
    keySender_.requestTrust();
    exclusions_.reload();
}

QString GeneralSettingsState::versionText() {
    // The version comes from a build-time macro; an empty one gives "dev".
    const QString version = QStringLiteral(BRIMWELL_VERSION);
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

QString GeneralSettingsState::updateTitle(const QString& availableVersion,
                                          const QString& versionText) {
    // An available version "1.3" gives the "is available" title with 1.3; an empty one gives the
    // title with this build's version.
    return availableVersion.isEmpty() ? tr("Brimwell %1").arg(versionText)
                                      : tr("Brimwell %1 is available").arg(availableVersion);
}

void GeneralSettingsState::refresh() {
    emit changed();
    // The recorder's signal is emitted from here so the shortcut field rereads along with the rest
    // of the tab.
    emit recorder_.shortcutChanged();
}

void GeneralSettingsState::store(const QString& key, bool on) {
    // A failed write is ignored; `changed` still fires, so the toggle shows what boolValue now
    // returns.
    [[maybe_unused]] const Result<void> stored = settings_.setValue(key, on);
    emit changed();
}
