#include "app/mainwindow.h"
#include "dialogs/userqueries.h"
#include "dialogs/icsimport.h"
#include "feeds/feedfetcher.h"

#include <QInputDialog>

#include "app/autostart.h"
#include "app/daywatcher.h"
#include "app/notifier.h"
#include "app/desktopsession.h"
#include "app/holidaylistbox.h"
#include "astro/placeclock.h"
#include "astro/yearevents.h"
#include "calendar/rulefile.h"
#include "calendar/shippedmerge.h"
#include "calendar/yearlist.h"
#include "controls/clock.h"
#include "controls/monthgrid.h"
#include "controls/numedit.h"
#include "core/numtext.h"
#include "core/reminders.h"
#include "controls/numupdown.h"
#include "controls/pictures.h"
#include "dialogs/datecalcdialog.h"
#include "dialogs/editholidaydialog.h"
#include "messages/messagedialogs.h"
#include "dialogs/settingsdialog.h"
#include "dialogs/timezonedialog.h"
#include "platform/germanlocale.h"
#include "platform/paths.h"
#include "platform/safefile.h"
#include "print/printpreview.h"
#include "publish/publisher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QShortcut>
#include <QWindow>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

const QColor Cream(255, 251, 240);
const QColor Navy(0, 0, 128);
const QColor GridFixed(198, 235, 255);
constexpr int PanelHeight = 51;

// A colour of the program's own never meets one of the desktop theme's: background and text
// are set together (a dark theme's light text on the cream list could not be read).
void SetColours(QWidget *w, const QColor &back, const QColor &text)
{
    QPalette p = w->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, back);
        p.setColor(g, QPalette::Base, back);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Text, text);
    }
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The wheel turns the half year over the whole window, as when nothing scrolls.
class TContentScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent *event) override { event->ignore(); }
};

