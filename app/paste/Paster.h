#pragma once

#include "app/common/Clock.h"
#include "core/ClipItem.h"
#include "core/ContentBlob.h"

#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

class AppSettings;
class ClipboardMonitor;
class HistoryStore;
class KeySender;
class MainThreadScheduler;

// Turns a choice in the history panel into a paste: puts the clip's stored
// representations back on the monitor's clipboard through PasteboardWriter, so that the
// monitor does not record the write as a copy, marks the clip used, and, when the user
// lets it, presses the paste key in the window that was active before the panel opened.
// "preferPlainText" and "pasteAutomatically" are read at every call. Nothing is logged or
// reported beyond the results. Main thread; the collaborators must outlive the paster.
class Paster : public QObject {
    Q_OBJECT

public:
    // From writing a single clip to its paste key.
    static constexpr std::chrono::milliseconds pasteDelay{50};
    // From the call to the first clip of a stack.
    static constexpr std::chrono::milliseconds stackStartDelay{100};
    // Between consecutive clips of a stack.
    static constexpr std::chrono::milliseconds stackSpacing{200};

    Paster(HistoryStore& store, ClipboardMonitor& monitor, AppSettings& settings, KeySender& keys,
           MainThreadScheduler& scheduler, Clock clock = Clock(), QObject* parent = nullptr);

    // Puts `item` on the clipboard (reduced to plain text when `plainText` or
    // "preferPlainText" asks for it; an empty list of representations clears the
    // clipboard) and marks it used. When `paste` is asked for, "pasteAutomatically" is on
    // and key presses are allowed, runs `beforePaste` and schedules the paste key
    // `pasteDelay` later; when they are not allowed, asks for the permission. True exactly
    // when the paste key was scheduled. False without writing anything for an item
    // without id or whose representations cannot be loaded.
    bool use(const ClipItem& item, bool plainText, bool paste,
             const std::function<void()>& beforePaste);

    // Pastes `items` first to last, one paste key each: every item with id and stored
    // representations is marked used at once, then (when "pasteAutomatically" is on and
    // key presses are allowed) `beforePaste` runs and the clip at position i is written
    // and pasted `stackStartDelay` + i × `stackSpacing` from now. True exactly when those
    // pastes were scheduled. With "pasteAutomatically" off only the first clip is put on
    // the clipboard; without the permission, which is then asked for, nothing is written.
    bool pasteStack(const QList<ClipItem>& items, bool plainText,
                    const std::function<void()>& beforePaste);

    // Writes `blobs` to the monitor's clipboard and takes the write's change count as seen,
    // in one step, so that the monitor does not record it as a copy.
    void putOnPasteboard(const QList<ContentBlob>& blobs);

private:
    // The representations to write for `item`, none when it has no id or they cannot be
    // loaded.
    std::optional<QList<ContentBlob>> representations(const ClipItem& item, bool plainText);
    // Whether key presses may be sent; asks for the permission when not.
    bool mayPressKeys();

    HistoryStore& store_;
    ClipboardMonitor& monitor_;
    AppSettings& settings_;
    KeySender& keys_;
    MainThreadScheduler& scheduler_;
    Clock clock_;
};
