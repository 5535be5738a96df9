/*
 * Turns the argument list into one of three outcomes in a single left-to-right pass. Options set
 * fields of parsed.options and commands are queued in the order given. The first argument that
 * ends the process returns at once with its output, dropping anything queued before it. After the
 * loop, whether any command was queued decides between starting the app and running the commands.
 */
#include "app/cli/LaunchOptions.h"

#include "app/common/CaptureLog.h"
#include "app/common/NumberText.h"

namespace {

using Command = CommandLine::Command;

// Builds a queued command; id, key and value stay empty when the kind needs none.
Command command(Command::Kind kind, int64_t id = 0, QString key = {}, QString value = {}) {
    Command made;
    made.kind = kind;
    made.id = id;
    made.key = std::move(key);
    made.value = std::move(value);
    return made;
}

bool takesValue(const QString& argument) {
    return argument == u"--hide-after" || argument == u"--log-level" || argument == u"--restore" ||
           argument == u"--set";
}

LaunchOptions::Parsed exitWith(QByteArray standardOutput, QByteArray standardError) {
    LaunchOptions::Parsed parsed;
    parsed.action = LaunchOptions::Parsed::Action::exit;
    parsed.standardOutput = std::move(standardOutput);
    parsed.standardError = std::move(standardError);
    return parsed;
}

}  // namespace

LaunchOptions::Parsed LaunchOptions::parse(const QStringList& arguments) {
    Parsed parsed;
    // The environment gives the default; a later "--log-level" replaces it either way.
    parsed.options.debugLogging = CaptureLog::requestedByEnvironment();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Checked for all four value-taking options before the branches, so each branch can read
        // arguments[++i] knowing it exists; the increment also keeps the value from being read as
        // an option, so "--set --show" fails for lacking "=" rather than showing the panel.
        if (takesValue(argument) && i + 1 >= arguments.size()) {
            return exitWith({}, (argument + QStringLiteral(" needs a value\n")).toUtf8());
        }
        if (argument == u"--show") {
            parsed.options.showPanelOnLaunch = true;
        } else if (argument == u"--hide-after") {
            const std::optional<double> seconds = NumberText::toDouble(arguments[++i]);
            if (!seconds) {
                // Both buffers are empty here, so the process ends with status 0 and prints
                // nothing.
                return exitWith({}, {});
            }
            parsed.options.hideAfterSeconds = seconds;
        } else if (argument == u"--log-level") {
            // Any value other than "debug" in some letter case, for example "info", turns
            // debugging off.
            parsed.options.debugLogging = arguments[++i].toLower() == u"debug";
        } else if (argument == u"--dump") {
            parsed.commands.append(command(Command::Kind::dump));
        } else if (argument == u"--restore") {
            const std::optional<int64_t> id = NumberText::toInt64(arguments[++i]);
            if (!id) {
                return exitWith({}, {});
            }
            parsed.commands.append(command(Command::Kind::restore, *id));
        } else if (argument == u"--settings-dump") {
            parsed.commands.append(command(Command::Kind::settingsDump));
        } else if (argument == u"--set") {
            const QString& pair = arguments[++i];
            // Splits at the first "=": "a=b=c" gives key "a" and value "b=c", and "=x" gives an
            // empty key.
            const qsizetype equals = pair.indexOf(u'=');
            if (equals < 0) {
                return exitWith({}, "--set needs key=value\n");
            }
            parsed.commands.append(
                command(Command::Kind::set, 0, pair.left(equals), pair.mid(equals + 1)));
        } else if (argument == u"--clear") {
            parsed.commands.append(command(Command::Kind::clear));
        } else if (argument == u"--help" || argument == u"-h") {
            return exitWith((CommandLine::usageText() + u'\n').toUtf8(), {});
        } else if (argument == u"--version") {
            return exitWith("brimwell " BRIMWELL_VERSION "\n", {});
        }
    }
    parsed.action =
        parsed.commands.isEmpty() ? Parsed::Action::startApp : Parsed::Action::runCommands;
    return parsed;
}
