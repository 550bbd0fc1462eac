#pragma once

// A small analog clock: round face with twelve marks, hour, minute and optional second
// hands, driven by its own one-second timer. It shows the local time (dt::Now, so tests pin
// it with dt::SetClock) shifted by a fixed number of hours and minutes.

#include "platform/datetime.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QTimer;

class TClock : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor ClkArrowColor READ ClkArrowColor WRITE SetClkArrowColor)
    Q_PROPERTY(QColor ClkMarkColor READ ClkMarkColor WRITE SetClkMarkColor)
    Q_PROPERTY(QColor ClkFaceColor READ ClkFaceColor WRITE SetClkFaceColor)
    Q_PROPERTY(int DifHour READ DifHour WRITE SetDifHour)
    Q_PROPERTY(int DifMinute READ DifMinute WRITE SetDifMinute)
    Q_PROPERTY(int SecThick READ SecThick WRITE SetSecThick)
    Q_PROPERTY(int MinuThick READ MinuThick WRITE SetMinuThick)
    Q_PROPERTY(int HourThick READ HourThick WRITE SetHourThick)
    Q_PROPERTY(bool SecArrow READ SecArrow WRITE SetSecArrow)

public:
    explicit TClock(QWidget *parent = nullptr);

    QColor ClkArrowColor() const { return FArrowColor; }
    void SetClkArrowColor(const QColor &value);
    QColor ClkMarkColor() const { return FMarkColor; }
    void SetClkMarkColor(const QColor &value);
    QColor ClkFaceColor() const { return FFaceColor; }
    void SetClkFaceColor(const QColor &value);

    // Offsets added to the local time. The setters keep value mod 12 hours and mod 60
    // minutes (sign kept); SetClkTime may give up to 23 hours either way.
    int DifHour() const { return CHourDiff; }
    void SetDifHour(int value);
    int DifMinute() const { return CMinDiff; }
    void SetDifMinute(int value);

    // Pen widths of the hands in pixels.
    int SecThick() const { return FSecThick; }
    void SetSecThick(int value);
    int MinuThick() const { return FMinThick; }
    void SetMinuThick(int value);
    int HourThick() const { return FHouThick; }
    void SetHourThick(int value);
    bool SecArrow() const { return ShowSecond; }
    void SetSecArrow(bool value);

    // The shown time now: hour 0 ... 23, minute, second.
    void ClkTime(int &H, int &M, int &S) const;
    // Sets the offsets so that the clock shows CTime's hour and minute now.
    void SetClkTime(TDateTime CTime);
    // Time t shifted by the offsets, wrapped into one day; the second is unchanged.
    dt::THmsm ShownTime(TDateTime t) const;

    // Geometry of the face, from the widget size: centre, hand length unit, mark size.
    QPoint CenterPoint() const;
    int Radius() const;
    int LapStepW() const;

public slots:
    // One step of the one-second timer; owners that drive the clock themselves call it too.
    void Tick();

signals:
    void OnSecond();
    void OnMinute();
    void OnHour();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawFace();
    void DrawHands(QPainter &p) const;

    QTimer *Ticker = nullptr;
    QPixmap FBitMap;  // face and marks; rebuilt when size, colours or scale change
    bool FFaceValid = false;
    TDateTime PrevTime = 0;  // 0 until the first tick
    bool ShowSecond = true;
    QColor FArrowColor = Qt::black;
    QColor FMarkColor = Qt::black;
    QColor FFaceColor;
    int CHourDiff = 0;
    int CMinDiff = 0;
    int FSecThick = 1;
    int FMinThick = 3;
    int FHouThick = 6;
};
