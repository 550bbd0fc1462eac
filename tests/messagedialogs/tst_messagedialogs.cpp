// Placement of boxes and small dialogs, and the boxes themselves on the offscreen platform.

#include "messages/messagedialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "../common/modal.h"

class TestMessageDialogs : public QObject {
    Q_OBJECT
private slots:
    void scaleToMonitor_data();
    void scaleToMonitor();
    void fitToWorkArea_data();
    void fitToWorkArea();
    void placeFormAt_data();
    void placeFormAt();
    void placeFormAtWithoutPositionCentresOnMainForm();
    void boxesAtPositionStayInWorkArea_data();
    void boxesAtPositionStayInWorkArea();
    void titleWidensBox();
    void germanCaptionsAndButtons();

private:
    // Runs f once the next modal box is open, then closes it with its default button.
    template <class F> [[nodiscard]] TWhenModal<QMessageBox> WhenBoxOpen(F f);
};

template <class F> TWhenModal<QMessageBox> TestMessageDialogs::WhenBoxOpen(F f)
{
    return WhenModal<QMessageBox>([f](QMessageBox *box) {
        f(box);
        box->done(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok);
    });
}

void TestMessageDialogs::scaleToMonitor_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("expected");
    QTest::addRow("20 at 96") << 20 << 96 << 20;
    QTest::addRow("20 at 144") << 20 << 144 << 30;
    QTest::addRow("30 at 144") << 30 << 144 << 45;
    QTest::addRow("20 at 120") << 20 << 120 << 25;
    QTest::addRow("1 at 144 rounds half up") << 1 << 144 << 2;
    QTest::addRow("-1 at 144 rounds half away from zero") << -1 << 144 << -2;
    QTest::addRow("3 at 120") << 3 << 120 << 4;
}

void TestMessageDialogs::scaleToMonitor()
{
    QFETCH(int, n);
    QFETCH(int, dpi);
    QFETCH(int, expected);
    QCOMPARE(ScaleToMonitor(n, dpi), expected);
}

void TestMessageDialogs::fitToWorkArea_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QSize>("size");  // width, height
    QTest::addColumn<QPoint>("expected");
    // A screen with a panel of 40 pixels at the bottom, and a second one to the right whose
    // panel is on the left.
    const QRect main(0, 0, 1280, 984);
    const QRect second(1380, 30, 1820, 1050);
    for (const int dpi : {96, 144}) {
        const int g20 = dpi == 96 ? 20 : 30;
        const int g30 = dpi == 96 ? 30 : 45;
        const auto row = [dpi](const char *name) -> QTestData & { return QTest::addRow("%s, %d dpi", name, dpi); };
        row("inside") << main << dpi << QPoint(300, 200) << QSize(250, 150) << QPoint(300, 200);
        row("touching the right and bottom edges") << main << dpi << QPoint(1030, 834) << QSize(250, 150)
                                                    << QPoint(1030, 834);
        row("beyond the right edge") << main << dpi << QPoint(1100, 200) << QSize(250, 150)
                                      << QPoint(1280 - 250 - g20, 200);
        row("beyond the bottom edge") << main << dpi << QPoint(300, 900) << QSize(250, 150)
                                       << QPoint(300, 984 - 150 - g30);
        row("beyond both") << main << dpi << QPoint(1200, 980) << QSize(250, 150)
                            << QPoint(1280 - 250 - g20, 984 - 150 - g30);
        row("x -1, y 300") << main << dpi << QPoint(-1, 300) << QSize(250, 150) << QPoint(g20, 300);
        row("above the top") << main << dpi << QPoint(300, -80) << QSize(250, 150) << QPoint(300, g20);
        row("wider than the area") << main << dpi << QPoint(100, 100) << QSize(1400, 150) << QPoint(g20, 100);
        row("taller than the area") << main << dpi << QPoint(100, 100) << QSize(250, 1100) << QPoint(100, g20);
        // Wayland reports every window at 0, 0 and a stored place may lie on a lost screen:
        // the corner always comes back onto the area.
        row("far above and left") << main << dpi << QPoint(-5000, -5000) << QSize(250, 150) << QPoint(g20, g20);
        row("far below and right, larger than the area") << main << dpi << QPoint(9000, 9000) << QSize(1400, 1100)
                                                          << QPoint(g20, g20);
        row("second screen, right edge") << second << dpi << QPoint(3100, 500) << QSize(250, 150)
                                          << QPoint(3200 - 250 - g20, 500);
        row("second screen, left of its panel") << second << dpi << QPoint(1300, 500) << QSize(250, 150)
                                                 << QPoint(1380 + g20, 500);
        row("second screen, bottom") << second << dpi << QPoint(2000, 1000) << QSize(250, 150)
                                      << QPoint(2000, 1080 - 150 - g30);
        row("second screen, top") << second << dpi << QPoint(2000, 10) << QSize(250, 150)
                                   << QPoint(2000, 30 + g20);
    }
}

void TestMessageDialogs::fitToWorkArea()
{
    QFETCH(QRect, area);
    QFETCH(int, dpi);
    QFETCH(QPoint, corner);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    int x = corner.x(), y = corner.y();
    FitToWorkArea(x, y, size.height(), size.width(), area, dpi);
    QCOMPARE(QPoint(x, y), expected);
}