QFont PixelFont(const QString &family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

bool StatusNotifierWatcherPresent()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

const QKeySequence TfrmTarnevik::GridKey(Qt::CTRL | Qt::Key_M);


TfrmTarnevik::TfrmTarnevik(const QStringList &args, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTarnevik"));
    setWindowTitle(QStringLiteral("Tarnevik"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    // Where Tahoma is missing, a condensed sans keeps the designed texts within their fields.
    QFont base;
    base.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed")});
    base.setPointSize(8);
    setFont(base);
    setFixedSize(DesignWidth, DesignHeight);

    FPrgName = paths::ProgramName();
    // A relative name means the current folder, as for every command-line program.
    const TCommandLine cmd = ParseCommandLine(args, QDir::currentPath());
    FInAuto = cmd.InAuto;
    FStartOpen = cmd.Open;
    const QString iniName = cmd.IniName.isEmpty() ? DefaultIniName(paths::GetSpecialFolderPath(26), FPrgName) : cmd.IniName;

    // The lock lies beside the file, which a first start has not made yet.
    QDir().mkpath(QFileInfo(iniName).absolutePath());
    FIniLock = std::make_unique<TIniLock>(iniName);
    FIniLock->TryLock();
    OfferRecovery(iniName);
    // The one read of the file: settings now, the rules in ShowForm.
    FSettingsFile = std::make_unique<TSettingsFile>(iniName);
    FSettings = FSettingsFile->Read(paths::UserDocumentsFolder() + u'/');
    const TConfig &config = FSettings.Config;
    // Import and export start in the user's folders, never in the program's (installed:
    // /usr/bin), nor in a folder that is gone.
    QString &dataPath = FSettings.Config.DataPath;
    if (!QFileInfo(dataPath).isDir() || QDir(dataPath) == QDir(paths::ExecutableDir()))
        dataPath = paths::UserDocumentsFolder() + u'/';
    move(config.Left, config.Top);
    // A position from another monitor set-up must not put the window out of reach: a good
    // part of its title bar has to lie on a screen.
    const QRect titleBar(config.Left, config.Top, DesignWidth, 20);
    bool reachable = false;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect part = titleBar.intersected(s->availableGeometry());
        reachable = reachable || (part.width() >= 100 && part.height() >= 20);
    }
    if (!reachable)
        if (QScreen *s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - QPoint(DesignWidth, DesignHeight) / 2);

    FVersInfo = ReadVersionInfo();
    FProgVersName = ProgVersName(FVersInfo);
    const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    FProgVersDate = loc::FormatShortDate(built.isValid() ? double(dt::DaySerial(built.year(), built.month(), built.day()))
                                                         : dt::Today());
    FDefHgt = DesignHeight;

    FDayWatcher = new TDayWatcher(this);
    connect(FDayWatcher, &TDayWatcher::DayChanged, this, &TfrmTarnevik::DayChanged);
    FNotifier = new TNotifier(this);
    connect(FNotifier, &TNotifier::Opened, this, [this](int64_t day) { ShowDay(double(day)); });
    const dt::TYmd today = dt::DecodeDate(double(FDayWatcher->Today()));
    FYear = today.Year;
    FFirstMonth = (today.Month - 1) / 3 * 3 + 1;
    FHolidayCalendar = std::make_unique<THolidayCalendar>(config.Pos, FYear);
    FPublisher = new TPublisher(FHolidayCalendar.get(), this);
    FPublisher->SetSettings(FSettings.Publish, false);
    FPublisher->SetPasswordQuery([this](const QString &why) {
        return QInputDialog::getText(isVisible() ? this : nullptr, QStringLiteral("Kalender veröffentlichen"),
                                     why + QStringLiteral("\n\nPasswort für %1:").arg(FSettings.Publish.User),
                                     QLineEdit::Password);
    });

    CreateControls();
    // The grids and the list get the larger desktop font; the grids in bold.
    QFont uiFont;
    uiFont.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans Condensed")});
    uiFont.setPointSize(9);
    QFont gridFont = uiFont;
    gridFont.setBold(true);
    for (TQorCalendar *grid : QorCalendar) {
        grid->SetToday(double(FDayWatcher->Today()));
        grid->SetHolidayView([this](TDateTime d) { return FHolidayCalendar->Days().GetHolidayView(d); });
        grid->setFont(gridFont);
    }
    lbxHolidays->setFont(uiFont);
    NameControls();

    FShowDate = double(FDayWatcher->Today());
    FMarkHint.clear();
    FListTag = 0;
    FLastHolIndex = -1;

    FPrintPreview = new TPrintPreviewDialog(this);
    FPrintPreview->SetSettings(FSettings.Print);
}

TfrmTarnevik::~TfrmTarnevik() = default;

QPushButton *TfrmTarnevik::MakeButton(const QString &name, const QString &hint, const QRect &geometry, int glyph,
                                      void (TfrmTarnevik::*handler)())
{
    auto *b = new QPushButton(paMain);
    connect(b, &QPushButton::clicked, this, handler);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setGeometry(geometry);
    // A click takes the focus, so that a year typed but not confirmed is taken first.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setIcon(ButtonGlyph(TGlyph(glyph)));
    const int size = GlyphSize(TGlyph(glyph));
    b->setIconSize(QSize(size, size));
    return b;
}

void TfrmTarnevik::CreateControls()
{
    sbMain = new TContentScroll(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setFrameShape(QFrame::NoFrame);
    // No tab stop and no keys of its own: the paging keys turn the half year.
    sbMain->setFocusPolicy(Qt::NoFocus);
    sbMain->setGeometry(0, 0, DesignWidth, DesignHeight);
    paContent = new QWidget;
    paContent->setObjectName(QStringLiteral("paContent"));
    paContent->setFixedSize(DesignWidth, DesignHeight);
    paContent->setMouseTracking(true);
    sbMain->setWidget(paContent);
    sbMain->viewport()->setMouseTracking(true);
    // Where the contents scroll, the control the keyboard reaches comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && paContent->isAncestorOf(now))
            sbMain->ensureWidgetVisible(now, 0, 0);
    });

    paMain = new QWidget(paContent);
    paMain->setObjectName(QStringLiteral("paMain"));
    paMain->setGeometry(0, 0, DesignWidth, DesignHeight - PanelHeight);
    paMain->setMouseTracking(true);
    setMouseTracking(true);

    edJahr = new TNumberEdit(paMain);
    edJahr->setObjectName(QStringLiteral("edJahr"));
    edJahr->setGeometry(190, 10, 186, 46);
    edJahr->setFont(PixelFont(QStringLiteral("Verdana"), 32, true));
    SetColours(edJahr, Qt::white, Navy);
    edJahr->setAlignment(Qt::AlignCenter);
    edJahr->setFocusPolicy(Qt::ClickFocus);
    edJahr->setMaxLength(5);
    udJahr = new TNumUpDown(paMain);
    udJahr->setObjectName(QStringLiteral("udJahr"));
    udJahr->setGeometry(376, 10, 16, 46);
    udJahr->SetAssociate(edJahr);
    connect(udJahr, &TNumUpDown::UpClick, this, &TfrmTarnevik::udJahrClick);
    connect(udJahr, &TNumUpDown::DownClick, this, &TfrmTarnevik::udJahrClick);
    connect(edJahr, &TCustomNumEdit::KeyDown, this, [this](int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            edJahrExit();
        }
    });
    connect(edJahr, &TCustomNumEdit::KeyPress, this, [](QChar &key) {
        if (key == u'\r')
            key = QChar();
    });
    connect(edJahr, &TCustomNumEdit::Exit, this, &TfrmTarnevik::edJahrExit);

    for (int i = 0; i < 6; ++i) {
        const int left = 12 + (i % 3) * 180;
        const int top = i < 3 ? 66 : 236;
        auto *caption = new QLabel(paMain);
        caption->setObjectName(QStringLiteral("panMonth%1").arg(i + 1));
        caption->setGeometry(left, top, 180, 21);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(PixelFont(QStringLiteral("Verdana"), 16, true));
        SetColours(caption, Navy, Qt::yellow);
        panMonth[i] = caption;

        auto *grid = new TQorCalendar(paMain);
        grid->setObjectName(QStringLiteral("QorCalendar%1").arg(i + 1));
        grid->setGeometry(left, top + 20, 180, 145);
        grid->SetColor(Cream);
        grid->SetFixedColor(GridFixed);
        grid->SetGridLineWidth(0);
        grid->SetStartOfWeek(1);
        grid->setFocusPolicy(Qt::ClickFocus);
        connect(grid, &TQorCalendar::OnSelectCell, this, [this, grid](int c, int r) { QorCalendarSelectCell(grid, c, r); });
        connect(grid, &TQorCalendar::OnMouseMove, this,
                [this, grid](Qt::KeyboardModifiers, int x, int y) { QorCalendarMouseMove(grid, x, y); });
        connect(grid, &TQorCalendar::OnDblClick, this, &TfrmTarnevik::btnCalcClick);
        grid->SetStepOut([this](TDateTime d) { return QorCalendarStepOut(d); });
        grid->installEventFilter(this);
        QorCalendar[i] = grid;
    }

    // The button column: one row each, top to bottom.
    const struct {
        const char *Name;
        const char *Hint;
        QRect Geometry;
        TGlyph Glyph;
        QPushButton **Button;
        void (TfrmTarnevik::*Handler)();
    } buttons[] = {
        {"btnYPMinus", "Ein Jahr zurück (Strg+Bild auf)", {565, 65, 36, 36}, glYearBack, &btnYPMinus, &TfrmTarnevik::btnYPMinusClick},
        {"btnQMinus", "Drei Monate zurück (Bild auf)", {565, 100, 36, 36}, glQuarterBack, &btnQMinus, &TfrmTarnevik::btnQMinusClick},
        {"btnToday", "heutiger Tag (Strg+Pos1)", {565, 135, 36, 36}, glToday, &btnToday, &TfrmTarnevik::btnTodayClick},
        {"btnQPlus", "Drei Monate vor (Bild ab)", {565, 170, 36, 36}, glQuarterForward, &btnQPlus, &TfrmTarnevik::btnQPlusClick},
        {"btnYPlus", "Ein Jahr vor (Strg+Bild ab)", {565, 205, 36, 36}, glYearForward, &btnYPlus, &TfrmTarnevik::btnYPlusClick},
        {"btnPrint", "Kalender drucken (Strg+P)", {560, 255, 45, 45}, glPrint, &btnPrint, &TfrmTarnevik::btnPrintClick},
        {"btnCalc", "Zeitabstände berechnen", {560, 305, 45, 45}, glCalc, &btnCalc, &TfrmTarnevik::btnCalcClick},
        {"bbSettings", "Programmeinstellungen (Strg+E)", {560, 360, 46, 46}, glSettings, &bbSettings, &TfrmTarnevik::btnSettingsClick},
        {"btnInfo", "Über das Programm", {560, 410, 46, 46}, glInfo, &btnInfo, &TfrmTarnevik::btnInfoClick},
        {"btnExit", "Programm beenden (Strg+Q)", {560, 460, 46, 46}, glExit, &btnExit, &TfrmTarnevik::btnExitClick},
    };
    for (const auto &b : buttons)
        *b.Button = MakeButton(QLatin1String(b.Name), QString::fromUtf8(b.Hint), b.Geometry, b.Glyph, b.Handler);

    lbxHolidays = new THolidayListBox(paMain);
    lbxHolidays->setObjectName(QStringLiteral("lbxHolidays"));
    lbxHolidays->setGeometry(12, 405, 454, 101);
    lbxHolidays->SetColumns(3);
    lbxHolidays->SetItemHeight(14);
    SetColours(lbxHolidays, Cream, Qt::black);
    // The selection on the cream too: a theme's own pair may be too faint for small text.
    QPalette selection = lbxHolidays->palette();
    selection.setColor(QPalette::Highlight, Navy);
    selection.setColor(QPalette::HighlightedText, Qt::white);
    lbxHolidays->setPalette(selection);
    connect(lbxHolidays, &THolidayListBox::MouseDown, this, &TfrmTarnevik::lbxHolidaysMouseDown);
    // A key that moves the selection acts as a click on the entry it reached.
    connect(lbxHolidays, &THolidayListBox::KeySelect, this, [this](int index) {
        lbxHolidaysMouseDown(Qt::LeftButton, Qt::NoModifier, lbxHolidays->ItemRect(index).center());
    });

    auto *clockPanel = new QFrame(paMain);
    clockPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    clockPanel->setLineWidth(2);
    paClock = clockPanel;
    paClock->setObjectName(QStringLiteral("paClock"));
    paClock->setGeometry(470, 405, 80, 81);
    // The clock fills the panel inside its bevel.
    Clock = new TClock(paClock);
    Clock->setObjectName(QStringLiteral("Clock"));
    Clock->setGeometry(paClock->contentsRect());
    Clock->SetClkMarkColor(Navy);
    Clock->SetClkFaceColor(Cream);
    Clock->SetMinuThick(2);
    Clock->SetHourThick(4);
    Clock->SetSecArrow(true);

    btnTime = new QPushButton(QStringLiteral("Weltzeit"), paMain);
    btnTime->setObjectName(QStringLiteral("btnTime"));
    btnTime->setGeometry(470, 486, 81, 20);
    btnTime->setFocusPolicy(Qt::StrongFocus);
    connect(btnTime, &QPushButton::clicked, this, &TfrmTarnevik::btnTimeClick);

    paSunMoon = new QWidget(paContent);
    paSunMoon->setObjectName(QStringLiteral("paSunMoon"));
    paSunMoon->setGeometry(0, DesignHeight - PanelHeight, DesignWidth, PanelHeight);
    gbDay = new QGroupBox(paSunMoon);
    gbDay->setObjectName(QStringLiteral("gbDay"));
    gbDay->setGeometry(0, 0, DesignWidth, PanelHeight);
    // The caption sits on the frame line, inset from the window's edge, as group boxes do.
    gbDay->setStyleSheet(QStringLiteral(
        "QGroupBox#gbDay { border: 1px solid palette(mid); border-radius: 2px; margin: 6px 4px 2px 4px; }"
        "QGroupBox#gbDay::title { subcontrol-origin: margin; left: 10px; top: -1px; padding: 0 3px; }"));
    QFont bold = font();
    bold.setBold(true);
    gbDay->setFont(bold);
    QFont plain = font();
    plain.setBold(false);
    const auto child = [plain](auto *w, const QString &name, const QRect &r) {
        w->setObjectName(name);
        w->setGeometry(r);
        w->setFont(plain);
        return w;
    };
    laSun = child(new QLabel(QStringLiteral("Sonne:"), gbDay), QStringLiteral("laSun"), QRect(32, 23, 40, 16));
    edSun = child(new QLineEdit(gbDay), QStringLiteral("edSun"), QRect(75, 20, 156, 21));
    laMoon = child(new QLabel(QStringLiteral("Mond:"), gbDay), QStringLiteral("laMoon"), QRect(256, 23, 34, 16));
    edMoon = child(new QLineEdit(gbDay), QStringLiteral("edMoon"), QRect(290, 20, 156, 21));
    imgMoonPhase = child(new QLabel(gbDay), QStringLiteral("imgMoonPhase"), QRect(455, 19, 22, 22));
    laSunSign = child(new QLabel(QStringLiteral("Sternbild:"), gbDay), QStringLiteral("laSunSign"), QRect(510, 23, 54, 16));
    imgSunSign = child(new QLabel(gbDay), QStringLiteral("imgSunSign"), QRect(565, 14, 32, 32));
    for (QLineEdit *e : {edSun, edMoon}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    imgSunSign->setScaledContents(true);

    // Day names next to the mouse, in the grids' font on the tip colour.
    HintWin = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    HintWin->setObjectName(QStringLiteral("HintWin"));
    HintWin->setFrameStyle(QFrame::Box | QFrame::Plain);
    HintWin->setAlignment(Qt::AlignCenter);
    HintWin->setPalette(QToolTip::palette());
    HintWin->setAutoFillBackground(true);
    HintWin->hide();

    // Tab walks in reading order: the button column, then the bottom row from the left. The
    // year edit and the grids have no tab stop; the shortcuts lead to the grids.
    QWidget *order[] = {btnYPMinus, btnQMinus, btnToday, btnQPlus, btnYPlus, btnPrint, btnCalc, bbSettings,
                        lbxHolidays, btnTime, btnInfo, btnExit};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    CreateShortcuts();
}

void TfrmTarnevik::CreateShortcuts()
{
    // Each key does what its button does. A focused edit that needs a key keeps it: Qt asks
    // the focus widget first.
    const auto add = [this](const QKeySequence &keys, QPushButton *button) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this, button] {
            // As with a click on the button, a year typed but not confirmed is taken first.
            if (edJahr->hasFocus())
                edJahrExit();
            button->click();
            // Today's key also takes the keyboard to today's cell.
            if (button == btnToday)
                if (TQorCalendar *grid = GridOf(FShowDate)) {
                    grid->MoveToDate(FShowDate);
                    grid->setFocus(Qt::ShortcutFocusReason);
                }
        });
    };
    add(QKeySequence(Qt::Key_PageUp), btnQMinus);
    add(QKeySequence(Qt::Key_PageDown), btnQPlus);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageUp), btnYPMinus);
    add(QKeySequence(Qt::CTRL | Qt::Key_PageDown), btnYPlus);
    add(QKeySequence(Qt::CTRL | Qt::Key_Home), btnToday);
    add(QKeySequence(Qt::CTRL | Qt::Key_P), btnPrint);
    add(QKeySequence(Qt::CTRL | Qt::Key_E), bbSettings);
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), btnExit);
    // The grids have no tab stop; this key takes the keyboard into them, to the shown day,
    // or to the first day of the half year when that day is not in view.
    auto *toGrid = new QShortcut(GridKey, this);
    toGrid->setObjectName(QStringLiteral("scGrid"));
    connect(toGrid, &QShortcut::activated, this, [this] {
        if (edJahr->hasFocus())
            edJahrExit();
        TDateTime day = FShowDate;
        TQorCalendar *grid = GridOf(day);
        if (!grid) {
            grid = QorCalendar[0];
            day = double(dt::DaySerial(grid->Year(), grid->Month(), 1));
        }
        grid->MoveToDate(day);
        grid->setFocus(Qt::ShortcutFocusReason);
    });
}

