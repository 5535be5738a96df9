/*
 * A pass asks unchanged before reading a file, calls remember after reading one in full, and calls
 * keepOnly with the folder's listing so that stamps of vanished names go.
 */
#include "app/sync/PeerFileStamps.h"

#include <QSet>

PeerFileStamps::Stamp PeerFileStamps::Stamp::of(const struct stat& status) {
    return Stamp{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

bool PeerFileStamps::Stamp::operator==(const Stamp& other) const {
    // Nanoseconds count too, so two same-sized writes within one second still differ where the
    // filesystem keeps finer times.
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool PeerFileStamps::unchanged(const QString& name, const Stamp& stamp) const {
    const auto found = stamps_.constFind(name);
    return found != stamps_.constEnd() && *found == stamp;
}

void PeerFileStamps::remember(const QString& name, const Stamp& stamp) {
    stamps_.insert(name, stamp);
}

void PeerFileStamps::keepOnly(const QStringList& names) {
    const QSet<QString> kept(names.begin(), names.end());
    // An empty list forgets every stamp.
    stamps_.removeIf([&](const auto& entry) { return !kept.contains(entry.key()); });
}
