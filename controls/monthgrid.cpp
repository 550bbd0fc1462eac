#include "controls/monthgrid.h"

#include "controls/accessible.h"

#include "platform/germanlocale.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// Darker than the classic grey and red, so that text and fill keep a contrast of 4.5 : 1.
const QColor clGrey(96, 96, 96);
const QColor clRed(176, 0, 0);
const QColor clYellow(255, 255, 0);
const QColor clWhite(255, 255, 255);
const QColor clNavy(0, 0, 128);
const QColor clHolidayBack(255, 208, 135);
const QColor clPrivateBack(192, 220, 192);
const QColor clOtherBack(210, 226, 255);

bool InDateRange(TDateTime value)
{
    return value >= dt::EncodeDate(dt::MinYear, 1, 1) && value < dt::EncodeDate(dt::MaxYear, 12, 31) + 1;
}

// Whether a copy of a picture gives the pixels drawing gives: whole device pixels of the
// widget's own ratio, no scaling, and a target of one of the two formats pictures are made in.
bool CopiesMatch(QPainter &p, qreal &dpr, QImage::Format &format)
{
    const QPaintDevice *target = p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (!target || p.worldTransform().type() > QTransform::TxTranslate)
        return false;
    // The style draws by the painter's device's ratio (the widget's): a picture the same.
    dpr = target->devicePixelRatio();
    if (dpr != std::round(dpr) || p.device()->devicePixelRatio() != dpr)
        return false;
    if (target->devType() == QInternal::Image)
        format = static_cast<const QImage *>(target)->format();
    else if (target->devType() == QInternal::Pixmap)
        format = static_cast<const QPixmap *>(target)->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    else
        return false;
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

TQorCalendar::TQorCalendar(QWidget *parent) : QFrame(parent)
{
    QFont f = font();
    f.setBold(true);
    setFont(f);
    FColor = palette().color(QPalette::Base);
    FFixedColor = palette().color(QPalette::Button);
    SetBorderStyle(bsSingle);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The frame and the cells cover every pixel: nothing behind the grid needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);

    FDate = dt::Today();
    FToday = FDate;
    TakeFields(FDate);
    UpdateCalendar();
    InstallControlAccessibility();
}

void TQorCalendar::TakeFields(TDateTime date)
{
    const dt::TYmd d = dt::DecodeDate(date);
    FYear = uint16_t(d.Year);
    FMonth = uint16_t(d.Month);
    FDay = uint16_t(d.Day);
}

void TQorCalendar::ShowFields()
{
    // The day is clamped for the date only, so that Day keeps the value last set.
    TDateTime date;
    if (dt::TryEncodeDate(FYear, FMonth, std::min<int>(FDay, DaysThisMonth()), date))
        SetDate(date);
    FUseCurrentDate = false;
}

void TQorCalendar::SetDay(int value)
{
    if (value <= 0 || value > DaysThisMonth())
        return;
    FDay = uint16_t(value);
    ShowFields();
}

void TQorCalendar::SetMonth(int value)
{
    if (value <= 0 || value > 12 || value == FMonth)
        return;
    FMonth = uint16_t(value);
    ShowFields();
}

void TQorCalendar::SetYear(int value)
{
    // A year outside the date range would leave the fields and the shown month apart.
    if (value < dt::MinYear || value > dt::MaxYear || value == FYear)
        return;
    FYear = uint16_t(value);
    ShowFields();
}

void TQorCalendar::SetCalendarDate(TDateTime value)
{
    // Outside the range the month has no first day to lay out from.
    if (!InDateRange(value))
        return;
    // The cell encoding depends on the three fields; a date set from outside must move them.
    TakeFields(value);
    SetDate(value);
}

void TQorCalendar::SetDate(TDateTime value)
{
    FDate = value;
    UpdateCalendar();
    Change();
}

void TQorCalendar::SetMarkDate(TDateTime value)
{
    FMarkDate = value;
    update();
}

bool TQorCalendar::IsMarkDate() const
{
    return dt::WholeDays(FMarkDate) == dt::WholeDays(FDate);
}

void TQorCalendar::SetShowWeekOfYear(bool value)
{
    if (value == FShowWOY)
        return;
    FShowWOY = value;
    FCol = std::max(FCol + (value ? 1 : -1), FixedCols());
    update();
}

