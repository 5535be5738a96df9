#pragma once

#include "app/panel/HistoryViewModel.h"

#include <QCoreApplication>
#include <QString>

// What the shelf says when it has no card to show: a symbol (a freedesktop icon name), a
// title and, only for an empty history, a hint naming the shortcut that opens the panel.
struct ShelfEmptyState {
    QString symbol;
    QString title;
    QString hint;

    // The state for a search (`searching`) or the list `filter`, with `shortcut` the
    // display text of the shortcut actually set ("Shift+Super+V"); none set: no shortcut
    // is named.
    static ShelfEmptyState describe(bool searching, HistoryViewModel::Filter filter,
                                    const QString& shortcut);

    Q_DECLARE_TR_FUNCTIONS(ShelfEmptyState)
};
