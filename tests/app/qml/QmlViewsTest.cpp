#include "app/common/QmlViews.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>

namespace {

// Every view compiled into the app parses and finds every module it imports. QML modules
// are found only at run time, so a view that names a module the machine lacks, or has a
// typo in a binding's type, fails here rather than when the user first opens it.
TEST(QmlViewsTest, EveryViewCompiles) {
    const QStringList views =
        QDir(QStringLiteral(":/Brimwell")).entryList({QStringLiteral("*.qml")});
    ASSERT_FALSE(views.isEmpty());
    QQmlEngine engine;
    for (const QString& view : views) {
        QQmlComponent component(&engine, qmlViewUrl(view));
        EXPECT_TRUE(component.isReady()) << view.toStdString() << ": "
                                         << component.errorString().toStdString();
    }
}

}  // namespace
