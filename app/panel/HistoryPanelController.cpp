/*
 * Builds one frameless Qt Quick window at construction, kept hidden, and shows or hides it on
 * request. `show` resets the view model, places the window through `frameFor` and `targetFrame`,
 * and starts an animation whose time value `setMotion` turns into window opacity and
 * `contentScale`. It then asks for the keyboard. Key events reach `HistoryPanelKeys` through the
 * event filter before the QML items see them. A loss of focus schedules `hideUnlessPreviewing`,
 * and activation requests repeat on a timer until the window takes the keyboard, a state tracked
 * by `hadKeyboard_`. The gear menu's commands forward to the `MenuActions` callbacks the app
 * installs.
 */
#include "app/panel/HistoryPanelController.h"

#include "app/common/CaptureLog.h"
#include "app/common/QmlViews.h"
#include "app/common/SignalHub.h"
#include "app/common/WindowOpacity.h"
#include "app/panel/HistoryViewModel.h"
#include "app/panel/PanelSpring.h"
#include "app/panel/QuickLookController.h"
#include "app/panel/ShelfEmptyState.h"
#include "app/preferences/ThemeController.h"
#include "core/HistoryStore.h"
#include "platform/WindowActivator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The screen under `anchor`, else under the pointer, else the primary one; may be null.
QScreen* screenFor(const QRect& anchor) {
    const QPoint at = anchor.isNull() ? QCursor::pos() : anchor.center();
    QScreen* screen = QGuiApplication::screenAt(at);
    // `screenAt` gives null for a point on no screen, for example in a gap between monitors.
    // `frameFor` covers a null primary screen with `fallbackFrame`.
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

// `keys_` calls back into this object. `background_` is chosen once here from `reduceTransparency`
// (an empty function counts as false) and the activator's compositor report (false without an
// activator), so `translucent()` never changes afterwards.
HistoryPanelController::HistoryPanelController(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      model_(collaborators.model),
      store_(collaborators.store),
      engine_(collaborators.engine),
      theme_(collaborators.theme),
      quickLook_(collaborators.quickLook),
      activator_(collaborators.activator),
      shortcutText_(std::move(collaborators.shortcutText)),
      reduceMotionRequested_(std::move(collaborators.reduceMotion)),
      keys_(model_, {.hide = [this] { hide(); },
                     .togglePreview = [this](const ClipItem& item) { togglePreview(item); }}),
      background_(ShelfBackgrounds::choose(
          collaborators.reduceTransparency && collaborators.reduceTransparency(),
          activator_ != nullptr && activator_->hasCompositor())) {
    // Both the query and the filter feed `ShelfEmptyState::describe`, so a change to either
    // re-notifies the `emptyState` property.
    connect(&model_, &HistoryViewModel::queryChanged, this,
            &HistoryPanelController::emptyStateChanged);
    connect(&model_, &HistoryViewModel::filterChanged, this,
            &HistoryPanelController::emptyStateChanged);
    connect(&model_, &HistoryViewModel::isPausedChanged, this,
            &HistoryPanelController::pauseLabelChanged);
    // `opened` is the notify signal of `reduceMotion`, so relaying `panelDidShow` makes QML reread
    // the value `show` just set.
    connect(&SignalHub::instance(), &SignalHub::panelDidShow, this,
            &HistoryPanelController::opened);
    // A clip deleted here takes its preview file along.
    connect(&model_, &HistoryViewModel::reloaded, &quickLook_,
            &QuickLookController::removeFilesOfDeletedClips);
    // The keyboard comes back to the open panel when its preview closes.
    connect(&quickLook_, &QuickLookController::visibleChanged, this, [this](bool visible) {
        if (!visible && view_->isVisible()) {
            // Starting `previewClosed_` makes `hideUnlessPreviewing` ignore focus losses for 600
            // ms. Clearing `hadKeyboard_` re-arms the retry chain, which otherwise stays stopped
            // after the first activation.
            previewClosed_.start();
            hadKeyboard_ = false;
            view_->requestActivate();
            requestActivationUntilActive(kActivationRetries);
            // Without the keyboard back by then, the panel goes as on any loss of focus.
            QTimer::singleShot(kPreviewHandBackMsecs + 50, this,
                               &HistoryPanelController::hideUnlessPreviewing);
        }
    });
    // Runs last because `createWindow` reads `background_` through `translucent()` and hands
    // `this` to QML, so every member must already be initialised.
    createWindow();
}

HistoryPanelController::~HistoryPanelController() = default;

void HistoryPanelController::createWindow() {
    view_ = std::make_unique<QQuickView>(&engine_, nullptr);
    view_->setTitle(tr("Brimwell history"));
    view_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // An 8-bit alpha buffer and a transparent clear colour let the shelf's background show
    // through. A window's surface format takes effect when the native window is made, so this must
    // precede `create()`.
    if (translucent()) {
        QSurfaceFormat format = view_->format();
        format.setAlphaBufferSize(8);
        view_->setFormat(format);
        view_->setColor(Qt::transparent);
    }
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties must be set before `setSource` so that the root item is created with
    // `panel`, `viewModel` and `theme` already set.
    view_->setInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(this)},
                                 {QStringLiteral("viewModel"), QVariant::fromValue(&model_)},
                                 {QStringLiteral("theme"), QVariant::fromValue(&theme_)}});
    view_->setSource(qmlViewUrl(QStringLiteral("HistoryPanel.qml")));
    // Load errors are only logged; the window is still created, possibly with no root item.
    for (const QQmlError& error : view_->errors()) {
        qWarning("history panel: %s", qPrintable(error.toString()));
    }
    // A placeholder frame for no anchor; `show` recomputes the frame on every opening.
    view_->setGeometry(frameFor(QRect()));
    // Created now so that an opening only maps an existing window.
    view_->create();
    if (activator_ != nullptr) {
        activator_->keepOnEveryDesktop(view_->winId());
    }
    // The filter sees the window's key events before its items do, so `HistoryPanelKeys` gets the
    // first pick and any key it leaves reaches the focused item.
    view_->installEventFilter(this);
    connect(view_.get(), &QWindow::activeChanged, this, [this] {
        // `hadKeyboard_` latches true on any activation and is cleared only by `show` and by the
        // preview closing. This ends the activation retries once the user has had the keyboard.
        hadKeyboard_ = hadKeyboard_ || view_->isActive();
        // Hiding waits 100 ms and then rechecks, so a deactivation undone within that time leaves
        // the panel open.
        if (!view_->isActive()) {
            QTimer::singleShot(kFocusLossGraceMsecs, this,
                               &HistoryPanelController::hideUnlessPreviewing);
        }
    });
    // `frameSwapped` fires on every frame; `awaitingFirstFrame_` limits `reportFirstFrame` to the
    // first frame of each opening.
    connect(view_.get(), &QQuickWindow::frameSwapped, this,
            &HistoryPanelController::reportFirstFrame);
    // The animated value is time in seconds, running from 0 to the spring's settling time over
    // that same span in milliseconds. For example, a settling time of 0.4 s gives a 400 ms run
    // ending at 0.4.
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(PanelSpring::settlingSeconds());
    animation_->setDuration(int(PanelSpring::settlingSeconds() * 1000));
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setMotion(value.toDouble()); });
}

