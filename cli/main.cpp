// tarnevik-cli: the calendar's answers without a window.

#include "cli/cliargs.h"
#include "cli/commands.h"
#include "cli/printcommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const TCliCommand PrintCommands[] = {{"drucken", Drucken}};

}  // namespace

int main(int argc, char *argv[])
{
    // Drawing the calendar needs fonts, which need Qt Gui; the tool has no display, so that
    // one command runs on the offscreen platform and the others stay Qt Core programs.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "drucken") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        const int rc = RunCliCommand(args, out, PrintCommands);
        out.flush();
        return rc;
    } catch (const ECliError &e) {
        out.flush();
        err << QString::fromStdString(e.what()) << '\n' << CliUsage() << '\n';
        return 2;
    }
}
