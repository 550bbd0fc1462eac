// tarnevik-cli: the calendar's answers without a window.

#include "cli/commands.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // Before the Qt application: "drucken" and "veroeffentlichen" run as programs of their
    // own, with the same arguments, their exit code and output passing through.
    if (argc > 1)
        for (const TCliHelper &helper : CliHelpers)
            if (QByteArrayView(argv[1]) == helper.Command)
                return ExecHelperProgram(helper, argv);
    QCoreApplication app(argc, argv);
    return CliMain({});
}
