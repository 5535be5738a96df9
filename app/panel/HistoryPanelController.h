#pragma once

#include "app/panel/HistoryPanelKeys.h"
#include "app/panel/ShelfBackground.h"
#include "app/shell/MenuActions.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QVariantMap>
#include <functional>
#include <memory>

class HistoryStore;
class HistoryViewModel;
class QQmlEngine;
class QQuickView;
class QVariantAnimation;
class QuickLookController;
class ThemeController;
class WindowActivator;

// The floating history panel: a frameless, always-on-top Qt Quick window (the shelf, see
// HistoryPanel.qml) on every desktop, kept out of the task bar and pager, created hidden so
// that showing it costs one frame. While open it reads the keyboard first (HistoryPanelKeys)
// and hands every key it leaves to the search field; it closes when it loses the keyboard,
// unless the preview took it. Main thread; the collaborators must outlive the controller.
class HistoryPanelController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY emptyStateChanged)
    Q_PROPERTY(bool translucent READ translucent CONSTANT)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY opened)
    Q_PROPERTY(qreal contentScale READ contentScale NOTIFY contentScaleChanged)
    Q_PROPERTY(QString pauseLabel READ pauseLabel NOTIFY pauseLabelChanged)
    // Whether the gear menu offers "Check for Updates…": only when the app gave that command.
    Q_PROPERTY(bool updatesOffered READ updatesOffered NOTIFY menuActionsChanged)

public:
    struct Collaborators {
        HistoryViewModel& model;
        HistoryStore& store;
        QQmlEngine& engine;
        ThemeController& theme;
        QuickLookController& quickLook;
        // None: the toolkit's own activation request is all there is.
        WindowActivator* activator = nullptr;
        // The display text of the shortcut that opens the panel; empty when none is set.
        std::function<QString()> shortcutText = {};
        // Whether the desktop asks for no animations; read at every opening.
        std::function<bool()> reduceMotion = {};
        // Whether the desktop asks for less transparency; read once.
        std::function<bool()> reduceTransparency = {};
    };

    static constexpr int panelHeight = 250;
    static constexpr int maxPanelWidth = 1100;
    static constexpr int sideInset = 20;
    static constexpr int anchorGap = 6;
    static constexpr int bottomMargin = 8;
    static inline const QRect fallbackFrame{0, 0, 1200, 800};
    static constexpr int cardWidth = 200;
    static constexpr int cardSpacing = 16;

    explicit HistoryPanelController(Collaborators collaborators, QObject* parent = nullptr);
    ~HistoryPanelController() override;

    // The gear menu's commands; missing ones do nothing, and a missing checkForUpdates
    // leaves its entry out.
    void setMenuActions(MenuActions actions);
    bool updatesOffered() const { return bool(menuActions_.checkForUpdates); }

    // Resets the view model for a fresh opening, places the panel at `anchor` (the tray
    // icon's geometry; empty: none), shows it (animated unless motion is reduced), gives it
    // the keyboard and announces panelDidShow. Runs whole on an open panel too.
    void show(const QRect& anchor);
    // Closes the panel and the preview at once; nothing when it is closed. The view model
    // does no view work while the panel is closed (see HistoryViewModel::setViewsVisible).
    void hide();
    // Hides the visible panel, else shows it at `anchor`.
    void toggle(const QRect& anchor);
    bool isVisible() const;

    // The panel's frame for an anchor (the tray icon; a zero-size rectangle at the pointer's
    // x and the top of the screen without one) on a screen whose available area is
    // `visible`: as wide as fits (at most 1100, 20 inside each side; the right bound wins on
    // a narrow screen), 6 below the anchor, or above it when the anchor lies in the lower
    // half of `visible`, and kept inside `visible` with 8 to spare at the bottom.
    static QRect targetFrame(const QRect& anchor, const QRect& visible);

    QVariantMap emptyState() const;
    bool translucent() const { return background_ == ShelfBackground::translucent; }
    bool reduceMotion() const { return reduceMotion_; }
    qreal contentScale() const { return contentScale_; }
    QString pauseLabel() const;

    // The gear menu's items.
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void quit();

    // Where the shelf (content starting at x 0, 20 of margin before the first card and after
    // the last) scrolls to show card `index` of `count` with the least movement from
    // `contentX`, keeping 20 from each side of a view `viewWidth` wide.
    Q_INVOKABLE static qreal scrollTarget(int index, qreal contentX, qreal viewWidth, int count);

    // The window, for tests and screenshots.
    QQuickView* window() const { return view_.get(); }
    // Whether the search field holds the keyboard focus.
    bool searchFocused() const;

signals:
    void visibilityChanged(bool visible);
    // After every opening; the shelf focuses its search and scrolls to the first card.
    void opened();
    void emptyStateChanged();
    void contentScaleChanged();
    void pauseLabelChanged();
    void menuActionsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindow();
    QRect frameFor(const QRect& anchor) const;
    void animateOpening();
    void setMotion(double seconds);
    void activate();
    void togglePreview(const ClipItem& item);
    void hideUnlessPreviewing();
    void reportFirstFrame();
    void requestActivationUntilActive(int retries);

    HistoryViewModel& model_;
    HistoryStore& store_;
    QQmlEngine& engine_;
    ThemeController& theme_;
    QuickLookController& quickLook_;
    WindowActivator* activator_;
    std::function<QString()> shortcutText_;
    std::function<bool()> reduceMotionRequested_;
    HistoryPanelKeys keys_;
    MenuActions menuActions_;
    ShelfBackground background_;
    bool reduceMotion_ = false;
    qreal contentScale_ = 1.0;
    std::unique_ptr<QQuickView> view_;
    QVariantAnimation* animation_ = nullptr;
    QElapsedTimer openingTimer_;
    bool awaitingFirstFrame_ = false;
    // Whether the panel had the keyboard since it last asked for it (opening, a preview
    // closing): its repeated requests stop then.
    bool hadKeyboard_ = false;
    static constexpr int kActivationRetries = 3;
    static constexpr int kPreviewHandBackMsecs = 600;
    QElapsedTimer previewClosed_;
    static constexpr int kActivationRetryMsecs = 150;
    // A loss of focus undone within this time is not the user leaving the panel: the X server
    // moves the focus away and back around a keyboard grab, and a busy app may see the two
    // halves apart.
    static constexpr int kFocusLossGraceMsecs = 100;
};