void TfrmTarnevik::ApplyPanelVisibility()
{
    const bool visible = HasOption(FSettings.Config.Options, toSunMoon);
    paSunMoon->setVisible(visible);
    SetContentSize(QSize(DesignWidth, visible ? FDefHgt : FDefHgt - PanelHeight));
    // Grown by the panel, the window may no longer fit where it is.
    FitIntoWorkArea();
}

void TfrmTarnevik::SetContentSize(const QSize &content)
{
    paContent->setFixedSize(content);
    QSize shown = content;
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QSize room = s->availableGeometry().size().shrunkBy(WindowFrame(this));
        // A scroll bar takes room from the other direction.
        const int bar = sbMain->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sbMain);
        if (shown.height() > room.height())
            shown.rwidth() += bar;
        if (shown.width() > room.width())
            shown.rheight() += bar;
        shown = shown.boundedTo(room).expandedTo(QSize(160, 120));
    }
    setFixedSize(shown);
    sbMain->setGeometry(rect());
}

void TfrmTarnevik::ShowForm()
{
    ApplyPanelVisibility();
    const TTarnevikOptions options = FSettings.Config.Options;
    rulefile::InitData(*FHolidayCalendar, FSettingsFile->Ini(), HasOption(options, toSeasons), HasOption(options, toMoonCycles),
                               hvHoliday);
    // The window writes its rules with every write of the file: it need not hold them twice.
    FSettingsFile->DropRuleSections();
#if defined(__GLIBC__)
    // Reading a large file leaves its many small blocks freed inside the heap: the pages go
    // back to the system instead of staying with the window for the whole run.
    malloc_trim(0);
#endif
    if (!FSettingsFile->LoadError().isEmpty())
        ErrorDialog(FSettingsFile->LoadError() + QStringLiteral("\nEinstellungen und Termine werden in dieser Sitzung nicht gespeichert."));
    // Newer shipped holidays reach the user's rules; told once, as the merged version is saved.
    const QStringList changes = MergeShippedRules(*FHolidayCalendar);
    if (!changes.isEmpty())
        FPublisher->Changed();
    FListTag = 0;
    // Without a notification area a hidden window could not be reached: show it instead.
    if (FInAuto && HasOption(options, toSystray) && UserQueries().TrayAvailable()) {
        AddTrayIcon();
        FInSystray = true;
        ShowHalfYear(FFirstMonth, FYear);
    } else {
        FInSystray = false;
        show();
    }
    if (!changes.isEmpty())
        InfoDialog(QStringLiteral("Feiertage aktualisiert"),
                   QStringLiteral("Die mitgelieferten Feiertage wurden auf den neuen Stand gebracht. "
                                  "Eigene Termine, Umbenennungen, Löschungen und die Auswahl, was angezeigt "
                                  "wird, bleiben erhalten.\n\n")
                       + changes.join(u'\n'));
    // The subscriptions' last good copies now, fresher ones when they come; checked again
    // every hour while the program runs.
    LoadSubscriptionRules(*FHolidayCalendar, FSettings.Subscriptions);
    FFeeds = new TFeedFetcher(this);
    connect(FFeeds, &TFeedFetcher::finished, this, &TfrmTarnevik::FeedFinished);
    auto *feedTimer = new QTimer(this);
    feedTimer->setInterval(3600 * 1000);
    connect(feedTimer, &QTimer::timeout, this, &TfrmTarnevik::RefreshDueSubscriptions);
    feedTimer->start();
    RefreshDueSubscriptions();
    if (!FStartOpen.isEmpty())
        OpenItems(std::exchange(FStartOpen, {}));
    CheckReminders();
}

