/*
 * Backs the Privacy tab over an ExclusionsModel and the installed desktop entries. The
 * concealed-copy switch reads and writes AppSettings directly and announces through changed. The
 * exclusion list changes only through the model: add and remove call it and emit nothing here, and
 * excludedApps_ is built over that same model.
 */
#include "app/preferences/PrivacySettingsState.h"

#include "app/capture/ExclusionsModel.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "platform/xdg/DesktopEntries.h"

#include <QVariantMap>

namespace {

// The {appId, name} map that both app pickers use.
QVariantMap appEntry(const AppIdentity& app) {
    return {{QStringLiteral("appId"), app.appId}, {QStringLiteral("name"), app.name}};
}

}  // namespace

PrivacySettingsState::PrivacySettingsState(AppSettings& settings, ExclusionsModel& exclusions,
                                           const DesktopEntries& entries, bool frontAppKnown,
                                           QObject* parent)
    : QObject(parent),
      settings_(settings),
      exclusions_(exclusions),
      entries_(entries),
      frontAppKnown_(frontAppKnown),
      excludedApps_(exclusions) {}

bool PrivacySettingsState::ignoreConcealed() const {
    return settings_.boolValue(SettingsKey::ignoreConcealed);
}

void PrivacySettingsState::setIgnoreConcealed(bool on) {
    [[maybe_unused]] const Result<void> stored =
        settings_.setValue(SettingsKey::ignoreConcealed, on);
    // Emitted whatever the write returned, so the switch re-reads the stored value.
    emit changed();
}

QVariantList PrivacySettingsState::runningApps() const {
    QVariantList apps;
    for (const AppIdentity& app : exclusions_.runningApps()) {
        apps.append(appEntry(app));
    }
    return apps;
}

QVariantList PrivacySettingsState::installedApps() const {
    QVariantList apps;
    for (const AppIdentity& app : entries_.installedApps()) {
        // Leaves out apps already in the exclusion list.
        if (!exclusions_.bundleIds().contains(app.appId)) {
            apps.append(appEntry(app));
        }
    }
    return apps;
}

void PrivacySettingsState::add(const QString& bundleId) {
    // A list that cannot be saved stays as it was; the view shows it unchanged.
    [[maybe_unused]] const Result<void> added = exclusions_.add(bundleId);
}

void PrivacySettingsState::remove(const QString& bundleId) {
    [[maybe_unused]] const Result<void> removed = exclusions_.remove(bundleId);
}

void PrivacySettingsState::refresh() {
    // The model is reloaded before the signal, so views see the new list.
    exclusions_.reload();
    emit changed();
}
