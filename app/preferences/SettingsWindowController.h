#pragma once

#include "app/preferences/GeneralSettingsState.h"
#include "app/preferences/HistorySettingsState.h"
#include "app/preferences/PrivacySettingsState.h"
#include "app/preferences/SettingsTab.h"
#include "app/preferences/SyncSettingsState.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>
#include <QVariantAnimation>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class DesktopEntries;
class IconTheme;
class QQmlEngine;
class SyncController;

// The settings window: four tabs (General, History, Sync, Privacy) of grouped forms 500
// wide. The window is built once, with the controller; closing it only hides it, and it
// shows again on the tab it showed last. A tab switch resizes the window to the tab's
// content with its top edge fixed, animated unless the user asked for reduced motion or the
// window is hidden. Main thread; the collaborators must outlive it.
class SettingsWindowController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    // [{title, icon}] in toolbar order; icon is an image address.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

public:
    struct Collaborators {
        QQmlEngine& engine;
        AppSettings& settings;
        ExclusionsModel& exclusions;
        SyncController& sync;
        ThemeController& theme;
        KeySender& keySender;
        GlobalShortcut& shortcut;
        const DesktopEntries& desktopEntries;
        // Null: the bundled icons only.
        const IconTheme* iconTheme = nullptr;
        // See GeneralSettingsState::Collaborators.
        std::optional<LoginItem> loginItem = std::nullopt;
        UpdateController* updates = nullptr;
        bool shortcutsGrabbable = true;
        // See PrivacySettingsState::frontAppKnown.
        bool frontAppKnown = true;
        // "Clear history…".
        std::function<void()> clearHistory = {};
        SyncSettingsState::FolderChooser chooseFolder = &SyncSettingsState::chooseFolderWithDialog;
        // Whether the user asked for reduced motion, read at each resize.
        std::function<bool()> reduceMotion = {};
        // See HistorySettingsState::ocrUnavailable.
        std::function<QString()> ocrUnavailable = {};
    };

    // The form's width, in device-independent pixels.
    static constexpr int kFormWidth = 500;
    // How long an animated resize takes.
    static constexpr int kResizeMsecs = 200;

    // Builds the window, hidden and centred on the primary screen, with every tab laid out.
    explicit SettingsWindowController(Collaborators collaborators, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Reads every value again, selects `tab` when given, and shows the window in front.
    void showSettings(std::optional<SettingsTab> tab = std::nullopt);
    void hide();
    bool isVisible() const;

    int currentTab() const { return int(currentTab_); }
    void setCurrentTab(int index);

    QVariantList tabs() const;

    // The window; null when its view could not be built (the reason is in the log).
    QQuickWindow* window() const { return window_; }
    GeneralSettingsState& general() { return general_; }
    HistorySettingsState& history() { return history_; }
    SyncSettingsState& sync() { return sync_; }
    PrivacySettingsState& privacy() { return privacy_; }

    // The view reports the shown tab's content size (tab bar included): the window fits it.
    Q_INVOKABLE void fitContent(qreal width, qreal height);

    // The window frame that fits `content`, keeping the left and top edges of `frame`; none
    // when the height is not positive or differs from the frame's by half a pixel or less.
    static std::optional<QRectF> resizedFrame(const QRectF& frame, const QSizeF& content);

signals:
    void currentTabChanged();

private:
    void setFrame(const QRect& frame);

    Collaborators collaborators_;
    GeneralSettingsState general_;
    HistorySettingsState history_;
    SyncSettingsState sync_;
    PrivacySettingsState privacy_;
    SettingsTab currentTab_ = SettingsTab::general;
    QPointer<QQuickWindow> window_;
    QVariantAnimation resize_;
};
