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
QString CliUsage();
