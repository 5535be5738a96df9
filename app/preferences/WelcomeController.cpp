/*
 * Builds and runs the first-launch welcome card. show records the seen flag, registers the image
 * provider, creates the QML window with this controller as its `controller` property, shapes it to
 * a rounded card, centres it and fades it in. The QML view reads the text properties and calls
 * back into enableAutoPaste, dismiss, beginDrag and dragToPointer. close hides the window, hands
 * it to closing_ for deferred deletion and clears window_, so window_ is non-null only while a
 * card is up.
 */
#include "app/preferences/WelcomeController.h"

#include "app/common/QmlViews.h"
#include "app/common/WindowOpacity.h"
#include "app/preferences/WelcomeIcons.h"
#include "app/settings/AppSettings.h"
#include "app/settings/KeyboardShortcuts.h"
#include "app/settings/SettingsKey.h"
#include "platform/KeySender.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegion>
#include <QScreen>

WelcomeController::WelcomeController(AppSettings& settings, KeySender& keySender,
                                     QQmlEngine& engine, Desktop desktop, QObject* parent)
    : QObject(parent),
      settings_(settings),
      keySender_(keySender),
      engine_(engine),
      desktop_(std::move(desktop)) {}

// Both windows bind to this controller, so they are deleted with it; a QPointer already cleared by
// the deferred deletion makes its delete a no-op.
WelcomeController::~WelcomeController() {
    delete window_;
    delete closing_;
}

void WelcomeController::show() {
    // Written first, so that the card appears at most once however the app ends.
    [[maybe_unused]] const Result<void> stored =
        settings_.setValue(SettingsKey::hasSeenWelcome, true);
    // Replaces a card still on screen; with none, window_ is null and the delete does nothing.
    delete window_;
    WelcomeIcons::addTo(engine_);
    QQmlComponent component(&engine_, qmlViewUrl(QStringLiteral("WelcomePanel.qml")));
    // Passing the controller as an initial property lets QML bindings to it resolve while the
    // window is built.
    QObject* created = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(this)}});
    window_ = qobject_cast<QQuickWindow*>(created);
    // A load error, or a root object that is not a window, leaves window_ null; the object is
    // freed, and the seen flag stays written.
    if (window_ == nullptr) {
        qWarning("welcome panel: %s", qPrintable(component.errorString()));
        delete created;
        return;
    }
    window_->setTitle(windowTitle);
    // Shape and position use the size the window has now; the heightChanged handler below redoes
    // both as the layout settles.
    applyShape();
    centre();
    // The card's height settles once its wrapped texts are laid out.
    connect(window_, &QWindow::heightChanged, this, [this] {
        applyShape();
        // Re-centres only while the card still sits where centre last put it, so a card the user
        // dragged away stays where it was dropped.
        if (window_->position() == centred_) {
            centre();
        }
    });
    // An unset reduceMotion callback counts as motion allowed; without window opacity support the
    // card appears at full opacity at once.
    const bool reduceMotion =
        (desktop_.reduceMotion && desktop_.reduceMotion()) || !WindowOpacity::isSupported();
    window_->setOpacity(reduceMotion ? 1.0 : 0.0);
    window_->show();
    window_->raise();
    window_->requestActivate();
    if (!reduceMotion) {
        // Parented to the window and deleting itself when stopped, so fade_ is only a weak handle
        // that clears itself.
        fade_ = new QPropertyAnimation(window_, "opacity", window_);
        fade_->setDuration(fadeInMsecs);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Example: a 400×300 card on an available area of 1920×1040 at the origin gets its top-left at
// (760, 370), remembered in centred_. With no primary screen nothing moves.
void WelcomeController::centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window_->size());
        frame.moveCenter(screen->availableGeometry().center());
        centred_ = frame.topLeft();
        window_->setPosition(centred_);
    }
}

// The window's shape is the card's, so the corners stay clear without a compositing manager.
void WelcomeController::applyShape() {
    if (window_ == nullptr) {
        return;
    }
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(), QSizeF(window_->size())), cornerRadius, cornerRadius);
    // The rounded path is flattened to a polygon and then to an integer region, so the corners are
    // cut to whole pixels.
    window_->setMask(QRegion(card.toFillPolygon().toPolygon()));
}

