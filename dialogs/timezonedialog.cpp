#include "dialogs/timezonedialog.h"

#include "controls/pictures.h"
#include "dialogs/dialoglayout.h"
#include "dialogs/userqueries.h"
#include "platform/datetime.h"
#include "platform/germanlocale.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

const std::array<TTimeZone, 24> TimeZones{{
    {-11, u"UTC-11", u"Midwayinseln"},
    {-10, u"Hawaii Std. Time (HST)", u"Honolulu"},
    {-9, u"Alaska Std. Time (AKST)", u"Anchorage"},
    {-8, u"Pacific Std. Time (PST)", u"Vancouver, Los Angeles"},
    {-7, u"Mountain Std. Time (MST)", u"Edmonton, Denver"},
    {-6, u"Central Std. Time (CST)", u"Winnipeg, Chicago, Dallas, Mexico"},
    {-5, u"Eastern Std. Time (EST)", u"Toronto, New York, Lima"},
    {-4, u"Atlantic Std. Time (AST)", u"Halifax, La Paz, Santiago"},
    {-3, u"Brasilia Time (BRT)", u"Grönland, Rio de Janeiro, Buenos Aires"},
    {-2, u"Fernando de Noronha Time (FNT)", u"Süg Georgien"},
    {-1, u"Azores Time (AZOT)", u"Azoren"},
    {0, u"Westeurop. Zeit (WEZ)", u"Island, London, Lissabon, Westafrika"},
    {1, u"Mitteleurop. Zeit (MEZ)", u"Paris, Berlin, Rom, Algerien, Zentralafrika"},
    {2, u"Osteurop. Zeit (EEZ)", u"Helsinki, Kiew, Athen, Istanbul, Süd-Afrika"},
    {3, u"Moskauer Zeit (MSK)", u"Moskau, Saudi-Arabien, Kenia"},
    {4, u"Samara Time (SAMT)", u"Georgien, Oman"},
    {5, u"Pakistan Time (PKT)", u"Perm, Islamabad"},
    {6, u"Novosibirsk Time (NOVT)", u"Omsk, Kasakstan, Indien(-0,5)"},
    {7, u"Indochina Time (ICT)", u"Thailand, Vietnam"},
    {8, u"China Std. Time (CST)", u"Peking, Malaysia, Perth"},
    {9, u"Japan Std. Time (JST)", u"Yakutsk, Tokio"},
    {10, u"East Austr. Time, (AET)", u"Wladiwostok, Sydney"},
    {11, u"Magadan Time (MAGT)", u"Kamtschatka"},
    {12, u"New Zealand Std. Time (NZST)", u"Marshall-Inseln, Wellington  "},
}};

const TTimeZone &TimeZoneRow(int zone)
{
    return TimeZones[size_t(std::clamp(zone, MinZone, MaxZone) - MinZone)];
}

QString ZoneDiffText(int offset)
{
    return QStringLiteral("UTC") + (offset > 0 ? u'+' : u'-') + QString::number(std::abs(offset));
}

namespace {

constexpr int BandWidth = 15;   // pixels per hour on the map
constexpr int StampTop = 2;     // the stamp leaves two rows free above and below

// The time of day of a moment as the locale's long time text.
QString TimeText(const QDateTime &moment)
{
    return loc::FormatLongTime(moment.time().msecsSinceStartOfDay() / dt::MSecsPerDay);
}

// A small filled triangle pointing left or right, sharp at 100 % and 200 %.
QIcon ArrowIcon(bool right)
{
    return SmallDrawnIcon(10, [right](QPainter &p) {
        QPainterPath path;
        if (right) {
            path.moveTo(2.5, 1);
            path.lineTo(8, 5);
            path.lineTo(2.5, 9);
        } else {
            path.moveTo(7.5, 1);
            path.lineTo(2, 5);
            path.lineTo(7.5, 9);
        }
        path.closeSubpath();
        p.fillPath(path, QColor(0, 0, 0x80));
    });
}

// One of the two arrow buttons under the offset text, its left edge at x.
QToolButton *ZoneButton(QWidget *parent, const QString &name, const QString &tip, bool up, int x)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setIcon(ArrowIcon(up));
    b->setIconSize(QSize(10, 10));
    b->setGeometry(x, 40, 23, 18);
    return b;
}

QLabel *TimePanel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *pnl = new QLabel(parent);
    pnl->setObjectName(name);
    pnl->setGeometry(geometry);
    pnl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl->setAlignment(Qt::AlignCenter);
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed")});
    f.setPixelSize(21);
    f.setBold(true);
    pnl->setFont(f);
    return pnl;
}

}  // namespace

// ---------------------------------------------------------------- map

TMapImage::TMapImage(QWidget *parent) : QWidget(parent)
{
    setFixedSize(MapWidth, MapHeight);
    LoadFor(1);
}