void TfrmTarnevik::RefreshDueSubscriptions()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const TSubscription &s : FSettings.Subscriptions)
        if (s.Active && FeedDue(s, ReadFeedState(s), now))
            FFeeds->Refresh(s);
}

void TfrmTarnevik::FeedFinished(const TSubscription &s, const TFeedOutcome &outcome)
{
    // Removed in the settings while its refresh ran: what the refresh wrote goes too.
    if (std::none_of(FSettings.Subscriptions.begin(), FSettings.Subscriptions.end(),
                     [&](const TSubscription &known) { return known.Url == s.Url; })) {
        RemoveFeedCache(s);
        return;
    }
    if (outcome.Result == frUpdated) {
        LoadSubscriptionRules(*FHolidayCalendar, FSettings.Subscriptions);
        RepaintAll();
        if (FSettings.Publish.Subscriptions)
            FPublisher->Changed();
    } else if (outcome.Result == frFailed && outcome.Tell) {
        // Not modal: a refresh in the background must not stop the user.
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Abonnement nicht erneuert"),
                                    QStringLiteral("Das Abonnement „%1“ konnte nicht erneuert werden; es bleibt beim "
                                                   "letzten geladenen Stand.\n\n%2")
                                        .arg(s.Name, outcome.Error),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("FeedFailedBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    }
}

void TfrmTarnevik::RepaintAll()
{
    FListTag = 0;
    ShowHalfYearOf(FShowDate);
    UpdateTrayToolTip();
    for (TQorCalendar *grid : QorCalendar)
        grid->update();
    update();
}

void TfrmTarnevik::Subscribe(const QString &url)
{
    TSubscription s;
    QString error;
    if (!CheckSubscriptionUrl(url, s.Url, error)) {
        ErrorDialog(error);
        return;
    }
    for (const TSubscription &known : FSettings.Subscriptions)
        if (known.Url == s.Url) {
            InfoDialog(QString(), QStringLiteral("„%1“ ist schon abonniert (als „%2“).").arg(s.Url, known.Name));
            return;
        }
    bool ok = false;
    s.Name = QInputDialog::getText(this, QStringLiteral("Kalender abonnieren"),
                                   QStringLiteral("%1\n\nName des Abonnements:").arg(s.Url), QLineEdit::Normal,
                                   QUrl(s.Url).host(), &ok).trimmed();
    if (!ok)
        return;
    if (s.Name.isEmpty())
        s.Name = QUrl(s.Url).host();
    TFeedFetcher first;
    const TFeedOutcome o = first.RefreshNow(s);
    if (o.Result == frFailed) {
        RemoveFeedCache(s);  // no state of a subscription that never was
        ErrorDialog(QStringLiteral("„%1“ wurde nicht abonniert:\n%2").arg(s.Url, o.Error));
        return;
    }
    FSettings.Subscriptions.push_back(s);
    LoadSubscriptionRules(*FHolidayCalendar, FSettings.Subscriptions);
    RepaintAll();
    InfoDialog(QStringLiteral("Kalender abonniert"), QStringLiteral("„%1“: %2 Termine geladen.").arg(s.Name).arg(o.Events));
}

void TfrmTarnevik::OpenItems(const QStringList &items)
{
    FPendingOpen += items;
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(500, this, [this] { OpenItems({}); });
        return;
    }
    bool changed = false;
    for (const QString &item : std::exchange(FPendingOpen, {})) {
        if (item.contains(QStringLiteral("://"))) {
            Subscribe(item);
            continue;
        }
        if (!QFileInfo(item).isFile()) {
            ErrorDialog(QStringLiteral("„%1“ ist keine Datei und kann nicht importiert werden.").arg(item));
            continue;
        }
        if (!IsIcsFile(item)) {
            ErrorDialog(QStringLiteral("„%1“ ist keine iCalendar-Datei (BEGIN:VCALENDAR fehlt).").arg(item));
            continue;
        }
        changed = ImportIcsFile(this, *FHolidayCalendar, item) || changed;
    }
    if (changed)
        RepaintAll();
}

void TfrmTarnevik::FitIntoWorkArea()
{
    // A window that does not fit below and right of its place moves up and left as far as the
    // work area allows; where it is larger, its title bar and left edge stay on the screen.
    if (!windowHandle())
        create();
    // The window manager tells the frame only once the window is shown; until then a title
    // bar of common height is assumed.
    const QMargins frame = WindowFrame(this);
    const QSize outer = size().grownBy(frame);
    const QPoint at = pos();
    QScreen *s = QGuiApplication::screenAt(at + QPoint(outer.width() / 2, frame.top() / 2));
    if (!s)
        s = MonitorFromPoint(at);
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    int x = at.x(), y = at.y();
    if (x + outer.width() > work.x() + work.width())
        x = std::max(work.x() + work.width() - outer.width(), work.x());
    if (y + outer.height() > work.y() + work.height())
        y = std::max(work.y() + work.height() - outer.height(), work.y());
    move(x, y);
}

void TfrmTarnevik::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring from minimised is no new showing; the list keeps where the user scrolled it.
    if (event->spontaneous())
        return;
    HintWin->setFont(QorCalendar[0]->font());
    ShowHalfYear(FFirstMonth, FYear);
}

