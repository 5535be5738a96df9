#include "app/panel/HistoryPanelController.h"

#include "app/common/SignalHub.h"
#include "app/panel/HistoryViewModel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

QRect availableFrame(const QRect& anchor) {
    QScreen* screen = anchor.isEmpty() ? QGuiApplication::primaryScreen()
                                       : QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

HistoryPanelController::HistoryPanelController(HistoryViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel) {
    window_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setWindowTitle(tr("Brimwell history"));
    window_->setObjectName(QStringLiteral("historyPanel"));
    window_->setFixedSize(panelSize);
    auto* layout = new QVBoxLayout(window_);
    placeholder_ = new QLabel(window_);
    placeholder_->setAlignment(Qt::AlignCenter);
    layout->addWidget(placeholder_);
    // Created now so that showing the panel later only maps an existing window.
    window_->winId();
}

HistoryPanelController::~HistoryPanelController() {
    delete window_;
}

void HistoryPanelController::show(const QRect& anchor) {
    const QRect frame = availableFrame(anchor);
    window_->move(placement(window_->size(), anchor, frame));
    const bool wasVisible = window_->isVisible();
    if (!wasVisible) {
        viewModel_.resetForShow();
        showNewestTitles();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (!wasVisible) {
        emit visibilityChanged(true);
    }
    SignalHub::postPanelDidShow();
}

void HistoryPanelController::showNewestTitles() {
    QStringList lines{tr("Clipboard history")};
    for (const ClipItem& item : viewModel_.items().mid(0, placeholderTitles)) {
        lines.append(item.title.left(80));
    }
    placeholder_->setText(lines.join(u'\n'));
}

void HistoryPanelController::hide() {
    if (!window_->isVisible()) {
        return;
    }
    window_->hide();
    emit visibilityChanged(false);
}

void HistoryPanelController::toggle(const QRect& anchor) {
    isVisible() ? hide() : show(anchor);
}

bool HistoryPanelController::isVisible() const {
    return window_->isVisible();
}

QPoint HistoryPanelController::placement(const QSize& size, const QRect& anchor,
                                         const QRect& frame) {
    QPoint origin;
    if (anchor.isEmpty()) {
        origin = {frame.left() + frame.width() / 2 - size.width() / 2, frame.top() + gap};
    } else {
        const bool above = anchor.center().y() > frame.center().y();
        origin = {anchor.left() + anchor.width() / 2 - size.width() / 2,
                  above ? anchor.top() - gap - size.height() : anchor.bottom() + 1 + gap};
    }
    if (frame.isEmpty()) {
        return origin;
    }
    origin.setX(
        std::max(frame.left() + gap, std::min(origin.x(), frame.right() + 1 - gap - size.width())));
    origin.setY(std::max(frame.top(), std::min(origin.y(), frame.bottom() + 1 - size.height())));
    return origin;
}