void HistoryPanelController::show(const QRect& anchor) {
    openingTimer_.start();
    awaitingFirstFrame_ = true;
    hadKeyboard_ = false;
    model_.resetForShow();
    const QRect frame = frameFor(anchor);
    reduceMotion_ = reduceMotionRequested_ && reduceMotionRequested_();
    // Captured before `show()`, so reopening an open panel re-runs the animation and activation
    // but emits `visibilityChanged(true)` only once.
    const bool wasVisible = view_->isVisible();
    view_->setGeometry(frame);
    // Sets motion to time 0 before the window is shown, so the first frame does not draw the
    // settled state that `hide` left behind.
    animateOpening();
    view_->show();
    view_->raise();
    // This first request may come before the window is managed; `reportFirstFrame` starts the
    // retries.
    activate();
    if (!wasVisible) {
        emit visibilityChanged(true);
    }
    CaptureLog::debug([this] {
        return QStringLiteral("shelf background: ") + ShelfBackgrounds::describe(background_);
    });
    SignalHub::postPanelDidShow();
}

void HistoryPanelController::animateOpening() {
    // Stopping first makes a reopening mid-animation start again from 0. With reduced motion the
    // panel jumps straight to the settled end.
    animation_->stop();
    if (reduceMotion_) {
        setMotion(PanelSpring::settlingSeconds());
        return;
    }
    setMotion(0.0);
    animation_->start();
}

