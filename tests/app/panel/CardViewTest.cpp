/*
 * Tests the panel's clip cards by loading a QML shelf of CardView delegates into a window drawn by
 * Qt Quick's software renderer, over the fixture's database and view model. Each test adds clips,
 * calls showShelf to build the window, then finds card parts by object name and drives them either
 * through the view model or through mouse events sent straight to the window. Activations are
 * recorded instead of pasted, and TearDown fails the test if the engine reported any QML warning.
 * A loopback web server logs requests so that one test can show a markup title fetches nothing,
 * and another test saves screenshots of every card kind in both looks.
 */
#include "app/panel/CardFixture.h"
#include "app/panel/HistoryImageProvider.h"
#include "app/panel/SymbolImageProvider.h"
#include "app/preferences/ThemeController.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QNetworkProxy>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

namespace Types = PasteboardTypes;
using namespace std::chrono_literals;

// Sends the window one mouse event at `pos`, as the window system would.
void sendMouse(QWindow* window, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // The event carries both the window-local and the global position, so handlers that read
    // either see the same point; sendEvent delivers it synchronously, so the card has reacted by
    // the time this returns.
    QMouseEvent event(type, pos, window->mapToGlobal(pos), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(window, &event);
}
void moveMouse(QWindow* window, QPoint pos) {
    // A move names no button and no held buttons, so the window treats it as a hover and not a
    // drag.
    sendMouse(window, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}
void click(QWindow* window, Qt::MouseButton button, QPoint pos) {
    // The move comes before the press so the target sees the pointer arrive over it first, as it
    // would from a real pointer.
    moveMouse(window, pos);
    sendMouse(window, QEvent::MouseButtonPress, pos, button, button);
    // The release names the button that went up while the held set is empty, which is how a
    // finished click looks.
    sendMouse(window, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// A web server on the loopback that notes the path of every request and answers each with
// a small PNG.
class RequestLog {
public:
    // Listening on the loopback with no port given lets the system pick a free one; url reads it
    // back from serverPort.
    RequestLog() {
        server_.listen(QHostAddress::LocalHost);
        // Every pending connection is drained in one go, and each socket answers on its own
        // readyRead; the socket is the context object, so the connection goes away with the
        // socket.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
            }
        });
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    const QStringList& paths() const { return paths_; }

private:
    void answer(QTcpSocket* socket) {
        // The request line may arrive in pieces; returning here waits for a later readyRead that
        // completes it.
        if (!socket->canReadLine()) {
            return;
        }
        // A request line such as "GET /rich.png HTTP/1.1" splits on spaces into three parts, and
        // part 1 is "/rich.png"; value(1) gives an empty path if the line has fewer parts.
        paths_.append(QString::fromLatin1(socket->readLine().split(' ').value(1)));
        const QByteArray png = TestImages::solid(QSize(4, 4), Qt::red);
        // Content-Length equals the PNG's size and the connection is marked to close, so the
        // client takes the whole body and then expects the disconnect below.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
            "Content-Length: " +
            QByteArray::number(png.size()) + "\r\n\r\n" + png);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QStringList paths_;
};

// A shelf as the panel has it: a horizontal list of cards over the view model's clips.
const QByteArray kShelf = R"(
import QtQuick
import Brimwell

ListView {
    id: shelf
    property QtObject viewModel
    property QtObject theme
    property bool reduceMotion: true
    width: 2000
    height: 180
    orientation: ListView.Horizontal
    spacing: 16
    leftMargin: 16
    topMargin: 15
    model: viewModel ? viewModel.items : null
    delegate: CardView {
        viewModel: shelf.viewModel
        theme: shelf.theme
        reduceMotion: shelf.reduceMotion
    }
}
)";

// Cards on a real shelf in a window drawn by Qt Quick's software renderer, over the
// fixture's database. Every QML warning fails the test.
class CardViewTest : public CardFixture {
protected:
    // The fixture must finish first, since the engine's image providers read its view model and
    // icon theme.
    void SetUp() override {
        CardFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        engine_ = makeSoftwareEngine();
        // Each reported warning is kept as text, and TearDown fails the test if any arrived, so a
        // broken binding fails even when the checks pass.
        QObject::connect(engine_.get(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError>& errors) {
                             for (const QQmlError& error : errors) {
                                 warnings_ << error.toString();
                             }
                         });
        theme_ = std::make_unique<ThemeController>(settings_);
        // Activation only records the clip's id and its plain-text flag, so tests can check which
        // clip would be pasted and how without touching a clipboard.
        model_->setOnActivate([this](const ClipItem& item, bool plainText) {
            activated_.append({*item.id, plainText});
        });
    }

    void TearDown() override {
        // The window goes before the engine because the shelf and placed items came from the
        // engine's components; deleting a null window, when no shelf was shown, does nothing.
        delete window_;
        engine_.reset();
        EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join('\n').toStdString();
    }

    // Shows the shelf over the current clips in the `appearance` look ("light", "dark").
    void showShelf(const QString& appearance = QStringLiteral("light"), bool reduceMotion = true) {
        // The look is set and the view model reset before the shelf exists, so the cards bind to
        // the chosen colours and fresh state from their first frame.
        theme_->setAppearanceId(appearance);
        model_->resetForShow();
        QQmlComponent component(engine_.get());
        component.setData(kShelf, QUrl(QStringLiteral("qrc:/CardShelfTest.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        window_ = new QQuickWindow();
        window_->setColor(appearance == QStringLiteral("dark") ? QColor(0x1e1e1e)
                                                               : QColor(0xe8e8ea));
        window_->resize(2000, 520);
        // Initial properties are set before bindings first evaluate, so the list's model binding
        // sees the view model at once and no null pass is drawn.
        shelf_ = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(model_.get())},
             {QStringLiteral("theme"), QVariant::fromValue<QObject*>(theme_.get())},
             {QStringLiteral("reduceMotion"), reduceMotion}}));
        ASSERT_NE(shelf_, nullptr) << component.errorString().toStdString();
        // The visual parent makes the shelf draw in the window, and the object parent makes
        // deleting the window delete the shelf too.
        shelf_->setParentItem(window_->contentItem());
        shelf_->setParent(window_);
        window_->show();
        // Cards are compared only once the window is exposed and the list has made one delegate
        // per clip in the view model.
        ASSERT_TRUE(waitUntil([this] { return window_->isExposed(); }));
        ASSERT_TRUE(waitUntil([this] { return cards().size() == model_->items().size(); }));
    }

    // An item made from `qml` with `properties`, placed below the shelf; null on failure.
    QQuickItem* place(const QByteArray& qml, const QVariantMap& properties) {
        // Like showShelf, but for a lone part; y 300 puts it below the 180-high shelf and still
        // inside the 520-high window.
        QQmlComponent component(engine_.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/CardViewTestPart.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
        EXPECT_NE(item, nullptr) << component.errorString().toStdString();
        if (item) {
            item->setParentItem(window_->contentItem());
            item->setParent(window_);
            item->setY(300);
        }
        return item;
    }

    // The cards on the shelf, in shelf order.
    QList<QQuickItem*> cards() const {
        // The list's content item holds more than the delegates, so only children with a clipId
        // property count as cards; they are then sorted by their index because child order need
        // not follow model order.
        QList<QQuickItem*> found;
        const QList<QQuickItem*> children =
            shelf_->property("contentItem").value<QQuickItem*>()->childItems();
        for (QQuickItem* child : children) {
            if (child->property("clipId").isValid()) {
                found.append(child);
            }
        }
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        return found;
    }
    QQuickItem* card(const ClipItem& clip) const {
        for (QQuickItem* found : cards()) {
            if (found->property("clipId").toLongLong() == *clip.id) {
                return found;
            }
        }
        // A missing card is a non-fatal failure and returns null, so the test goes on and reports
        // any later checks too.
        ADD_FAILURE() << "no card for clip " << *clip.id;
        return nullptr;
    }
    static QQuickItem* part(QQuickItem* card, const char* name) {
        // findChild searches every descendant by object name, so a part nested deep in the card is
        // still found.
        QQuickItem* found = card->findChild<QQuickItem*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Whether `item` and everything it sits in are visible.
    static bool shown(QQuickItem* item) { return item != nullptr && item->isVisible(); }
    // Colours as a lossy thumbnail keeps them.
    static bool near(const QColor& a, const QColor& b) {
        // Each channel may differ by up to 16; for example a drawn (0xd8, 0xa8, 0x28) still
        // matches 0xe0a030.
        return std::abs(a.red() - b.red()) <= 16 && std::abs(a.green() - b.green()) <= 16 &&
               std::abs(a.blue() - b.blue()) <= 16;
    }
    static int shownChildren(QQuickItem* item) {
        const QList<QQuickItem*> children = item->childItems();
        return int(std::count_if(children.cbegin(), children.cend(),
                                 [](QQuickItem* child) { return child->isVisible(); }));
    }
    QPoint centre(QQuickItem* item) const {
        // The shelf sits in the window's content item, so scene coordinates are the window
        // coordinates that the mouse helpers expect.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // Every clip kind a card draws, oldest first.
    struct Clips {
        ClipItem text, code, url, rich, image, imageWithText, oneFile, fiveFiles, other;
    };
    // Each clip is recorded ten seconds newer than the one before, from 90 seconds ago down to 10,
    // so the shelf holds one card per kind with distinct times.
    Clips addEveryKind() {
        Clips clips;
        QList<ContentBlob> five;
        for (int i = 0; i < 5; ++i) {
            // Each file gets its own item index 0 to 4, so the clip holds five pasteboard items
            // rather than five forms of one.
            five.append(fileBlob(QStringLiteral("report-%1.pdf").arg(i), i));
        }
        clips.fiveFiles = add(five, 90);
        clips.oneFile = add({fileBlob(QStringLiteral("Quarterly plan.odt"), 0)}, 80);
        // A type the app has no mapping for, making the clip the catch-all kind.
        clips.other = add({{QStringLiteral("com.example.sketch"), "shape"}}, 70);
        clips.imageWithText =
            add({{Types::png, TestImages::solid(QSize(300, 180), Qt::darkCyan)}}, 60);
        // Recognised text is set only on this image, so the plain image beside it is the
        // badge-less control.
        EXPECT_TRUE(store_->setOCRText(*clips.imageWithText.id, QStringLiteral("TOTAL 42")));
        clips.image = add({{Types::png, TestImages::solid(QSize(120, 240), QColor(0xe0a030))}}, 50);
        clips.rich = add({{Types::rtf, "{\\rtf1 Minutes}"},
                          {Types::plainText, "Minutes of the meeting: the budget stands."}},
                         40);
        clips.url = addText(QStringLiteral("https://example.com/releases/2024/notes"), 30);
        clips.code = addText(QStringLiteral("for (int i = 0; i < n; ++i) {\n    sum += v[i];\n}\n"
                                            "return sum;"),
                             20);
        // Replacing every "wwwww" in 2000 w's gives 400 copies of "word ", far more than a card's
        // body can hold.
        clips.text = addText(
            QString(2000, u'w').replace(QStringLiteral("wwwww"), QStringLiteral("word ")), 10);
        return clips;
    }

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<ThemeController> theme_;
    QQuickWindow* window_ = nullptr;
    QQuickItem* shelf_ = nullptr;
    QStringList warnings_;
    QList<std::pair<int64_t, bool>> activated_;
};

TEST_F(CardViewTest, EveryKindDrawsInBothLooksAndIsPhotographed) {
    const Clips clips = addEveryKind();
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& look : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(look.toStdString());
        showShelf(look);
        ASSERT_FALSE(HasFatalFailure());
        // Holding the command key shows the Ctrl badges, stacking the last item shows a stack
        // badge, and selecting the code clip shows the ring, so the shelf picture has every state.
        model_->setCommandHeld(true);
        model_->toggleStack(*model_->items().constLast().id);
        model_->setSelectedID(clips.code.id);

        // Only the image with recognised text wears the badge.
        EXPECT_FALSE(shown(part(card(clips.image), "ocrBadge")));
        EXPECT_TRUE(shown(part(card(clips.imageWithText), "ocrBadge")));
        // Five files draw three icons, while one file draws one.
        EXPECT_EQ(shownChildren(part(card(clips.fiveFiles), "fileIcons")), 3);
        EXPECT_EQ(shownChildren(part(card(clips.oneFile), "fileIcons")), 1);
        EXPECT_EQ(part(card(clips.rich), "tag")->property("text").toString(),
                  QStringLiteral("RTF"));
        EXPECT_FALSE(shown(part(card(clips.text), "tag")));
        QQuickItem* body = part(card(clips.text), "bodyText");
        EXPECT_LE(body->property("lineCount").toInt(), 6);
        EXPECT_TRUE(body->property("truncated").toBool());
        // The code clip is drawn in a monospace face and the URL in a colour other than plain
        // text's.
        EXPECT_EQ(part(card(clips.code), "bodyText")->property("font").value<QFont>().family(),
                  QStringLiteral("monospace"));
        EXPECT_NE(part(card(clips.url), "bodyText")->property("color").value<QColor>(),
                  theme_->textColor());

        // Thumbnails arrive asynchronously; the picture waits for them.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QImage frame = window_->grabWindow();
                // The sample point sits 15 pixels above each card's centre, where the thumbnail is
                // drawn rather than any caption.
                const QPoint inImage(0, -15);
                return near(frame.pixelColor(centre(card(clips.image)) + inImage),
                            QColor(0xe0a030)) &&
                       near(frame.pixelColor(centre(card(clips.imageWithText)) + inImage),
                            QColor(Qt::darkCyan));
            },
            10s))
            << "the image cards show their thumbnails";
        const QImage frame = window_->grabWindow();
        // The top 180 rows are the shelf's height, so the picture holds the cards and no empty
        // window.
        EXPECT_TRUE(frame.copy(0, 0, frame.width(), 180)
                        .save(folder + QStringLiteral("/cards-shelf-%1.png").arg(look)));
        // One picture per kind without the Ctrl badges, so that the tags show.
        model_->setCommandHeld(false);
        const QImage plain = window_->grabWindow();
        const QList<std::pair<QString, ClipItem>> kinds = {
            {"text", clips.text},    {"code", clips.code},
            {"url", clips.url},      {"rich-text", clips.rich},
            {"image", clips.image},  {"image-ocr", clips.imageWithText},
            {"file", clips.oneFile}, {"files", clips.fiveFiles},
            {"other", clips.other}};
        for (const auto& [name, clip] : kinds) {
            QQuickItem* shot = card(clip);
            // The card's rectangle grows by 8 pixels at the sides and 10 above, so the ring and
            // selection scale fit in the picture.
            const QRect area = shot->mapRectToScene(QRectF(-8, -10, 216, 172)).toRect();
            EXPECT_TRUE(
                plain.copy(area).save(folder + QStringLiteral("/cards-%1-%2.png").arg(name, look)));
        }
        // The window is rebuilt for the next look, and clearing the stack undoes the toggle so the
        // next pass starts unstacked.
        delete window_;
        window_ = nullptr;
        model_->clearStack();
    }
}

