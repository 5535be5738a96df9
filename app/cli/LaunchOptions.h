#pragma once

#include "app/cli/CommandLine.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

// What the running application takes from its command line.
struct LaunchOptions {
    struct Parsed;

    bool showPanelOnLaunch = false;          // "--show"
    std::optional<double> hideAfterSeconds;  // "--hide-after <sec>"
    bool debugLogging = false;               // PASTEHOLD_LOG=debug, or "--log-level debug"

    // Reads `arguments` (without the program path), every one of them before anything
    // runs. Options and commands are matched exactly; anything else is ignored. An option
    // that takes a value takes the next argument, whatever it looks like. A missing value,
    // an unparsable "--hide-after" or "--restore" value, a "--set" without "=",
    // "--help"/"-h" and "--version" end the process with status 0 and the message they
    // print; otherwise
    // the queued commands run, or, when there are none, the app starts.
    static Parsed parse(const QStringList& arguments);

    bool operator==(const LaunchOptions&) const = default;
};

// The outcome of reading a command line.
struct LaunchOptions::Parsed {
    enum class Action {
        startApp,     // no command given: start the app with `options`
        runCommands,  // run `commands` and end with their status
        exit,         // print `standardOutput` and `standardError`, end with status 0
    };

    Action action = Action::exit;
    LaunchOptions options;
    QList<CommandLine::Command> commands;
    QByteArray standardOutput;
    QByteArray standardError;
};