void HistoryPanelController::setMotion(double seconds) {
    // Where window opacity is unsupported, only the content scale moves.
    if (WindowOpacity::isSupported()) {
        view_->setOpacity(PanelSpring::opacityAt(seconds));
    }
    const qreal scale = PanelSpring::scaleAt(seconds);
    // Notifies only on a real change, so the repeated settled values set by `hide` and by
    // reduced-motion openings do not re-notify QML.
    if (!qFuzzyCompare(scale, contentScale_)) {
        contentScale_ = scale;
        emit contentScaleChanged();
    }
}

void HistoryPanelController::activate() {
    view_->requestActivate();
    if (activator_ != nullptr) {
        activator_->activate(view_->winId());
    }
}

// Does nothing when already hidden.
void HistoryPanelController::hide() {
    if (!view_->isVisible()) {
        return;
    }
    // The animation stops first so that no later tick can change opacity on the hidden window.
    // `commandHeld` is cleared because the event filter drops key releases once the panel is
    // hidden. With views not visible, history changes only mark the model stale. Finally the
    // settled motion leaves full opacity and scale for the next opening.
    animation_->stop();
    model_.setCommandHeld(false);
    model_.setViewsVisible(false);
    quickLook_.close();
    view_->hide();
    setMotion(PanelSpring::settlingSeconds());
    emit visibilityChanged(false);
}

void HistoryPanelController::toggle(const QRect& anchor) {
    if (isVisible()) {
        CaptureLog::debug([] { return QStringLiteral("panel toggled: hiding"); });
        hide();
        return;
    }
    show(anchor);
}

bool HistoryPanelController::isVisible() const {
    return view_->isVisible();
}

QRect HistoryPanelController::frameFor(const QRect& anchor) const {
    const QScreen* screen = screenFor(anchor);
    // With no screen at all, the fixed 1200×800 area stands in.
    const QRect visible = screen != nullptr ? screen->availableGeometry() : fallbackFrame;
    if (!anchor.isNull()) {
        return targetFrame(anchor, visible);
    }
    // Without an anchor, a zero-size rectangle at the pointer's x and the area's top lies in the
    // upper half, so the panel opens 6 px below the top.
    return targetFrame(QRect(QCursor::pos().x(), visible.top(), 0, 0), visible);
}

// Example: area 0,0,1920×1080, tray icon at 1800,1060, 24×24. Width = min(1880, 1100) = 1100. x =
// 1812 − 550 = 1262, capped to 1920 − 1100 − 20 = 800. The centre y of 1072 exceeds 540, so the
// panel goes above: y = 1060 − 6 − 250 = 804, within the 822 bottom bound. The result is {800,
// 804, 1100, 250}.
QRect HistoryPanelController::targetFrame(const QRect& anchor, const QRect& visible) {
    const int width = std::min(visible.width() - 2 * sideInset, maxPanelWidth);
    int x = anchor.x() + anchor.width() / 2 - width / 2;
    x = std::max(x, visible.left() + sideInset);
    x = std::min(x, visible.x() + visible.width() - width - sideInset);
    const bool above = anchor.y() + anchor.height() / 2 > visible.y() + visible.height() / 2;
    int y = above ? anchor.y() - anchorGap - panelHeight : anchor.y() + anchor.height() + anchorGap;
    y = std::min(y, visible.y() + visible.height() - panelHeight - bottomMargin);
    // Applied last, so on an area too short for the panel the top bound wins over the bottom
    // margin.
    y = std::max(y, visible.top() + anchorGap);
    return {x, y, width, panelHeight};
}

QVariantMap HistoryPanelController::emptyState() const {
    const ShelfEmptyState state = ShelfEmptyState::describe(
        model_.isSearching(), model_.filter(), shortcutText_ ? shortcutText_() : QString());
    return {{QStringLiteral("symbol"), state.symbol},
            {QStringLiteral("title"), state.title},
            {QStringLiteral("hint"), state.hint}};
}

QString HistoryPanelController::pauseLabel() const {
    return model_.isPaused() ? tr("Resume Recording") : tr("Pause Recording");
}

void HistoryPanelController::openSettings() {
    if (menuActions_.settings) {
        menuActions_.settings();
    }
}

void HistoryPanelController::togglePause() {
    // The callback returns the new paused state; without a callback, `paused` becomes false.
    model_.setPaused(menuActions_.togglePause ? menuActions_.togglePause() : false);
}

void HistoryPanelController::clearHistory() {
    if (menuActions_.clearHistory) {
        menuActions_.clearHistory();
    }
}