TEST_F(CardViewTest, CtrlBadgesMarkOnlyTheFirstNineCards) {
    // Ten clips make indices 0 to 9, one more than the nine Ctrl shortcuts.
    for (int i = 0; i < 10; ++i) {
        addText(QStringLiteral("clip %1").arg(i), i);
    }
    showShelf();
    ASSERT_FALSE(HasFatalFailure());
    const QList<QQuickItem*> shelf = cards();
    // The checks below run over whatever cards the list has made, and at least seven must exist.
    ASSERT_GE(shelf.size(), 7);
    EXPECT_FALSE(shown(part(shelf.first(), "shortcutBadge")));

    model_->setCommandHeld(true);
    for (QQuickItem* one : shelf) {
        const int index = one->property("index").toInt();
        QQuickItem* badge = part(one, "shortcutBadge");
        // Index 0 to 8 show Ctrl+1 to Ctrl+9; index 9 shows no badge and has empty text.
        EXPECT_EQ(shown(badge), index <= 8) << index;
        EXPECT_EQ(badge->property("text").toString(),
                  index <= 8 ? QStringLiteral("Ctrl+%1").arg(index + 1) : QString());
    }
    model_->setCommandHeld(false);
    EXPECT_FALSE(shown(part(shelf.first(), "shortcutBadge")));
}

