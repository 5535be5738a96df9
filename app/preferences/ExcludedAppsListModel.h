#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

class ExclusionsModel;

// The excluded apps as the Privacy tab lists them, one row per app id in the list's order:
// roles bundleId, name, installed and iconSource (an "image://settingsicon/app/…" address).
// Follows every change of the list. Main thread; `exclusions` must outlive it.
class ExcludedAppsListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { bundleIdRole = Qt::UserRole + 1, nameRole, installedRole, iconSourceRole };

    explicit ExcludedAppsListModel(ExclusionsModel& exclusions, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The image address of `bundleId`'s icon.
    static QString iconSource(const QString& bundleId);

private:
    ExclusionsModel& exclusions_;
};
