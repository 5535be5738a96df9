#pragma once

#include "platform/Workspace.h"

#include <QHash>
#include <QMutex>

// A workspace whose answers a test sets. `frontmostApplication`, `setFrontmost`,
// `clipboardSource`, `setClipboardSource`, `runningApplications` and `iconPNG` may be called
// from any thread.
class FakeWorkspace : public Workspace {
public:
    // What `runningApplications` returns; set before other threads ask.
    QList<AppIdentity> running;
    // The icon of each path; a path not listed gets `defaultIcon`.
    QHash<QString, QByteArray> icons;
    std::optional<QByteArray> defaultIcon = QByteArray("fake-icon");
    // What `knowsFrontmostApplication` returns.
    bool knowsFrontmost = true;

    std::optional<AppIdentity> frontmostApplication() const override {
        QMutexLocker lock(&mutex_);
        return frontmost_;
    }
    // What `frontmostApplication` returns from now on.
    void setFrontmost(std::optional<AppIdentity> app) {
        QMutexLocker lock(&mutex_);
        frontmost_ = std::move(app);
    }
    bool knowsFrontmostApplication() const override { return knowsFrontmost; }

    // What `setClipboardSource` set, else the front app as every workspace answers by default.
    ClipboardSource clipboardSource(int64_t changeCount) const override {
        QMutexLocker lock(&mutex_);
        if (clipboardSource_) {
            return *clipboardSource_;
        }
        lock.unlock();
        return Workspace::clipboardSource(changeCount);
    }
    // What `clipboardSource` returns from now on; none: the front app again.
    void setClipboardSource(std::optional<ClipboardSource> source) {
        QMutexLocker lock(&mutex_);
        clipboardSource_ = std::move(source);
    }
    QList<AppIdentity> runningApplications() const override { return running; }

    std::optional<QByteArray> iconPNG(const QString& path) const override {
        QMutexLocker lock(&mutex_);
        iconRequests_.append(path);
        const auto it = icons.constFind(path);
        return it != icons.constEnd() ? std::optional<QByteArray>(*it) : defaultIcon;
    }

    // Every path `iconPNG` was asked for, in order.
    QStringList iconRequests() const {
        QMutexLocker lock(&mutex_);
        return iconRequests_;
    }

private:
    mutable QMutex mutex_;
    std::optional<AppIdentity> frontmost_;
    std::optional<ClipboardSource> clipboardSource_;
    mutable QStringList iconRequests_;
};