bool TMapImage::LoadFor(qreal dpr)
{
    const qreal want = dpr > 1 ? 2 : 1;
    if (want == FDpr)
        return false;
    FPlain = QImage(want > 1 ? QStringLiteral(":/worldmap/worldmap@2x.png") : QStringLiteral(":/worldmap/worldmap.png"))
                 .convertToFormat(QImage::Format_RGB32);
    FPlain.setDevicePixelRatio(want);
    FDpr = want;
    FStamps.clear();
    Compose();
    return true;
}

void TMapImage::InvertStamp(int x)
{
    if (!FStamps.removeOne(x))
        FStamps.append(x);
    Compose();
}

void TMapImage::Compose()
{
    // A third of the way to navy: the band stands out, the coasts and band lines under it
    // keep most of their contrast.
    constexpr int Tint[3] = {0, 0, 0x80};
    constexpr int Part = 96;  // of 256
    FPicture = FPlain;
    const int s = int(FDpr);
    for (const int x : std::as_const(FStamps)) {
        const QRect stamp =
            QRect(x * s, StampTop * s, BandWidth * s, (MapHeight - 2 * StampTop) * s).intersected(FPicture.rect());
        for (int y = stamp.top(); y <= stamp.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(FPicture.scanLine(y));
            for (int i = stamp.left(); i <= stamp.right(); ++i) {
                const QRgb c = line[i];
                const auto mix = [](int plain, int tint) { return (plain * (256 - Part) + tint * Part) >> 8; };
                line[i] = qRgb(mix(qRed(c), Tint[0]), mix(qGreen(c), Tint[1]), mix(qBlue(c), Tint[2]));
            }
        }
    }
    update();
}

void TMapImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Between the two pictures' scales (150 %) the larger one is shrunk; smoothly, so the
    // band lines do not drop out.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, MapWidth, MapHeight), FPicture);
}

void TMapImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    const int x = std::clamp(int(std::floor(pos.x())), 0, MapWidth - 1);
    const int y = std::clamp(int(std::floor(pos.y())), 0, MapHeight - 1);
    emit MouseDown(x, y);
}

// ---------------------------------------------------------------- dialog


