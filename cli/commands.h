#pragma once

#include <QStringList>
#include <QTextStream>

#include <span>

struct TCliCommand {
    const char *Name;
    int (*Run)(const QStringList &args, QTextStream &out);  // args[0] is the command
};

// Runs one command, of the core's or of `more`; throws ECliError for bad input. The result is
// the exit code.
int RunCliCommand(const QStringList &args, QTextStream &out, std::span<const TCliCommand> more = {});
// The usage lines of every command, part of --help.
QString CliUsage();
// The one line after an error message: the call's form and where --help tells the rest.
QString CliUsageHint();
// --help: what the tool does, every command and option, the exit codes.
QString CliHelp();

// The whole run of a tool over the commands: German Qt texts, the arguments of the
// application, --help, -h and --version, messages and exit codes (2 for bad input, 1 when
// the output could not be written).
int CliMain(std::span<const TCliCommand> more);

// The commands that need more of Qt than Core are programs of their own: "drucken" draws
// with Qt Gui, "veroeffentlichen" speaks to a server and the keyring.
struct TCliHelper {
    const char *Command;  // argv[1]
    const char *Program;  // the helper's file name
    const char *Title;    // the helper in the messages: "Das Druckprogramm"
};
inline constexpr TCliHelper CliHelpers[] = {
    {"drucken", "tarnevik-drucken", "Das Druckprogramm"},
    {"veroeffentlichen", "tarnevik-veroeffentlichen", "Das Programm zum Veröffentlichen"},
    {"abonnieren", "tarnevik-abonnieren", "Das Programm zum Abonnieren"},
};

// Replaces the process by the helper program, found beside this executable or in the
// installed helper folder, with the same arguments; returns only when it cannot be started,
// with a German message and exit code 1.
int ExecHelperProgram(const TCliHelper &helper, char *argv[]);