// ---------------------------------------------------------------- view

void TfrmTarnevik::ShowHalfYear(int month, int year)
{
    year = std::clamp(year, dt::MinYear, dt::MaxYear);
    // The second row must stay within the last year the calendar knows.
    if (year == dt::MaxYear)
        month = std::min(month, 7);
    FYear = year;
    FFirstMonth = month;
    RefreshHolidayList(year);
    edJahr->SetValue(year);
    // The second row begins three months on, in the next year after October.
    const bool wraps = month + 3 > 12;
    for (int i = 0; i < 6; ++i) {
        const bool second = i >= 3;
        const int m = (second ? (wraps ? 1 : month + 3) : month) + i % 3;
        QorCalendar[i]->SetYear(second && wraps ? year + 1 : year);
        QorCalendar[i]->SetMonth(m);
        panMonth[i]->setText(loc::LongMonthName(m));
    }
    ScrollListToShownMonth();
    ShowDayInfo();
    // A hint left up under a resting mouse named the day that was there before the step.
    if (HintWin->isVisible() && FHintGrid)
        QorCalendarMouseMove(FHintGrid, FHintAt.x(), FHintAt.y());
}

void TfrmTarnevik::ShowHalfYearOf(TDateTime date)
{
    const dt::TYmd d = dt::DecodeDate(date);
    ShowHalfYear((d.Month - 1) / 3 * 3 + 1, d.Year);
}

void TfrmTarnevik::SetGridMarks(TDateTime date)
{
    for (TQorCalendar *grid : QorCalendar)
        grid->SetMarkDate(date);
}

void TfrmTarnevik::RefreshHolidayList(int year)
{
    if (FListTag == year)
        return;
    FListTag = year;
    const int selected = lbxHolidays->ItemIndex();
    auto entries = std::make_shared<const QVector<TYearListEntry>>(BuildYearEntries(*FHolidayCalendar, year));
    QVector<int64_t> days;
    days.reserve(entries->size());
    FListRules.clear();
    FListRules.reserve(entries->size());
    for (const TYearListEntry &e : *entries) {
        days.push_back(e.DaySerial);
        FListRules.push_back(e.Rule);
    }
    // The rules as listed: a shared copy, which a later change to the rules leaves as it was.
    lbxHolidays->SetItems(std::move(days), [entries, rules = FHolidayCalendar->Holidays()](int i) {
        return YearListText(rules, (*entries)[i]);
    });
    lbxHolidays->SetItemIndex(selected);
    for (TQorCalendar *grid : QorCalendar)
        grid->update();
}

void TfrmTarnevik::ScrollListToShownMonth()
{
    const int rows = lbxHolidays->Rows();
    const int64_t first = dt::DaySerial(FYear, FFirstMonth, 1);
    // The list runs by date: the first entry after the first shown day, found by halving.
    int lo = 0, hi = lbxHolidays->Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (lbxHolidays->Object(mid) > first)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo < lbxHolidays->Count())
        lbxHolidays->SetTopIndex(rows * (lo / rows));
}

void TfrmTarnevik::ShowDayInfo()
{
    if (!HasOption(FSettings.Config.Options, toSunMoon))
        return;
    const TPosInfo &pos = FSettings.Config.Pos;
    const TDayInfoShown shown{FShowDate, pos, devicePixelRatioF()};
    if (shown == FDayInfoShown)
        return;
    FDayInfoShown = shown;
    QString caption = !pos.LocName.isEmpty()
        ? QStringLiteral("Angaben für ") + pos.LocName
        : QStringLiteral("Ort: ") + AngleToStr(afDecMinutes, 6, 3, loc::DecimalSeparator, pos.Latitude) + u'/'
            + AngleToStr(afDecMinutes, 6, 3, loc::DecimalSeparator, pos.Longitude);
    caption += QStringLiteral(" am ") + loc::FormatShortDate(FShowDate);
    gbDay->setTitle(caption);

    QString sun, moon;
    uint8_t sign = 0;
    astro::TLunarPhase phase = astro::lpNewMoon;
    astro::DaySummary(pos, sun, moon, FShowDate, sign, phase);
    edSun->setText(sun);
    edMoon->setText(moon);
    imgSunSign->clear();
    imgMoonPhase->clear();
    const qreal dpr = devicePixelRatioF();
    imgSunSign->setPixmap(StarSignPicture(sign, dpr));
    imgSunSign->setToolTip(astro::StarSignName(sign));
    // The yellow ground is the printout's key colour; the window shows the moon on its own.
    imgMoonPhase->setPixmap(MoonPhasePicture(int(phase), dpr, false));
    imgMoonPhase->setToolTip(astro::LunarPhaseName(phase));
    DescribeDay();
}

// ---------------------------------------------------------------- navigation

void TfrmTarnevik::btnQPlusClick()
{
    if (FFirstMonth > 9) {
        ++FYear;
        FFirstMonth = 1;
    } else {
        FFirstMonth += 3;
    }
    ShowHalfYear(FFirstMonth, FYear);
}

void TfrmTarnevik::btnQMinusClick()
{
    if (FFirstMonth < 4) {
        if (FYear <= dt::MinYear)
            return;
        --FYear;
        FFirstMonth = 10;
    } else {
        FFirstMonth -= 3;
    }
    ShowHalfYear(FFirstMonth, FYear);
}

void TfrmTarnevik::btnYPlusClick()
{
    ShowHalfYear(FFirstMonth, std::min(FYear + 1, dt::MaxYear));
}

void TfrmTarnevik::btnYPMinusClick()
{
    ShowHalfYear(FFirstMonth, std::max(FYear - 1, dt::MinYear));
}

void TfrmTarnevik::btnTodayClick()
{
    FShowDate = dt::Today();
    ShowHalfYearOf(FShowDate);
}

void TfrmTarnevik::udJahrClick()
{
    // An emptied edit is no year 0: the shown year stays and is written back.
    const QString typed = edJahr->text().trimmed();
    if (typed.isEmpty() || typed == u"+" || typed == u"-") {
        ShowHalfYear(FFirstMonth, FYear);
        return;
    }
    ShowHalfYear(FFirstMonth, int(std::clamp<int64_t>(edJahr->Value(), dt::MinYear, dt::MaxYear)));
}

void TfrmTarnevik::edJahrExit()
{
    // Moving the focus away fires the exit once more; one round is enough.
    if (FInYearExit)
        return;
    FInYearExit = true;
    udJahrClick();
    btnQPlus->setFocus(Qt::TabFocusReason);
    FInYearExit = false;
}

