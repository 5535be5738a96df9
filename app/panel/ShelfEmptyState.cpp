/*
 * Chooses the empty shelf's symbol, title and hint: a search first, then the pinned filter, else
 * the empty history.
 */
#include "app/panel/ShelfEmptyState.h"

ShelfEmptyState ShelfEmptyState::describe(bool searching, HistoryViewModel::Filter filter,
                                          const QString& shortcut) {
    // A search wins over the filter, so an empty pinned search still says "No matches".
    if (searching) {
        return {QStringLiteral("system-search"), tr("No matches"), QString()};
    }
    if (filter == HistoryViewModel::Filter::pinned) {
        return {QStringLiteral("mail-attachment"), tr("Nothing pinned yet"), QString()};
    }
    const QString hint =
        shortcut.isEmpty()
            ? tr("Copy anything and it appears here.")
            : tr("Copy anything and it appears here. Open Brimwell with %1.").arg(shortcut);
    return {QStringLiteral("mail-attachment"), tr("Nothing copied yet"), hint};
}
