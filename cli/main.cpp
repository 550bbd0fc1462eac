// tarnevik-cli: the calendar's answers without a window.

#include "cli/cliargs.h"
#include "cli/commands.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        const int rc = RunCliCommand(args, out);
        out.flush();
        return rc;
    } catch (const ECliError &e) {
        out.flush();
        err << QString::fromStdString(e.what()) << '\n' << CliUsage() << '\n';
        return 2;
    }
}
