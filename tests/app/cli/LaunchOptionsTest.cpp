/*
 * Exercises LaunchOptions::parse, which turns the argument list into an action (start the app, run
 * queued commands, or exit), plus options and any text to print. The tests cover the debug switch
 * read from the environment and overridden by --log-level, strict number parsing for --hide-after
 * and --restore, and the order in which commands are queued. The fixture clears the log variable
 * before and after each test, so a value set in one test never leaks into another.
 */
#include "app/cli/LaunchOptions.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace {

using Action = LaunchOptions::Parsed::Action;
using Command = CommandLine::Command;

class LaunchOptionsTest : public testing::Test {
protected:
    void SetUp() override { qunsetenv("PASTEHOLD_LOG"); }
    void TearDown() override { qunsetenv("PASTEHOLD_LOG"); }
};

TEST_F(LaunchOptionsTest, NoArgumentsStartTheAppWithTheInitialOptions) {
    LaunchOptions::Parsed parsed = LaunchOptions::parse({});
    EXPECT_EQ(parsed.action, Action::startApp);
    EXPECT_EQ(parsed.options, LaunchOptions{});

    // The environment turns debug logging on only for the exact lowercase value; "Debug" leaves it
    // off.
    qputenv("PASTEHOLD_LOG", "debug");
    EXPECT_TRUE(LaunchOptions::parse({}).options.debugLogging);
    qputenv("PASTEHOLD_LOG", "Debug");
    EXPECT_FALSE(LaunchOptions::parse({}).options.debugLogging);
}

TEST_F(LaunchOptionsTest, LogLevelOverridesTheEnvironment) {
    // The flag's value ignores case, unlike the environment variable. An explicit "info" turns
    // debug off even when the environment asks for it.
    EXPECT_TRUE(LaunchOptions::parse({"--log-level", "DEBUG"}).options.debugLogging);
    qputenv("PASTEHOLD_LOG", "debug");
    EXPECT_FALSE(LaunchOptions::parse({"--log-level", "info"}).options.debugLogging);
    // The argument after --log-level is always consumed as its value, so "--show" here never
    // reaches the panel option.
    EXPECT_FALSE(LaunchOptions::parse({"--log-level", "--show"}).options.showPanelOnLaunch)
        << "a value is taken whatever it looks like";
}

TEST_F(LaunchOptionsTest, OptionsShapeTheApp) {
    // Unknown flags are skipped, and a repeated --hide-after keeps its last value, here 5 rather
    // than 3.
    LaunchOptions::Parsed parsed =
        LaunchOptions::parse({"--hide-after", "3", "--unknown", "--show", "--hide-after", "5"});
    EXPECT_EQ(parsed.action, Action::startApp);
    EXPECT_TRUE(parsed.options.showPanelOnLaunch);
    EXPECT_EQ(parsed.options.hideAfterSeconds, 5.0);
    // A leading plus and exponent form are accepted: "+0.25" gives 0.25 and "1e1" gives 10.
    EXPECT_EQ(LaunchOptions::parse({"--hide-after", "+0.25"}).options.hideAfterSeconds, 0.25);
    EXPECT_EQ(LaunchOptions::parse({"--hide-after", "1e1"}).options.hideAfterSeconds, 10.0);
    // Spaces, units, hex, doubled signs and a comma decimal all make parse return exit, and it
    // writes nothing to either stream.
    for (const QString& bad : QStringList{"soon", "", " 3", "3 ", "3s", "0x10", "+-3", "1,5"}) {
        const LaunchOptions::Parsed rejected = LaunchOptions::parse({"--hide-after", bad});
        EXPECT_EQ(rejected.action, Action::exit) << bad.toStdString();
        EXPECT_TRUE(rejected.standardOutput.isEmpty() && rejected.standardError.isEmpty());
    }
}

TEST_F(LaunchOptionsTest, CommandsAreQueuedInOrderAndSetSplitsAtTheFirstEquals) {
    // "--show" is accepted among the commands, but once any command is present the action becomes
    // runCommands.
    const LaunchOptions::Parsed parsed = LaunchOptions::parse(
        {"--show", "--set", "a=b=c", "--restore", "-7", "--dump", "--set", "=b", "--set",
         "a=", "--clear", "--settings-dump", "--restore", "+9"});
    EXPECT_EQ(parsed.action, Action::runCommands);
    // Fields a command does not use stay at their defaults, so equality compares only what the
    // parser set.
    auto command = [](Command::Kind kind, int64_t id = 0, QString key = {}, QString value = {}) {
        Command made;
        made.kind = kind;
        made.id = id;
        made.key = key;
        made.value = value;
        return made;
    };
    // "a=b=c" splits at the first '=' only, so the value keeps the later '='. An empty key or an
    // empty value is kept as given.
    const QList<Command> expected{
        command(Command::Kind::set, 0, "a", "b=c"),
        command(Command::Kind::restore, -7),
        command(Command::Kind::dump),
        command(Command::Kind::set, 0, "", "b"),
        command(Command::Kind::set, 0, "a", ""),
        command(Command::Kind::clear),
        command(Command::Kind::settingsDump),
        command(Command::Kind::restore, 9),
    };
    EXPECT_EQ(parsed.commands, expected);
}

// "--version" answers at once, before any command, and never starts the app.
TEST_F(LaunchOptionsTest, VersionPrintsTheVersionAndExits) {
    // With "--dump" before it, --version still decides the action and no command is queued to run.
    for (const QStringList& arguments :
         {QStringList{"--version"}, QStringList{"--dump", "--version"}}) {
        const LaunchOptions::Parsed parsed = LaunchOptions::parse(arguments);
        EXPECT_EQ(parsed.action, Action::exit);
        // The output must be exactly one line: the name, a three-part dotted number and a newline.
        EXPECT_TRUE(QString::fromUtf8(parsed.standardOutput)
                        .contains(QRegularExpression(R"(^brimwell \d+\.\d+\.\d+\n$)")))
            << parsed.standardOutput.toStdString();
        EXPECT_TRUE(parsed.standardError.isEmpty());
    }
}

TEST_F(LaunchOptionsTest, RestoreIdsMustBeWholeSigned64BitNumbers) {
    // Both ends of the signed 64-bit range parse exactly. value(0) yields a default command when
    // nothing was queued, so a failed parse would show as id 0.
    EXPECT_EQ(LaunchOptions::parse({"--restore", "9223372036854775807"}).commands.value(0).id,
              INT64_MAX);
    EXPECT_EQ(LaunchOptions::parse({"--restore", "-9223372036854775808"}).commands.value(0).id,
              INT64_MIN);
    // One past INT64_MAX, a decimal point, an empty value, a bare sign, exponent form and a
    // non-ASCII digit are all refused.
    for (const QString& bad : QStringList{"9223372036854775808", "1.0", "", "-", "+", "1e3", "٣"}) {
        EXPECT_EQ(LaunchOptions::parse({"--restore", bad}).action, Action::exit)
            << bad.toStdString();
    }
}

}  // namespace
