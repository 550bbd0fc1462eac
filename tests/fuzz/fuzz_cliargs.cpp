// The command-line tool's argument handling: one argument per line up to a line "--INI--",
// after it the program INI file the tool reads (also where "--ini" names another file).

#include "cli/cliargs.h"
#include "cli/commands.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::Folder();
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf("\n--INI--\n");
    const QByteArray argText = split < 0 ? bytes : bytes.left(split);
    const QString ini = fuzz::WriteFile(QStringLiteral("tarnevik.ini"), split < 0 ? QByteArray() : bytes.mid(split + 9));
    QStringList args = QString::fromUtf8(argText).split(u'\n');
    // Only the file above is read.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == QStringLiteral("--ini"))
            args[i + 1] = ini;
    QString text;
    QTextStream out(&text);
    try {
        if (RunCliCommand(args, out) != 0)
            fuzz::Fail("a command that did not throw ended with an error code");
    } catch (const ECliError &e) {
        if (QString::fromStdString(e.what()).isEmpty())
            fuzz::Fail("an error without a message");
    }
    return 0;
}
