// What the user waits for in the history panel, on the X server of $DISPLAY (run it through
// bench/panel-end-to-end for a private one): from show() -- what the shortcut calls -- to
// the panel's first frame on screen with 500 clips, the first opening after start and warm
// ones; each arrow key's frame while moving through the 500 cards; and the resident memory
// once the panel was shown over 500 image clips. Prints one line per figure.
#include "BenchImages.h"
#include "BenchText.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/HistoryPanelController.h"
#include "app/panel/HistoryViewModel.h"
#include "app/panel/QuickLookController.h"
#include "app/panel/SymbolImageProvider.h"
#include "app/preferences/ThemeController.h"
#include "app/settings/AppSettings.h"
#include "core/ClipBuilder.h"
#include "core/HistoryStore.h"
#include "core/PasteboardTypes.h"
#include "platform/xdg/DesktopEntries.h"
#include "platform/xdg/IconTheme.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Clips per history. It also bounds the arrow-key loop to 499 presses and the scroll loop to steps
// below 499.
constexpr int kClips = 500;

QList<ContentBlob> textClip(QRandomGenerator& random) {
    return {{PasteboardTypes::plainText,
             BenchText::prose(random, BenchText::realisticLength(random)).toUtf8()}};
}

QList<ContentBlob> imageClip(int i) {
    // The width cycles through 1600 to 1606, so consecutive images are not all the same size.
    const QImage image = BenchImages::photoLike(1600 + i % 7, 1000, QImage::Format_RGB32);
    return {{PasteboardTypes::png, BenchImages::encoded(image, "PNG")}};
}

void fill(HistoryStore& store, bool images) {
    QRandomGenerator random(11);
    // The clips start two days ago, one minute apart, so the 500 clips span 499 minutes, all in
    // the past.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-2);
    for (int i = 0; i < kClips; ++i) {
        const QList<ContentBlob> blobs = images ? imageClip(i) : textClip(random);
        const ClipItem item =
            ClipBuilder::makeItem(blobs, std::nullopt, std::nullopt, start.addSecs(i * 60));
        if (!store.record(item, blobs)) {
            std::abort();
        }
    }
}

// Milliseconds from `action` to the window's next frame on screen.
template <typename Action>
double toNextFrame(QQuickWindow& window, Action&& action) {
    // The connection and the timer are both set up before action runs, so the time includes the
    // action itself. The loop quits on the first frameSwapped or after 5,000 ms; when no frame
    // comes, that timeout ends up in the figure.
    QEventLoop loop;
    const auto connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    action();
    loop.exec();
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the event loop for msecs, so queued work such as the hide can be processed before the next
// measurement.
void settle(int msecs) {
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes the list by value, so sorting leaves the caller's list alone. With 30 warm samples, the
// median is index 15 and p95 is index 30 × 95 / 100 = 28. With 499 arrow samples, they are index
// 249 and index 474.
void printStats(const char* what, QList<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("%s: median %.1f ms, p95 %.1f ms, max %.1f ms (%lld samples)\n", what,
                values[values.size() / 2], values[values.size() * 95 / 100], values.last(),
                static_cast<long long>(values.size()));
}

// VmRSS in /proc/self/status is given in kB; for example, 204800 kB / 1024 = 200 MiB. Returns 0
// when the file cannot be opened or has no such line.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return 0;
}

// Members are constructed in declaration order and destroyed in reverse. Each one is built after
// everything it refers to, and the controller goes before the engine, model and store it holds.
struct Panel {
    QTemporaryDir folder;
    AppSettings settings{folder.filePath(QStringLiteral("settings"))};
    std::unique_ptr<HistoryStore> store;
    DesktopEntries entries;
    IconTheme icons{QString(), {}, {}};
    std::unique_ptr<HistoryViewModel> model;
    QQmlEngine engine;
    std::unique_ptr<ThemeController> theme;
    std::unique_ptr<QuickLookController> quickLook;
    std::unique_ptr<HistoryPanelController> controller;

    explicit Panel(bool images) {
        settings.registerDefaults();
        store = std::move(*HistoryStore::open(folder.filePath(QStringLiteral("h.sqlite"))));
        fill(*store, images);
        model = std::make_unique<HistoryViewModel>(*store, *store, entries, icons);
        // The engine takes ownership of the image providers it is given, so they are not deleted
        // here.
        engine.addImageProvider(HistoryImageProvider::providerId, new HistoryImageProvider(*model));
        engine.addImageProvider(SymbolImageProvider::providerId, new SymbolImageProvider(icons));
        theme = std::make_unique<ThemeController>(settings);
        quickLook = std::make_unique<QuickLookController>(
            engine, *theme, *store,
            QuickLookController::Desktop{.previewFolder =
                                             folder.filePath(QStringLiteral("previews"))});
        controller = std::make_unique<HistoryPanelController>(HistoryPanelController::Collaborators{
            .model = *model,
            .store = *store,
            .engine = engine,
            .theme = *theme,
            .quickLook = *quickLook,
            .reduceMotion = [] { return true; },
        });
    }
    QQuickWindow& window() { return *controller->window(); }
};

void measureOpenings() {
    Panel panel(false);
    // Measured on a freshly built Panel before any warm opening, so it is the first show of this
    // window.
    const double first = toNextFrame(panel.window(), [&] { panel.controller->show(QRect()); });
    std::printf("first opening after start, 500 text clips: %.1f ms\n", first);
    QList<double> warm;
    // 30 hide/show cycles, each waiting 30 ms of event processing after the hide before timing the
    // show.
    for (int i = 0; i < 30; ++i) {
        panel.controller->hide();
        settle(30);
        warm.append(toNextFrame(panel.window(), [&] { panel.controller->show(QRect()); }));
    }
    printStats("warm opening, 500 text clips", warm);
    QList<double> arrows;
    // 499 presses, one for each step between 500 cards.
    for (int i = 0; i < kClips - 1; ++i) {
        arrows.append(toNextFrame(panel.window(), [&] {
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            // sendEvent delivers the key press synchronously, so the timer then waits only for the
            // frame that follows.
            QCoreApplication::sendEvent(&panel.window(), &right);
        }));
    }
    printStats("arrow key to frame, through 500 cards", arrows);
}

void measureImageMemory() {
    // Read before the Panel exists, so the difference covers the store, its 500 images, the model
    // and the window.
    const double before = residentMiB();
    Panel panel(true);
    toNextFrame(panel.window(), [&] { panel.controller->show(QRect()); });
    // i takes the values 0, 25, …, 475: 20 moves of 25 rows each, every one waiting for its frame.
    for (int i = 0; i < kClips - 1; i += 25) {
        toNextFrame(panel.window(), [&] { panel.model->moveSelection(25); });
    }
    // Lets queued work run for 500 ms before memory is read.
    settle(500);
    std::printf(
        "resident memory with 500 image clips after showing and scrolling: %.1f MiB "
        "(%.1f MiB before the panel and its history)\n",
        residentMiB(), before);
}

}  // namespace

int main(int argc, char** argv) {
    // Without an X server (as `make bench` may run it) the figures are offscreen ones.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        // The offscreen platform and the software Quick backend need neither an X server nor a
        // GPU.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    // Each process measures one of the two figures with its own Panel. --images selects memory;
    // anything else selects openings and key frames.
    const bool images = argc > 1 && qstrcmp(argv[1], "--images") == 0;
    images ? measureImageMemory() : measureOpenings();
    return 0;
}
