#include "app/shell/StatusItemController.h"

#include <gtest/gtest.h>

namespace {

// The first entry names the open-panel shortcut in the menu's shortcut column, and only
// when there is one.
TEST(StatusItemControllerTest, TheShowEntryNamesTheShortcutWhenThereIsOne) {
    EXPECT_EQ(StatusItemController::showHistoryText("Shift+Super+V"),
              "Show Clipboard History\tShift+Super+V");
    EXPECT_EQ(StatusItemController::showHistoryText(""), "Show Clipboard History");
}

}  // namespace
