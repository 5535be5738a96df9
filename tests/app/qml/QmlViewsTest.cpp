#include "app/common/QmlViews.h"
#include "app/support/CompiledViews.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>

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
        EXPECT_TRUE(component.isReady())
            << view.toStdString() << ": " << component.errorString().toStdString();
    }
}

// The lines of each Text and Label element of `source` (by the line that opens it) that
// does not set textFormat itself.
QList<int> textsWithoutFormat(const QStringList& source) {
    static const QRegularExpression opening(
        QStringLiteral("^\\s*(?:[\\w.]+\\s*:\\s*)?(?:Text|Label)\\s*\\{\\s*$"));
    QList<int> found;
    for (qsizetype start = 0; start < source.size(); ++start) {
        if (!opening.match(source[start]).hasMatch()) {
            continue;
        }
        int depth = 0;
        bool formatted = false;
        for (qsizetype line = start; line < source.size(); ++line) {
            depth += int(source[line].count(u'{')) - int(source[line].count(u'}'));
            formatted =
                formatted ||
                (depth == 1 && source[line].trimmed().startsWith(QStringLiteral("textFormat:")));
            if (depth <= 0) {
                break;
            }
        }
        if (!formatted) {
            found.append(int(start + 1));
        }
    }
    return found;
}

// Every view names the style of its controls. The app's views share one engine, and there
// a bare "import QtQuick.Controls" takes whichever style a view imported first, so the
// settings window's look would depend on whether the panel was opened before it.
TEST(QmlViewsTest, EveryViewNamesTheStyleOfItsControls) {
    static const QRegularExpression bareImport(QStringLiteral("^import QtQuick\\.Controls\\s*$"),
                                               QRegularExpression::MultilineOption);
    const QMap<QString, QString> views = compiledViewSources();
    ASSERT_FALSE(views.isEmpty());
    for (const auto& [view, source] : views.asKeyValueRange()) {
        EXPECT_FALSE(bareImport.match(source).hasMatch())
            << view.toStdString() << ": imports QtQuick.Controls without a style";
    }
}

// No view reads text as markup, where a clip's title, an app's name or a file's name could
// make it load an image from anywhere: every Text and Label says its format, and tooltips
// are PlainToolTip (the attached ToolTip's label reads markup).
TEST(QmlViewsTest, EveryTextSaysItsFormatAndNoToolTipReadsMarkup) {
    const QMap<QString, QString> views = compiledViewSources();
    ASSERT_FALSE(views.isEmpty());
    const QStringList sample{QStringLiteral("Item {"),
                             QStringLiteral("    Text {"),
                             QStringLiteral("        text: title"),
                             QStringLiteral("    }"),
                             QStringLiteral("    contentItem: Label {"),
                             QStringLiteral("        textFormat: Text.PlainText"),
                             QStringLiteral("    }"),
                             QStringLiteral("}")};
    EXPECT_EQ(textsWithoutFormat(sample), QList<int>{2});
    for (const auto& [view, source] : views.asKeyValueRange()) {
        EXPECT_EQ(textsWithoutFormat(source.split(u'\n')), QList<int>())
            << view.toStdString() << ": the lines of Texts without textFormat";
        EXPECT_FALSE(source.contains(QStringLiteral("ToolTip.text")))
            << view.toStdString() << ": an attached ToolTip";
    }
}

}  // namespace
