#pragma once

#include "app/shell/ReduceMotion.h"
#include "platform/DesktopNotifier.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QPropertyAnimation;
class QWidget;

// Short confirmations ("Pasted", "Copied", ...): an icon and one line in a capsule below
// the tray icon, gone by themselves after `showDuration`. One window serves every toast; it
// never takes focus, lets clicks through to what is under it, and is shown without the
// window manager's involvement. A new toast replaces the current one, and the fade of an
// older toast never hides a newer one. Fades are skipped when the desktop's animations
// are off. Where the desktop would give that window the keyboard (a Wayland compositor), the
// desktop's notifications carry the toasts instead. Main thread.
class ToastController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds showDuration{900};
    static constexpr std::chrono::milliseconds fadeInDuration{120};
    static constexpr std::chrono::milliseconds fadeOutDuration{200};
    // Between the anchor's edge and the toast.
    static constexpr int anchorGap = 8;
    // Below the top of the screen's available area, without an anchor.
    static constexpr int topGap = 12;
    // The least distance from the left and right edges of the available area.
    static constexpr int edgeGap = 8;

    // The symbols toasts use, by their names.
    static inline const QString checkmarkSymbol = QStringLiteral("checkmark.circle.fill");
    static inline const QString copySymbol = QStringLiteral("doc.on.doc.fill");
    static inline const QString stackSymbol = QStringLiteral("square.stack.3d.up.fill");
    static inline const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");
    static inline const QString updateSymbol = QStringLiteral("arrow.down.circle.fill");

    // With `notifier`, toasts go to it and no window is made. `accent` gives the colour the
    // symbol is drawn in, asked at each toast (none, or an invalid colour: the icon's own).
    explicit ToastController(DesktopNotifier* notifier = nullptr,
                             std::function<bool()> reduceMotion = &ReduceMotion::requested,
                             std::function<QColor()> accent = {}, QObject* parent = nullptr);
    ~ToastController() override;

    // Shows `text` with `symbol`, centred below `anchor` (an empty rectangle: at the top of
    // the screen), and hides it `showDuration` later.
    void show(const QString& text, const QString& symbol, const QRect& anchor);

    // Whether a toast window is on screen (also while it fades out).
    bool isShowing() const;
    QString text() const { return text_; }
    // The toast window; none before the first toast.
    QWidget* window() const;

    // Where a toast of `size` goes for `anchor` on a screen whose available area is `frame`
    // (none: no screen): centred on the anchor, `anchorGap` below it, or above it when the
    // anchor is in the lower half of the screen; without an anchor `topGap` below the top
    // of `frame`. Only the horizontal position is kept inside the frame (the right bound
    // wins when both cannot hold).
    static QPoint placement(const QSize& size, const QRect& anchor,
                            const std::optional<QRect>& frame);

    // `icon` at `size` as a symbol in `color`: its shape kept, every pixel of it in that
    // colour with the icon's own opacity.
    static QIcon tinted(const QIcon& icon, const QColor& color, const QSize& size);

    // The icon of `symbol`: the desktop's icon theme's, else our own.
    static QIcon icon(const QString& symbol);
    // The icon theme's name for `symbol`; empty for an unknown symbol.
    static QString iconName(const QString& symbol);

private:
    class Bubble;

    void hide();

    DesktopNotifier* notifier_;
    std::function<bool()> reduceMotion_;
    std::function<QColor()> accent_;
    QPointer<Bubble> window_;
    QPropertyAnimation* fade_ = nullptr;
    QTimer hideTimer_;
    QString text_;
    // Counts toasts, so that the end of a fade knows whether its toast is still the current.
    quint64 generation_ = 0;
};
