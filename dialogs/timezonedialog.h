#pragma once

// The world time dialog: a map of the 24 one-hour zones, the chosen zone's standard time and
// the local time, both ticking every second while the dialog is open.

#include "dialogs/userqueries.h"
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QStringView>
#include <QTimeZone>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

struct TTimeZone {
    int Offset;           // hours east of UTC, standard time
    QStringView ZoneName;
    QStringView Regions;
};

constexpr int MinZone = -11;
constexpr int MaxZone = 12;

// One row per zone -11 ... 12, index zone + 11; each row's Offset equals its zone.
extern const std::array<TTimeZone, 24> TimeZones;
// The row of a zone in -11 ... 12.
const TTimeZone &TimeZoneRow(int zone);

// The zone as the map's band offset text: "UTC+3", "UTC-5", and "UTC-0" for zone 0.
QString ZoneDiffText(int offset);

// The map picture: the bands can be inverted one at a time, and a mouse press reports its
// position in logical pixels (0 ... 359, 0 ... 187).
class TMapImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int MapWidth = 360;
    static constexpr int MapHeight = 188;

    explicit TMapImage(QWidget *parent = nullptr);

    // Loads the picture drawn for the scale (the 200 % picture above 1), unmarked. False
    // when the scale's picture is already loaded.
    bool LoadFor(qreal dpr);
    // Marks or unmarks the rectangle of one band stamp: 15 wide, 4 less than the map high, at
    // (x, 2), clipped to the map. Marking twice restores it. The mark tints the map
    // translucently, so land and sea stay visible under it.
    void InvertStamp(int x);
    // The picture as drawn, at the device pixel ratio it was loaded for.
    const QImage &Picture() const { return FPicture; }

signals:
    void MouseDown(int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Compose();

    QImage FPlain;
    QImage FPicture;
    QList<int> FStamps;  // the x of each marked stamp
    qreal FDpr = 0;
};

class TTimeZoneDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTimeZoneDialog(QWidget *parent = nullptr);

    // The computer's zone now: AZone the standard offset in whole hours, truncated towards
    // zero (India, +5:30, is 5); DlBias the summer-time bias in minutes as the system counts
    // it (UTC minus local, so -60 in central European summer), 0 while standard time holds.
    static void GetLocalZone(int &AZone, int &DlBias);
    static void GetLocalZone(const QTimeZone &zone, const QDateTime &utcNow, int &AZone, int &DlBias);

    // Opens modally on the zone AZone (a zone outside -11 ... 12 opens on the nearest row);
    // DlBias != 0 names the local time summer time. True when closed with OK.
    bool Execute(int AZone, int DlBias);
    // The clock the local time is shown on: the place's zone, the same object its day times
    // come from; an invalid zone stands for the computer's (TUserQueries::SystemZone).
    void SetLocalZone(const QTimeZone &zone) { FLocalZone = zone; }
    QTimeZone LocalZone() const { return FLocalZone.isValid() ? FLocalZone : UserQueries().SystemZone(); }

    int HZone() const { return FHZone; }
    int Zone() const { return FZone; }
    // The zone whose band is marked on the map; 100 = none.
    int PZone() const { return FPZone; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void imgMapMouseDown(int X, int Y);
    void sbDownClick();
    void sbUpClick();
    void TimerTimer();

private:
    void ShowZone();
    void ShowZoneName(const QString &name);
    void ShowTimes();

    TMapImage *imgMap = nullptr;
    QWidget *paBottom = nullptr;
    QLabel *lblZone = nullptr;
    QLabel *pnlZTime = nullptr;
    QLabel *laDiff = nullptr;
    QToolButton *sbDown = nullptr;
    QToolButton *sbUp = nullptr;
    QLabel *lblLocal = nullptr;
    QLabel *pnlLTime = nullptr;
    QPushButton *OKBtn = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *laZoneDate = nullptr;
    QLineEdit *edRegions = nullptr;
    QTimer *Timer = nullptr;
    QTimeZone FLocalZone;

    int FHZone = 1;
    int FZone = 1;
    int FPZone = 100;
};