TEST_F(CardViewTest, StackBadgesFollowTheStackOrder) {
    const ClipItem a = addText(QStringLiteral("a"), 3);
    const ClipItem b = addText(QStringLiteral("b"), 2);
    const ClipItem c = addText(QStringLiteral("c"), 1);
    showShelf();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(shown(part(card(c), "stackBadge")));

    // a, b and c join the stack in that order, so c's badge shows 3.
    model_->toggleStack(*a.id);
    model_->toggleStack(*b.id);
    model_->toggleStack(*c.id);
    QQuickItem* badge = part(card(c), "stackBadge");
    EXPECT_TRUE(shown(badge));
    EXPECT_EQ(badge->property("number").toInt(), 3);

    // Numbers are positions in the stack, so removing a moves c to 2 and b to 1, and a's badge
    // hides.
    model_->removeFromStack(*a.id);
    EXPECT_EQ(badge->property("number").toInt(), 2);
    EXPECT_FALSE(shown(part(card(a), "stackBadge")));
    EXPECT_EQ(part(card(b), "stackBadge")->property("number").toInt(), 1);
}

TEST_F(CardViewTest, PointerHoversSelectsAndPastesAndALateLeaveKeepsTheNewHover) {
    const ClipItem first = addText(QStringLiteral("first"), 2);
    const ClipItem second = addText(QStringLiteral("second"), 1);
    showShelf();
    ASSERT_FALSE(HasFatalFailure());

    // The shelf is 180 high, so (1900, 400) is outside every card and reads as a leave.
    moveMouse(window_, centre(card(first)));
    ASSERT_TRUE(waitUntil([&] { return model_->hoveredID() == first.id; }));
    // The second card's enter arrived before the first card's leave.
    model_->setHoveredID(second.id);
    moveMouse(window_, QPoint(1900, 400));
    // Pending events run before the check, so a leave that wrongly cleared the hover would already
    // show.
    QCoreApplication::processEvents();
    EXPECT_EQ(model_->hoveredID(), second.id);

    moveMouse(window_, centre(card(first)));
    ASSERT_TRUE(waitUntil([&] { return model_->hoveredID() == first.id; }));
    moveMouse(window_, QPoint(1900, 400));
    ASSERT_TRUE(waitUntil([&] { return !model_->hoveredID(); }));

    // A left click both selects the card and activates it once, with the plain-text flag false.
    click(window_, Qt::LeftButton, centre(card(first)));
    ASSERT_TRUE(waitUntil([&] { return !activated_.isEmpty(); }));
    EXPECT_EQ(model_->selectedID(), first.id);
    EXPECT_EQ(activated_, (QList<std::pair<int64_t, bool>>{{*first.id, false}}));
}