void TfrmTarnevik::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        if (event->phase() == Qt::ScrollEnd)
            FWheelDelta = 0;
        event->ignore();
        return;
    }
    // Fine-grained wheels and touchpads send parts of a notch; one step a whole notch.
    if ((delta < 0) != (FWheelDelta < 0))
        FWheelDelta = 0;
    FWheelDelta += delta;
    const QPoint at = lbxHolidays->mapFromGlobal(event->globalPosition().toPoint());
    const bool overList = lbxHolidays->rect().contains(at);
    while (std::abs(FWheelDelta) >= QWheelEvent::DefaultDeltasPerStep) {
        const bool down = FWheelDelta < 0;
        FWheelDelta += down ? QWheelEvent::DefaultDeltasPerStep : -QWheelEvent::DefaultDeltasPerStep;
        if (overList) {
            const int rows = lbxHolidays->Rows();
            const int top = lbxHolidays->TopIndex();
            if (down && top + rows < lbxHolidays->Count() - 1)
                lbxHolidays->SetTopIndex(top + rows);
            else if (!down && top >= rows)
                lbxHolidays->SetTopIndex(top - rows);
        } else if (down) {
            btnQPlusClick();
        } else {
            btnQMinusClick();
        }
    }
    event->accept();
}

// ---------------------------------------------------------------- grids and list

void TfrmTarnevik::QorCalendarSelectCell(TQorCalendar *grid, int col, int row)
{
    if (row < 1)
        return;
    const TDateTime date = grid->GetCellDate(col, row);
    FShowDate = date;
    // Only the list's entry of this very day counts: the same name in the listed year may
    // belong to another date (Karfreitag of the next year), and a range of the year before
    // has no entry of its own here.
    int found = -1;
    const TDayEntries entries = dt::MonthOf(date) == grid->Month() ? FHolidayCalendar->Days().EntriesOn(date, ListedViews) : TDayEntries();
    if (!entries.isEmpty() && entries.front().Year == FListTag) {
        const TDayEntry &e = entries.front();
        // The list names a range on the first of its days within the year, a weekly rule on
        // its first day.
        int64_t listed = e.Row >= 0 ? dt::WholeDays(FHolidayCalendar->Days().Dates()[e.Row].Date) : e.First;
        if (e.Rule->Mult < 0 && e.Rule->HType != htWeek)
            listed = std::max(e.First, dt::DaySerial(FListTag, 1, 1));
        for (int i = 0; i < lbxHolidays->Count(); ++i)
            if (lbxHolidays->Object(i) == listed && i < FListRules.size()
                && (e.Index >= 0 ? FListRules[i] == e.Index
                                 : FListRules[i] < 0 && lbxHolidays->Text(i).startsWith(e.Rule->Name + QStringLiteral(":  ")))) {
                found = i;
                break;
            }
    }
    lbxHolidays->SetItemIndex(found);
    if (found >= 0) {
        FLastHolIndex = found;
        lbxHolidays->MakeVisible(found);
    }
    ShowDayInfo();
}

TQorCalendar *TfrmTarnevik::GridOf(TDateTime date) const
{
    const dt::TYmd d = dt::DecodeDate(date);
    for (TQorCalendar *grid : QorCalendar)
        if (grid->Year() == d.Year && grid->Month() == d.Month)
            return grid;
    return nullptr;
}

bool TfrmTarnevik::QorCalendarStepOut(TDateTime date)
{
    // The keys walk on into the grid of the day's month; past the half year the view moves
    // a quarter that way, as the buttons do, so the day just left stays in sight.
    if (date < double(dt::DaySerial(dt::MinYear, 1, 1)) || date > double(dt::DaySerial(dt::MaxYear, 12, 31)))
        return true;
    TQorCalendar *grid = GridOf(date);
    if (!grid) {
        if (date < double(dt::DaySerial(FYear, FFirstMonth, 1)))
            btnQMinusClick();
        else
            btnQPlusClick();
        grid = GridOf(date);
    }
    if (grid) {
        grid->setFocus(Qt::OtherFocusReason);
        grid->SelectDate(date);
    }
    return true;
}

void TfrmTarnevik::QorCalendarMouseMove(TQorCalendar *grid, int x, int y)
{
    int col = 0, row = 0;
    QString text;
    if (grid->MouseToCell(x, y, col, row)) {
        const TDateTime date = grid->GetCellDate(col, row);
        if (row >= 1 && dt::MonthOf(date) == grid->Month()) {
            // The marked day shows what marked it; every other day its names.
            if (!FMarkHint.isEmpty() && grid->MarkDate() != 0 && dt::WholeDays(date) == dt::WholeDays(grid->MarkDate()))
                text = FMarkHint;
            else
                text = FHolidayCalendar->Days().GetHolidayNames(date, AllHolidayTypes).trimmed();
        }
    }
    if (text.isEmpty()) {
        HideHint();
        return;
    }
    FHintGrid = grid;
    FHintAt = QPoint(x, y);
    const QPoint screen = grid->mapToGlobal(QPoint(x, y));
    const QFontMetrics hint(HintWin->font());
    const QFontMetrics gridFont(grid->font());
    HintWin->setText(text);
    HintWin->setGeometry(screen.x(), screen.y() - 20, hint.horizontalAdvance(text) + 10, gridFont.height() + 2);
    HintWin->show();
}

void TfrmTarnevik::HideHint()
{
    HintWin->hide();
}

void TfrmTarnevik::mouseMoveEvent(QMouseEvent *event)
{
    HideHint();
    QWidget::mouseMoveEvent(event);
}

bool TfrmTarnevik::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a grid straight out of the window must not leave its names standing.
    if (event->type() == QEvent::Leave)
        HideHint();
    return QWidget::eventFilter(watched, event);
}

void TfrmTarnevik::lbxHolidaysMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos)
{
    Q_UNUSED(button);  // every button acts; only the left one moves the list's selection
    const int i = lbxHolidays->ItemAtPos(pos);
    if (i < 0) {
        lbxHolidays->SetItemIndex(-1);
        SetGridMarks(0);
        FShowDate = dt::Today();
        ShowHalfYearOf(FShowDate);
    } else if (i == FLastHolIndex && lbxHolidays->IndexBeforePress() == i) {
        // Only an entry that is still selected is "the same again"; a cleared selection makes
        // the next click select it anew.
        lbxHolidays->SetItemIndex(-1);
        SetGridMarks(0);
        ShowHalfYear(FFirstMonth, FYear);
    } else {
        const int64_t d = lbxHolidays->Object(i);
        const int m = dt::MonthOf(double(d));
        if (m < FFirstMonth || m > FFirstMonth + 5)
            FFirstMonth = (m - 1) / 3 * 3 + 1;
        SetGridMarks(double(d));
        ShowHalfYear(FFirstMonth, FYear);
    }
    // Only a click on an entry names a rule; below the entries there is none to edit.
    if (i >= 0 && (modifiers & Qt::ControlModifier)) {
        // The list shows names without their state codes; the editor knows the rule by its own.
        const int rule = i < FListRules.size() ? FListRules[i] : -1;
        QString name = rule >= 0 ? FHolidayCalendar->Holiday(rule).Name : lbxHolidays->Text(i).section(u':', 0, 0);
        if (EditHolidayDialog()->Execute(*FHolidayCalendar, name)) {
            FPublisher->Changed();
            lbxHolidays->SetItemIndex(-1);
            SetGridMarks(0);
            FListTag = 0;
            ShowHalfYearOf(FShowDate);
            UpdateTrayToolTip();
            for (TQorCalendar *grid : QorCalendar)
                grid->update();
        }
    }
    FLastHolIndex = lbxHolidays->ItemIndex();
    // Turning the half year scrolls the list to its first month; the chosen entry stays in view.
    lbxHolidays->MakeVisible(lbxHolidays->ItemIndex());
}

