/*
 * Shows a short message with a symbol either through a desktop notifier, when one is given, or as
 * its own capsule window near an anchor rectangle or at the top of a screen. The window is made
 * once and reused: each show replaces its content, restarts the hide timer and bumps
 * `generation_`, and hide fades it out unless reduced motion is asked, so a fade-out that finishes
 * after a newer show leaves the new toast up. A valid accent colour tints the symbol.
 */
#include "app/shell/ToastController.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kMargin = 6;
constexpr int kInsetX = 12;
constexpr int kInsetY = 7;
constexpr int kSpacing = 6;
constexpr int kIconSize = 16;

struct SymbolIcon {
    QString symbol;
    QString themeName;
    QString fallback;
};

// Maps each symbol the controller accepts to a theme icon name, tried first and sent to the
// notifier, and to a bundled file drawn when the theme lacks that name.
const SymbolIcon kIcons[] = {
    {ToastController::checkmarkSymbol, QStringLiteral("object-select-symbolic"),
     QStringLiteral(":/brimwell/shell/icons/checkmark-circle.svg")},
    {ToastController::copySymbol, QStringLiteral("edit-copy"),
     QStringLiteral(":/brimwell/shell/icons/copy.svg")},
    {ToastController::stackSymbol, QStringLiteral("edit-paste"),
     QStringLiteral(":/brimwell/shell/icons/stack.svg")},
    {ToastController::warningSymbol, QStringLiteral("dialog-warning"),
     QStringLiteral(":/brimwell/shell/icons/warning.svg")},
    {ToastController::updateSymbol, QStringLiteral("software-update-available"),
     QStringLiteral(":/brimwell/shell/icons/download.svg")},
};

// The toast window's object name, by which screen readers are told it is an alert.
const QString kBubbleName = QStringLiteral("brimwellToast");

// The toast reads as an alert whose name is its text, so that screen readers announce it
// when it appears; every other object is left to Qt's own interfaces.
QAccessibleInterface* alertInterface(const QString&, QObject* object) {
    // Returning null for anything but the toast's own window lets Qt fall through to its usual
    // interfaces.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow() || widget->objectName() != kBubbleName) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, QAccessible::AlertMessage);
}