void TestMessageDialogs::placeFormAt_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("above");
    QTest::addColumn<QPoint>("expected");
    // A form of 300 x 200 (outer size) on a work area of 1280 x 984.
    for (const int dpi : {96, 144}) {
        const int g20 = dpi == 96 ? 20 : 30;
        const int g30 = dpi == 96 ? 30 : 45;
        const auto row = [dpi](const char *name) -> QTestData & { return QTest::addRow("%s, %d dpi", name, dpi); };
        row("below the point") << dpi << QPoint(400, 300) << false << QPoint(400, 300);
        row("above the point") << dpi << QPoint(400, 300) << true << QPoint(400, 100);
        row("above, near the top") << dpi << QPoint(400, 50) << true << QPoint(400, g20);
        row("below, near the bottom") << dpi << QPoint(400, 900) << false << QPoint(400, 984 - 200 - g30);
        row("near the right edge") << dpi << QPoint(1100, 300) << false << QPoint(1280 - 300 - g20, 300);
    }
}

void TestMessageDialogs::placeFormAt()
{
    QFETCH(int, dpi);
    QFETCH(QPoint, position);
    QFETCH(bool, above);
    QFETCH(QPoint, expected);
    // 300 x 200 with the window frame: that is the size placement must keep inside.
    QDialog form;
    form.winId();
    const QMargins m = form.windowHandle()->frameMargins();
    form.setFixedSize(300 - m.left() - m.right(), 200 - m.top() - m.bottom());
    PlaceFormAt(&form, position, above, QRect(0, 0, 1280, 984), dpi);
    QCOMPARE(form.pos(), expected);
}

void TestMessageDialogs::placeFormAtWithoutPositionCentresOnMainForm()
{
    QWidget main;
    main.setObjectName("frmTarnevik");
    main.setGeometry(100, 80, 600, 500);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (const QPoint p : {QPoint(-1, 300), QPoint(300, -1), QPoint(-1, -1)}) {
        QDialog form(&main);
        form.setFixedSize(300, 200);
        PlaceFormAt(&form, p, false, QRect(0, 0, 1280, 984), 96);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = form.frameGeometry().center();
        const QPoint want = main.frameGeometry().center();
        QVERIFY2((centre - want).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(want.x()).arg(want.y())));
    }
}

void TestMessageDialogs::boxesAtPositionStayInWorkArea_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addRow("bottom right corner") << QPoint(10000, 10000);
    QTest::addRow("x -1, y 300") << QPoint(-1, 300);
    QTest::addRow("no position") << QPoint(-1, -1);
}

void TestMessageDialogs::boxesAtPositionStayInWorkArea()
{
    QFETCH(QPoint, position);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const int dpi = qRound(screen->logicalDotsPerInch());
    QRect shown;
    const auto modal = WhenBoxOpen([&](QMessageBox *box) { shown = box->frameGeometry(); });
    InfoDialogAt(position, QString(), "Ein Hinweis, der eine Zeile füllt.");
    QVERIFY(modal.Ran());
    QVERIFY(shown.isValid());
    if (position == NoPosition) {
        QVERIFY2((shown.center() - area.center()).manhattanLength() <= 2, "not centred on the screen");
    } else if (position.x() < 0) {
        QCOMPARE(shown.x(), area.left() + ScaleToMonitor(20, dpi));
        QCOMPARE(shown.y(), 300);
    } else {
        // The gaps hold for the box as it is shown, not for a guess at its size.
        QCOMPARE(shown.x() + shown.width(), area.right() + 1 - ScaleToMonitor(20, dpi));
        QCOMPARE(shown.y() + shown.height(), area.bottom() + 1 - ScaleToMonitor(30, dpi));
    }
}

void TestMessageDialogs::titleWidensBox()
{
    const QString title = "Ein sehr langer Titel für einen sehr kurzen Hinweis, der nicht abgeschnitten werden darf";
    int width = 0, need = 0;
    const auto modal = WhenBoxOpen([&](QMessageBox *box) {
        width = box->width();
        need = QFontMetrics(box->font()).horizontalAdvance(title) + 50;
        QCOMPARE(box->windowTitle(), title);
    });
    InfoDialog(title, "Kurz.");
    QVERIFY(modal.Ran());
    QVERIFY2(width >= need, qPrintable(QString("%1 < %2").arg(width).arg(need)));
}

void TestMessageDialogs::germanCaptionsAndButtons()
{
    QString caption;
    QStringList buttons;
    QAbstractButton *deflt = nullptr;
    QString defaultText;
    const auto look = [&](QMessageBox *box) {
        caption = box->windowTitle();
        buttons.clear();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        buttons.sort();
        deflt = box->defaultButton();
        defaultText = deflt ? deflt->text() : QString();
    };
    const auto modal = WhenBoxOpen(look);
    QCOMPARE(ConfirmDialog(QString(), "Löschen?"), true);  // default Yes
    QVERIFY(modal.Ran());
    QCOMPARE(caption, QString("Bestätigen"));
    QCOMPARE(buttons, QStringList({"&Ja", "&Nein"}));
    const auto modal2 = WhenBoxOpen(look);
    QCOMPARE(ConfirmDialogDefault("Löschen?", QMessageBox::No), false);
    QVERIFY(modal2.Ran());
    QCOMPARE(defaultText, QString("&Nein"));
    const auto modal3 = WhenBoxOpen(look);
    InfoDialog(QString(), "Hinweis");
    QVERIFY(modal3.Ran());
    QCOMPARE(caption, QString("Informationen"));
    QCOMPARE(buttons, QStringList({"OK"}));
    const auto modal4 = WhenBoxOpen(look);
    QCOMPARE(ErrorDialog("Kaputt"), QMessageBox::Ok);
    QVERIFY(modal4.Ran());
    QCOMPARE(caption, QString("Fehler"));
}

QTEST_MAIN(TestMessageDialogs)
#include "tst_messagedialogs.moc"
