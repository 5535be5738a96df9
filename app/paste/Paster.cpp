/*
 * Puts stored clips back on the clipboard and, when allowed, presses the paste key through the
 * scheduler. Both use and pasteStack load a clip through representations, which applies the
 * plain-text reduction, and write it through PasteboardWriter. Each write is followed by handing
 * the pasteboard's new change count to the monitor, so its own writes are not taken for copies.
 * mayPressKeys gates every key press on the key sender's trust and asks for it when missing.
 */
#include "app/paste/Paster.h"

#include "app/capture/ClipboardMonitor.h"
#include "app/common/MainThreadScheduler.h"
#include "app/paste/PasteboardWriter.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsKey.h"
#include "core/HistoryStore.h"
#include "platform/KeySender.h"
#include "platform/Pasteboard.h"

#include <QPointer>

Paster::Paster(HistoryStore& store, ClipboardMonitor& monitor, AppSettings& settings,
               KeySender& keys, MainThreadScheduler& scheduler, Clock clock, QObject* parent)
    : QObject(parent),
      store_(store),
      monitor_(monitor),
      settings_(settings),
      keys_(keys),
      scheduler_(scheduler),
      clock_(std::move(clock)) {}

bool Paster::use(const ClipItem& item, bool plainText, bool paste,
                 const std::function<void()>& beforePaste) {
    const std::optional<QList<ContentBlob>> blobs = representations(item, plainText);
    if (!blobs) {
        return false;
    }
    putOnPasteboard(*blobs);
    // Marking the clip used is a nicety; the paste goes on without it.
    [[maybe_unused]] const Result<void> touched = store_.touch(*item.id, clock_.now());
    // The clip is already on the clipboard and marked used here, so a false result still leaves it
    // ready for a manual paste.
    if (!paste || !settings_.boolValue(SettingsKey::pasteAutomatically) || !mayPressKeys()) {
        return false;
    }
    beforePaste();
    // The task captures the key sender, not the paster, so it only needs the key sender to still
    // exist when it runs.
    scheduler_.schedule(pasteDelay, [&keys = keys_] { keys.sendPaste(); });
    return true;
}

bool Paster::pasteStack(const QList<ClipItem>& items, bool plainText,
                        const std::function<void()>& beforePaste) {
    QList<QList<ContentBlob>> clips;
    for (const ClipItem& item : items) {
        std::optional<QList<ContentBlob>> blobs = representations(item, plainText);
        // An empty clip is skipped in a stack, whereas use writes it and so clears the clipboard.
        if (!blobs || blobs->isEmpty()) {
            continue;
        }
        clips.append(std::move(*blobs));
        [[maybe_unused]] const Result<void> touched = store_.touch(*item.id, clock_.now());
    }
    if (clips.isEmpty()) {
        return false;
    }
    // Without automatic pasting only the first clip lands on the clipboard; the others are only
    // marked used.
    if (!settings_.boolValue(SettingsKey::pasteAutomatically)) {
        putOnPasteboard(clips.first());
        return false;
    }
    // Every clip is already marked used here even though nothing will be written.
    if (!mayPressKeys()) {
        return false;
    }
    beforePaste();
    // Each clip is written just before its own paste key, so the receiving window reads
    // that clip; the writes and presses happen even if the paster is gone by then.
    const QPointer<Paster> self(this);
    // With the defaults of 100 ms and 200 ms, three clips are written and pasted at 100, 300 and
    // 500 ms.
    for (qsizetype i = 0; i < clips.size(); ++i) {
        scheduler_.schedule(
            stackStartDelay + i * stackSpacing,
            [self, &pasteboard = monitor_.pasteboard(), &keys = keys_, clip = clips.at(i)] {
                PasteboardWriter::write(clip, pasteboard);
                // Once the paster is gone, the write still happens, but its change count is no
                // longer handed to the monitor.
                if (self) {
                    self->monitor_.setLastChangeCount(pasteboard.changeCount());
                }
                keys.sendPaste();
            });
    }
    return true;
}

std::optional<QList<ContentBlob>> Paster::representations(const ClipItem& item, bool plainText) {
    if (!item.id) {
        return std::nullopt;
    }
    Result<QList<ContentBlob>> blobs = store_.contents(*item.id);
    if (!blobs) {
        return std::nullopt;
    }
    // Either the caller's flag or the stored setting is enough to reduce to plain text.
    if (plainText || settings_.boolValue(SettingsKey::preferPlainText)) {
        return PasteboardWriter::plainTextOnly(*blobs);
    }
    return std::move(*blobs);
}

void Paster::putOnPasteboard(const QList<ContentBlob>& blobs) {
    Pasteboard& pasteboard = monitor_.pasteboard();
    PasteboardWriter::write(blobs, pasteboard);
    monitor_.setLastChangeCount(pasteboard.changeCount());
}

bool Paster::mayPressKeys() {
    if (keys_.isTrusted()) {
        return true;
    }
    // The request does not wait for an answer; this call still fails, and a later call succeeds
    // once trust is granted.
    keys_.requestTrust();
    return false;
}