TTimeZoneDialog::TTimeZoneDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TimeZoneDialog"));
    setWindowTitle(QStringLiteral("Zeitzonen"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont base;
    base.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans Condensed")});
    base.setPointSize(8);
    base.setBold(true);
    setFont(base);
    setFixedSize(373, 321);

    imgMap = new TMapImage(this);
    imgMap->setObjectName(QStringLiteral("imgMap"));
    imgMap->move(5, 10);
    connect(imgMap, &TMapImage::MouseDown, this, &TTimeZoneDialog::imgMapMouseDown);

    paBottom = new QWidget(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    paBottom->setGeometry(0, height() - 117, width(), 117);

    lblZone = new QLabel(QStringLiteral("Ausgewählte Zone:"), paBottom);
    lblZone->setObjectName(QStringLiteral("lblZone"));
    lblZone->setGeometry(5, 5, 183, 16);

    pnlZTime = TimePanel(paBottom, QStringLiteral("pnlZTime"), QRect(5, 25, 101, 36));

    laDiff = new QLabel(paBottom);
    laDiff->setObjectName(QStringLiteral("laDiff"));
    laDiff->setGeometry(115, 25, 46, 15);
    laDiff->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    sbDown = ZoneButton(paBottom, QStringLiteral("sbDown"), QStringLiteral("Vorige Zone"), false, 115);
    connect(sbDown, &QToolButton::clicked, this, &TTimeZoneDialog::sbDownClick);
    // Side by side under the offset text rather than overlapping the left button.
    sbUp = ZoneButton(paBottom, QStringLiteral("sbUp"), QStringLiteral("Nächste Zone"), true, 138);
    connect(sbUp, &QToolButton::clicked, this, &TTimeZoneDialog::sbUpClick);

    lblLocal = new QLabel(QStringLiteral("Lokale Zeit:"), paBottom);
    lblLocal->setObjectName(QStringLiteral("lblLocal"));
    lblLocal->setGeometry(190, 5, 178, 16);

    pnlLTime = TimePanel(paBottom, QStringLiteral("pnlLTime"), QRect(190, 25, 101, 36));

    OKBtn = new QPushButton(QStringLiteral("OK"), paBottom);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(305, 26, 61, 31);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    Label1 = new QLabel(QStringLiteral("Orte in dieser Zone:"), paBottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(5, 69, 200, 16);

    // The zone's date, where it is not the local one (a zone a day ahead or behind).
    laZoneDate = new QLabel(paBottom);
    laZoneDate->setObjectName(QStringLiteral("laZoneDate"));
    laZoneDate->setGeometry(170, 69, 196, 16);
    laZoneDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    laZoneDate->setAccessibleName(QStringLiteral("Datum in der ausgewählten Zone"));
    laZoneDate->hide();

    edRegions = new QLineEdit(paBottom);
    edRegions->setObjectName(QStringLiteral("edRegions"));
    edRegions->setGeometry(5, 86, 361, 21);
    edRegions->setReadOnly(true);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TTimeZoneDialog::TimerTimer);
}

void TTimeZoneDialog::GetLocalZone(int &AZone, int &DlBias)
{
    GetLocalZone(UserQueries().SystemZone(), dt::NowUtc(), AZone, DlBias);
}

void TTimeZoneDialog::GetLocalZone(const QTimeZone &zone, const QDateTime &utcNow, int &AZone, int &DlBias)
{
    if (!zone.isValid()) {
        AZone = 0;
        DlBias = 0;
        return;
    }
    int standard = zone.standardTimeOffset(utcNow);
    int summer = zone.isDaylightTime(utcNow) ? zone.daylightTimeOffset(utcNow) : 0;
    // The tz data count Irish winter time as a negative summer shift from a standard of
    // UTC+1; the system's own view (and every user's) is GMT as standard with summer time
    // on top: the smaller offset of the year around now is the standard one.
    const QDateTime from = utcNow.addDays(-183);
    const QTimeZone::OffsetDataList year = zone.transitions(from, utcNow.addDays(183));
    const bool negative = summer < 0 || std::any_of(year.cbegin(), year.cend(), [](const QTimeZone::OffsetData &t) {
                              return t.daylightTimeOffset < 0;
                          });
    if (negative) {
        const int now = zone.offsetFromUtc(utcNow);
        standard = std::min(now, zone.offsetFromUtc(from));
        for (const QTimeZone::OffsetData &t : year)
            standard = std::min(standard, t.offsetFromUtc);
        summer = now - standard;
    }
    AZone = standard / 60 / 60;
    DlBias = -summer / 60;
}

bool TTimeZoneDialog::Execute(int AZone, int DlBias)
{
    // The table has no row beyond -11 ... 12 (Samoa +13, Kiritimati +14, Baker Island -12).
    FHZone = std::clamp(AZone, MinZone, MaxZone);
    lblLocal->setText(DlBias != 0 ? QStringLiteral("Lokale Sommerzeit:") : QStringLiteral("Lokale Standardzeit:"));
    ShowZoneName(TimeZoneRow(FHZone).ZoneName.toString());
    edRegions->setText(TimeZoneRow(FHZone).Regions.toString());
    FZone = FHZone;
    CentreOnParentScreen(this);
    ShowTimes();
    Timer->start();
    const int result = exec();
    Timer->stop();
    return result == QDialog::Accepted;
}

void TTimeZoneDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A fresh picture for another display scale carries no mark.
    if (imgMap->LoadFor(devicePixelRatioF()))
        FPZone = 100;
    ShowZone();
}

void TTimeZoneDialog::imgMapMouseDown(int X, int Y)
{
    Q_UNUSED(Y);
    FZone = X < 7 ? 12 : (X - 7) / BandWidth - 11;
    ShowZone();
}

void TTimeZoneDialog::sbDownClick()
{
    FZone = FZone <= MinZone ? MaxZone : FZone - 1;
    ShowZone();
}

void TTimeZoneDialog::sbUpClick()
{
    FZone = FZone >= MaxZone ? MinZone : FZone + 1;
    ShowZone();
}

void TTimeZoneDialog::TimerTimer()
{
    ShowTimes();
}

void TTimeZoneDialog::ShowZone()
{
    if (FPZone >= -12 && FPZone <= 11) {
        imgMap->InvertStamp(FPZone * BandWidth + 172);
    } else if (FPZone == 12) {
        imgMap->InvertStamp(-7);
        imgMap->InvertStamp(352);
    }
    if (FZone == 12)
        imgMap->InvertStamp(-7);
    imgMap->InvertStamp(FZone * BandWidth + 172);
    FPZone = FZone;

    const TTimeZone &row = TimeZoneRow(FZone);
    ShowZoneName(row.ZoneName.toString());
    edRegions->setText(row.Regions.toString());
    laDiff->setText(ZoneDiffText(row.Offset));
    ShowTimes();
}

void TTimeZoneDialog::ShowZoneName(const QString &name)
{
    // The longest names would run into the local time's caption in the dialog's font; they
    // get a slightly smaller one instead of being cut.
    QFont f = font();
    while (QFontMetrics(f).horizontalAdvance(name) > lblZone->width() && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    lblZone->setFont(f);
    lblZone->setText(name);
}

void TTimeZoneDialog::ShowTimes()
{
    // Each row names its zone's standard time, so it counts from UTC, not from the local
    // clock, which may run on summer time.
    const QDateTime utc = dt::NowUtc();
    const QDateTime there = utc.addSecs(qint64(TimeZoneRow(FZone).Offset) * 3600);
    pnlZTime->setText(TimeText(there));
    const QTimeZone local = LocalZone();
    const QDateTime here = local.isValid() ? utc.toTimeZone(local) : utc.toLocalTime();
    pnlLTime->setText(TimeText(here));
    const QDate a = there.date(), b = here.date();
    laZoneDate->setText(a == b ? QString()
                               : QStringLiteral("Datum dort: %1 (%2)")
                                     .arg(a.toString(QStringLiteral("dd.MM.yyyy")),
                                          a > b ? QStringLiteral("+1 Tag") : QStringLiteral("-1 Tag")));
    laZoneDate->setVisible(a != b);
}
