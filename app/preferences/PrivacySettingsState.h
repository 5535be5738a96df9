#pragma once

#include "app/preferences/ExcludedAppsListModel.h"

#include <QObject>
#include <QString>
#include <QVariantList>

class AppSettings;
class DesktopEntries;
class ExclusionsModel;

// What the settings window's Privacy tab shows and changes: concealed copies and the apps
// whose copies are never saved. Main thread; the collaborators must outlive it.
class PrivacySettingsState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ignoreConcealed READ ignoreConcealed WRITE setIgnoreConcealed NOTIFY changed)
    // Whether the desktop tells which app is in front; when not, excluded apps cannot be
    // recognised and the tab says so.
    Q_PROPERTY(bool frontAppKnown READ frontAppKnown CONSTANT)
    Q_PROPERTY(ExcludedAppsListModel* excludedApps READ excludedApps CONSTANT)

public:
    PrivacySettingsState(AppSettings& settings, ExclusionsModel& exclusions,
                         const DesktopEntries& entries, bool frontAppKnown,
                         QObject* parent = nullptr);

    bool ignoreConcealed() const;
    void setIgnoreConcealed(bool on);
    bool frontAppKnown() const { return frontAppKnown_; }
    ExcludedAppsListModel* excludedApps() { return &excludedApps_; }

    // "Add app": the running apps not yet excluded, [{appId, name}] sorted by name.
    Q_INVOKABLE QVariantList runningApps() const;
    // "Choose another app…": every installed application not yet excluded, [{appId, name}].
    Q_INVOKABLE QVariantList installedApps() const;
    Q_INVOKABLE void add(const QString& bundleId);
    Q_INVOKABLE void remove(const QString& bundleId);

    // Reads everything again, for a window about to be shown.
    void refresh();

signals:
    void changed();

private:
    AppSettings& settings_;
    ExclusionsModel& exclusions_;
    const DesktopEntries& entries_;
    bool frontAppKnown_;
    ExcludedAppsListModel excludedApps_;
};
