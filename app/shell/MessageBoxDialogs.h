#pragma once

#include "app/shell/AppDialogs.h"

// AppDialogs as the desktop's message boxes, titled "Brimwell".
class MessageBoxDialogs : public AppDialogs {
public:
    void showLaunchFailure(const QString& detail) override;
    ClearChoice confirmClearHistory() override;
};