TEST_F(CardViewTest, TheRecognisedTextBadgeExplainsItselfAndTheRestOfTheCardShowsTheTitle) {
    const ClipItem image = add({{Types::png, TestImages::solid(QSize(300, 200), Qt::darkCyan)}});
    ASSERT_TRUE(store_->setOCRText(*image.id, QStringLiteral("TOTAL 42")));
    showShelf();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* one = card(image);
    QQuickItem* pointer = part(one, "pointer");
    QQuickItem* badge = part(one, "ocrBadge");
    ASSERT_TRUE(shown(badge));

    // Over the badge, the card's pointer area carries the badge's tip; over the rest of the card
    // the tip empties again.
    moveMouse(window_, centre(badge));
    ASSERT_TRUE(waitUntil([&] { return model_->hoveredID() == image.id; }));
    EXPECT_EQ(pointer->property("badgeTip").toString(),
              QStringLiteral("Text in this image is searchable"));
    moveMouse(window_, centre(one));
    EXPECT_TRUE(waitUntil([&] { return pointer->property("badgeTip").toString().isEmpty(); }));
}

TEST_F(CardViewTest, TheContextMenuListsEveryActionAndPinShowsThePinMark) {
    const ClipItem clip = addText(QStringLiteral("to pin"), 1);
    showShelf();
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem* one = card(clip);
    EXPECT_FALSE(shown(part(one, "pinMark")));

    // A right click opens the card's context menu and must not activate the clip.
    click(window_, Qt::RightButton, centre(one));
    QObject* menu = one->findChild<QObject*>(QStringLiteral("contextMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    QStringList labels;
    QQuickItem* pin = nullptr;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        // Entries are read through the menu's itemAt, and separators, which have no text, are
        // listed as "-".
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                              Q_ARG(int, i)));
        ASSERT_NE(entry, nullptr);
        const QString text = entry->property("text").toString();
        labels << (text.isEmpty() ? QStringLiteral("-") : text);
        if (entry->objectName() == QStringLiteral("togglePin")) {
            pin = entry;
        }
    }
    EXPECT_EQ(labels, (QStringList{"Paste", "Paste as Plain Text", "Copy as Plain Text", "-",
                                   "Add to Paste Stack", "Pin", "Delete"}));
    ASSERT_NE(pin, nullptr);
    // Choosing Pin must write pinned to the store and show the pin mark, with no paste recorded.
    click(window_, Qt::LeftButton, centre(pin));
    ASSERT_TRUE(waitUntil([&] { return shown(part(card(clip), "pinMark")); }));
    // The store returns a result holding an optional item, so each layer falls back to an unpinned
    // default.
    EXPECT_TRUE(store_->item(*clip.id).value_or(std::nullopt).value_or(ClipItem()).pinned);
    EXPECT_TRUE(activated_.isEmpty());
}

