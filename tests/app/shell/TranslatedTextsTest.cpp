/*
 * Renders each text the code builds while a MarkingTranslator exists and compares it with the
 * marked form expected for it.
 */
#include "app/panel/CardContent.h"
#include "app/panel/ShelfEmptyState.h"
#include "app/preferences/HistorySettingsState.h"
#include "app/shell/AppDelegate.h"
#include "app/support/MarkingTranslator.h"
#include "app/sync/SyncController.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// A rich-text clip with no subtitle, whose card tag should come out as the translatable "RTF".
ClipItem richTextWithoutSubtitle() {
    ClipItem item;
    item.kind = ClipKind::richText;
    return item;
}

// Texts built in C++ reach the translation under their context, counts with their number so
// that a language picks its plural form ("[context|source with %n replaced|n]").
TEST(TranslatedTextsTest, TextsAskTheTranslationWithTheirCounts) {
    const MarkingTranslator translation;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A count of 1 is expected as a singular source marked −1, meaning no number. The sync error
    // passed in is itself translated and nested inside the outer text.
    const std::pair<std::function<QString()>, const char*> rows[] = {
        {[] { return AppDelegate::pasteStackText(3); }, "[AppDelegate|Pasting 3 items|3]"},
        {[] { return AppDelegate::pasteStackText(1); }, "[AppDelegate|Pasting 1 item|-1]"},
        {[] { return HistorySettingsState::ageLabel(14); }, "[HistorySettingsState|14 days|14]"},
        {[] { return HistorySettingsState::clipCountLabel(500); },
         "[HistorySettingsState|500 clips|500]"},
        {[&] { return SyncController::statusText(true, "/shared", "", 3, {}, now); },
         "[SyncController|3 other computers|3] · [SyncController|starting…|-1]"},
        {[&] { return SyncController::statusText(true, "/shared", "not a folder", 0, {}, now); },
         "[SyncController|Folder not used: [SyncController|not a folder|-1]|-1]"},
        {[] { return SyncController::folderDisplay("", "/home/someone"); },
         "[SyncController|No folder chosen|-1]"},
        {[] { return CardContent::tag(richTextWithoutSubtitle()); }, "[CardContent|RTF|-1]"},
        {[] {
             return ShelfEmptyState::describe(false, HistoryViewModel::Filter::recent, "").title;
         },
         "[ShelfEmptyState|Nothing copied yet|-1]"},
    };
    for (const auto& [text, expected] : rows) {
        EXPECT_EQ(text(), QString::fromUtf8(expected));
    }
}

}  // namespace