const SymbolIcon* findIcon(const QString& symbol) {
    for (const SymbolIcon& entry : kIcons) {
        if (entry.symbol == symbol) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// The capsule: icon and text, painted; its shape is also the window's shape, so it needs no
// compositing manager.
class ToastController::Bubble : public QWidget {
public:
    Bubble()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                               Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
        setWindowTitle(QStringLiteral("Brimwell toast"));
        setObjectName(kBubbleName);
        // A function-local static installs the factory once per process, however many bubbles are
        // built.
        static const bool alertsInstalled = (QAccessible::installFactory(&alertInterface), true);
        Q_UNUSED(alertsInstalled);
        QFont font = this->font();
        font.setPointSizeF(12);
        font.setWeight(QFont::Medium);
        setFont(font);
    }

    void setContent(const QString& text, const QIcon& icon) {
        text_ = text;
        icon_ = icon;
        setAccessibleName(text);
        const QFontMetrics metrics(font());
        // Example: a line height of 18 gives a capsule 18 + 14 = 32 high; its width is 16 + 6 +
        // text width + 24, and the window adds kMargin on each side.
        const int height = std::max(kIconSize, metrics.height()) + 2 * kInsetY;
        const int width = kIconSize + kSpacing + metrics.horizontalAdvance(text_) + 2 * kInsetX;
        setFixedSize(width + 2 * kMargin, height + 2 * kMargin);
        // The mask clips the window to the capsule, so the corners outside it show what lies
        // beneath without a compositor.
        setMask(QRegion(capsule().toFillPolygon().toPolygon()));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = capsule();
        painter.fillPath(shape, palette().color(QPalette::Window));
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.12);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
        const QRect content = rect().adjusted(kMargin + kInsetX, kMargin + kInsetY,
                                              -kMargin - kInsetX, -kMargin - kInsetY);
        // Centred vertically on the text, one pixel lower.
        const QRect iconRect(content.left(), content.center().y() - kIconSize / 2 + 1, kIconSize,
                             kIconSize);
        icon_.paint(&painter, iconRect);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(content.adjusted(kIconSize + kSpacing, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QPainterPath capsule() const {
        const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
        QPainterPath path;
        // Radii of half the height give fully round ends.
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        return path;
    }

    QString text_;
    QIcon icon_;
};

ToastController::ToastController(DesktopNotifier* notifier, std::function<bool()> reduceMotion,
                                 std::function<QColor()> accent, QObject* parent)
    : QObject(parent),
      notifier_(notifier),
      reduceMotion_(std::move(reduceMotion)),
      accent_(std::move(accent)) {
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(showDuration);
    connect(&hideTimer_, &QTimer::timeout, this, &ToastController::hide);
}

ToastController::~ToastController() {
    delete window_;
}

void ToastController::show(const QString& text, const QString& symbol, const QRect& anchor) {
    text_ = text;
    // With a notifier nothing is drawn here; it is given the whole on-screen time, shown plus both
    // fades.
    if (notifier_ != nullptr) {
        notifier_->notify(text, iconName(symbol), showDuration + fadeInDuration + fadeOutDuration);
        return;
    }
    hideTimer_.stop();
    // Invalidates any fade-out still running, so its finish does not hide this toast.
    ++generation_;
    if (window_ == nullptr) {
        window_ = new Bubble();
        // The animation is parented to the window and deleted with it in the destructor.
        fade_ = new QPropertyAnimation(window_, "windowOpacity", window_);
    }
    fade_->stop();
    const QColor accent = accent_ ? accent_() : QColor();
    const QIcon symbolIcon = icon(symbol);
    // The symbol is tinted at device pixels, so a 2× screen gets a 32-pixel image for the 16-pixel
    // slot.
    window_->setContent(
        text, accent.isValid() ? tinted(symbolIcon, accent,
                                        QSize(kIconSize, kIconSize) * window_->devicePixelRatio())
                               : symbolIcon);
    // The anchor's screen is used when it lies on one, otherwise the primary screen; with no
    // screen at all the placement gets no frame.
    QScreen* screen = anchor.isEmpty() ? QGuiApplication::primaryScreen()
                                       : QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const std::optional<QRect> frame =
        screen != nullptr ? std::optional(screen->availableGeometry()) : std::nullopt;
    window_->move(placement(window_->size(), anchor, frame));
    // reduceMotion_ is called unchecked here and in hide, so the constructor must be given a
    // callable one.
    if (reduceMotion_()) {
        window_->setWindowOpacity(1.0);
        window_->show();
    } else {
        window_->setWindowOpacity(0.0);
        window_->show();
        fade_->setDuration(int(fadeInDuration.count()));
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        fade_->start();
    }
    window_->raise();
    // Qt tells screen readers of no tooltip-type window that shows; the toast is announced
    // here, at each new text too.
    QAccessibleEvent shown(window_.data(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    // Restarted on every show, so a new text stays the full showDuration.
    hideTimer_.start();
}

bool ToastController::isShowing() const {
    return window_ != nullptr && window_->isVisible();
}

void ToastController::hide() {
    if (window_ == nullptr) {
        return;
    }
    if (reduceMotion_()) {
        window_->hide();
        return;
    }
    const quint64 fading = generation_;
    fade_->stop();
    fade_->setDuration(int(fadeOutDuration.count()));
    // Fades from the current opacity, so hiding during a fade-in does not jump to full first.
    fade_->setStartValue(window_->windowOpacity());
    fade_->setEndValue(0.0);
    // A toast shown during the fade stops this animation; the check also covers a finish
    // delivered after it.
    QObject::connect(
        fade_, &QPropertyAnimation::finished, this,
        [this, fading] {
            if (fading == generation_ && window_ != nullptr) {
                window_->hide();
            }
        },
        Qt::SingleShotConnection);
    fade_->start();
}

QPoint ToastController::placement(const QSize& size, const QRect& anchor,
                                  const std::optional<QRect>& frame) {
    QPoint origin;
    if (!anchor.isEmpty()) {
        // The toast goes above the anchor when the anchor lies in the lower half of the frame, as
        // with a bottom panel, and below otherwise; without a frame always below.
        const bool above = frame && anchor.center().y() > frame->center().y();
        origin = {
            anchor.left() + anchor.width() / 2 - size.width() / 2,
            above ? anchor.top() - anchorGap - size.height() : anchor.bottom() + 1 + anchorGap};
    } else {
        const QRect area = frame.value_or(QRect());
        origin = {area.left() + area.width() / 2 - size.width() / 2, area.top() + topGap};
    }
    if (frame) {
        const int lowest = frame->left() + edgeGap;
        // Example: a frame from x 0, 1920 wide, and a 200-pixel toast clamp x into [edgeGap, 1920
        // − edgeGap − 200]; only x is clamped, y stays as computed.
        const int highest = frame->right() + 1 - edgeGap - size.width();
        origin.setX(std::min(std::max(origin.x(), lowest), highest));
    }
    return origin;
}

QIcon ToastController::tinted(const QIcon& icon, const QColor& color, const QSize& size) {
    // SourceIn recolours every drawn pixel while keeping its alpha, giving a one-colour silhouette
    // of the icon.
    QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon ToastController::icon(const QString& symbol) {
    const SymbolIcon* entry = findIcon(symbol);
    // An unknown symbol gives a null icon here and an empty name from iconName.
    return entry != nullptr ? QIcon::fromTheme(entry->themeName, QIcon(entry->fallback)) : QIcon();
}

QString ToastController::iconName(const QString& symbol) {
    const SymbolIcon* entry = findIcon(symbol);
    return entry != nullptr ? entry->themeName : QString();
}

QWidget* ToastController::window() const {
    return window_;
}
