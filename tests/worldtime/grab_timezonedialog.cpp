// Draws the world time dialog into a PNG for a visual check, opened on a zone with a pinned
// clock (UTC 15 July 2026, 12:34:56) and the longest zone name selected last:
//   QT_QPA_PLATFORM=offscreen [QT_SCALE_FACTOR=2] worldtime_grab /tmp/zones.png [zone [step]]

#include "dialogs/timezonedialog.h"
#include "../common/queries.h"
#include "platform/datetime.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/zones.png");
    const int zone = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1;
    const int steps = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    dt::SetClock([] { return dt::LocalSerial(QDateTime(QDate(2026, 7, 15), QTime(12, 34, 56), Qt::UTC)); });
    TestQueries().OnSystemZone = [] { return QTimeZone("Europe/Berlin"); };
    TTimeZoneDialog dialog;
    bool saved = false;
    QTimer::singleShot(100, &dialog, [&] {
        auto *down = dialog.findChild<QToolButton *>(QStringLiteral("sbDown"));
        for (int i = 0; i < steps; ++i)
            down->click();
        saved = dialog.grab().save(target);
        dialog.accept();
    });
    int AZone = 0;
    int DlBias = 0;
    TTimeZoneDialog::GetLocalZone(AZone, DlBias);
    dialog.Execute(zone, DlBias);
    return saved ? 0 : 1;
}
