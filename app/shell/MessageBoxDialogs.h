#pragma once

#include "app/shell/AppDialogs.h"

#include <QCoreApplication>

// AppDialogs as the desktop's message boxes, titled "Brimwell".
class MessageBoxDialogs : public AppDialogs {
    Q_DECLARE_TR_FUNCTIONS(MessageBoxDialogs)

public:
    void showLaunchFailure(const QString& detail) override;
    ClearChoice confirmClearHistory() override;
};
