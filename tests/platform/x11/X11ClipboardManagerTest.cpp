#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Pasteboard.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>
#include <cstring>
#include <future>

namespace {

using namespace std::chrono_literals;

// An app about to exit, as toolkits do it: asks the clipboard manager to save its clipboard
// (a SAVE_TARGETS conversion of CLIPBOARD_MANAGER) and waits for the answer.
class ExitingApp {
public:
    explicit ExitingApp(const QByteArray& display) {
        Result<std::unique_ptr<X11Connection>> opened = X11Connection::open(display);
        EXPECT_TRUE(opened);
        if (opened) {
            connection_ = std::move(*opened);
            window_ = connection_->createWindow(XCB_EVENT_MASK_PROPERTY_CHANGE);
        }
    }

    // The property named in the manager's answer (XCB_NONE: refused); none when no answer
    // came within `timeout`.
    std::optional<xcb_atom_t> convert(const QByteArray& target, std::chrono::seconds timeout) {
        const xcb_atom_t property = connection_->atom("_BRIMWELL_SAVE_REPLY");
        xcb_convert_selection(connection_->handle(), window_,
                              connection_->atom("CLIPBOARD_MANAGER"), connection_->atom(target),
                              property, XCB_CURRENT_TIME);
        connection_->flush();
        const auto deadline = X11Connection::Clock::now() + timeout;
        while (X11Event event = connection_->waitForEvent(deadline)) {
            if (x11EventCode(*event) == XCB_SELECTION_NOTIFY) {
                return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property;
            }
        }
        return std::nullopt;
    }

    xcb_atom_t atom(const QByteArray& name) { return connection_->atom(name); }

    // The atoms in the reply property.
    QList<xcb_atom_t> replyAtoms() {
        const std::optional<X11Property> reply =
            connection_->property(window_, atom("_BRIMWELL_SAVE_REPLY"), 64, true);
        if (!reply) {
            return {};
        }
        QList<xcb_atom_t> atoms(reply->bytes.size() / sizeof(xcb_atom_t));
        std::memcpy(atoms.data(), reply->bytes.constData(), atoms.size() * sizeof(xcb_atom_t));
        return atoms;
    }

private:
    std::unique_ptr<X11Connection> connection_;
    xcb_window_t window_ = XCB_NONE;
};

TEST(X11ClipboardManagerTest, AnswersSaveRequestsAsTheAppSaysAndRefusesUnansweredOnes) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.isRunning());
    const QByteArray display = xvfb.display().toLocal8Bit();
    Result<std::unique_ptr<X11Pasteboard>> created = X11Pasteboard::create(display);
    ASSERT_TRUE(created) << created.error().message.toStdString();
    X11Pasteboard& pasteboard = **created;
    ASSERT_TRUE(pasteboard.acceptHandOvers());
    EXPECT_TRUE(pasteboard.acceptHandOvers()) << "a second call keeps the role";

    Result<std::unique_ptr<X11Pasteboard>> other = X11Pasteboard::create(display);
    ASSERT_TRUE(other);
    EXPECT_FALSE((*other)->acceptHandOvers()) << "the first manager keeps the role";

    std::optional<bool> answer;
    QList<qint64> requests;
    QObject::connect(&pasteboard, &Pasteboard::handOverRequested, [&](qint64 count) {
        requests << count;
        if (answer) {
            pasteboard.finishHandOver(count, *answer);
        }
    });
    ExitingApp app(display);
    const auto ask = [&](std::chrono::seconds timeout) {
        std::future<std::optional<xcb_atom_t>> reply =
            std::async(std::launch::async, [&] { return app.convert("SAVE_TARGETS", timeout); });
        EXPECT_TRUE(waitUntil([&] { return reply.wait_for(0s) == std::future_status::ready; },
                              timeout + 30s));
        return reply.get();
    };

    EXPECT_EQ(app.convert("TARGETS", 30s), app.atom("_BRIMWELL_SAVE_REPLY"));
    EXPECT_TRUE(app.replyAtoms().contains(app.atom("SAVE_TARGETS")));

    answer = true;
    EXPECT_EQ(ask(30s), app.atom("_BRIMWELL_SAVE_REPLY"));
    answer = false;
    EXPECT_EQ(ask(30s), xcb_atom_t(XCB_NONE));
    answer.reset();
    EXPECT_EQ(ask(30s), xcb_atom_t(XCB_NONE)) << "an unanswered request is refused in time";
    EXPECT_EQ(requests, QList<qint64>(3, pasteboard.changeCount()));
}

}  // namespace