TEST_F(CardViewTest, SelectionScalesAtOnceWithReducedMotionAndSpringsOtherwise) {
    const ClipItem first = addText(QStringLiteral("first"), 2);
    const ClipItem second = addText(QStringLiteral("second"), 1);
    // The same shelf is shown once with reduced motion and once without, rebuilt each time.
    for (const bool reduceMotion : {true, false}) {
        SCOPED_TRACE(reduceMotion);
        showShelf(QStringLiteral("light"), reduceMotion);
        ASSERT_FALSE(HasFatalFailure());
        QQuickItem* face = part(card(first), "face");
        QQuickItem* ring = part(card(first), "selectionRing");
        EXPECT_DOUBLE_EQ(face->scale(), 1.0);

        model_->setSelectedID(first.id);
        EXPECT_EQ(ring->property("border").value<QObject*>()->property("color").value<QColor>(),
                  theme_->accentColor());
        if (reduceMotion) {
            // With reduced motion the face reaches its 1.025 scale in the same call that selects
            // it; otherwise it is still below and climbs there over time.
            EXPECT_DOUBLE_EQ(face->scale(), 1.025);
        } else {
            EXPECT_LT(face->scale(), 1.025) << "the scale springs towards its target";
            EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(face->scale(), 1.025); }));
        }
        // The window is rebuilt and the selection moved to the second clip, so the next pass
        // starts with the first card at scale 1.
        delete window_;
        window_ = nullptr;
        model_->setSelectedID(second.id);
    }
}

