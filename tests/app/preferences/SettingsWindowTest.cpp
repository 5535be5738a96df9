/*
 * Tests the settings window controller in two ways: resizedFrame as a pure function of a frame and
 * a content size, and a live window built from the fixture's collaborators. The live tests show
 * and hide the window, switch tabs, and check that the window height follows the QML contentHeight
 * property while the top edge stays put. The height changes at once when the window is hidden or
 * reduceMotion_ is set, and through an animation otherwise. The last test fills in some settings
 * and saves a picture of each tab beside the build output.
 */
#include "app/preferences/SettingsTab.h"
#include "app/preferences/SettingsTestFixture.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace {

TEST(SettingsWindowResizeTest, KeepsTheTopEdgeAndIgnoresHalfAPixel) {
    const QRectF frame(100, 200, 500, 300);
    // The top edge y = 200 is kept in every resized frame. Heights within half a pixel of the
    // current 300 (300.5 and 299.5) give no resize, while 300.51 does. A zero or negative content
    // height also gives none.
    const struct {
        QSizeF content;
        std::optional<QRectF> expected;
    } cases[] = {
        {{500, 420}, QRectF(100, 200, 500, 420)},  // grows downwards
        {{500, 180}, QRectF(100, 200, 500, 180)},  // shrinks upwards
        {{500, 300.5}, std::nullopt},
        {{500, 299.5}, std::nullopt},
        {{500, 300.51}, QRectF(100, 200, 500, 300.51)},
        {{500, 0}, std::nullopt},
        {{500, -20}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsWindowController::resizedFrame(frame, c.content), c.expected)
            << c.content.height();
    }
}

class SettingsWindowTest : public SettingsTestFixture {
protected:
    // Selects Qt Quick's software renderer once for the suite, before any window is created, so
    // windows can be drawn and grabbed without a hardware graphics API.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override {
        SettingsTestFixture::SetUp();
        controller_ = std::make_unique<SettingsWindowController>(collaborators());
        ASSERT_NE(controller_->window(), nullptr);
    }

    QQuickWindow& window() { return *controller_->window(); }
    qreal contentHeight() { return window().property("contentHeight").toReal(); }
    // The window height is an int while contentHeight is a real, so a difference of up to one
    // pixel still counts as fitting; for example, height 412 fits content 412.7.
    bool fitsContent() { return std::abs(window().height() - contentHeight()) <= 1; }

    std::unique_ptr<SettingsWindowController> controller_;
};

TEST_F(SettingsWindowTest, ClosingHidesAndTheNextShowingReturnsOnTheLastTab) {
    EXPECT_FALSE(controller_->isVisible());
    EXPECT_EQ(window().width(), SettingsWindowController::kFormWidth);
    EXPECT_TRUE(fitsContent());  // laid out before it is first shown

    controller_->showSettings();
    EXPECT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->currentTab(), int(SettingsTab::general));

    controller_->setCurrentTab(int(SettingsTab::sync));
    // Kept so the test can check that showing again reuses the same window instead of building a
    // new one.
    QQuickWindow* const shown = controller_->window();
    window().close();
    EXPECT_FALSE(controller_->isVisible());

    controller_->showSettings();
    EXPECT_EQ(controller_->window(), shown);
    EXPECT_TRUE(controller_->isVisible());
    EXPECT_EQ(controller_->currentTab(), int(SettingsTab::sync));

    // A named tab is selected even while the window is open on another.
    controller_->showSettings(SettingsTab::privacy);
    EXPECT_EQ(controller_->currentTab(), int(SettingsTab::privacy));
    controller_->hide();
    EXPECT_FALSE(controller_->isVisible());
}

TEST_F(SettingsWindowTest, ATabSwitchFitsTheWindowWithItsTopEdgeFixed) {
    // Hidden: at once.
    const int top = window().y();
    controller_->setCurrentTab(int(SettingsTab::history));
    EXPECT_TRUE(fitsContent());
    EXPECT_EQ(window().y(), top);

    // Shown with reduced motion: at once.
    reduceMotion_ = true;
    controller_->showSettings(SettingsTab::general);
    EXPECT_TRUE(fitsContent());
    const int generalHeight = window().height();
    controller_->setCurrentTab(int(SettingsTab::sync));
    EXPECT_TRUE(fitsContent());
    EXPECT_LT(window().height(), generalHeight);
    EXPECT_EQ(window().y(), top);

    // Shown: animated to the same frame.
    reduceMotion_ = false;
    controller_->setCurrentTab(int(SettingsTab::general));
    // With motion on, the height changes through an animation, so the test polls instead of
    // checking once.
    ASSERT_TRUE(waitUntil([&] { return window().height() == generalHeight; }));
    EXPECT_EQ(window().y(), top);

    // A tab whose content grows (the sync rows appear) grows the window.
    controller_->setCurrentTab(int(SettingsTab::sync));
    ASSERT_TRUE(waitUntil([&] { return fitsContent(); }));
    const int syncOff = window().height();
    controller_->sync().setEnabled(true);
    // Both conditions are needed, because fitting alone already holds at the old height before the
    // new rows are laid out.
    ASSERT_TRUE(waitUntil([&] { return fitsContent() && window().height() > syncOff; }));
    EXPECT_EQ(window().y(), top);
}

TEST_F(SettingsWindowTest, ScreenshotOfEveryTab) {
    install("org.keepassxc.KeePassXC", "KeePassXC");
    ASSERT_TRUE(
        settings_.apply("excludedBundleIds", "org.keepassxc.KeePassXC,com.apple.Passwords"));
    ASSERT_TRUE(settings_.apply("historyLimit", "750"));
    controller_->sync().setEnabled(true);
    reduceMotion_ = true;
    // Screenshots go to a screenshots folder beside the directory that holds the built executable,
    // whose path the build supplies as BRIMWELL_EXECUTABLE.
    const QString folder = QFileInfo(QStringLiteral(BRIMWELL_EXECUTABLE))
                               .dir()
                               .filePath(QStringLiteral("../screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const SettingsTab tab : SettingsTabs::all()) {
        controller_->showSettings(tab);
        // Waits until the window is on screen and fitted to the newly selected tab before anything
        // is grabbed.
        ASSERT_TRUE(waitUntil([&] { return window().isExposed() && fitsContent(); }));
        // Lets the switches' slide finish, for a picture of the settled tab.
        QElapsedTimer settling;
        settling.start();
        // Only the elapsed time matters here, so the result of waitUntil is not checked.
        waitUntil([&] { return settling.elapsed() > 400; });
        const QImage shot = window().grabWindow();
        ASSERT_FALSE(shot.isNull());
        // The grab is measured in device pixels, so its width is the form width times the pixel
        // ratio truncated to an int.
        EXPECT_EQ(shot.width(),
                  SettingsWindowController::kFormWidth * int(shot.devicePixelRatio()));
        const QString path =
            QDir(folder).filePath(QStringLiteral("settings-") + SettingsTabs::title(tab).toLower() +
                                  QStringLiteral(".png"));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
}

}  // namespace
