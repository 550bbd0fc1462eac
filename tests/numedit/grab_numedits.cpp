// Draws a form with every numeric edit kind and up/down buttons into a PNG for a visual check:
//   QT_QPA_PLATFORM=offscreen numedit_grab /tmp/numedits.png [zoom factor]

#include "controls/numedit.h"
#include "controls/numupdown.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/numedits.png");
    QWidget form;
    form.resize(420, 330);
    int y = 10;
    auto row = [&](const QString &caption, TCustomNumEdit *edit, int height = 24) {
        auto *label = new QLabel(caption, &form);
        label->setGeometry(10, y, 150, height);
        edit->setParent(&form);
        edit->setGeometry(160, y, 180, height);
        auto *ud = new TNumUpDown(&form);
        ud->SetAssociate(edit);
        y += height + 10;
        return ud;
    };
    auto *year = new TRangeEdit;
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(32);
    font.setBold(true);
    year->setFont(font);
    year->setAlignment(Qt::AlignCenter);
    year->SetMinValue(1);
    year->SetMaxValue(9999);
    year->SetValue(2025);
    row(QStringLiteral("TRangeEdit (Jahr)"), year, 46);
    auto *hex = new TNumberEdit;
    hex->SetNumMode(nmHex);
    hex->SetBits(16);
    hex->SetBytes(true);
    hex->SetValue(4660);
    row(QStringLiteral("TNumberEdit hex Bytes"), hex);
    auto *week = new TRangeEdit;
    week->setAlignment(Qt::AlignRight);
    week->SetGroupDigits(3);
    week->SetMaxValue(1000000);
    week->SetValue(123456);
    row(QStringLiteral("TRangeEdit rechts"), week)->SetAlignButton(udLeft);
    auto *margin = new TFloatEdit;
    margin->SetValue(3.14159);
    row(QStringLiteral("TFloatEdit"), margin);
    auto *width = new TFloatRangeEdit;
    width->SetDecimal(1);
    width->SetMinValue(8);
    width->SetMaxValue(21);
    width->SetValue(30);
    TNumUpDown *pressed = row(QStringLiteral("TFloatRangeEdit"), width);
    auto *prefix = new TFloatEdit;
    prefix->SetFloatFormat(ffPrefix);
    prefix->SetDigits(3);
    prefix->SetValue(0.00047);
    row(QStringLiteral("TFloatEdit Präfix"), prefix)->setEnabled(false);
    auto *lat = new TDegreeEdit;
    lat->SetFormat(afDecMinutes);
    lat->SetDigits(8);
    lat->SetValue(54.325);
    row(QStringLiteral("TDegreeEdit"), lat);
    form.show();
    // A press without release shows the pressed look of the upper half.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 3), QPointF(8, 3), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pressed, &press);
    QApplication::processEvents();
    const int zoom = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 1;
    const QPixmap picture = form.grab();
    return picture.scaled(picture.size() * zoom).save(target) ? 0 : 1;
}
