/*
 * Resolves an icon name to a file by reading freedesktop theme indexes directly. iconPath walks
 * the named theme and its parents, depth first, through findInTheme, then hicolor, then the
 * unthemed folders. lookupInTheme picks a file within one theme by folder size. theme() parses
 * each index once into a cached Theme under the mutex, while a per-search visited list bounds
 * inheritance chains and loops. image() reads the first name that resolves to a decodable file.
 */
#include "platform/xdg/IconTheme.h"

#include "platform/xdg/DesktopFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <limits>
#include <utility>

namespace {

// Largest index.theme read; the largest themes' indexes are a few hundred kilobytes.
constexpr qint64 kMaxIndexBytes = 4 * 1024 * 1024;
// Most themes looked through for one icon, inherited ones included.
constexpr int kMaxThemes = 32;
// The theme every other theme falls back to.
const QString kFallbackTheme = QStringLiteral("hicolor");

// How a theme folder's icons fit sizes other than their own.
enum class SizeType { Fixed, Scalable, Threshold };

// One folder of a theme ("48x48/apps") as its index describes it.
struct IconFolder {
    // The folder under each search path that has it.
    QStringList paths;
    // Threshold is also what a missing or unknown Type becomes (see sizeType).
    SizeType type = SizeType::Threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;

    // Whether icons here fit `wanted` pixels at scale 1 as they are.
    bool fits(int wanted) const {
        // A scaled folder never fits, though distance can still rank it: a Fixed 64 folder at
        // scale 2 is 0 apart from 128 but does not fit.
        if (scale != 1) {
            return false;
        }
        const auto [low, high] = bounds();
        return low <= wanted && wanted <= high;
    }

    // How far `wanted` lies outside the folder's sizes, scaled; 0 when it fits the size.
    qint64 distance(int wanted) const {
        const auto [low, high] = bounds();
        qint64 apart = 0;
        // Bounds are multiplied by the scale. Asked for 128, a Threshold 48 folder (46..50) is 78
        // apart and a Fixed 256 folder is 128 apart.
        if (wanted < low * scale) {
            apart = low * scale - wanted;
        } else if (wanted > high * scale) {
            apart = wanted - high * scale;
        }
        return apart;
    }

