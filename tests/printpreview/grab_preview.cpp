// Pictures of the print preview window in each layout for a visual check; not a test.
//   QT_QPA_PLATFORM=offscreen preview_grab OUTDIR [YEAR]      (QT_SCALE_FACTOR=2 for 200 %)

#include "calendar/holidaycalendar.h"
#include "dialogs/randdialog.h"
#include "controls/numedit.h"
#include "print/printpreview.h"

#include "../common/control.h"

#include <QCheckBox>

#include <QApplication>
#include <QColorDialog>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <QDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTranslator qtGerman;
    if (qtGerman.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int year = argc > 2 ? atoi(argv[2]) : 2027;
    QDir().mkpath(out);
    THolidayCalendar calendar(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, year,
                              QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    calendar.SetOptions(true, true);
    calendar.Update();
    TPrintPreviewDialog dialog;
    Control<QCheckBox>(dialog, "cbShowWeeks")->setChecked(true);
    QTimer::singleShot(200, &dialog, [&] {
        for (int layout = 0; layout < 4; ++layout) {
            dialog.SetLayoutIndex(layout);
            if (layout == 3)
                Control<TRangeEdit>(dialog, "rePage")->SetValue(2);
            QApplication::processEvents();
            dialog.grab().save(QStringLiteral("%1/preview-layout%2.png").arg(out).arg(layout));
        }
        TRandDialog rand;
        rand.show();
        QApplication::processEvents();
        rand.grab().save(QStringLiteral("%1/randdialog.png").arg(out));
        Control<QColorDialog>(dialog, "ColorDialog")->show();
        QApplication::processEvents();
        Control<QColorDialog>(dialog, "ColorDialog")->grab().save(QStringLiteral("%1/colordialog.png").arg(out));
        Control<QColorDialog>(dialog, "ColorDialog")->hide();
        QPrinter printer;
        QPrintDialog print(&printer, &dialog);
        print.show();
        QApplication::processEvents();
        print.grab().save(QStringLiteral("%1/printdialog.png").arg(out));
        print.hide();
        dialog.reject();
    });
    dialog.Execute(year, calendar);
    return 0;
}
