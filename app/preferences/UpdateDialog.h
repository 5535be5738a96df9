#pragma once

#include "app/preferences/UpdateCheckResult.h"

class QWidget;

// The small dialog that answers a user-initiated update check: up to date, a new version
// with "Download" (which opens its download page in the browser), or why the check failed.
// It never installs anything.
namespace UpdateDialog {

// Shows `result` modally over `parent` (none for a free-standing dialog).
void show(const UpdateCheckResult& result, QWidget* parent = nullptr);

}  // namespace UpdateDialog