void TQorCalendar::SetStartOfWeek(TDayOfWeek value)
{
    if (value < 0 || value > 6 || value == FStartOfWeek)
        return;
    FStartOfWeek = value;
    UpdateCalendar();
}

void TQorCalendar::SetToday(TDateTime value)
{
    value = std::floor(value);
    if (value == FToday)
        return;
    FToday = value;
    update();
}

void TQorCalendar::SetUseCurrentDate(bool value)
{
    if (value == FUseCurrentDate)
        return;
    FUseCurrentDate = value;
    if (value) {
        FDate = dt::Today();
        TakeFields(FDate);
        UpdateCalendar();
    }
}

void TQorCalendar::SetShowCurrentDate(bool value)
{
    FShowCurrentDate = value;
    update();
}

void TQorCalendar::SetHolidayView(TDateQuery query)
{
    FHolidayView = std::move(query);
    update();
}

void TQorCalendar::SetColor(const QColor &value)
{
    FColor = value;
    update();
}

void TQorCalendar::SetFixedColor(const QColor &value)
{
    FFixedColor = value;
    update();
}

void TQorCalendar::SetGridLineWidth(int value)
{
    FGridLineWidth = std::max(value, 0);
    update();
}

void TQorCalendar::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    if (value == bsSingle) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

int TQorCalendar::DaysThisMonth() const
{
    return dt::DaysInMonth(FYear, FMonth);
}

bool TQorCalendar::IsLeapYear(int AYear) const
{
    return dt::IsLeapYear(AYear);
}

void TQorCalendar::UpdateCalendar()
{
    FUpdating = true;
    const dt::TYmd d = dt::DecodeDate(FDate);
    const TDateTime first = dt::EncodeDate(d.Year, d.Month, 1);
    // The current cell belonged to the month shown before: in the new one no day is framed
    // until the user picks one.
    if (FFirstOfMonth != 0 && first != FFirstOfMonth)
        FCol = FRow = -1;
    FFirstOfMonth = first;
    FShownDays = dt::DaysInMonth(d.Year, d.Month);
    const int w = dt::IsoWeekday(FFirstOfMonth) + 1;  // Monday 1 ... Sunday 7
    FMonthOffset = 1 - ((w - FStartOfWeek + 7) % 7);
    // A month that begins in the first column starts in the second row, so that the first
    // row always shows days of the previous month.
    if (FMonthOffset == 1)
        FMonthOffset = -6;
    FUpdating = false;
    update();
}

int TQorCalendar::GetCellValue(int ACol, int ARow) const
{
    return GetCellValue(ACol, ARow, FToday);
}

int TQorCalendar::GetCellValue(int ACol, int ARow, TDateTime today) const
{
    if (ACol < FixedCols()) {
        if (ARow == 0)
            return -1;
        return dt::IsoWeekOf(GetCellDate(FixedCols(), ARow));
    }
    if (ARow == 0)
        return (ACol - FixedCols() + FStartOfWeek) % 7 + 1;

    const TDateTime date = GetCellDate(ACol, ARow);
    const int n = ACol - FixedCols() + FMonthOffset + (ARow - 1) * 7;
    if (n < 1 || n > FShownDays)
        return dt::DayOf(date) | cvOtherMonth;

    int value = n;
    const THolidayView view = FHolidayView ? FHolidayView(date) : hvNone;
    if (view == hvHoliday)
        value |= cvHoliday;
    else if (view == hvPrivate)
        value |= cvPrivate;
    else if (view == hvOther)
        value |= cvOther;
    if (GetCellValue(ACol, 0, today) == 1 && view != hvHoliday)
        value |= cvSunday;
    if (FMarkDate != 0 && dt::WholeDays(FMarkDate) == dt::WholeDays(date))
        value |= cvMarked;
    if (FShowCurrentDate && dt::WholeDays(today) == dt::WholeDays(date))
        value |= cvToday;
    return value;
}

TDateTime TQorCalendar::GetCellDate(int ACol, int ARow) const
{
    if (ARow == 0)
        return 0;
    return FFirstOfMonth + FMonthOffset + (ACol - FixedCols()) + (ARow - 1) * 7 - 1;
}

