#include "app/panel/QuickLookController.h"

QuickLookController::QuickLookController(QQmlEngine& engine, ThemeController& theme,
                                         QObject* parent)
    : QObject(parent), engine_(engine), theme_(theme) {}

QuickLookController::~QuickLookController() = default;

void QuickLookController::toggle(const ClipItem&, const QList<ContentBlob>&) {}

void QuickLookController::close() {}

bool QuickLookController::isVisible() const {
    return visible_;
}
