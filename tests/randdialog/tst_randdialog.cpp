#include "controls/numedit.h"
#include "dialogs/randdialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "../common/control.h"
#include "../common/modal.h"

#include <functional>

namespace {

// Runs `act` on the dialog once its modal loop is running.
[[nodiscard]] TWhenModal<TRandDialog> WhenShown(TRandDialog &dialog, std::function<void(TRandDialog &)> act)
{
    return WhenModal<TRandDialog>([&dialog, act](TRandDialog *shown) {
        if (shown == &dialog)
            act(dialog);
    });
}

void Type(TFloatEdit *edit, const QString &text)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

class TestRandDialog : public QObject {
    Q_OBJECT

private slots:
    void hundredthsRound_data();
    void hundredthsRound();
    void integerRectShowsCentimetres();
    void marginsAndFeed();
    void cancelKeepsValues();
    void negativePositionCentresOnMainWindow();
    void explicitPosition();
};

void TestRandDialog::hundredthsRound_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::addRow("1,234 -> 123") << "1,234" << 123;
    QTest::addRow("1,236 -> 124") << "1,236" << 124;
    QTest::addRow("half 0,125 -> 12 (even)") << "0,125" << 12;
    QTest::addRow("half 0,375 -> 38 (even)") << "0,375" << 38;
    QTest::addRow("negative half -0,125 -> -12") << "-0,125" << -12;
    QTest::addRow("zero") << "0" << 0;
}

