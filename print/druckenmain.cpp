// tarnevik-drucken: the command "drucken" of tarnevik-cli, a program of its own so that the
// other commands load Qt Core only. tarnevik-cli runs it with its own arguments.

#include "cli/commands.h"
#include "print/printcommand.h"

#include <QGuiApplication>

namespace {

const TCliCommand PrintCommands[] = {{"drucken", Drucken}};

}  // namespace

int main(int argc, char *argv[])
{
    // Drawing the calendar needs fonts, which need Qt Gui; the tool has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return CliMain(PrintCommands);
}
