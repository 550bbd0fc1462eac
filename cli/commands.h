#pragma once

#include <QStringList>
#include <QTextStream>

// Runs one command; throws ECliError for bad input. The result is the exit code.
int RunCliCommand(const QStringList &args, QTextStream &out);
QString CliUsage();
