#pragma once

#include "app/preferences/UpdateCheckResult.h"

class QWidget;
class UpdateController;

// The small dialog that answers a user-initiated update check: up to date, a new version
// with "Download" (which opens its download page in the browser), or why the check failed.
// It never installs anything. Every text is shown as plain text.
namespace UpdateDialog {

// Shows `result` modally over `parent` (none for a free-standing dialog).
void show(const UpdateCheckResult& result, QWidget* parent = nullptr);

// Asks `updates` for a user-initiated check and shows its outcome when it arrives (over
// `parent` if it still exists then). Returns at once.
void checkAndShow(UpdateController& updates, QWidget* parent = nullptr);

}  // namespace UpdateDialog
