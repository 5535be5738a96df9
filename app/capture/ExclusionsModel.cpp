/*
 * Backs a settings view of excluded app ids. The list lives in the settings under
 * excludedBundleIds and is mirrored in bundleIds_, and bundleIdsChanged fires only when the mirror
 * changes. add and remove build a new list and pass it to save, which writes the settings first
 * and updates the mirror only on success. Names and icons come from desktop entries (entries_),
 * falling back to the password-manager name table and a generic icon. Icons are resolved once per
 * name and cached in icons_; reload re-reads the stored list and the trust state.
 */
#include "app/capture/ExclusionsModel.h"

#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "core/PasswordManagers.h"
#include "platform/KeySender.h"
#include "platform/Workspace.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Largest icon file read from an absolute path; real ones are well below.
constexpr qint64 kMaxIconFileBytes = 4 * 1024 * 1024;

// Icon files in the XDG "pixmaps" folders, the place the icon theme falls back to.
const QStringList& pixmapSuffixes() {
    static const QStringList suffixes{QStringLiteral(".png"), QStringLiteral(".svg"),
                                      QStringLiteral(".xpm")};
    return suffixes;
}

// Scales to fit a kIconSize square while keeping the aspect ratio, so a 256x128 image becomes
// kIconSize by kIconSize/2; a null image passes through unchanged.
QImage fitted(const QImage& image) {
    if (image.isNull()) {
        return image;
    }
    return image
        .scaled(ExclusionsModel::kIconSize, ExclusionsModel::kIconSize, Qt::KeepAspectRatio,
                Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage imageFromFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxIconFileBytes) {
        return {};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // SVGs are rasterised directly at the target size through setScaledSize, instead of being read
    // at their own size and scaled afterwards.
    if (reader.format() == "svg" || reader.format() == "svgz") {
        reader.setScaledSize(QSize(ExclusionsModel::kIconSize, ExclusionsModel::kIconSize));
    }
    return fitted(reader.read());
}

QImage imageFromTheme(const QString& name) {
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) {
        return {};
    }
    return fitted(icon.pixmap(ExclusionsModel::kIconSize, ExclusionsModel::kIconSize).toImage());
}

QImage imageFromPixmapFolders(const QString& name) {
    for (const QString& applications : DesktopEntries::applicationFolders()) {
        // The pixmaps folder beside each applications folder is tried with every suffix in order,
        // and the first non-null image wins, so a .png shadows an .svg of the same name.
        const QString pixmaps = QDir::cleanPath(applications + QStringLiteral("/../pixmaps"));
        for (const QString& suffix : pixmapSuffixes()) {
            if (QImage image = imageFromFile(pixmaps + '/' + name + suffix); !image.isNull()) {
                return image;
            }
        }
    }
    return {};
}

// A plain rounded tile, for a desktop without any generic application icon.
QImage drawnGenericIcon() {
    const int size = ExclusionsModel::kIconSize;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // The tile is inset by 4 pixels on every side with corner radii of a sixth of the size; the
    // bar spans 40% of the width, starting at 30%.
    tile.addRoundedRect(QRectF(4, 4, size - 8, size - 8), size / 6.0, size / 6.0);
    painter.fillPath(tile, QColor(0x8e, 0x8e, 0x93));
    painter.fillRect(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.08), Qt::white);
    return image;
}

}  // namespace

// The stored list and the trust state are read once here; after that, only reload or this model's
// own add and remove update them.
ExclusionsModel::ExclusionsModel(AppSettings& settings, const Workspace& workspace,
                                 const KeySender& keySender, QObject* parent)
    : QObject(parent),
      settings_(settings),
      workspace_(workspace),
      keySender_(keySender),
      bundleIds_(storedIds()),
      accessibilityGranted_(keySender_.isTrusted()) {}

void ExclusionsModel::reload() {
    const QStringList ids = storedIds();
    if (ids != bundleIds_) {
        bundleIds_ = ids;
        emit bundleIdsChanged();
    }
    const bool granted = keySender_.isTrusted();
    if (granted != accessibilityGranted_) {
        accessibilityGranted_ = granted;
        emit accessibilityGrantedChanged();
    }
}

