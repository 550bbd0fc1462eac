#include "app/mainwindow.h"

#include "platform/germanlocale.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

TfrmTarnevik::TfrmTarnevik(const QStringList &args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTarnevik"));
    setWindowTitle(QStringLiteral("Tarnevik"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(DesignWidth, DesignHeight);

    FPrgName = paths::ProgramName();
    const TCommandLine cmd = ParseCommandLine(args, paths::ExecutableDir());
    FInAuto = cmd.InAuto;
    FIniName = cmd.IniName;
    if (FIniName.isEmpty())
        FIniName = DefaultIniName(paths::GetSpecialFolderPath(26), FPrgName);

    const TConfig config = ReadConfig(FIniName, paths::ExecutableDir());
    FOptions = config.Options;
    FDataPath = config.DataPath;
    move(config.Left, config.Top);
    // A position from another monitor set-up must not put the window out of reach.
    if (!QGuiApplication::screenAt(QPoint(config.Left + 20, config.Top + 20)))
        if (QScreen *s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());

    FVersInfo = ReadVersionInfo();
    FProgVersName = ProgVersName(FVersInfo);
    FProgVersDate = loc::FormatShortDate(
        [] {
            const QDateTime m = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
            const QDate d = m.date();
            return d.isValid() ? double(dt::DaySerial(d.year(), d.month(), d.day())) : dt::Today();
        }());
    FDefHgt = DesignHeight;

    const dt::TYmd today = dt::DecodeDate(dt::Today());
    FAJahr = today.Year;
    FAMonat = (today.Month - 1) / 3 * 3 + 1;
    FHolidayCalendar = std::make_unique<THolidayCalendar>(config.Pos, FAJahr);
    FShowDate = dt::Today();
    FMarkHint.clear();
    FLastHolIndex = -1;

    paMain = new QWidget(this);
    paMain->setObjectName(QStringLiteral("paMain"));
    paMain->setGeometry(0, 0, DesignWidth, DesignHeight);
    bbSettings = MakeButton(QStringLiteral("bbSettings"), QStringLiteral("Programmeinstellungen"), QRect(560, 360, 46, 46));
    btnInfo = MakeButton(QStringLiteral("btnInfo"), QStringLiteral("Über das Programm"), QRect(560, 410, 46, 46));
    btnExit = MakeButton(QStringLiteral("btnExit"), QStringLiteral("Programm beenden"), QRect(560, 460, 46, 46));
    connect(bbSettings, &QPushButton::clicked, this, &TfrmTarnevik::btnSettingsClick);
    connect(btnInfo, &QPushButton::clicked, this, &TfrmTarnevik::btnInfoClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmTarnevik::btnEndeClick);
}

TfrmTarnevik::~TfrmTarnevik() = default;

QPushButton *TfrmTarnevik::MakeButton(const QString &name, const QString &hint, const QRect &geometry)
{
    auto *b = new QPushButton(paMain);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

void TfrmTarnevik::ShowForm()
{
    FHolidayCalendar->InitData(FIniName, HasOption(FOptions, toSeasons), HasOption(FOptions, toMoonCycles), hvHoliday);
    if (FInAuto && HasOption(FOptions, toSystray)) {
        AddTrayIcon();
        FInSystray = true;
    } else {
        FInSystray = false;
        show();
    }
}

bool TfrmTarnevik::WriteSettings(QString *error)
{
    TConfig c;
    c.Top = pos().y();
    c.Left = pos().x();
    c.Options = FOptions;
    c.DataPath = FDataPath;
    c.Pos = FHolidayCalendar->PosInfo();
    return WriteConfig(FIniName, c, error);
}

bool TfrmTarnevik::FormClose()
{
    QString error;
    QStringList problems;
    if (!WriteSettings(&error))
        problems << error;
    if (!FHolidayCalendar->SaveData(&error))
        problems << error;
    if (!problems.isEmpty()) {
        // Closing anyway would lose the rules of this run without the user knowing.
        const auto answer = QMessageBox::critical(
            this, QStringLiteral("Fehler"),
            QStringLiteral("Einstellungen und Termine konnten nicht in die Datei „%1“ geschrieben werden:\n%2\n\n"
                           "Die bisherige Datei ist unverändert. Trotzdem beenden?")
                .arg(FIniName, problems.join(u'\n')),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    RemoveTrayIcon();
    return true;
}

void TfrmTarnevik::closeEvent(QCloseEvent *event)
{
    if (FClosing || FormClose()) {
        FClosing = true;
        event->accept();
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TfrmTarnevik::btnEndeClick()
{
    if (HasOption(FOptions, toSystray) && QSystemTrayIcon::isSystemTrayAvailable()) {
        QString error;
        if (!WriteSettings(&error))
            QMessageBox::critical(this, QStringLiteral("Fehler"),
                                  QStringLiteral("Die Einstellungen konnten nicht in die Datei „%1“ geschrieben werden:\n%2")
                                      .arg(FIniName, error));
        if (!FInSystray)
            AddTrayIcon();
        FInSystray = true;
        hide();
        return;
    }
    close();
}

void TfrmTarnevik::btnInfoClick()
{
    const QString text = FVersInfo.InternalName + QStringLiteral(" (Vers. ") + FVersInfo.Version + QStringLiteral(") - ")
        + FProgVersDate + QStringLiteral("\r\n") + FVersInfo.Copyright + QStringLiteral("\r\n")
        + QStringLiteral("E-Mail: kontakt@tarnevik.invalid\r\n")
        + QStringLiteral("Sonne und Mond nach Jean Meeus, „Astronomical Algorithms“\r\n")
        + QStringLiteral("Auf- und Untergänge nach dem U.S. Naval Observatory, „Almanac for Computers“\r\n")
        + QStringLiteral("Osterdatum nach der Gaußschen Osterformel in der Form von Lichtenberg");
    QMessageBox box(QMessageBox::Information, QStringLiteral("Informationen"), text, QMessageBox::Ok, this);
    box.exec();
}

void TfrmTarnevik::btnSettingsClick()
{
}

void TfrmTarnevik::Activate()
{
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TfrmTarnevik::AddTrayIcon()
{
    if (!FTrayIcon) {
        FTrayIcon = new QSystemTrayIcon(windowIcon(), this);
        FTrayIcon->setToolTip(FProgVersName);
        connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                Activate();
        });
        auto *menu = new QMenu(this);
        menu->addAction(QStringLiteral("Anzeigen"), this, &TfrmTarnevik::Activate);
        menu->addAction(QStringLiteral("Beenden"), this, &QWidget::close);
        FTrayIcon->setContextMenu(menu);
    }
    FTrayIcon->show();
}

void TfrmTarnevik::RemoveTrayIcon()
{
    if (FTrayIcon)
        FTrayIcon->hide();
}
