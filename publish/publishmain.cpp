// tarnevik-veroeffentlichen: the command "veroeffentlichen" of tarnevik-cli, a program of its
// own so that the other commands load Qt Core only. tarnevik-cli runs it with its own
// arguments.

#include "cli/commands.h"
#include "publish/publishcommand.h"

#include <QCoreApplication>

namespace {

const TCliCommand PublishCommands[] = {{"veroeffentlichen", Veroeffentlichen}};

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return CliMain(PublishCommands);
}
