/*
 * Presents the exclusions model's app ids as list rows for QML. Every row is read live from the
 * exclusions model at each data call. Any change of the id list resets the whole model instead of
 * reporting single rows.
 */
#include "app/preferences/ExcludedAppsListModel.h"

#include "app/capture/ExclusionsModel.h"

#include <QUrl>

ExcludedAppsListModel::ExcludedAppsListModel(ExclusionsModel& exclusions, QObject* parent)
    : QAbstractListModel(parent), exclusions_(exclusions) {
    // The reset brackets nothing because the data is read live; it only tells views to drop
    // everything and fetch it again.
    connect(&exclusions_, &ExclusionsModel::bundleIdsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ExcludedAppsListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(exclusions_.bundleIds().size());
}

QVariant ExcludedAppsListModel::data(const QModelIndex& index, int role) const {
    // A row beyond the current list, for instance from a view that has not caught up with a reset
    // yet, gets an empty value.
    if (!index.isValid() || index.row() >= exclusions_.bundleIds().size()) {
        return {};
    }
    const QString& id = exclusions_.bundleIds().at(index.row());
    switch (role) {
        case bundleIdRole:
            return id;
        case nameRole:
        // DisplayRole gives the same name, so plain views show it too.
        case Qt::DisplayRole:
            return exclusions_.displayName(id);
        case installedRole:
            return exclusions_.isInstalled(id);
        case iconSourceRole:
            return iconSource(id);
        default:
            return {};
    }
}

QHash<int, QByteArray> ExcludedAppsListModel::roleNames() const {
    return {{bundleIdRole, "bundleId"},
            {nameRole, "name"},
            {installedRole, "installed"},
            {iconSourceRole, "iconSource"}};
}

QString ExcludedAppsListModel::iconSource(const QString& bundleId) {
    // Percent-encoding keeps the id a single path segment even when it holds '/' or spaces, for
    // example "a b" becomes "a%20b".
    return QStringLiteral("image://settingsicon/app/") +
           QString::fromLatin1(QUrl::toPercentEncoding(bundleId));
}
