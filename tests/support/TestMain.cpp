#include <gtest/gtest.h>
#include <QGuiApplication>

// Every test binary runs inside a Qt application (image codecs, event loops, timers).
// Windows never appear: the Qt platform is offscreen unless a test says otherwise; tests
// that need an X server start their own Xvfb and talk to it directly.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("BRIMWELL_TEST_QPA").isEmpty() ? "offscreen" : qgetenv("BRIMWELL_TEST_QPA"));
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
