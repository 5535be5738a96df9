#pragma once

#include <QByteArray>
#include <QList>

// URL blobs a sync peer may send with a text clip, each with what the app must make of it:
// whether a merge keeps it (one web URL) and whether it is served as a URI (one line that
// names no file). The merge, the served targets and the drag data are each checked against
// this one list.
struct PeerURLCase {
    QByteArray url;
    bool keptByMerge;
    bool servedAsURI;
};

inline const QList<PeerURLCase>& peerURLCases() {
    static const QList<PeerURLCase> cases{
        {"https://example.org/a", true, true},
        {"mailto:someone@example.org", true, true},
        {"sftp://host/home/u/notes.txt", false, true},
        {"file:///home/u/.ssh/id_ed25519", false, false},
        {"FILE:///home/u/.ssh/id_ed25519", false, false},
        {"file://host/home/u/.ssh/id_ed25519", false, false},
        {"  file:///home/u/.ssh/id_ed25519", false, false},
        {"https://example.org/a\r\nfile:///home/u/.ssh/id_ed25519", false, false},
        {"https://example.org/a\nfile:///home/u/.ssh/id_ed25519", false, false},
        {"https://example.org/a\r\n", false, false},
    };
    return cases;
}
