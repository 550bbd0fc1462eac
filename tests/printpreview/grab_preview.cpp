// Pictures of the print preview window in each layout for a visual check; not a test.
//   QT_QPA_PLATFORM=offscreen preview_grab OUTDIR [YEAR]      (QT_SCALE_FACTOR=2 for 200 %)

#include "calendar/holidaycalendar.h"
#include "dialogs/randdialog.h"
#include "controls/numedit.h"
#include "print/printpreview.h"

#include <QCheckBox>

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int year = argc > 2 ? atoi(argv[2]) : 2027;
    QDir().mkpath(out);
    THolidayCalendar calendar(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, year,
                              QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    calendar.SetOptions(true, true);
    calendar.Update();
    TPrintPreviewDialog dialog;
    dialog.cbShowWeeks->setChecked(true);
    QTimer::singleShot(200, &dialog, [&] {
        for (int layout = 0; layout < 4; ++layout) {
            dialog.SetLayoutIndex(layout);
            if (layout == 3)
                dialog.rePage->SetValue(2);
            QApplication::processEvents();
            dialog.grab().save(QStringLiteral("%1/preview-layout%2.png").arg(out).arg(layout));
        }
        TRandDialog rand;
        rand.show();
        QApplication::processEvents();
        rand.grab().save(QStringLiteral("%1/randdialog.png").arg(out));
        dialog.reject();
    });
    dialog.Execute(year, calendar);
    return 0;
}
