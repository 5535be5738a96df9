#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>
#include <functional>

class AppSettings;
class KeySender;
class QQmlEngine;

// The greeting of the first launch: a small card in the middle of the screen that says what
// the app does, where it lives and how to open it (with the shortcut actually set), and
// offers automatic pasting. It is shown at most once: "hasSeenWelcome" is set the moment it
// appears, however it is closed afterwards. Main thread; the collaborators must outlive it.
class WelcomeController : public QObject {
    Q_OBJECT
    // The card's texts, in the words of this desktop.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)
    // [{icon, title, detail}], top to bottom; `icon` is an image URL.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(QString enableText READ enableText CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString dismissText READ dismissText CONSTANT)
    // The app's own icon as an image URL; empty when there is none.
    Q_PROPERTY(QString appIcon READ appIcon CONSTANT)

public:
    struct Desktop {
        // Whether a tray host shows the tray icon; asked at every show.
        std::function<bool()> trayAvailable;
        // Whether the desktop's animations are off; asked at every show.
        std::function<bool()> reduceMotion;
    };

    static constexpr int fadeInMsecs = 180;
    // The card's outer corner radius; the window's shape follows it.
    static constexpr int cornerRadius = 20;
    // The window's title, by which the desktop and tests know it.
    static inline const QString windowTitle = QStringLiteral("Welcome to Brimwell");

    // Shows its views through `engine`; reads the shortcut from `settings` at every show.
    WelcomeController(AppSettings& settings, KeySender& keySender, QQmlEngine& engine,
                      Desktop desktop, QObject* parent = nullptr);
    ~WelcomeController() override;

    // Marks the welcome as seen, then builds the card and shows it centred on the screen,
    // above other windows and with the keyboard focus, fading in unless motion is reduced.
    // Replaces a card still shown.
    void show();

    // "Enable auto-paste": asks the desktop for the permission to type (where it needs
    // none, nothing is asked), then closes the card. Changes no setting.
    Q_INVOKABLE void enableAutoPaste();
    // "Not now", Escape: closes the card.
    Q_INVOKABLE void dismiss();
    // Dragging by the background: the card follows the pointer from where the press was
    // (`pressedAt`, on the screen, as the press event gave it: a busy app that handles the
    // press late must not start from where the pointer went since). The pointer is asked of
    // the desktop at each step, so moves the window manager has not carried out yet do not
    // skew the next one.
    Q_INVOKABLE void beginDrag(QPointF pressedAt);
    Q_INVOKABLE void dragToPointer();

    // The card on screen; none before the first show and after it was closed.
    QQuickWindow* window() const { return window_; }
    bool isShowing() const;

    QString title() const;
    QString tagline() const;
    QVariantList rows() const;
    QString enableText() const;
    QString note() const;
    QString dismissText() const;
    QString appIcon() const;

signals:
    // The card was closed by one of its buttons or keys.
    void closed();

private:
    void close();
    void applyShape();
    void centre();

    AppSettings& settings_;
    KeySender& keySender_;
    QQmlEngine& engine_;
    Desktop desktop_;
    QPointer<QQuickWindow> window_;
    // A closed card until its deferred deletion; it binds to this controller.
    QPointer<QQuickWindow> closing_;
    QPointer<QPropertyAnimation> fade_;
    // Where the card was centred, until the user moves it.
    QPoint centred_;
    QPoint dragWindowStart_;
    QPoint dragPointerStart_;
};
