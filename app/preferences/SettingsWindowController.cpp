/*
 * Owns the settings window. It builds the four tab state objects from one set of collaborators,
 * registers the settingsicon image provider, and creates SettingsWindow.qml with those objects as
 * initial properties. showSettings refreshes every tab before showing the window. Size changes
 * reported by the view go through fitContent, which animates between frames unless the window is
 * hidden or motion is reduced. When the QML fails to load, window_ stays null and the window
 * operations do nothing.
 */
#include "app/preferences/SettingsWindowController.h"

#include "app/common/QmlViews.h"
#include "app/preferences/SettingsImageProvider.h"
#include "app/preferences/ThemeController.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <cmath>

namespace {

const QString kImageProvider = QStringLiteral("settingsicon");
// A window this tall at most, whatever a view reports.
constexpr int kMaxHeight = 4000;

}  // namespace

SettingsWindowController::SettingsWindowController(Collaborators collaborators, QObject* parent)
    : QObject(parent),
      collaborators_(std::move(collaborators)),
      general_(GeneralSettingsState::Collaborators{
          .settings = collaborators_.settings,
          .exclusions = collaborators_.exclusions,
          .theme = collaborators_.theme,
          .keySender = collaborators_.keySender,
          .shortcut = collaborators_.shortcut,
          .loginItem = collaborators_.loginItem,
          .updates = collaborators_.updates,
          .shortcutsGrabbable = collaborators_.shortcutsGrabbable,
      }),
      history_(collaborators_.settings, collaborators_.clearHistory, collaborators_.ocrUnavailable),
      sync_(collaborators_.sync, collaborators_.chooseFolder),
      privacy_(collaborators_.settings, collaborators_.exclusions, collaborators_.desktopEntries,
               collaborators_.frontAppKnown) {
    QQmlEngine& engine = collaborators_.engine;
    // Any provider already under this name is removed first. The engine then owns the new one
    // until the destructor removes it.
    engine.removeImageProvider(kImageProvider);
    engine.addImageProvider(kImageProvider, new SettingsImageProvider(collaborators_.iconTheme,
                                                                      collaborators_.exclusions));
    resize_.setDuration(kResizeMsecs);
    resize_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&resize_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFrame(value.toRect()); });

    // Coming back from the desktop's settings shows a permission granted there at once.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Only while the window is shown, since a hidden window is refreshed by
                // showSettings anyway.
                if (state == Qt::ApplicationActive && isVisible()) {
                    privacy_.refresh();
                    general_.refresh();
                }
            });

    QQmlComponent component(&engine, qmlViewUrl(QStringLiteral("SettingsWindow.qml")));
    QObject* created = component.createWithInitialProperties({
        {QStringLiteral("controller"), QVariant::fromValue<QObject*>(this)},
        {QStringLiteral("general"), QVariant::fromValue<QObject*>(&general_)},
        {QStringLiteral("history"), QVariant::fromValue<QObject*>(&history_)},
        {QStringLiteral("sync"), QVariant::fromValue<QObject*>(&sync_)},
        {QStringLiteral("privacy"), QVariant::fromValue<QObject*>(&privacy_)},
        {QStringLiteral("theme"), QVariant::fromValue<QObject*>(&collaborators_.theme)},
    });
    window_ = qobject_cast<QQuickWindow*>(created);
    if (window_ == nullptr) {
        delete created;
        qWarning().noquote() << "settings window not built:" << component.errorString();
        return;
    }
    // After this the window has no QObject parent, so the destructor's delete is what frees it.
    window_->setParent(nullptr);
    // Fits the content before centring, so the centring uses the final size; while hidden,
    // fitContent sets the frame at once.
    fitContent(kFormWidth, window_->property("contentHeight").toReal());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->geometry();
        // Centred on the primary screen's available area. Without a primary screen, the window
        // keeps the geometry it was built with.
        frame.moveCenter(screen->availableGeometry().center());
        setFrame(frame);
    }
}

SettingsWindowController::~SettingsWindowController() {
    // Stopped first, so no animation step calls setFrame on a deleted window.
    resize_.stop();
    delete window_;
    collaborators_.engine.removeImageProvider(kImageProvider);
}

void SettingsWindowController::showSettings(std::optional<SettingsTab> tab) {
    // Every tab is refreshed even when the window failed to build.
    general_.refresh();
    history_.refresh();
    sync_.refresh();
    privacy_.refresh();
    if (tab) {
        setCurrentTab(int(*tab));
    }
    if (window_ == nullptr) {
        return;
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void SettingsWindowController::hide() {
    if (window_ != nullptr) {
        window_->hide();
    }
}

bool SettingsWindowController::isVisible() const {
    return window_ != nullptr && window_->isVisible();
}

void SettingsWindowController::setCurrentTab(int index) {
    const std::optional<SettingsTab> tab = SettingsTabs::fromIndex(index);
    // An index out of range, or the tab that is already current, emits nothing.
    if (!tab || *tab == currentTab_) {
        return;
    }
    currentTab_ = *tab;
    emit currentTabChanged();
}

QVariantList SettingsWindowController::tabs() const {
    QVariantList list;
    for (const SettingsTab tab : SettingsTabs::all()) {
        // Each icon is served by this controller's image provider under the symbol/ prefix.
        list.append(QVariantMap{
            {QStringLiteral("title"), SettingsTabs::title(tab)},
            {QStringLiteral("icon"),
             QStringLiteral("image://settingsicon/symbol/") + SettingsTabs::iconName(tab)},
        });
    }
    return list;
}

void SettingsWindowController::fitContent(qreal width, qreal height) {
    if (window_ == nullptr || !std::isfinite(width) || !std::isfinite(height)) {
        return;
    }
    // While an animation runs, its end frame is the base, so a new report does not resize from a
    // half-animated frame.
    const QRectF current = resize_.state() == QAbstractAnimation::Running
                               ? resize_.endValue().toRectF()
                               : QRectF(window_->geometry());
    const std::optional<QRectF> next =
        resizedFrame(current, QSizeF(width, std::min(height, qreal(kMaxHeight))));
    if (!next) {
        return;
    }
    // toAlignedRect rounds outward, so a height of 600.4 at y = 0 becomes 601 pixels.
    const QRect target = next->toAlignedRect();
    resize_.stop();
    const bool reduceMotion = collaborators_.reduceMotion && collaborators_.reduceMotion();
    // A hidden window, or reduced motion, jumps straight to the target frame.
    if (!window_->isVisible() || reduceMotion) {
        setFrame(target);
        return;
    }
    resize_.setStartValue(window_->geometry());
    resize_.setEndValue(target);
    resize_.start();
}

std::optional<QRectF> SettingsWindowController::resizedFrame(const QRectF& frame,
                                                             const QSizeF& content) {
    // A height that is not positive (NaN included), or within half a pixel of the frame's, means
    // no change. A 500-tall frame with content 500.3 gives none.
    if (!(content.height() > 0) || std::abs(content.height() - frame.height()) <= 0.5) {
        return std::nullopt;
    }
    // Keeps the top-left corner, so the window grows and shrinks at the bottom.
    return QRectF(frame.topLeft(), content);
}

void SettingsWindowController::setFrame(const QRect& frame) {
    // The user does not resize the window: its size is the tab's.
    window_->setMinimumSize(QSize(0, 0));
    window_->setMaximumSize(frame.size());
    window_->setMinimumSize(frame.size());
    window_->setGeometry(frame);
}
