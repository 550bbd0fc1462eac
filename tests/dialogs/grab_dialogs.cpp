// Draws the settings dialog (both pages) and the holiday editor (one picture per kind of
// rule) into PNGs for a visual check; not a test:
//   QT_QPA_PLATFORM=offscreen dialogs_grab /tmp/dialogs [QT_SCALE_FACTOR=2 for 200 %]

#include "core/options.h"
#include "dialogs/editholidaydialog.h"
#include "dialogs/settingsdialog.h"
#include "dialogs/userqueries.h"

#include "../common/control.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

namespace {

void GrabWhenShown(QDialog *dlg, const std::function<void()> &shots)
{
    QTimer::singleShot(0, dlg, [dlg, shots] {
        shots();
        dlg->reject();
    });
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallQtGermanTranslation(&app);  // as the program does
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/dialogs");
    QDir().mkpath(folder);
    TPosInfo pos;
    pos.LocName = QStringLiteral("Görlitz");
    THolidayCalendar calendar(pos, 2026, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));

    TTarnevikSettingsDialog settings;
    TSettings stored;
    stored.Config.DataPath = QDir::tempPath();
    stored.Config.Pos = calendar.PosInfo();
    stored.Publish.Url = QStringLiteral("https://kalender.example.org/dav/calendars/anna/tarnevik/");
    stored.Publish.User = QStringLiteral("anna");
    GrabWhenShown(&settings, [&] {
        settings.grab().save(folder + QStringLiteral("/settings-holidays.png"));
        Control<QTabWidget>(settings, "pcPages")->setCurrentIndex(1);
        settings.grab().save(folder + QStringLiteral("/settings-basic.png"));
        Control<QTabWidget>(settings, "pcPages")->setCurrentIndex(2);
        settings.grab().save(folder + QStringLiteral("/settings-publish.png"));
    });
    settings.Execute(stored, calendar);

    // The export question as the user sees it.
    QTimer::singleShot(300, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            w->grab().save(folder + QStringLiteral("/export.png"));
            w->close();
        }
    });
    UserQueries().SaveFile(nullptr, QStringLiteral("Feiertage exportieren"), QDir::tempPath());

    TEditHolidayDialog editor;
    const char *names[] = {"Neujahr", "Karfreitag", "Muttertag", "Martinstag"};
    for (const char *name : names) {
        QString n = QString::fromUtf8(name);
        GrabWhenShown(&editor, [&] {
            editor.grab().save(folder + u'/' + QStringLiteral("editor-") + n + QStringLiteral(".png"));
        });
        editor.Execute(calendar, n);
    }
    // A weekly rule.
    THolidayList list = calendar.Holidays();
    THoliday w;
    w.Name = QStringLiteral("Chorprobe");
    w.HView = hvPrivate;
    w.HType = htWeek;
    w.Day = holiday_day::Week(2, 2, 3);
    list.push_back(w);
    calendar.AssignHolidayList(list);
    QString n = w.Name;
    GrabWhenShown(&editor, [&] { editor.grab().save(folder + QStringLiteral("/editor-week.png")); });
    editor.Execute(calendar, n);
    return 0;
}