// The integer overload shows hundredths as centimetres and rounds what is typed back.
void TestRandDialog::hundredthsRound()
{
    QFETCH(QString, typed);
    QFETCH(int, expected);
    TRandDialog dialog;
    QRect rand;
    rand.setCoords(150, 100, 50, 200);
    const auto modal = WhenShown(dialog, [&](TRandDialog &d) {
        Type(Control<TFloatEdit>(d, "LinksEdit"), typed);
        QTest::mouseClick(Control<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    QVERIFY(dialog.Execute(QPoint(-1, -1), QString(), rand));
    QVERIFY(modal.Ran());
    QCOMPARE(rand.left(), expected);
    QCOMPARE(rand.top(), 100);
    QCOMPARE(rand.right(), 50);
    QCOMPARE(rand.bottom(), 200);
}

void TestRandDialog::integerRectShowsCentimetres()
{
    TRandDialog dialog;
    QRect rand;
    rand.setCoords(150, 100, 50, 275);
    QString links, oben, rechts, unten;
    bool focusOnTop = false;
    bool feedShown = true;
    const auto modal = WhenShown(dialog, [&](TRandDialog &d) {
        links = Control<TFloatEdit>(d, "LinksEdit")->text();
        oben = Control<TFloatEdit>(d, "ObenEdit")->text();
        rechts = Control<TFloatEdit>(d, "RechtsEdit")->text();
        unten = Control<TFloatEdit>(d, "UntenEdit")->text();
        focusOnTop = d.focusWidget() == Control<TFloatEdit>(d, "ObenEdit");
        feedShown = Control<TFloatEdit>(d, "EinzugEdit")->isVisible();
        Control<QPushButton>(d, "CancelBtn")->click();
    });
    QVERIFY(!dialog.Execute(QPoint(-1, -1), QString(), rand));
    QVERIFY(modal.Ran());
    QCOMPARE(links, QStringLiteral("1,5"));
    // Whole centimetres with their decimal, as the others show theirs.
    QCOMPARE(oben, QStringLiteral("1,0"));
    QCOMPARE(rechts, QStringLiteral("0,5"));
    QCOMPARE(unten, QStringLiteral("2,75"));
    QVERIFY(focusOnTop);
    QVERIFY(!feedShown);
    QCOMPARE(rand.left(), 150);
}

// All four margins and the paper feed come back as typed, with the caller's caption.
void TestRandDialog::marginsAndFeed()
{
    TRandDialog dialog;
    TFRect rand{0.5, 1.0, 0.5, 0.5};
    double feed = 2.0;
    QString caption;
    bool feedShown = false;
    int heightWith = 0;
    const auto modal = WhenShown(dialog, [&](TRandDialog &d) {
        caption = d.windowTitle();
        feedShown = Control<TFloatEdit>(d, "EinzugEdit")->isVisible() && Control<QLabel>(d, "EinzugLabel")->isVisible() && Control<QLabel>(d, "EinzugEinheit")->isVisible();
        heightWith = d.height();
        Type(Control<TFloatEdit>(d, "ObenEdit"), "1,1");
        Type(Control<TFloatEdit>(d, "UntenEdit"), "1,2");
        Type(Control<TFloatEdit>(d, "LinksEdit"), "-0,5");
        Type(Control<TFloatEdit>(d, "RechtsEdit"), "40");
        Type(Control<TFloatEdit>(d, "EinzugEdit"), "3,5");
        QTest::mouseClick(Control<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    QVERIFY(dialog.Execute(QPoint(100, 100), QStringLiteral("Ränder Hochformat"), true, rand, feed));
    QVERIFY(modal.Ran());
    QCOMPARE(caption, QStringLiteral("Ränder Hochformat"));
    QVERIFY(feedShown);
    QCOMPARE(rand.Top, 1.1);
    QCOMPARE(rand.Bottom, 1.2);
    QCOMPARE(rand.Left, -0.5);  // returned as entered, no check
    QCOMPARE(rand.Right, 40.0);
    QCOMPARE(feed, 3.5);

    // The margins-only form hides the feed, is lower, and has the default caption back.
    int heightWithout = 0;
    const auto modal2 = WhenShown(dialog, [&](TRandDialog &d) {
        caption = d.windowTitle();
        feedShown = Control<TFloatEdit>(d, "EinzugEdit")->isVisible();
        heightWithout = d.height();
        Control<QPushButton>(d, "OKBtn")->click();
    });
    QVERIFY(dialog.Execute(QPoint(100, 100), QString(), rand));
    QVERIFY(modal2.Ran());
    QCOMPARE(caption, QStringLiteral("Papierränder"));
    QVERIFY(!feedShown);
    QVERIFY2(heightWithout < heightWith, qPrintable(QStringLiteral("%1 / %2").arg(heightWithout).arg(heightWith)));
    QVERIFY(dialog.width() >= TRandDialog::DesignWidth);
    QVERIFY(heightWithout >= TRandDialog::HeightWithoutFeed);
    QVERIFY(heightWith >= TRandDialog::HeightWithFeed);
    QCOMPARE(rand.Left, -0.5);
}

void TestRandDialog::cancelKeepsValues()
{
    TRandDialog dialog;
    TFRect rand{1.5, 1.0, 0.5, 1.0};
    double feed = 0.7;
    const auto modal = WhenShown(dialog, [&](TRandDialog &d) {
        Type(Control<TFloatEdit>(d, "ObenEdit"), "9");
        Type(Control<TFloatEdit>(d, "EinzugEdit"), "9");
        QTest::mouseClick(Control<QPushButton>(d, "CancelBtn"), Qt::LeftButton);
    });
    QVERIFY(!dialog.Execute(QPoint(-1, -1), QString(), true, rand, feed));
    QVERIFY(modal.Ran());
    QCOMPARE(rand.Left, 1.5);
    QCOMPARE(rand.Top, 1.0);
    QCOMPARE(rand.Right, 0.5);
    QCOMPARE(rand.Bottom, 1.0);
    QCOMPARE(feed, 0.7);
}

void TestRandDialog::negativePositionCentresOnMainWindow()
{
    QWidget main;
    main.setObjectName(QStringLiteral("frmTarnevik"));
    main.setGeometry(200, 150, 611, 561);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TRandDialog dialog;
    TFRect rand;
    QPoint centre;
    const auto modal = WhenShown(dialog, [&](TRandDialog &d) {
        centre = d.frameGeometry().center();
        Control<QPushButton>(d, "CancelBtn")->click();
    });
    dialog.Execute(QPoint(-1, -1), QString(), rand);
    QVERIFY(modal.Ran());
    const QPoint expected = main.frameGeometry().center();
    QVERIFY2((centre - expected).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(expected.x()).arg(expected.y())));
}

// A position is the dialog's top-left corner, not above it.
void TestRandDialog::explicitPosition()
{
    TRandDialog dialog;
    TFRect rand;
    QPoint pos;
    const auto modal = WhenShown(dialog, [&](TRandDialog &d) {
        pos = d.pos();
        Control<QPushButton>(d, "CancelBtn")->click();
    });
    dialog.Execute(QPoint(120, 90), QString(), rand);
    QVERIFY(modal.Ran());
    QCOMPARE(pos, QPoint(120, 90));
}

QTEST_MAIN(TestRandDialog)
#include "tst_randdialog.moc"
