#include "support/WaitUntil.h"

#include <gtest/gtest.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

namespace {

struct Entry {
    QString text;
    bool visible = true;
};

struct Opened {
    double menuWidth = 0;
    // Each shown entry's width and the width its text needs.
    QList<std::pair<double, double>> entries;
};

// Opens a menu of `entries` in a window and measures it.
Opened openMenu(const QList<Entry>& entries) {
    QByteArray source =
        "import QtQuick\nimport QtQuick.Controls\nimport \"qrc:/Brimwell\"\n"
        "FittedMenu {\n";
    for (const Entry& entry : entries) {
        source += QStringLiteral("MenuItem { text: \"%1\"; visible: %2 }\n")
                      .arg(entry.text, entry.visible ? "true" : "false")
                      .toUtf8();
    }
    source += "}\n";
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(source, QUrl("qrc:/FittedMenuTest.qml"));
    QQuickWindow window;
    window.resize(800, 600);
    const std::unique_ptr<QObject> menu(component.create());
    if (!menu) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    menu->setProperty("parent", QVariant::fromValue(window.contentItem()));
    window.show();
    if (!QMetaObject::invokeMethod(menu.get(), "open") ||
        !waitUntil([&] { return menu->property("opened").toBool(); })) {
        ADD_FAILURE() << "the menu did not open";
        return {};
    }
    Opened opened{menu->property("width").toDouble(), {}};
    for (QQuickItem* item : menu->findChildren<QQuickItem*>()) {
        if (item->inherits("QQuickMenuItem") && item->isVisible()) {
            opened.entries.append({item->width(), item->implicitWidth()});
        }
    }
    return opened;
}

// An entry whose text is longer than the style's menu is wide widens the menu, so nothing
// is cut off; short entries keep the style's width, and a hidden entry widens nothing.
TEST(FittedMenuTest, IsAsWideAsItsWidestShownEntry) {
    const QString longText = QStringLiteral("Aus dem Einfügestapel entfernen und wieder einfügen");
    const double styleWidth = openMenu({{"Paste"}}).menuWidth;
    ASSERT_GT(styleWidth, 0);

    const Opened fitted = openMenu({{"Paste"}, {longText}});
    EXPECT_GT(fitted.menuWidth, styleWidth);
    ASSERT_EQ(fitted.entries.size(), 2);
    for (const auto& [width, needed] : fitted.entries) {
        EXPECT_GE(width, needed);
    }

    EXPECT_EQ(openMenu({{"Paste"}, {longText, false}}).menuWidth, styleWidth);
}

}  // namespace
