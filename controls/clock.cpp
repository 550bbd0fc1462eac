#include "controls/clock.h"

#include "controls/accessible.h"

#include <QPainter>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {

constexpr int MinutesPerDay = 1440;

int MinuteOfDay(const dt::THmsm &t)
{
    return t.Hour * 60 + t.Minute;
}

}  // namespace

TClock::TClock(QWidget *parent) : QWidget(parent)
{
    resize(66, 66);
    FFaceColor = palette().color(QPalette::Button);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Ticker = new QTimer(this);
    Ticker->setInterval(1000);
    connect(Ticker, &QTimer::timeout, this, &TClock::Tick);
    Ticker->start();
    InstallControlAccessibility();
}

void TClock::SetClkArrowColor(const QColor &value)
{
    FArrowColor = value;
    update();
}

void TClock::SetClkMarkColor(const QColor &value)
{
    FMarkColor = value;
    FFaceValid = false;
    update();
}

void TClock::SetClkFaceColor(const QColor &value)
{
    FFaceColor = value;
    FFaceValid = false;
    update();
}

void TClock::SetDifHour(int value)
{
    CHourDiff = value % 12;
    update();
}

void TClock::SetDifMinute(int value)
{
    CMinDiff = value % 60;
    update();
}

void TClock::SetSecThick(int value)
{
    FSecThick = value;
    update();
}

void TClock::SetMinuThick(int value)
{
    FMinThick = value;
    update();
}

void TClock::SetHourThick(int value)
{
    FHouThick = value;
    update();
}

void TClock::SetSecArrow(bool value)
{
    ShowSecond = value;
    PrevTime = 0;
    update();
}

dt::THmsm TClock::ShownTime(TDateTime t) const
{
    dt::THmsm r = dt::DecodeTime(t);
    int m = MinuteOfDay(r) + CHourDiff * 60 + CMinDiff;
    // Wrapped both ways so that ClkTime is always a valid time of day.
    m = (m % MinutesPerDay + MinutesPerDay) % MinutesPerDay;
    r.Hour = m / 60;
    r.Minute = m % 60;
    return r;
}

void TClock::ClkTime(int &H, int &M, int &S) const
{
    const dt::THmsm t = ShownTime(dt::Now());
    H = t.Hour;
    M = t.Minute;
    S = t.Second;
}

void TClock::SetClkTime(TDateTime CTime)
{
    const int diff = MinuteOfDay(dt::DecodeTime(CTime)) - MinuteOfDay(dt::DecodeTime(dt::Now()));
    CHourDiff = diff / 60;
    CMinDiff = diff % 60;
    update();
}

void TClock::Tick()
{
    const TDateTime now = dt::Now();
    const bool first = PrevTime == 0;
    const dt::THmsm t1 = ShownTime(now);
    const dt::THmsm t0 = ShownTime(PrevTime);
    PrevTime = now;
    emit OnSecond();
    // Compared by value rather than by a wrap of the seconds, so that a late or skipped tick
    // still reports the minute and hour it passed.
    const bool newMinute = !first && MinuteOfDay(t1) != MinuteOfDay(t0);
    if (newMinute)
        emit OnMinute();
    if (!first && t1.Hour != t0.Hour)
        emit OnHour();
    if (ShowSecond || newMinute)
        update();
}

QPoint TClock::CenterPoint() const
{
    return QPoint(width() / 2, height() / 2);
}

int TClock::LapStepW() const
{
    return std::max(std::min(width() / 2, height() / 2) / 8, 6);
}

int TClock::Radius() const
{
    return std::min(width() / 2, height() / 2) - LapStepW() - 2;
}

void TClock::DrawFace()
{
    const qreal dpr = devicePixelRatioF();
    FBitMap = QPixmap(size() * dpr);
    FBitMap.setDevicePixelRatio(dpr);
    FBitMap.fill(FFaceColor);
    QPainter p(&FBitMap);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QPoint centre = CenterPoint();
    const int lapStep = LapStepW();
    const int d = Radius() + lapStep / 2;
    for (int minute = 0; minute < 60; minute += 5) {
        const double a = minute * 2 * std::numbers::pi / 60;
        const int x = centre.x() + int(std::trunc(d * std::sin(a)));
        const int y = centre.y() + int(std::trunc(-d * std::cos(a)));
        const int half = minute % 15 == 0 ? lapStep / 2 : 2;
        const QRect mark(x - half, y - half, 2 * half, 2 * half);
        p.fillRect(mark, FMarkColor);
        p.fillRect(QRect(mark.left(), mark.top(), mark.width(), 1), light);
        p.fillRect(QRect(mark.left(), mark.top(), 1, mark.height()), light);
        p.fillRect(QRect(mark.left(), mark.bottom(), mark.width(), 1), dark);
        p.fillRect(QRect(mark.right(), mark.top(), 1, mark.height()), dark);
    }
    FFaceValid = true;
}

void TClock::DrawHands(QPainter &p) const
{
    const dt::THmsm t = ShownTime(dt::Now());
    const double step = 2 * std::numbers::pi / 60;
    const QPoint centre = CenterPoint();
    const int radius = Radius();
    p.setRenderHint(QPainter::Antialiasing);
    const auto hand = [&](double f, double a, int width) {
        const QPoint end(centre.x() + int(std::trunc(radius * f * std::sin(a))),
                         centre.y() + int(std::trunc(-radius * f * std::cos(a))));
        p.setPen(QPen(FArrowColor, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, end);
    };
    if (ShowSecond)
        hand(1, t.Second * step, FSecThick);
    hand(0.95, t.Minute * step, FMinThick);
    hand(0.6, t.Minute * step / 12 + (t.Hour % 12) * 2 * std::numbers::pi / 12, FHouThick);
}

void TClock::paintEvent(QPaintEvent *)
{
    // Qt paints widgets into a back buffer, so face and hands reach the screen in one step.
    if (!FFaceValid || FBitMap.size() != size() * devicePixelRatioF())
        DrawFace();
    QPainter p(this);
    p.drawPixmap(0, 0, FBitMap);
    DrawHands(p);
}
