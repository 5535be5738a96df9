#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class HistoryViewModel;
class QLabel;
class QWidget;

// The floating history panel: a frameless, always-on-top window on every desktop, kept out
// of the task bar, created hidden so that showing it costs one frame. It opens below the
// anchor (the tray icon's geometry) or, when the anchor sits in the lower half of its
// screen, above it; without an anchor at the top centre of the screen. Main thread.
class HistoryPanelController : public QObject {
    Q_OBJECT

public:
    static constexpr int gap = 8;
    static constexpr QSize panelSize{720, 360};
    // Newest clips the stand-in content lists.
    static constexpr int placeholderTitles = 8;

    // `viewModel` is the panel's state; it must outlive the controller.
    explicit HistoryPanelController(HistoryViewModel& viewModel, QObject* parent = nullptr);
    ~HistoryPanelController() override;

    // Resets the view model for a fresh opening, shows the panel placed at `anchor` (an
    // empty rectangle: no anchor) and gives it the keyboard; announces panelDidShow.
    void show(const QRect& anchor);
    // Closes the panel at once; nothing when it is closed.
    void hide();
    // Hides the visible panel, else shows it at `anchor`.
    void toggle(const QRect& anchor);
    bool isVisible() const;

    // The panel's top-left corner for a panel of `size` at `anchor` on a screen whose
    // available area is `frame`, kept inside `frame`.
    static QPoint placement(const QSize& size, const QRect& anchor, const QRect& frame);

signals:
    void visibilityChanged(bool visible);

private:
    void showNewestTitles();

    HistoryViewModel& viewModel_;
    QPointer<QWidget> window_;
    QLabel* placeholder_ = nullptr;
};
