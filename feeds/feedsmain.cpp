// tarnevik-abonnieren: the command "abonnieren" of tarnevik-cli, a program of its own so that
// the other commands load Qt Core only. tarnevik-cli runs it with its own arguments.

#include "cli/commands.h"
#include "feeds/feedcommand.h"

#include <QCoreApplication>

namespace {

const TCliCommand FeedCommands[] = {{"abonnieren", Abonnieren}};

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return CliMain(FeedCommands);
}