Result<void> ExclusionsModel::add(const QString& bundleId) {
    if (bundleId.isEmpty() || bundleIds_.contains(bundleId)) {
        return {};
    }
    return save(bundleIds_ + QStringList{bundleId});
}

Result<void> ExclusionsModel::remove(const QString& bundleId) {
    QStringList ids = bundleIds_;
    // Removing an id that is not listed still writes the unchanged list; save then emits nothing,
    // because the mirror is equal.
    ids.removeAll(bundleId);
    return save(ids);
}

QStringList ExclusionsModel::storedIds() const {
    return settings_.stringListValue(SettingsKey::excludedBundleIds).value_or(QStringList());
}

Result<void> ExclusionsModel::save(const QStringList& ids) {
    // A failed write leaves bundleIds_ as it was, so the model shows no list that the settings do
    // not hold.
    if (Result<void> saved = settings_.setValue(SettingsKey::excludedBundleIds, ids); !saved) {
        return saved;
    }
    if (ids != bundleIds_) {
        bundleIds_ = ids;
        emit bundleIdsChanged();
    }
    return {};
}

QList<AppIdentity> ExclusionsModel::runningApps() const {
    QList<AppIdentity> apps;
    for (const AppIdentity& app : workspace_.runningApplications()) {
        // Apps without an id and apps already excluded are left out; an app with an empty name is
        // listed under its id.
        if (app.appId.isEmpty() || bundleIds_.contains(app.appId)) {
            continue;
        }
        apps.append(AppIdentity{app.appId, app.name.isEmpty() ? app.appId : app.name});
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the workspace's order among names that the collator treats as equal.
    std::stable_sort(apps.begin(), apps.end(), [&](const AppIdentity& a, const AppIdentity& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

bool ExclusionsModel::isInstalled(const QString& bundleId) const {
    return entries_.entryForApp(bundleId).has_value();
}

QString ExclusionsModel::displayName(const QString& bundleId) const {
    if (const auto entry = entries_.entryForApp(bundleId)) {
        return entry->name;
    }
    // An id with neither a desktop entry nor a known password-manager name is shown as the id
    // itself.
    return knownNames().value(bundleId, bundleId);
}

QImage ExclusionsModel::icon(const QString& bundleId) const {
    const auto entry = entries_.entryForApp(bundleId);
    if (!entry || entry->icon.isEmpty()) {
        return genericIcon();
    }
    if (const QImage image = iconNamed(entry->icon); !image.isNull()) {
        return image;
    }
    return genericIcon();
}

QImage ExclusionsModel::iconNamed(const QString& iconName) const {
    if (const auto cached = icons_.constFind(iconName); cached != icons_.constEnd()) {
        return *cached;
    }
    QImage image;
    // An absolute path is read as a file, and a bare name goes to the icon theme and then to the
    // pixmap folders. A relative path containing a slash matches neither branch and yields a null
    // image.
    if (QDir::isAbsolutePath(iconName)) {
        image = imageFromFile(iconName);
    } else if (!iconName.contains('/')) {
        image = imageFromTheme(iconName);
        if (image.isNull()) {
            image = imageFromPixmapFolders(iconName);
        }
    }
    // Null results are cached too, so a name that finds nothing is not searched for again, and
    // icon() then falls back to the generic icon.
    icons_.insert(iconName, image);
    return image;
}

QImage ExclusionsModel::genericIcon() const {
    // The empty name is never an entry's icon, so it keys the generic one.
    if (const auto cached = icons_.constFind(QString()); cached != icons_.constEnd()) {
        return *cached;
    }
    // The theme's generic executable icon is preferred, and a tile is drawn only when the theme
    // has none; either result is cached under the empty key.
    QImage image = imageFromTheme(QStringLiteral("application-x-executable"));
    if (image.isNull()) {
        image = drawnGenericIcon();
    }
    icons_.insert(QString(), image);
    return image;
}

const QHash<QString, QString>& ExclusionsModel::knownNames() {
    return PasswordManagers::names();
}
