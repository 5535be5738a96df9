#include "app/shell/ToastController.h"
#include "app/support/ProbeOutput.h"

#include <gtest/gtest.h>
#include <QImage>

namespace {

// Every symbol a toast shows is drawn in the accent colour: its shape and opacity are the
// icon's own, its colour only the accent.
TEST(ToastControllerTest, TheSymbolIsDrawnInTheAccentColour) {
    const QColor accent(0x80, 0x3c, 0xc8);
    const QSize size(32, 32);
    for (const QString& symbol : {ToastController::checkmarkSymbol, ToastController::copySymbol,
                                  ToastController::stackSymbol, ToastController::warningSymbol,
                                  ToastController::updateSymbol}) {
        SCOPED_TRACE(symbol.toStdString());
        const QIcon original = ToastController::icon(symbol);
        ASSERT_FALSE(original.isNull());
        const QImage before =
            original.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage after = ToastController::tinted(original, accent, size)
                                 .pixmap(size)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(after.size(), before.size());
        int drawn = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                const QColor was = before.pixelColor(x, y);
                const QColor is = after.pixelColor(x, y);
                EXPECT_NEAR(is.alpha(), was.alpha(), 1) << x << "," << y;
                if (is.alpha() < 128)
                    continue;
                ++drawn;
                EXPECT_NEAR(is.red(), accent.red(), 2) << x << "," << y;
                EXPECT_NEAR(is.green(), accent.green(), 2) << x << "," << y;
                EXPECT_NEAR(is.blue(), accent.blue(), 2) << x << "," << y;
            }
        }
        EXPECT_GT(drawn, 20);
    }
}

// A change of the toast window, as the probe saw it.
struct ToastChange {
    QString change;
    qint64 at = 0;
    QString mapState;
    QString text;
};

// The changes of the toast window while `toasts` are shown on an X server, with the
// desktop's animations on or off: the first at once, each later one ("<text>@<when>") when
// <when> says, in milliseconds after the first or "end" (once the toast before it ends).
QList<ToastChange> toastChanges(bool motion, const QStringList& toasts) {
    const QStringList lines =
        probeOutputOnXvfb(BRIMWELL_TOAST_PROBE, QStringList{motion ? "motion" : "still"} + toasts);
    QList<ToastChange> changes;
    for (const QString& line : lines) {
        changes.append({line.section(' ', 0, 0), line.section(' ', 1, 1).toLongLong(),
                        line.section(' ', 2, 2), line.section(' ', 3)});
    }
    return changes;
}

std::string describe(const QList<ToastChange>& changes) {
    QStringList lines;
    for (const ToastChange& change : changes) {
        lines.append(QString("%1 %2 %3 %4")
                         .arg(change.change)
                         .arg(change.at)
                         .arg(change.mapState, change.text));
    }
    return lines.join("; ").toStdString();
}

// The least time a toast stays: its hide timer is a coarse one, which may fire up to 5%
// early.
constexpr qint64 kLeastShownMsecs =
    ToastController::showDuration.count() - ToastController::showDuration.count() / 20;

// Each confirmation is a window the X server maps, and unmaps once its time is up.
TEST(ToastWindowTest, EachToastIsMappedAndUnmappedAfterItsTime) {
    for (const bool motion : {false, true}) {
        for (const QString text : {"Pasted", "Copied", "Copied as plain text"}) {
            SCOPED_TRACE((motion ? "motion: " : "still: ") + text.toStdString());
            const QList<ToastChange> changes = toastChanges(motion, {text});
            ASSERT_EQ(changes.size(), 2) << describe(changes);
            EXPECT_EQ(changes[0].change, "shown");
            EXPECT_EQ(changes[0].mapState, "viewable");
            EXPECT_EQ(changes[0].text, text);
            EXPECT_EQ(changes[1].change, "hidden");
            EXPECT_EQ(changes[1].mapState, "unmapped");
            EXPECT_EQ(changes[1].text, text);
            EXPECT_GE(changes[1].at - changes[0].at, kLeastShownMsecs) << describe(changes);
        }
    }
}

// A toast shown while an older one is up, about to go or fading out stays for its own full
// time: neither the older toast's timer nor the end of its fade hides it.
TEST(ToastWindowTest, ANewerToastStaysForItsFullTime) {
    const struct {
        const char* when;
        QString at;
    } cases[] = {
        {"at once", "0"},
        {"just before the older one's time is up",
         QString::number(ToastController::showDuration.count() - 100)},
        {"as the older one's time is up (it starts fading out, or is hidden)", "end"},
    };
    for (const bool motion : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(motion ? "motion: " : "still: ") + c.when);
            const QList<ToastChange> changes =
                toastChanges(motion, {"Pasted", "Copied as plain text@" + c.at});
            qsizetype newer = -1;
            for (qsizetype i = 0; i < changes.size(); ++i) {
                if (changes[i].change == "shown" && changes[i].text == "Copied as plain text") {
                    newer = i;
                }
            }
            ASSERT_GE(newer, 0) << describe(changes);
            EXPECT_EQ(changes[newer].mapState, "viewable");
            // After the newer toast, the window is hidden once: when its own time is up.
            ASSERT_EQ(changes.size(), newer + 2) << describe(changes);
            const ToastChange& hidden = changes.last();
            EXPECT_EQ(hidden.change, "hidden");
            EXPECT_EQ(hidden.mapState, "unmapped");
            EXPECT_EQ(hidden.text, "Copied as plain text");
            EXPECT_GE(hidden.at - changes[newer].at, kLeastShownMsecs) << describe(changes);
        }
    }
}

}  // namespace