// A title made of markup is shown as the characters it is, on the card's tooltip and on the
// paste stack's chip: nothing it names is fetched. A Text that reads markup, next to them,
// shows that the server would have been asked by now.
TEST_F(CardViewTest, AMarkupTitleIsShownAsItIsAndFetchesNothing) {
    // The application proxy is saved and cleared so requests go straight to the loopback server,
    // then put back at the end.
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    RequestLog server;
    // The title is an image tag naming the server, so drawing it as markup would request
    // /title.png.
    const QString title = QStringLiteral("<img src=\"%1\">").arg(server.url("/title.png"));
    const ClipItem clip = addText(title);
    ASSERT_EQ(clip.title, title);
    showShelf();
    ASSERT_FALSE(HasFatalFailure());

    // The stack chip is placed on its own with the same title, since it draws titles apart from
    // the card.
    QQuickItem* chip = place("import Brimwell\nStackChip {}",
                             {{"index", 0},
                              {"clipId", qint64(*clip.id)},
                              {"title", title},
                              {"theme", QVariant::fromValue<QObject*>(theme_.get())}});
    ASSERT_NE(chip, nullptr);
    const QString rich = QStringLiteral("<img src=\"%1\">").arg(server.url("/rich.png"));
    // A plain Text defaults to reading markup, so this one asks the server for /rich.png and shows
    // when a request would have been made.
    ASSERT_NE(place("import QtQuick\nText {}", {{"text", rich}}), nullptr);

    moveMouse(window_, centre(card(clip)));
    auto* tip = card(clip)->findChild<QObject*>(QStringLiteral("tip"));
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tip->property("opened").toBool(); }));
    // Once the control's request has arrived, a request for the title, which was shown first,
    // would have arrived as well.
    ASSERT_TRUE(waitUntil([&] { return server.paths().contains("/rich.png"); }));

    // Only the control's path was requested, so neither the tip nor the chip fetched the title's
    // image.
    EXPECT_EQ(server.paths(), QStringList{"/rich.png"});
    auto* tipText = tip->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(tipText, nullptr);
    EXPECT_EQ(tipText->property("text").toString(), title);
    EXPECT_EQ(tipText->property("textFormat").toInt(), Qt::PlainText);
    QQuickItem* chipTitle = nullptr;
    for (QQuickItem* text : chip->findChildren<QQuickItem*>()) {
        if (text->property("text").toString() == title) {
            chipTitle = text;
        }
    }
    ASSERT_NE(chipTitle, nullptr);
    EXPECT_EQ(chipTitle->property("textFormat").toInt(), Qt::PlainText);
    // Markup would have drawn a picture's width, not a line of characters.
    EXPECT_GT(chipTitle->property("implicitWidth").toReal(), 40);
    QNetworkProxy::setApplicationProxy(proxy);
}

}  // namespace