QRect TQorCalendar::CellRect(int ACol, int ARow) const
{
    return CellIn(contentsRect().topLeft(), DefaultColWidth(), DefaultRowHeight(), ACol, ARow);
}

QRect TQorCalendar::CellIn(const QPoint &origin, int w, int h, int ACol, int ARow) const
{
    return QRect(origin.x() + ACol * (w + FGridLineWidth), origin.y() + ARow * (h + FGridLineWidth), w, h);
}

bool TQorCalendar::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    const QRect client = contentsRect();
    if (!client.contains(X, Y))
        return false;
    const int c = (X - client.left()) / (DefaultColWidth() + FGridLineWidth);
    const int r = (Y - client.top()) / (DefaultRowHeight() + FGridLineWidth);
    if (c >= ColCount() || r >= RowCount())
        return false;
    ACol = c;
    ARow = r;
    return true;
}

void TQorCalendar::ChangeMonth(int delta)
{
    // IncMonth clamps at the ends of the date range; there the step is refused instead.
    const dt::TYmd d = dt::DecodeDate(FDate);
    const int target = d.Year * 12 + d.Month - 1 + delta;
    if (target < dt::MinYear * 12 || target > dt::MaxYear * 12 + 11)
        return;
    SetCalendarDate(dt::IncMonth(FDate, delta));
}

void TQorCalendar::PrevYear()
{
    if (IsLeapYear(FYear) && FMonth == 2 && dt::DayOf(FDate) == 29)
        SetDay(28);
    SetYear(FYear - 1);
}

void TQorCalendar::NextYear()
{
    if (IsLeapYear(FYear) && FMonth == 2 && dt::DayOf(FDate) == 29)
        SetDay(28);
    SetYear(FYear + 1);
}

bool TQorCalendar::SelectCell(int ACol, int ARow)
{
    if ((FReadOnly && !FUpdating) || GetCellValue(ACol, ARow) == 0)
        return false;
    if (ACol < FixedCols() || ACol >= ColCount() || ARow < FixedRows() || ARow >= RowCount())
        return false;
    // The grey days before year 1 and after year 9999 are no dates.
    const TDateTime date = GetCellDate(ACol, ARow);
    return date >= double(dt::DaySerial(dt::MinYear, 1, 1)) && date <= double(dt::DaySerial(dt::MaxYear, 12, 31));
}

void TQorCalendar::Click()
{
    emit OnClick();
    const int value = GetCellValue(FCol, FRow);
    if (FCol >= FixedCols() && FRow >= FixedRows() && !(value & cvOtherMonth))
        SetDay(value & cvDayMask);
}

void TQorCalendar::Change()
{
    emit OnChange();
}

void TQorCalendar::FocusCell(int ACol, int ARow)
{
    // A refused cell leaves everything as it was; a click must not re-set the old day.
    if (!SelectCell(ACol, ARow))
        return;
    emit OnSelectCell(ACol, ARow);
    FCol = ACol;
    FRow = ARow;
    update();
    Click();
    NotifyCurrentCell(this);
}

int TQorCalendar::DefaultColWidth() const
{
    return std::max(1, (contentsRect().width() + 4 - (ColCount() - 1) * FGridLineWidth) / ColCount());
}

int TQorCalendar::DefaultRowHeight() const
{
    return std::max(1, (contentsRect().height() + 4 - (RowCount() - 1) * FGridLineWidth) / RowCount());
}

void TQorCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintFrame(p);
    const QRect client = contentsRect();
    p.setClipRect(client);
    p.fillRect(client, FColor);
    const TDateTime today = FToday;
    // The client area and cell size worked out once, not per cell.
    const int w = DefaultColWidth(), h = DefaultRowHeight();
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c) {
            const QRect rect = CellIn(client.topLeft(), w, h, c, r);
            if (FGridLineWidth > 0) {
                const QRect lines(rect.left(), rect.top(), rect.width() + FGridLineWidth,
                                  rect.height() + FGridLineWidth);
                p.fillRect(lines, palette().color(QPalette::Mid));
            }
            DrawCell(p, c, r, rect, today);
        }
}

