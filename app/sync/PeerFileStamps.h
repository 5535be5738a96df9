#pragma once

#include <sys/stat.h>
#include <QHash>
#include <QString>
#include <QStringList>

// What the sync pass remembers of the peer files it has read: for each name, the file's
// identity (device and inode), size and modification time when it was last read in full.
// A file that still shows the same stamp holds the same bytes as then (a writer replaces
// its file through a new inode, or changes its size or time), so it need not be read
// again. Used by one pass at a time; not thread-safe.
class PeerFileStamps {
public:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};

        static Stamp of(const struct stat& status);
        bool operator==(const Stamp& other) const;
    };

    // Whether `name` was read in full with this stamp.
    bool unchanged(const QString& name, const Stamp& stamp) const;
    // `name` was read in full with `stamp`.
    void remember(const QString& name, const Stamp& stamp);
    // Forgets every name not in `names`, so that what is remembered stays as small as the
    // folder.
    void keepOnly(const QStringList& names);

private:
    QHash<QString, Stamp> stamps_;
};
