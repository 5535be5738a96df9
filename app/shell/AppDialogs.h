#pragma once

#include <QString>

// The modal questions and alerts of the app, apart so that tests can answer them.
class AppDialogs {
public:
    enum class ClearChoice { clear, cancel, clearIncludingPinned };

    virtual ~AppDialogs() = default;

    // "Could not open the clipboard history" with `detail`; returns once the user has
    // dismissed it.
    virtual void showLaunchFailure(const QString& detail) = 0;

    // "Clear clipboard history?" with the buttons "Clear" (the default), "Cancel" and
    // "Clear Including Pinned", in this order.
    virtual ClearChoice confirmClearHistory() = 0;
};