    // The smallest and largest size the folder serves, unscaled. The index may give any
    // positive int, so bounds are 64-bit: no sum, nor product with `scale`, overflows.
    std::pair<qint64, qint64> bounds() const {
        switch (type) {
            case SizeType::Fixed:
                return {size, size};
            case SizeType::Scalable:
                return {minSize, maxSize};
            case SizeType::Threshold:
                return {qint64(size) - threshold, qint64(size) + threshold};
        }
        return {size, size};
    }
};

bool isPlainName(const QString& name) {
    // Empty names, names with a slash and names starting with a dot (so also "..") are rejected. A
    // name joined onto a folder therefore stays inside it.
    return !name.isEmpty() && !name.contains('/') && !name.startsWith('.');
}

// png, svg and xpm, leaving out those no image plugin reads.
QStringList readableExtensions() {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QStringList extensions;
    // This order is also the order of preference within each folder.
    for (const char* extension : {"png", "svg", "xpm"}) {
        if (formats.contains(extension)) {
            extensions.append(QString::fromLatin1(extension));
        }
    }
    return extensions;
}

QStringList listValue(const QHash<QString, QString>& index, const QString& key) {
    QStringList items;
    for (const QString& item : index.value(key).split(',', Qt::SkipEmptyParts)) {
        if (!item.trimmed().isEmpty()) {
            items.append(item.trimmed());
        }
    }
    return items;
}

int positiveInt(const QHash<QString, QString>& index, const QString& key, int fallback) {
    bool ok = false;
    const int value = index.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

SizeType sizeType(const QString& type) {
    if (type == QLatin1String("Fixed")) {
        return SizeType::Fixed;
    }
    if (type == QLatin1String("Scalable")) {
        return SizeType::Scalable;
    }
    return SizeType::Threshold;
}

}  // namespace

struct IconTheme::Theme {
    QList<IconFolder> folders;
    QStringList parents;
};

IconTheme::IconTheme(QString themeName, QStringList searchPaths, QStringList fallbackPaths)
    : themeName_(std::move(themeName)),
      searchPaths_(std::move(searchPaths)),
      fallbackPaths_(std::move(fallbackPaths)),
      extensions_(readableExtensions()) {}

IconTheme::~IconTheme() = default;

std::unique_ptr<IconTheme> IconTheme::fromApplication() {
    if (qGuiApp == nullptr) {
        // Empty name and paths: no folder is searched, so every lookup finds nothing.
        return std::make_unique<IconTheme>(QString(), QStringList(), QStringList());
    }
    return std::make_unique<IconTheme>(QIcon::themeName(), QIcon::themeSearchPaths(),
                                       QIcon::fallbackSearchPaths());
}

QString IconTheme::iconPath(const QString& name, int size) const {
    if (!isPlainName(name)) {
        return {};
    }
    QStringList visited;
    if (isPlainName(themeName_)) {
        if (QString path = findInTheme(themeName_, name, size, visited); !path.isEmpty()) {
            return path;
        }
    }
    // hicolor is searched here unless the theme's chain already tried it. A fresh visited list
    // gives it its own budget of kMaxThemes.
    if (!visited.contains(kFallbackTheme)) {
        QStringList fallbackVisited;
        if (QString path = findInTheme(kFallbackTheme, name, size, fallbackVisited);
            !path.isEmpty()) {
            return path;
        }
    }
    // Unthemed icons ignore size: the first path and extension that exists wins.
    return lookupUnthemed(name);
}

QImage IconTheme::image(const QStringList& names, int size) const {
    for (const QString& name : names) {
        const QString path = iconPath(name, size);
        if (path.isEmpty()) {
            continue;
        }
        QImageReader reader(path);
        // Only SVGs are rendered at the wanted size, keeping their aspect ratio; bitmaps come back
        // at their own size for the caller to scale.
        if (reader.format() == "svg") {
            reader.setScaledSize(reader.size().scaled(size, size, Qt::KeepAspectRatio));
        }
        const QImage image = reader.read();
        if (!image.isNull()) {
            return image;
        }
    }
    return {};
}

const IconTheme::Theme* IconTheme::theme(const QString& name) const {
    // The lock is held across the whole index read, so two threads asking for an unread theme read
    // it only once; other lookups wait meanwhile.
    QMutexLocker lock(&mutex_);
    if (const auto known = themes_.find(name); known != themes_.end()) {
        // The pointer stays usable after the lock is released: std::map nodes do not move, and a
        // set entry is never replaced.
        return known->second.get();
    }
    // The entry is created first, so a theme without an index stays cached as null and is not
    // looked for again.
    auto& entry = themes_[name];
    QStringList themePaths;
    QString indexPath;
    for (const QString& searchPath : searchPaths_) {
        const QString themePath = searchPath + '/' + name;
        if (!QFileInfo(themePath).isDir()) {
            continue;
        }
        themePaths.append(themePath);
        const QFileInfo index(themePath + QStringLiteral("/index.theme"));
        // Folders come from every search path that has the theme, but only the first index.theme
        // found describes it.
        if (indexPath.isEmpty() && index.isFile()) {
            indexPath = index.filePath();
        }
    }
    if (indexPath.isEmpty()) {
        return nullptr;
    }

    const QHash<QString, QString> index = DesktopFile::read(indexPath, kMaxIndexBytes);
    auto theme = std::make_unique<Theme>();
    for (const QString& parent : listValue(index, QStringLiteral("Icon Theme/Inherits"))) {
        // Parent names with a slash or a leading dot are dropped, so they cannot name folders
        // outside the search paths.
        if (isPlainName(parent)) {
            theme->parents.append(parent);
        }
    }
    const QStringList folderNames =
        listValue(index, QStringLiteral("Icon Theme/Directories")) +
        listValue(index, QStringLiteral("Icon Theme/ScaledDirectories"));
    for (const QString& folderName : folderNames) {
        IconFolder folder;
        for (const QString& themePath : themePaths) {
            const QString path = themePath + '/' + folderName;
            if (QFileInfo(path).isDir()) {
                folder.paths.append(path);
            }
        }
        folder.size = positiveInt(index, folderName + QStringLiteral("/Size"), 0);
        // Folders absent on disk, or without a positive Size, are left out.
        if (folder.paths.isEmpty() || folder.size == 0) {
            continue;
        }
        folder.type = sizeType(index.value(folderName + QStringLiteral("/Type")));
        folder.scale = positiveInt(index, folderName + QStringLiteral("/Scale"), 1);
        // MinSize and MaxSize default to Size, so a Scalable folder without them serves only its
        // own size.
        folder.minSize = positiveInt(index, folderName + QStringLiteral("/MinSize"), folder.size);
        folder.maxSize = positiveInt(index, folderName + QStringLiteral("/MaxSize"), folder.size);
        folder.threshold = positiveInt(index, folderName + QStringLiteral("/Threshold"), 2);
        theme->folders.append(folder);
    }
    entry = std::move(theme);
    return entry.get();
}

QString IconTheme::findInTheme(const QString& themeName, const QString& name, int size,
                               QStringList& visited) const {
    // Already-visited themes end cycles such as A inheriting B inheriting A; the cap bounds how
    // many themes one search may read.
    if (visited.contains(themeName) || visited.size() >= kMaxThemes) {
        return {};
    }
    // The theme is marked before loading, so one without an index also counts toward the cap.
    visited.append(themeName);
    const Theme* found = theme(themeName);
    if (found == nullptr) {
        return {};
    }
    if (QString path = lookupInTheme(*found, name, size); !path.isEmpty()) {
        return path;
    }
    // Depth first: a parent's whole chain is tried before the next parent.
    for (const QString& parent : found->parents) {
        if (QString path = findInTheme(parent, name, size, visited); !path.isEmpty()) {
            return path;
        }
    }
    return {};
}

QString IconTheme::lookupInTheme(const Theme& theme, const QString& name, int size) const {
    QString closest;
    qint64 closestDistance = std::numeric_limits<qint64>::max();
    for (const IconFolder& folder : theme.folders) {
        const bool fits = folder.fits(size);
        const qint64 distance = folder.distance(size);
        // A folder that neither fits nor is strictly closer than the best so far is never searched
        // on disk. On a tie, the earlier folder keeps its file.
        if (!fits && distance >= closestDistance) {
            continue;
        }
        for (const QString& path : folder.paths) {
            for (const QString& extension : extensions_) {
                const QString file = path + '/' + name + '.' + extension;
                if (!QFileInfo::exists(file)) {
                    continue;
                }
                // In a fitting folder, the first existing file wins at once: folders in index
                // order, then paths in order, then extensions in order.
                if (fits) {
                    return file;
                }
                if (distance < closestDistance) {
                    closest = file;
                    closestDistance = distance;
                }
            }
        }
    }
    return closest;
}

QString IconTheme::lookupUnthemed(const QString& name) const {
    for (const QString& fallbackPath : fallbackPaths_) {
        for (const QString& extension : extensions_) {
            const QString file = fallbackPath + '/' + name + '.' + extension;
            if (QFileInfo::exists(file)) {
                return file;
            }
        }
    }
    return {};
}