void HistoryPanelController::setMenuActions(MenuActions actions) {
    menuActions_ = std::move(actions);
    // Re-notifies `updatesOffered`, which depends on `checkForUpdates` being set.
    emit menuActionsChanged();
}

void HistoryPanelController::checkForUpdates() {
    if (menuActions_.checkForUpdates) {
        menuActions_.checkForUpdates();
    }
}

void HistoryPanelController::quit() {
    if (menuActions_.quit) {
        menuActions_.quit();
    }
}

// With cards 200 wide and 16 apart, card 5 spans 1080–1280. In a 1000-wide view at contentX 0 its
// right edge passes 980, so the target is 1280 − 1000 + 20 = 300. For 10 cards the content is 2144
// and the last position is 1164, so 300 stands. Card 0 seen from contentX 300 gives −20.
qreal HistoryPanelController::scrollTarget(int index, qreal contentX, qreal viewWidth, int count) {
    const qreal left = index * (cardWidth + cardSpacing);
    const qreal right = left + cardWidth;
    qreal target = contentX;
    if (left < contentX + sideInset) {
        target = left - sideInset;
    } else if (right > contentX + viewWidth - sideInset) {
        target = right - viewWidth + sideInset;
    }
    const qreal content = count * cardWidth + std::max(count - 1, 0) * cardSpacing;
    // Content narrower than the view makes `last` equal −20, pinning the first card 20 from the
    // left edge.
    const qreal last = std::max<qreal>(-sideInset, content + sideInset - viewWidth);
    return std::clamp<qreal>(target, -sideInset, last);
}

bool HistoryPanelController::searchFocused() const {
    const QQuickItem* focused = view_->activeFocusItem();
    // Depends on the QML field's object name being exactly `searchField`.
    return focused != nullptr && focused->objectName() == u"searchField";
}

bool HistoryPanelController::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects, and any event while the panel is hidden, pass through untouched.
    if (watched != view_.get() || !view_->isVisible()) {
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        // Key releases only update `commandHeld` and are never consumed.
        keys_.trackModifiers(static_cast<QKeyEvent&>(*event));
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<QKeyEvent&>(*event);
    keys_.trackModifiers(key);
    return keys_.handle(key);
}

void HistoryPanelController::togglePreview(const ClipItem& item) {
    const QList<ContentBlob> blobs =
        item.id ? store_.contents(*item.id).value_or(QList<ContentBlob>()) : QList<ContentBlob>();
    quickLook_.toggle(item, blobs);
}

// The window manager may pass the keyboard around while the preview's window goes away;
// a loss of focus that soon after the preview closed is not the user leaving the panel.
void HistoryPanelController::hideUnlessPreviewing() {
    const bool previewJustClosed =
        previewClosed_.isValid() && !previewClosed_.hasExpired(kPreviewHandBackMsecs);
    // The panel hides only if it is still shown, the keyboard did not come back, no preview is
    // open, and the preview did not close within the last 600 ms.
    if (view_->isVisible() && !view_->isActive() && !quickLook_.isVisible() && !previewJustClosed) {
        CaptureLog::debug([] { return QStringLiteral("panel lost the keyboard: hiding"); });
        hide();
    }
}

// A busy window manager may still be taking the new window in when the first request
// arrives and drop it; a few more requests, while the panel shows without the keyboard,
// cover that. Once the keyboard came, they stop: a click elsewhere then takes it for good.
void HistoryPanelController::requestActivationUntilActive(int retries) {
    // With 3 retries this sends up to four requests, at 0, 150, 300 and 450 ms. It stops early
    // once the panel is hidden, active, or has had the keyboard.
    if (activator_ == nullptr || !view_->isVisible() || view_->isActive() || hadKeyboard_) {
        return;
    }
    activator_->activate(view_->winId());
    if (retries > 0) {
        QTimer::singleShot(kActivationRetryMsecs, this,
                           [this, retries] { requestActivationUntilActive(retries - 1); });
    }
}

void HistoryPanelController::reportFirstFrame() {
    if (!awaitingFirstFrame_) {
        return;
    }
    awaitingFirstFrame_ = false;
    // The window manager activates only windows it manages, that is once they are mapped.
    requestActivationUntilActive(kActivationRetries);
    CaptureLog::debug([this] {
        // Nanoseconds divided by 1e6 give milliseconds, printed with one decimal.
        return QStringLiteral("panel first frame after %1 ms")
            .arg(openingTimer_.nsecsElapsed() / 1e6, 0, 'f', 1);
    });
}