// ---------------------------------------------------------------- dialogs

void TfrmTarnevik::btnTimeClick()
{
    if (!FTimeZoneDialog)
        FTimeZoneDialog = new TTimeZoneDialog(this);
    // The place's own clock where it has a zone, as its day times; else the computer's.
    const QTimeZone place = astro::PlaceZone(FSettings.Config.Pos);
    FTimeZoneDialog->SetLocalZone(place);
    int zone = 0;
    int dlBias = 0;
    TTimeZoneDialog::GetLocalZone(FTimeZoneDialog->LocalZone(), dt::NowUtc(), zone, dlBias);
    FTimeZoneDialog->Execute(zone, dlBias);
}

void TfrmTarnevik::btnCalcClick()
{
    HideHint();
    if (!FDateCalcDialog)
        FDateCalcDialog = new TDateCalcDialog(this);
    TDateTime date = FShowDate;
    QString hint = FMarkHint;
    if (!FDateCalcDialog->Execute(date, hint))
        return;
    // The result shows in its half year, marked, with what marked it as the day's hint.
    FShowDate = date;
    FMarkHint = hint;
    ShowHalfYearOf(FShowDate);
    SetGridMarks(FShowDate);
}

void TfrmTarnevik::btnPrintClick()
{
    // The pages need the printed year in the date table; the shown half year has it already.
    FHolidayCalendar->ChangeYear(FYear);
    FPrintPreview->Execute(FYear, *FHolidayCalendar);
    // Taken back after every showing; written at close with everything else.
    FSettings.Print = FPrintPreview->Settings();
}

TEditHolidayDialog *TfrmTarnevik::EditHolidayDialog()
{
    if (!FEditHolidayDialog)
        FEditHolidayDialog = new TEditHolidayDialog(this);
    return FEditHolidayDialog;
}

void TfrmTarnevik::btnSettingsClick()
{
    HideHint();
    if (!FSettingsDialog) {
        FSettingsDialog = new TTarnevikSettingsDialog(this);
        FSettingsDialog->SetEditHolidayDialog(EditHolidayDialog());
        FSettingsDialog->SetPublisher(FPublisher);
    }
    TSettings edited = FSettings;
    if (!FSettingsDialog->Execute(edited, *FHolidayCalendar))
        return;
    FSettings = edited;
    FPublisher->SetSettings(FSettings.Publish);
    FPublisher->Changed();
    ApplyPanelVisibility();
    FListTag = 0;
    ShowHalfYearOf(FShowDate);
    UpdateAutostart();
    UpdateTrayToolTip();
    for (TQorCalendar *grid : QorCalendar)
        grid->update();
    update();
}

void TfrmTarnevik::btnInfoClick()
{
    // The version as --version and the tray's tooltip give it, without the build number.
    const QString contact = ContactAddress();
    const QString text = FVersInfo.InternalName + QStringLiteral(" (") + FVersInfo.Comment + QStringLiteral(") - ")
        + FProgVersDate + QStringLiteral("\r\n") + FVersInfo.Copyright + QStringLiteral("\r\n")
        + (contact.isEmpty() ? QString() : QStringLiteral("E-Mail: ") + contact + QStringLiteral("\r\n"))
        + QStringLiteral("Sonne und Mond nach Jean Meeus, „Astronomical Algorithms“\r\n")
        + QStringLiteral("Auf- und Untergänge nach dem „Almanac for Computers“ des U.S. Naval Observatory\r\n")
        + QStringLiteral("Osterdatum nach der Gaußschen Osterformel in der Form von Lichtenberg\r\n")
        + QStringLiteral("Ortsliste nach GeoNames (www.geonames.org), Lizenz CC BY 4.0\r\n")
        + LicenceLine() + QStringLiteral(".\r\n") + WarrantyLine() + QStringLiteral("\r\n") + LicenceTextLine();
    InfoDialog(QString(), text);
}

// ---------------------------------------------------------------- ending, tray, autostart

bool TfrmTarnevik::WriteSettings(QString *error)
{
    // Wayland tells no position: the stored one stays as it was.
    if (WindowPositionsKnown()) {
        FSettings.Config.Top = pos().y();
        FSettings.Config.Left = pos().x();
    }
    const bool written = FSettingsFile->Write(FSettings, FHolidayCalendar.get(), error);
#if defined(__GLIBC__)
    // The rule sections written and let go again leave their blocks freed inside the heap.
    malloc_trim(0);
#endif
    return written;
}

bool TfrmTarnevik::FormClose()
{
    // What changed since the last publishing reaches the server before the end, if it answers
    // soon; otherwise the next run finishes it.
    FPublisher->PublishAndWait(8000);
    QString error;
    // A file that was not read is not replaced.
    if (FSettingsFile->LoadError().isEmpty() && !WriteSettings(&error)) {
        if (FLoggingOut) {
            // Nobody can answer a box now, and a box would hold the logout: the old file stays,
            // the state of this run goes where the next start finds it.
            const QString recovery = RecoveryFileName(IniName());
            // The user's rules are no one else's business: the folder is the user's alone.
            QDir().mkpath(QFileInfo(paths::StateFolder()).path());
            ::mkdir(QFile::encodeName(paths::StateFolder()).constData(), 0700);
            QString why;
            if (FSettingsFile->WriteCopy(recovery, &why))
                qWarning("Tarnevik: %s konnte nicht geschrieben werden (%s); gesichert in %s.",
                         qPrintable(IniName()), qPrintable(error), qPrintable(recovery));
            else
                qWarning("Tarnevik: %s konnte nicht geschrieben werden (%s), %s auch nicht (%s).",
                         qPrintable(IniName()), qPrintable(error), qPrintable(recovery), qPrintable(why));
        } else if (!ConfirmDialogDefault(
                QStringLiteral("Einstellungen und Termine konnten nicht in die Datei „%1“ geschrieben werden:\n%2\n\n"
                               "Die bisherige Datei ist unverändert. Trotzdem beenden?")
                    .arg(IniName(), error),
                QMessageBox::No)) {
            // Closing anyway would lose the rules of this run without the user knowing.
            return false;
        }
    }
    RemoveTrayIcon();
    UpdateAutostart();
    return true;
}

bool TfrmTarnevik::CloseForLogout()
{
    FLoggingOut = true;
    return close();
}

QString TfrmTarnevik::RecoveryFileName(const QString &iniName)
{
    // One file per INI file, named by its path, so that another INI file's state is never
    // offered for this one.
    const QByteArray path = QFile::encodeName(QFileInfo(iniName).absoluteFilePath());
    return paths::StateFolder() + QStringLiteral("/wiederherstellung-")
        + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16))
        + QStringLiteral(".ini");
}

