/*
 * Checks that the preview window driven by QuickLookController opens with the keyboard on a real X
 * server, closes on Space or Escape, and saves screenshots of image, text, HTML and file previews.
 * The parent test starts a private X server and a window manager, then waits until the manager has
 * announced itself on the root window. It then reruns this same binary with the marker variable
 * set, so that only the child fixture's test runs, and judges the result from the child's exit
 * code and gtest summary. The child fixture builds settings, theme, history store and controller
 * inside a temporary folder. Each opening waits for drawing to finish and for the X server to
 * report the preview as focused before any key is sent.
 */
#include "app/panel/QuickLookController.h"
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

// The preview window on a real X server with a window manager, keys typed with xdotool.
// A Qt application picks its platform once, so the window side runs in a child process of
// this test binary on the private server (QuickLookWindowOnX11.*, skipped in a normal run).

namespace {

// Both sides read this marker. When it is set, the parent test skips and the fixture runs; when it
// is unset, the reverse happens. One binary can therefore play both roles.
constexpr char kChildVariable[] = "BRIMWELL_PREVIEW_X11_CHILD";
// Bounds every single tool run and every process start-up.
constexpr int kToolTimeoutMs = 30'000;
// The child's whole run gets eight times a tool's bound, because it opens several previews and
// each one polls external tools while waiting for focus.
constexpr int kChildTimeoutMs = 240'000;

// Success needs both a normal exit and exit code 0. A tool still running after kToolTimeoutMs is
// killed and reaped, counts as failure and leaves `output` untouched. Only standard output is
// captured.
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A 480 × 320 diagonal gradient with a white circle of radius 80 at its centre. In the screenshot
// this shows whether the image was scaled or cropped.
QByteArray samplePng() {
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 320);
    gradient.setColorAt(0, QColor(0x2a, 0x6f, 0xdb));
    gradient.setColorAt(1, QColor(0xf2, 0x9d, 0x38));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(240, 160), 80, 80);
    // Painting ends before the image is encoded, so that the saved pixels are complete.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only id, kind and title are set. The title is what the test later expects as the X window's
// name.
ClipItem clip(ClipKind kind, int64_t id, const QString& title) {
    ClipItem item;
    item.id = id;
    item.kind = kind;
    item.title = title;
    return item;
}

// Screenshots land in a "screenshots" folder next to the binary's own folder. The folder is
// created on demand, and cleanPath folds the "..".
QString screenshotPath(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(folder);
    return QDir::cleanPath(folder + '/' + name);
}

TEST(QuickLookWindowTest, SpaceAndEscapeCloseThePreviewOnX11) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        GTEST_SKIP() << "the parent's side";
    }
    XvfbServer server;
    ASSERT_TRUE(server.isRunning());
    QProcess windowManager;
    windowManager.setProcessEnvironment(server.environment());
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.setStandardErrorFile(QProcess::nullDevice());
    windowManager.start("evilwm", {"-fn", "fixed"});
    ASSERT_TRUE(windowManager.waitForStarted(kToolTimeoutMs));
    // The window manager sets _NET_SUPPORTING_WM_CHECK on the root window. Until xprop prints a
    // window id there, a new window may not be managed or given focus.
    const auto managed = [&] {
        QProcess xprop;
        xprop.setProcessEnvironment(server.environment());
        xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        return xprop.waitForFinished(kToolTimeoutMs) &&
               xprop.readAllStandardOutput().contains("window id");
    };
    ASSERT_TRUE(waitUntil(managed));

    // The child gets its own runtime directory, which is removed together with `runtime` when the
    // test ends.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = server.environment();
    environment.insert(kChildVariable, "1");
    environment.insert("BRIMWELL_TEST_QPA", "xcb");
    // Qt Quick's software renderer needs no OpenGL on the virtual server.
    environment.insert("QT_QUICK_BACKEND", "software");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    // Merging the channels brings the gtest summary and any error text back as one block for the
    // failure messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=QuickLookWindowOnX11.*", "--gtest_brief=0"});
    ASSERT_TRUE(child.waitForStarted(kToolTimeoutMs));
    // A child that overruns is killed and reaped, so that its output can still be read and the
    // window manager and server can still be stopped.
    const bool finished = child.waitForFinished(kChildTimeoutMs);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    // The window manager is stopped before the checks run, while `server` still exists.
    windowManager.kill();
    windowManager.waitForFinished(kToolTimeoutMs);
    EXPECT_TRUE(finished);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone would also hold if the filter matched nothing or the fixture skipped; the
    // summary line confirms that exactly one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The child's side: shows previews, types at them and takes screenshots.