void WelcomeController::enableAutoPaste() {
    // The request is made before close emits closed, so listeners see it already asked.
    keySender_.requestTrust();
    close();
}

void WelcomeController::dismiss() {
    close();
}

void WelcomeController::close() {
    if (window_ == nullptr) {
        return;
    }
    window_->hide();
    // Deferred: the card may be in the middle of delivering the key or click that closed it.
    delete closing_;
    // A closed card whose deferred deletion had not run yet was just deleted, so closing_ holds at
    // most one.
    closing_ = window_;
    closing_->deleteLater();
    // Cleared before closed is emitted, so a listener sees isShowing false and window() null, and
    // may call show again.
    window_ = nullptr;
    emit closed();
}

bool WelcomeController::isShowing() const {
    // False after close, and also while the window exists but is hidden.
    return window_ != nullptr && window_->isVisible();
}

QString WelcomeController::title() const {
    return tr("Brimwell");
}

QString WelcomeController::tagline() const {
    return tr("Everything you copy, one shelf away.");
}

QVariantList WelcomeController::rows() const {
    auto row = [](const QString& symbol, const QString& title, const QString& detail) {
        return QVariantMap{{QStringLiteral("symbol"), symbol},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("detail"), detail}};
    };
    // An empty display text means the openPanel shortcut is cleared; the first row then asks the
    // user to set one instead of naming keys.
    const QString keys = settings_.shortcuts().displayText(KeyboardShortcuts::openPanel());
    QVariantList rows;
    rows << (keys.isEmpty()
                 ? row(QStringLiteral("keyboard"), tr("Run brimwell anywhere"),
                       tr("Your clipboard history opens as a shelf of cards. Set a shortcut "
                          "for it in Settings."))
                 : row(QStringLiteral("keyboard"), tr("Press %1 anywhere").arg(keys),
                       tr("Your clipboard history opens as a shelf of cards.")));
    // An unset trayAvailable callback counts as a tray being there.
    rows << (!desktop_.trayAvailable || desktop_.trayAvailable()
                 ? row(QStringLiteral("tray"), tr("Lives in the system tray"),
                       tr("Click the paperclip icon any time. Nothing in the task bar."))
                 : row(QStringLiteral("tray"), tr("Runs without a tray icon"),
                       tr("This desktop shows no system tray: the shortcut or running brimwell "
                          "opens the history. Nothing in the task bar.")));
    rows << row(QStringLiteral("paste"), tr("Pastes exactly what you copied"),
                tr("Text, images, files and app objects come back as they were."));
    return rows;
}

QString WelcomeController::enableText() const {
    return tr("Enable auto-paste");
}

QString WelcomeController::note() const {
    return keySender_.isTrusted()
               ? tr("Brimwell presses Ctrl+V for you in the app you came from; this desktop "
                    "needs no permission for it. Without auto-paste, choosing a card copies it "
                    "for you to paste.")
               : tr("Needs your permission to type, so Brimwell can press Ctrl+V for you. "
                    "Without it, choosing a card copies it for you to paste.");
}

QString WelcomeController::dismissText() const {
    return tr("Not now");
}

QString WelcomeController::appIcon() const {
    // Empty when neither the theme nor the window has an icon, so QML can leave the image out.
    return WelcomeIcons::appIcon().isNull() ? QString() : QStringLiteral("image://welcome/app");
}

// Both points are in screen coordinates; dragToPointer adds the pointer's movement since the press
// to the window's start. Example: window at (100, 100), press at (150, 120), pointer now at (170,
// 110) puts the window at (120, 90).
void WelcomeController::beginDrag(QPointF pressedAt) {
    if (window_) {
        dragWindowStart_ = window_->position();
        dragPointerStart_ = pressedAt.toPoint();
    }
}

void WelcomeController::dragToPointer() {
    if (window_) {
        window_->setPosition(dragWindowStart_ + QCursor::pos() - dragPointerStart_);
    }
}
