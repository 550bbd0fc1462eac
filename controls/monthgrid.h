#pragma once

// The month grid: one month as seven weekday columns and six week rows, with an optional
// column of ISO week numbers ("KW") and a header row of German short weekday names. Days are
// coloured by the display group the owner reports through the `HolidayView` callback.

#include "calendar/holidaytypes.h"
#include "platform/datetime.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QString>
#include <QFrame>

#include <cstdint>
#include <functional>

using TDayOfWeek = int;  // 0 = Sunday, 1 = Monday ... 6 = Saturday

enum TBorderStyle : uint8_t { bsNone, bsSingle };

// The keys moved the selection to a day outside the shown month; true when the owner took it.
using TDateStep = std::function<bool(TDateTime)>;

// The names of a day's entries, read to a screen reader with the day.
using TDayNames = std::function<QString(TDateTime)>;

// The contrast of two colours as the web accessibility guidelines define it: 1 ... 21.
double ContrastRatio(const QColor &a, const QColor &b);
// text, or the nearest darker or lighter shade of it that reaches the minimum on back.
QColor ReadableOn(const QColor &text, const QColor &back, double minimum = 4.5);

struct TCellColours {
    QColor Back;
    QColor Text;
};

class TQorCalendar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int Day READ Day WRITE SetDay)
    Q_PROPERTY(int Month READ Month WRITE SetMonth)
    Q_PROPERTY(int Year READ Year WRITE SetYear)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowWeekOfYear READ ShowWeekOfYear WRITE SetShowWeekOfYear)
    Q_PROPERTY(int StartOfWeek READ StartOfWeek WRITE SetStartOfWeek)
    Q_PROPERTY(bool UseCurrentDate READ UseCurrentDate WRITE SetUseCurrentDate)
    Q_PROPERTY(bool ShowCurrentDate READ ShowCurrentDate WRITE SetShowCurrentDate)
    Q_PROPERTY(double CalendarDate READ CalendarDate WRITE SetCalendarDate NOTIFY OnChange)
    Q_PROPERTY(double MarkDate READ MarkDate WRITE SetMarkDate)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)

public:
    // Flags of a day cell's value; bits 0-4 hold the day of month.
    static constexpr int cvDayMask = 0x1F;
    static constexpr int cvOtherMonth = 0x20;
    static constexpr int cvSunday = 0x40;     // not set for a public holiday
    static constexpr int cvHoliday = 0x80;
    static constexpr int cvMarked = 0x100;
    static constexpr int cvPrivate = 0x200;
    static constexpr int cvToday = 0x400;     // only while ShowCurrentDate
    static constexpr int cvOther = 0x800;

    explicit TQorCalendar(QWidget *parent = nullptr);

    int Day() const { return FDay; }
    int Month() const { return FMonth; }
    int Year() const { return FYear; }
    // Ignored for 0 and for a day past the month's end; clears UseCurrentDate.
    void SetDay(int value);
    // Ignored outside 1 ... 12 and for the current month; the day is clamped to the new
    // month for the date only, Day keeps its value. Clears UseCurrentDate.
    void SetMonth(int value);
    // Ignored outside 1 ... 9999 and for the current year; otherwise as SetMonth.
    void SetYear(int value);

    // Days since 30 December 1899; its month is shown. Setting it fires OnChange and brings
    // Day, Month and Year in line with it; a date outside the years 1 ... 9999 is ignored.
    TDateTime CalendarDate() const { return FDate; }
    void SetCalendarDate(TDateTime value);
    // The day shown as today (whole days): the clock's at creation, then what the owner's
    // one source of the date sets, so that the mark moves when the day changes and not before.
    TDateTime Today() const { return FToday; }
    void SetToday(TDateTime value);
    // The marked day (whole days); 0 = none.
    TDateTime MarkDate() const { return FMarkDate; }
    void SetMarkDate(TDateTime value);
    bool IsMarkDate() const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool ShowWeekOfYear() const { return FShowWOY; }
    void SetShowWeekOfYear(bool value);
    TDayOfWeek StartOfWeek() const { return FStartOfWeek; }
    void SetStartOfWeek(TDayOfWeek value);  // 0 ... 6, others ignored
    bool UseCurrentDate() const { return FUseCurrentDate; }
    void SetUseCurrentDate(bool value);
    bool ShowCurrentDate() const { return FShowCurrentDate; }
    void SetShowCurrentDate(bool value);
    void SetHolidayView(TDateQuery query);
    // Without it, the arrow keys stop at the grid's own cells.
    void SetStepOut(TDateStep step) { FStepOut = std::move(step); }
    void SetDayNames(TDayNames names) { FDayNames = std::move(names); }
    const TDayNames &DayNames() const { return FDayNames; }

    // Makes the cell of a day of the shown month the current one, as a click on it does.
    // False when the day is not one of the month or the cell refuses.
    bool SelectDate(TDateTime date);
    // The same without the click: only the current cell moves.
    bool MoveToDate(TDateTime date);

    // The control colour (days) and the fixed colour (header row, week-number header).
    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor &value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    int ColCount() const { return FShowWOY ? 8 : 7; }
    int RowCount() const { return 7; }
    int FixedCols() const { return FShowWOY ? 1 : 0; }
    int FixedRows() const { return 1; }
    // Cells fill the client area; the 4 extra pixels make up for the border.
    int DefaultColWidth() const;
    int DefaultRowHeight() const;
    // The current (selected) cell; starts at the first day cell of the first week row.
    int Col() const { return FCol; }
    int Row() const { return FRow; }

    // Describes a cell completely: -1 for the week-number header, the ISO week of the row's
    // first day cell in the week-number column, the weekday 1 = Sunday ... 7 = Saturday in
    // the header row, otherwise the day of month with the cv... flags.
    int GetCellValue(int ACol, int ARow) const;
    // The same for a given today, so that painting asks the clock once.
    int GetCellValue(int ACol, int ARow, TDateTime today) const;
    // 0 for the header row; the week-number column gives the day before the row's first day.
    TDateTime GetCellDate(int ACol, int ARow) const;
    // Cell under a point in widget coordinates; false outside every cell.
    bool MouseToCell(int X, int Y, int &ACol, int &ARow) const;
    QRect CellRect(int ACol, int ARow) const;  // widget coordinates
    // Fill and text colour of a cell as painted now.
    TCellColours CellColours(int ACol, int ARow) const;

    void PrevMonth() { ChangeMonth(-1); }
    void NextMonth() { ChangeMonth(1); }
    void PrevYear();
    void NextYear();

    virtual int DaysThisMonth() const;
    virtual bool IsLeapYear(int AYear) const;
    virtual void UpdateCalendar();

