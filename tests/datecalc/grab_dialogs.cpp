// Pictures of the place list and the date calculator for a visual check; not a test:
//   QT_QPA_PLATFORM=offscreen [QT_SCALE_FACTOR=2] datecalc_grab FOLDER

#include "dialogs/datecalcdialog.h"
#include "dialogs/localitydialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace {

void Save(QWidget *w, const QString &file)
{
    w->grab().save(file);
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const QString zoom = qEnvironmentVariable("QT_SCALE_FACTOR", "1");

    TLocalityDialog places;
    places.LoadData(QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/D-Orte.dat"));
    QTimer::singleShot(200, [&] {
        places.findChild<QLineEdit *>("leName")->setText(QStringLiteral("Gör"));
        Save(&places, folder + "/locality-" + zoom + ".png");
        places.reject();
    });
    QString name;
    double lat = 0, lon = 0;
    places.Execute(QStringLiteral("Verfügbare Orte"), QStringLiteral("Suchbegriff für Ort"), name, lat, lon);

    TDateCalcDialog calc;
    for (int page = 0; page < 3; ++page) {
        QTimer::singleShot(200, [&, page] {
            auto *tabs = calc.findChild<QTabWidget *>("pcCalc");
            tabs->setCurrentIndex(page == 0 ? 0 : 1);
            if (page == 1)
                calc.findChild<QLineEdit *>("edDay")->setText("100");
            if (page == 2)
                calc.findChild<QLineEdit *>("edMonth")->setText("2");
            Save(&calc, folder + QString("/datecalc-%1-").arg(page) + zoom + ".png");
            calc.reject();
        });
        TDateTime d = page == 2 ? 2958434 : 45650;  // 30.11.9999 and 24.12.2024
        QString hint;
        calc.Execute(d, hint);
    }
    return 0;
}