class QuickLookWindowOnX11 : public testing::Test {
protected:
    // In the parent process every test of this fixture skips. The construction order follows the
    // references: the theme reads the settings, and the controller takes the engine, the theme and
    // the store.
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kChildVariable)) {
            GTEST_SKIP() << "runs inside QuickLookWindowTest on its own X server";
        }
        ASSERT_TRUE(root_.isValid());
        settings_ = std::make_unique<AppSettings>(root_.filePath("settings"));
        theme_ = std::make_unique<ThemeController>(*settings_);
        Result<std::unique_ptr<HistoryStore>> opened =
            HistoryStore::open(root_.filePath("history.sqlite"));
        // A failed open stops the test with the store's own message.
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        store_ = std::move(*opened);
        QuickLookController::Desktop desktop;
        // The controller's preview folder is placed inside the temporary root.
        desktop.previewFolder = root_.filePath("PasteholdPreview");
        controller_ = std::make_unique<QuickLookController>(engine_, *theme_, *store_, desktop);
    }

    // Shows the clip and waits until its window has the keyboard.
    testing::AssertionResult show(const ClipItem& item, const QList<ContentBlob>& blobs) {
        // Every call here follows a closed preview, so the toggle opens one.
        controller_->toggle(item, blobs);
        // A preview that finishes drawing but is not visible fails here, before any focus polling
        // starts.
        if (!waitUntil([&] { return !controller_->isDrawing(); }) || !controller_->isVisible()) {
            return testing::AssertionFailure() << "no preview for " << item.title.toStdString();
        }
        QQuickWindow* window = controller_->window();
        // Laid out at the size the controller chose, and with the keyboard as the X server
        // has it (Qt's own view of focus may still be the previous opening's).
        const QByteArray id = QByteArray::number(window->winId());
        // Each poll requires four things: the window is exposed and active, it has the size the
        // controller chose, its content item fills it, and the X server names it as the focused
        // window.
        if (!waitUntil([&] {
                QByteArray focused;
                return window->isExposed() && window->isActive() &&
                       window->size() == controller_->windowSize() &&
                       window->contentItem()->size() == QSizeF(window->size()) &&
                       run("xdotool", {"getwindowfocus"}, &focused) && focused.trimmed() == id;
            })) {
            return testing::AssertionFailure() << "the preview never had the keyboard";
        }
        return testing::AssertionSuccess();
    }

    // Sends the key to whatever window currently has focus. The result reports only whether
    // xdotool exited cleanly.
    static bool press(const QString& key) { return run("xdotool", {"key", key}); }

    // ASSERT inside this void helper ends only the helper. The caller goes on after a failed grab
    // or save.
    void screenshot(const QString& name) {
        const QImage image = controller_->window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(screenshotPath(name)));
    }

    // root_ is declared first, so it is created before the paths built from it and removed last.
    // The members are destroyed in reverse order, so controller_ goes before the store, theme,
    // settings and engine it refers to.
    QTemporaryDir root_;
    QQmlEngine engine_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<ThemeController> theme_;
    std::unique_ptr<HistoryStore> store_;
    std::unique_ptr<QuickLookController> controller_;
};

TEST_F(QuickLookWindowOnX11, KeysCloseThePreview) {
    // Records every visibleChanged value. Two open-and-close rounds must give exactly true, false,
    // true, false.
    QList<bool> changes;
    QObject::connect(controller_.get(), &QuickLookController::visibleChanged,
                     [&](bool visible) { changes.append(visible); });
    const ClipItem image = clip(ClipKind::image, 12, "Image 480 × 320");
    const QList<ContentBlob> imageBlobs{{PasteboardTypes::png, samplePng()}};

    ASSERT_TRUE(show(image, imageBlobs));
    QByteArray name;
    // The active window's title must equal the clip's title, which shows that the window manager
    // sees the preview under that name.
    ASSERT_TRUE(run("xdotool", {"getactivewindow", "getwindowname"}, &name));
    EXPECT_EQ(name.trimmed(), image.title.toUtf8());
    screenshot("preview-image.png");
    ASSERT_TRUE(press("space"));
    EXPECT_TRUE(waitUntil([&] { return !controller_->isVisible(); }));

    ASSERT_TRUE(show(image, imageBlobs));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !controller_->isVisible(); }));
    // Exactly four changes prove that each opening and each closing was reported once.
    ASSERT_EQ(changes.size(), 4);
    EXPECT_EQ(changes[2], true);
    EXPECT_EQ(changes[3], false);

    // A plain-text clip whose first line repeats the title.
    ASSERT_TRUE(show(clip(ClipKind::text, 13, "Release notes"),
                     {{PasteboardTypes::plainText,
                       "Release notes\n\n- The preview shows images, PDF pages, rich text, "
                       "HTML and plain text.\n- Space or Escape closes it.\n- \"Open in\" hands "
                       "the clip to the desktop's app for its type."}}));
    screenshot("preview-text.png");
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !controller_->isVisible(); }));

    // Rich text given as HTML with a plain-text fallback. The HTML includes an external image
    // reference.
    ASSERT_TRUE(show(clip(ClipKind::richText, 14, "Formatted"),
                     {{PasteboardTypes::html,
                       "<h2>Formatted text</h2><p>Some <b>bold</b>, <i>italic</i> and "
                       "<span style='color:#c0392b'>red</span> words.</p><ul><li>one</li>"
                       "<li>two</li></ul><img src='https://example.invalid/tracker.png'>"},
                      {PasteboardTypes::plainText, "Formatted text"}}));
    screenshot("preview-html.png");
    ASSERT_TRUE(press("space"));
    EXPECT_TRUE(waitUntil([&] { return !controller_->isVisible(); }));

    // An archive file whose contents no preview draws, so the controller must fall back to its
    // "file" mode.
    const QString archive = root_.filePath("backup.tar.gz");
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The explicit length 4 is needed because the literal contains a zero byte, which would
        // otherwise end it early. The file is four header bytes followed by 123456 zero bytes.
        file.write(QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(123456, '\0'));
    }
    ASSERT_TRUE(show(clip(ClipKind::file, 15, "backup.tar.gz"),
                     {{PasteboardTypes::fileURL, QUrl::fromLocalFile(archive).toEncoded()}}));
    // Checked right after opening, before the screenshot, so that a wrong mode fails with its
    // value shown.
    EXPECT_EQ(controller_->mode(), "file");
    screenshot("preview-file.png");
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(waitUntil([&] { return !controller_->isVisible(); }));
}

}  // namespace