void TQorCalendar::PaintFrame(QPainter &p)
{
    const QRect all = rect(), c = contentsRect();
    const QRect edges[] = {QRect(all.left(), all.top(), all.width(), c.top() - all.top()),
                           QRect(all.left(), c.bottom() + 1, all.width(), all.bottom() - c.bottom()),
                           QRect(all.left(), c.top(), c.left() - all.left(), c.height()),
                           QRect(c.right() + 1, c.top(), all.right() - c.right(), c.height())};
    // The grid paints every pixel itself; at a pixel ratio above 1 the style's lines leave
    // some of the edge to the ground they are drawn on.
    const QColor ground = palette().color(QPalette::Window);
    // The frame is the same at every step: drawn by the style once into a picture, its edges
    // copied from then on.
    qreal dpr;
    QImage::Format format;
    if (frameWidth() == 0 || !CopiesMatch(p, dpr, format)) {
        for (const QRect &edge : edges)
            if (!edge.isEmpty())
                p.fillRect(edge, ground);
        drawFrame(&p);
        return;
    }
    const TFrameKey key{size(), dpr, format, palette().cacheKey(), style(), frameStyle(), lineWidth(), midLineWidth()};
    if (!(key == FFrameKey)) {
        FFrame = QImage(size() * dpr, format);
        FFrame.setDevicePixelRatio(dpr);
        FFrame.fill(ground);
        QPainter q(&FFrame);
        drawFrame(&q);
        q.end();
        FFrameKey = key;
    }
    for (const QRect &edge : edges)
        if (!edge.isEmpty())
            p.drawImage(edge, FFrame, QRectF(edge.x() * dpr, edge.y() * dpr, edge.width() * dpr, edge.height() * dpr));
}

double RelativeLuminance(const QColor &c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &text, const QColor &back, double minimum)
{
    if (ContrastRatio(text, back) >= minimum)
        return text;
    // The nearest shade keeps the colour's meaning (red stays reddish) as far as it can.
    const auto mix = [](const QColor &a, const QColor &b, double t) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                float(a.blueF() + (b.blueF() - a.blueF()) * t));
    };
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor darker = mix(text, Qt::black, t), lighter = mix(text, Qt::white, t);
        if (ContrastRatio(darker, back) >= minimum)
            return darker;
        if (ContrastRatio(lighter, back) >= minimum)
            return lighter;
    }
    return ContrastRatio(Qt::black, back) >= ContrastRatio(Qt::white, back) ? QColor(Qt::black) : QColor(Qt::white);
}

TCellColours TQorCalendar::CellColours(int ACol, int ARow) const
{
    return CellColours(ACol, ARow, GetCellValue(ACol, ARow));
}

TCellColours TQorCalendar::CellColours(int ACol, int ARow, int value) const
{
    QColor back = FColor;
    QColor text = Qt::black;
    if (ACol < FixedCols()) {
        if (ARow == 0)
            back = FFixedColor;
        text = clGrey;
    } else if (ARow == 0) {
        back = FFixedColor;
    } else {
        const bool today = value & cvToday;
        if (value & cvMarked) {
            back = palette().color(QPalette::Link);
            text = clHolidayBack;
        } else {
            if ((value & cvSunday) && today) {
                back = clRed;
                text = clYellow;
            } else if (value & cvSunday) {
                text = clRed;
            } else if ((value & cvHoliday) && today) {
                back = clRed;
                text = clWhite;
            } else if (value & cvHoliday) {
                back = clHolidayBack;
                text = clRed;
            } else if (value & cvOtherMonth) {
                text = clGrey;
            } else if (today) {
                back = clNavy;
                text = clYellow;
            }
            if (value & (cvPrivate | cvOther)) {
                back = (value & cvPrivate) ? clPrivateBack : clOtherBack;
                if (today)
                    text = clRed;
            }
        }
    }
    // Any palette (a dark theme's link colour, a dark control colour) keeps the day readable.
    // A month paints only a handful of colour pairs; each is worked out once.
    const std::pair<quint64, quint64> pair(text.rgba64(), back.rgba64());
    auto found = FReadable.constFind(pair);
    if (found == FReadable.constEnd())
        found = FReadable.insert(pair, ReadableOn(text, back));
    return {back, *found};
}

