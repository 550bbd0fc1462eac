// tarnevik-cli: the calendar's answers without a window.

#include "cli/commands.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // Before the Qt application: "drucken" runs as a program of its own, with the same
    // arguments, its exit code and output passing through.
    if (argc > 1 && QByteArrayView(argv[1]) == "drucken")
        return ExecPrintProgram(argv);
    QCoreApplication app(argc, argv);
    return CliMain({});
}