void TfrmTarnevik::OfferRecovery(const QString &iniName)
{
    const QString recovery = RecoveryFileName(iniName);
    QByteArray bytes;
    QString error;
    if (!TIniFile::ReadFileBytes(recovery, bytes, error)) {
        if (!error.isEmpty())
            ErrorDialog(error);
        return;
    }
    if (!ConfirmDialogDefault(
            QStringLiteral("Beim letzten Beenden konnten Einstellungen und Termine nicht in die Datei „%1“ "
                           "geschrieben werden. Sie wurden in „%2“ gesichert.\n\n"
                           "Die Sicherung jetzt übernehmen? Mit „Nein“ wird sie gelöscht, und es gilt die "
                           "Datei, wie sie ist.")
                .arg(QDir::toNativeSeparators(iniName), QDir::toNativeSeparators(recovery)),
            QMessageBox::Yes)) {
        QFile::remove(recovery);
        return;
    }
    QDir().mkpath(QFileInfo(iniName).absolutePath());
    if (!files::WriteWholeFile(iniName, bytes, error)) {
        ErrorDialog(QStringLiteral("Die Sicherung konnte nicht in die Datei „%1“ übernommen werden: %2\n"
                                   "Sie bleibt erhalten und wird beim nächsten Start wieder angeboten.")
                        .arg(QDir::toNativeSeparators(iniName), error));
        return;
    }
    QFile::remove(recovery);
}

void TfrmTarnevik::closeEvent(QCloseEvent *event)
{
    HideHint();
    if (FClosing || FormClose()) {
        FClosing = true;
        event->accept();
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TfrmTarnevik::btnExitClick()
{
    if (HasOption(FSettings.Config.Options, toSystray) && UserQueries().TrayAvailable()) {
        QString error;
        if (FSettingsFile->LoadError().isEmpty() && !WriteSettings(&error))
            ErrorDialog(QStringLiteral("Die Einstellungen und Termine konnten nicht in die Datei „%1“ geschrieben werden:\n%2")
                            .arg(IniName(), error));
        if (!FInSystray)
            AddTrayIcon();
        FInSystray = true;
        HideHint();
        hide();
        return;
    }
    close();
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

void TfrmTarnevik::TarnevikItemClick()
{
    Activate();
}

void TfrmTarnevik::CloseItemClick()
{
    close();
}

void TfrmTarnevik::AddTrayIcon()
{
    if (!FTrayIcon) {
        FTrayIcon = new QSystemTrayIcon(ProgramIcon(), this);
        UpdateTrayToolTip();
        PopupMenu = new QMenu(this);
        PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
        PopupMenu->addAction(QStringLiteral("&Tarnevik"), this, &TfrmTarnevik::TarnevikItemClick)
            ->setObjectName(QStringLiteral("TarnevikItem"));
        PopupMenu->addSeparator();
        PopupMenu->addAction(QStringLiteral("&Beenden"), this, &TfrmTarnevik::CloseItemClick)
            ->setObjectName(QStringLiteral("CloseItem"));
        PopupMenu->addAction(QStringLiteral("&Abbrechen"))->setObjectName(QStringLiteral("Abbrechen1"));
        // A StatusNotifierItem host (KDE Plasma, GNOME's AppIndicator extension) shows only
        // a menu handed over through dbusmenu; it draws and places it itself, under Wayland
        // too. The XEmbed area keeps its own way: a menu only while the window is hidden.
        if (StatusNotifierWatcherPresent())
            FTrayIcon->setContextMenu(PopupMenu);
        connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                Activate();
            else if (r == QSystemTrayIcon::Context) {
                if (isVisible())
                    Activate();
                else
                    PopupMenu->popup(QCursor::pos());
            }
        });
    }
    FTrayIcon->show();
}

void TfrmTarnevik::UpdateTrayToolTip()
{
    if (FTrayIcon)
        FTrayIcon->setToolTip(FProgVersName + u'\n' + TodayTomorrowText(*FHolidayCalendar, FDayWatcher->Today()));
}

void TfrmTarnevik::DayChanged(int64_t today)
{
    for (TQorCalendar *grid : QorCalendar)
        grid->SetToday(double(today));
    UpdateTrayToolTip();
    CheckReminders();
}

void TfrmTarnevik::CheckReminders()
{
    const int64_t today = FDayWatcher->Today();
    const TReminders due = DueToday(*FHolidayCalendar, FSettings.Reminders, today);
    if (due.isEmpty())
        return;
    // Remembered before anything is shown, so that no later check, restart or second login
    // shows it again, even when this run ends before the user reads it.
    FSettings.Reminders.Shown = today;
    if (FSettingsFile->LoadError().isEmpty())
        WriteSettings();
    QStringList unsent;
    for (const TReminder &r : due) {
        const QString text = ReminderText(r);
        const dt::TYmd d = dt::DecodeDate(double(r.Day));
        const QString date = loc::LongDayName(dt::DayOfWeek(double(r.Day))) + QStringLiteral(", ")
            + QString::number(d.Day) + QStringLiteral(". ") + loc::LongMonthName(d.Month) + u' ' + QString::number(d.Year);
        if (!FNotifier->Notify(text, date, r.Day))
            unsent << text;
    }
    if (unsent.isEmpty())
        return;
    // A StatusNotifierItem's message goes to the notification service too, which just failed.
    if (FTrayIcon && FTrayIcon->isVisible() && !StatusNotifierWatcherPresent()) {
        FTrayIcon->showMessage(QStringLiteral("Erinnerung"), unsent.join(u'\n'), ProgramIcon());
        return;
    }
    // A box of an earlier day still open gets the new ones below; none waits for the user.
    if (FReminderBox) {
        FReminderBox->setText(FReminderBox->text() + u'\n' + unsent.join(u'\n'));
        return;
    }
    FReminderBox = InfoBoxModeless(QStringLiteral("Erinnerung"), unsent.join(u'\n'));
    FReminderBox->setObjectName(QStringLiteral("mbReminder"));
    // The names are the user's text, never markup.
    FReminderBox->setTextFormat(Qt::PlainText);
}

void TfrmTarnevik::ShowDay(TDateTime day)
{
    Activate();
    FShowDate = std::floor(day);
    ShowHalfYearOf(FShowDate);
    if (TQorCalendar *grid = GridOf(FShowDate)) {
        grid->MoveToDate(FShowDate);
        grid->setFocus(Qt::OtherFocusReason);
    }
    ShowDayInfo();
}

void TfrmTarnevik::RemoveTrayIcon()
{
    if (FTrayIcon)
        FTrayIcon->hide();
}

void TfrmTarnevik::UpdateAutostart()
{
    // The option of a file that was not read is the default, not the user's choice.
    if (!FSettingsFile->LoadError().isEmpty())
        return;
    UpdateAutostartLink(paths::GetSpecialFolderPath(7), FPrgName, QCoreApplication::applicationFilePath(),
                        FProgVersName, HasOption(FSettings.Config.Options, toAutostart), paths::GetSpecialFolderPath(26));
}