template <class TDraw>
const QImage *TQorCalendar::CellPicture(QPainter &p, int kind, int number, const TCellColours &colours, const QSize &size,
                                        const TDraw &draw) const
{
    qreal dpr;
    QImage::Format format;
    if (colours.Back.alpha() != 255 || !CopiesMatch(p, dpr, format))
        return nullptr;
    if (FPictureFont != font() || FPictureRatio != dpr || FPictureFormat != format || FPictureCell != size
        || FPictures.size() > 1000) {
        FPictures.clear();
        FPictureFont = font();
        FPictureRatio = dpr;
        FPictureFormat = format;
        FPictureCell = size;
        FPicturesOff = false;
    }
    if (FPicturesOff)
        return nullptr;
    const std::pair<quint64, quint64> key(quint64(kind) << 56 | quint64(number) << 32 | quint64(size.width()) << 16 | quint64(size.height()),
                                          quint64(colours.Text.rgba()) << 32 | colours.Back.rgba());
    auto found = FPictures.find(key);
    if (found == FPictures.end()) {
        QImage picture(size * dpr, format);
        picture.setDevicePixelRatio(dpr);
        picture.fill(colours.Back);
        QPainter q(&picture);
        const QRect cell(QPoint(0, 0), size);
        const QRect ink = draw(q, cell);
        q.end();
        // A caption wider than its cell reaches into the cells drawn after it; a copy of one of
        // them would cover what it drew there. Such a font and cell size are always drawn.
        if (!cell.contains(ink.adjusted(-1, -1, 1, 1))) {
            FPicturesOff = true;
            return nullptr;
        }
        found = FPictures.insert(key, picture);
    }
    return &*found;
}

void TQorCalendar::DrawCell(QPainter &p, int ACol, int ARow, const QRect &rect, TDateTime today) const
{
    const int value = GetCellValue(ACol, ARow, today);
    const TCellColours colours = CellColours(ACol, ARow, value);
    const QColor back = colours.Back;
    const QColor text = colours.Text;
    const bool small = ACol < FixedCols();
    // What the caption is made from: "KW", a week number, a weekday, a day of the month.
    const int kind = small ? (ARow == 0 ? 0 : 1) : (ARow == 0 ? 2 : 3);
    const int number = kind == 0 ? 0 : kind == 3 ? value & cvDayMask : value;
    // The client area was filled with the control colour already.
    const bool fill = back != FColor || FGridLineWidth > 0;
    const auto drawCaption = [&](QPainter &q, const QRect &cell) {
        QString caption = kind == 0 ? QStringLiteral("KW") : kind == 2 ? loc::ShortDayName(number) : QString::number(number);
        QFont f = font();
        if (small) {
            if (f.pointSizeF() > 0)
                f.setPointSize(qRound(f.pointSizeF() * 0.8));
            else
                f.setPixelSize(qRound(f.pixelSize() * 0.8));
            caption.prepend(u'\1');  // the cache key of the smaller font
        }
        if (FCaptionFont != font()) {
            FCaptions.clear();
            FCaptionFont = font();
        }
        auto found = FCaptions.find(caption);
        if (found == FCaptions.end()) {
            QStaticText laidOut(small ? caption.mid(1) : caption);
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
            laidOut.prepare(QTransform(), f);
            found = FCaptions.insert(caption, laidOut);
        }
        q.setFont(f);
        q.setPen(text);
        // Centred as drawText centres a line: by its advance and the font's height.
        const QFontMetrics metrics(f);
        const QPointF at(cell.left() + (cell.width() - found->size().width()) / 2.0,
                         cell.top() + (cell.height() - metrics.height()) / 2.0);
        const QPoint topLeft(int(std::round(at.x())), int(std::round(at.y())));
        q.drawStaticText(topLeft, *found);
        return metrics.boundingRect(found->text()).translated(topLeft + QPoint(0, metrics.ascent()));
    };
    if (const QImage *picture = CellPicture(p, kind, number, colours, rect.size(), drawCaption)) {
        p.drawImage(rect.topLeft(), *picture);
    } else {
        if (fill)
            p.fillRect(rect, back);
        drawCaption(p, rect);
    }
    p.setBrush(Qt::NoBrush);
    // Today's colours give way to a private or other day's and to the mark; its frame at the
    // cell's edge stays on every colour.
    const bool isToday = ACol >= FixedCols() && ARow > 0 && (value & cvToday);
    if (isToday) {
        const int w = 2;
        p.fillRect(QRect(rect.left(), rect.top(), rect.width(), w), text);
        p.fillRect(QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w), text);
        p.fillRect(QRect(rect.left(), rect.top(), w, rect.height()), text);
        p.fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()), text);
    }
    // The focus frame takes the cell's text colour, which each colour rule sets apart from its
    // background, so it shows on the marked day, today and the holidays alike.
    if (ACol == FCol && ARow == FRow && hasFocus()) {
        const qreal inset = isToday ? 3.5 : 1.5;
        p.setPen(QPen(text, 1));
        p.drawRect(QRectF(rect).adjusted(inset, inset, -inset, -inset));
    }
}

void TQorCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    int c, r;
    if (MouseToCell(event->position().toPoint().x(), event->position().toPoint().y(), c, r))
        FocusCell(c, r);
}

void TQorCalendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before it selected the cell already. Passed on, the event would act as a
    // press once more, after the handler, on whatever month the handler left the grid at.
    if (event->button() == Qt::LeftButton) {
        emit OnDblClick();
        event->accept();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

void TQorCalendar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
    // Handled here: the owner's background must not see it as a move over itself.
    event->accept();
}

void TQorCalendar::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    int c = FCol, r = FRow;
    if (FCol < 0 && event->key() >= Qt::Key_Home && event->key() <= Qt::Key_Down) {
        // No current cell since the month changed: the keys start on the month's first day.
        event->accept();
        if (CellOfDate(FFirstOfMonth, c, r))
            FocusCell(c, r);
        return;
    }
    int days = 0;  // the arrows walk by days and weeks, from one row into the next
    switch (event->key()) {
    case Qt::Key_Left: days = -1; break;
    case Qt::Key_Right: days = 1; break;
    case Qt::Key_Up: days = -7; break;
    case Qt::Key_Down: days = 7; break;
    case Qt::Key_Home: c = FixedCols(); break;
    case Qt::Key_End: c = ColCount() - 1; break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (days != 0) {
        // The walk starts on a day cell, also while the current cell is still a fixed one.
        const int fromCol = std::max(FCol, FixedCols()), fromRow = std::max(FRow, FixedRows());
        const TDateTime target = GetCellDate(fromCol, fromRow) + days;
        if (CellOfDate(target, c, r)) {
            FocusCell(c, r);
            return;
        }
        // A day of another month: the owner may show it in its own grid.
        if (FStepOut && FStepOut(target))
            return;
        const int n = (fromCol - FixedCols()) + (fromRow - 1) * 7 + days;
        if (n < 0 || n >= 42)
            return;
        c = FixedCols() + n % 7;
        r = 1 + n / 7;
    }
    if (c >= FixedCols() && c < ColCount() && r >= FixedRows() && r < RowCount() && (c != FCol || r != FRow))
        FocusCell(c, r);
}

void TQorCalendar::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    // The screen reader goes on from the grid to the day the keys will move.
    NotifyCurrentCell(this);
}

bool TQorCalendar::CellOfDate(TDateTime date, int &ACol, int &ARow) const
{
    const int64_t day = dt::WholeDays(date);
    const int64_t first = dt::WholeDays(FFirstOfMonth);
    if (day < first || day >= first + FShownDays)
        return false;
    const int n = int(day - first) + 1 - FMonthOffset;  // cell number from the first day cell
    ACol = FixedCols() + n % 7;
    ARow = 1 + n / 7;
    return true;
}

bool TQorCalendar::SelectDate(TDateTime date)
{
    int c, r;
    if (!CellOfDate(date, c, r) || !SelectCell(c, r))
        return false;
    FocusCell(c, r);
    return true;
}

bool TQorCalendar::MoveToDate(TDateTime date)
{
    int c, r;
    if (!CellOfDate(date, c, r))
        return false;
    FCol = c;
    FRow = r;
    update();
    NotifyCurrentCell(this);
    return true;
}
