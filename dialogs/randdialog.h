#pragma once

// The paper margins of a printout (and a paper feed value), edited in centimetres.

#include "platform/fgeometry.h"

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class TFloatEdit;

class TRandDialog : public QDialog {
    Q_OBJECT

public:
    explicit TRandDialog(QWidget *parent = nullptr);

    // Placed at APos (its top there; a negative coordinate centres it on the main window).
    // An empty ATitle keeps "Papierränder". True on OK; on Cancel Rand and Einzug stay as
    // they were. The values are returned as entered, without any check.
    bool Execute(const QPoint &APos, const QString &ATitle, bool ShowEzg, TFRect &Rand, double &Einzug);
    // Margins only.
    bool Execute(const QPoint &APos, const QString &ATitle, TFRect &Rand);
    // Margins in hundredths of a centimetre in left(), top(), right(), bottom() (QRect's
    // coordinates, not its width and height); on OK rounded to the nearest, halves to even.
    bool Execute(const QPoint &APos, const QString &ATitle, QRect &Rand);

    // Centimetres to hundredths, to the nearest, halves to even.
    static int CmToHundredths(long double cm);

    static constexpr int DesignWidth = 316;
    static constexpr int HeightWithFeed = 165;
    static constexpr int HeightWithoutFeed = 135;

private:
    void FitHeight(bool showEzg);

    // Tests find them by these object names.
    TFloatEdit *ObenEdit = nullptr;
    TFloatEdit *UntenEdit = nullptr;
    TFloatEdit *LinksEdit = nullptr;
    TFloatEdit *RechtsEdit = nullptr;
    TFloatEdit *EinzugEdit = nullptr;
    QLabel *EinzugLabel = nullptr;
    QLabel *EinzugEinheit = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    QGroupBox *gbRand = nullptr;
};