signals:
    void OnChange();
    // A cell was accepted as the new current cell (by mouse or keyboard).
    void OnSelectCell(int ACol, int ARow);
    void OnClick();
    void OnDblClick();
    // Widget coordinates; tracked without a pressed button too.
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    virtual bool SelectCell(int ACol, int ARow);
    virtual void Click();
    virtual void Change();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void ChangeMonth(int delta);
    void SetDate(TDateTime value);
    void TakeFields(TDateTime date);
    void ShowFields();
    void FocusCell(int ACol, int ARow);
    bool CellOfDate(TDateTime date, int &ACol, int &ARow) const;
    TCellColours CellColours(int ACol, int ARow, int value) const;
    void DrawCell(QPainter &p, int ACol, int ARow, const QRect &rect, TDateTime today) const;
    void PaintFrame(QPainter &p);
    // CellRect for a client area at origin with cells of w x h.
    QRect CellIn(const QPoint &origin, int w, int h, int ACol, int ARow) const;
    // The cell drawn once by draw (which gives the caption's ink) into a picture and kept for
    // the next cell alike; null where a copy would not match drawing on the target.
    template <class TDraw>
    const QImage *CellPicture(QPainter &p, int kind, int number, const TCellColours &colours, const QSize &size,
                              const TDraw &draw) const;

    TDateTime FFirstOfMonth = 0;
    TDateTime FMarkDate = 0;
    TDateTime FDate = 0;
    TDateTime FToday = 0;
    uint16_t FDay = 1, FMonth = 1, FYear = 1;
    int FMonthOffset = 0;
    int FShownDays = 31;  // length of the shown month
    bool FReadOnly = false;
    TDayOfWeek FStartOfWeek = 1;
    bool FUpdating = false;
    bool FShowWOY = true;
    bool FShowCurrentDate = true;
    bool FUseCurrentDate = true;
    TDateQuery FHolidayView;
    TDateStep FStepOut;
    TDayNames FDayNames;
    mutable QHash<std::pair<quint64, quint64>, QColor> FReadable;  // readable text colour by text and fill
    // The laid-out captions of the cells ("KW", weekdays, day and week numbers) for the font
    // they were laid out in: a month paints the same few dozen every time.
    mutable QHash<QString, QStaticText> FCaptions;
    mutable QFont FCaptionFont;
    // Cells by caption, colours and size, as pictures for the font, pixel ratio and format of
    // the target they were made for: six months show a few hundred alike.
    mutable QHash<std::pair<quint64, quint64>, QImage> FPictures;
    mutable QFont FPictureFont;
    mutable qreal FPictureRatio = 0;
    mutable QImage::Format FPictureFormat = QImage::Format_Invalid;
    mutable QSize FPictureCell;
    // The frame as the style drew it, for what it was drawn with.
    struct TFrameKey {
        QSize Size;
        qreal Ratio = 0;
        QImage::Format Format = QImage::Format_Invalid;
        qint64 Palette = 0;
        const void *Style = nullptr;
        int Shape = 0, Line = 0, MidLine = 0;
        bool operator==(const TFrameKey &) const = default;
    };
    QImage FFrame;
    TFrameKey FFrameKey;
    mutable bool FPicturesOff = false;  // a caption does not fit its cell

    QColor FColor;
    QColor FFixedColor;
    int FGridLineWidth = 0;
    TBorderStyle FBorderStyle = bsSingle;
    int FCol = 1;
    int FRow = 1;
};
