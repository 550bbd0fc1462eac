#include "app/mainwindow.h"
#include "core/options.h"
#include "app/singleinstance.h"
#include "app/desktopsession.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int TermPipe[2] = {-1, -1};

void OnTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(TermPipe[1], &c, 1);
}

// While the application connects to the display: Qt's messages are held back, and when no
// platform could be opened (Qt would abort with its English text) the user reads why in German.
QList<std::pair<QtMsgType, QString>> HeldMessages;
QMessageLogContext NoContext;

void HoldStartMessage(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type != QtFatalMsg) {
        HeldMessages.append({type, msg});
        return;
    }
    const QByteArray text = QStringLiteral(
        "tarnevik: Keine grafische Sitzung erreichbar: Das Kalenderfenster braucht einen Bildschirm unter X11 "
        "oder Wayland (DISPLAY oder WAYLAND_DISPLAY ist nicht gesetzt oder führt zu keinem).\n"
        "Feiertage und Sonnenzeiten auf der Kommandozeile gibt tarnevik-cli aus.\n").toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char *argv[])
{
    // Answered before any window or display is needed, as by every desktop program.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (const TInfoRequest request = FindInfoRequest(args); request != irNone) {
        const QByteArray text = (request == irHelp ? WindowHelpText() : VersionText(QStringLiteral("tarnevik"))).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const auto &[type, msg] : std::as_const(HeldMessages))
        qt_message_output(type, NoContext, msg);
    HeldMessages.clear();
    QApplication::setApplicationName(QStringLiteral("Tarnevik"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnevik"));
    // Ties the windows to the menu entry (its icon, and the app id under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnevik"));
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtGermanTranslation(&app);

    // A second start hands its activation token on; the first start's own token Qt uses when
    // the window first shows.
    TSingleInstance instance;
    if (!instance.Start(qgetenv("XDG_ACTIVATION_TOKEN"), ParseCommandLine(args, QDir::currentPath()).Open))
        return 0;

    TfrmTarnevik window(QApplication::arguments().mid(1));
    QObject::connect(&instance, &TSingleInstance::activationRequested, &window,
                     [&window](const QByteArray &token) { BringForward(&window, token); });
    // After the activation: the window is in front when the import asks its question.
    QObject::connect(&instance, &TSingleInstance::openRequested, &window, [&window](const QStringList &items) {
        QTimer::singleShot(0, &window, [&window, items] { window.OpenItems(items); });
    });

    // Logging out or a plain kill ends the program the orderly way: settings and rules saved.
    bool terminated = false;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, TermPipe) == 0) {
        auto *notifier = new QSocketNotifier(TermPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, &terminated] {
            char c;
            [[maybe_unused]] const auto n = ::read(TermPipe[0], &c, 1);
            // A modal dialog runs an event loop of its own and might refuse to close; it ends
            // as cancelled first, so that the window saves and the program ends now.
            for (int left = 16; left > 0; --left) {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal)
                    break;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                if (modal->isVisible())
                    modal->hide();
            }
            terminated = window.CloseForLogout();
        });
        struct sigaction sa {};
        sa.sa_handler = OnTerm;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }

    window.ShowForm();
    // Ended while a box of the start was open: the quit came before the event loop ran.
    if (terminated)
        return 0;
    return QApplication::exec();
}
