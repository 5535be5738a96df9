#include "app/support/CompiledViews.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace {

// Controls whose `text` a screen reader reads as their name.
const QStringList kTextNamed = {"Button",       "ToolButton", "TabButton",   "RoundButton",
                                "Switch",       "CheckBox",   "RadioButton", "AbstractButton",
                                "ItemDelegate", "MenuItem"};
// Controls whose text is what the user typed or chose, never their name.
const QStringList kNamedOnly = {"TextField",      "TextArea", "ComboBox",
                                "SettingsPicker", "Slider",   "SpinBox"};

// Whether the value of a `text:` line names its control: anything but a string literal
// without a letter (a symbol such as "\u2699").
bool namesByText(const QString& value) {
    static const QRegularExpression literal(QStringLiteral("^\"(.*)\"$"));
    static const QRegularExpression escape(QStringLiteral("\\\\u[0-9a-fA-F]{4}"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    const QRegularExpressionMatch match = literal.match(value);
    if (!match.hasMatch()) {
        return !value.isEmpty();
    }
    return match.captured(1).remove(escape).contains(letter);
}

// The lines of each control of `source` (by the line that opens it) that gives a screen
// reader no name: no `Accessible.name`, and for the controls named by their text no `text`
// made of words. The view's root is left to the views that use it.
QList<int> unnamedControls(const QStringList& source) {
    static const QRegularExpression opening(
        QStringLiteral("^\\s+(?:[\\w.]+\\s*:\\s*)?(\\w+)\\s*\\{\\s*$"));
    QList<int> found;
    for (qsizetype start = 0; start < source.size(); ++start) {
        const QString type = opening.match(source[start]).captured(1);
        if (!kTextNamed.contains(type) && !kNamedOnly.contains(type)) {
            continue;
        }
        int depth = 0;
        bool named = false;
        for (qsizetype line = start; line < source.size() && !named; ++line) {
            depth += int(source[line].count(u'{')) - int(source[line].count(u'}'));
            if (depth <= 0) {
                break;
            }
            const QString trimmed = source[line].trimmed();
            named = depth == 1 &&
                    (trimmed.startsWith(QStringLiteral("Accessible.name:")) ||
                     (kTextNamed.contains(type) && trimmed.startsWith(QStringLiteral("text:")) &&
                      namesByText(trimmed.mid(5).trimmed())));
        }
        if (!named) {
            found.append(int(start + 1));
        }
    }
    return found;
}

// Every control a user can operate in the views has a name a screen reader can say, and
// every view that makes an item clickable by hand (a MouseArea or a TapHandler) gives that
// item a role and a name.
TEST(AccessibleNamesTest, EveryControlOfTheViewsHasAName) {
    const QStringList sample{QStringLiteral("Row {"),
                             QStringLiteral("    ToolButton {"),
                             QStringLiteral("        text: \"\\u2715\""),
                             QStringLiteral("    }"),
                             QStringLiteral("    Button {"),
                             QStringLiteral("        text: qsTr(\"Paste All\")"),
                             QStringLiteral("    }"),
                             QStringLiteral("    TextField {"),
                             QStringLiteral("        text: query"),
                             QStringLiteral("    }"),
                             QStringLiteral("    Switch {"),
                             QStringLiteral("        Accessible.name: qsTr(\"Open at login\")"),
                             QStringLiteral("        Item {"),
                             QStringLiteral("            Accessible.name: \"inner\""),
                             QStringLiteral("        }"),
                             QStringLiteral("    }"),
                             QStringLiteral("    AbstractButton {"),
                             QStringLiteral("        Image {"),
                             QStringLiteral("            Accessible.name: \"inner\""),
                             QStringLiteral("        }"),
                             QStringLiteral("    }"),
                             QStringLiteral("}")};
    EXPECT_EQ(unnamedControls(sample), (QList<int>{2, 8, 17}));

    const QMap<QString, QString> views = compiledViewSources();
    ASSERT_FALSE(views.isEmpty());
    for (const auto& [view, source] : views.asKeyValueRange()) {
        EXPECT_EQ(unnamedControls(source.split(u'\n')), QList<int>())
            << view.toStdString() << ": the lines of controls without a name";
        if (source.contains(QStringLiteral("MouseArea {")) ||
            source.contains(QStringLiteral("TapHandler {"))) {
            EXPECT_TRUE(source.contains(QStringLiteral("Accessible.role:")) &&
                        source.contains(QStringLiteral("Accessible.name:")))
                << view.toStdString() << ": a clickable item without a role and a name";
        }
    }
}

}  // namespace
