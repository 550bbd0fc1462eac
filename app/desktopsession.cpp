#include "app/desktopsession.h"

#include "app/mainwindow.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcActivation, "tarnevik.activation", QtWarningMsg)

bool WindowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void BringForward(TfrmTarnevik *window, const QByteArray &token)
{
    if (!window)
        return;
    // Qt's Wayland shell takes the token from here when the window asks to be activated, and
    // removes it after use.
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
    qCInfo(lcActivation, "Aktivierung durch einen zweiten Start (%s), Token: %s", qPrintable(QGuiApplication::platformName()),
           token.isEmpty() ? "keines" : token.constData());
    window->Activate();
}
