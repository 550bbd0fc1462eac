// The date calculator: spans, offsets, the hint text, and the dialog itself.

#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "dialogs/datecalcdialog.h"
#include "platform/germanlocale.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

#include "../common/modal.h"

namespace {

TDateTime D(int y, int m, int d)
{
    return dt::EncodeDate(y, m, d);
}

}  // namespace

class TestDateCalc : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { dt::SetClock({}); }
    void span_data();
    void span();
    void spanAgreesWithDatePage();
    void offset_data();
    void offset();
    void hint_data();
    void hint();
    void dialogShowsResult();
    void dialogSpanPageHidesShow();
    void dialogOutOfRange();
    void dialogCloseChangesNothing();
    void typedEndDate_data();
    void typedEndDate();
};

void TestDateCalc::span_data()
{
    QTest::addColumn<TDateTime>("start");
    QTest::addColumn<TDateTime>("end");
    QTest::addColumn<QStringList>("texts");  // Tage, Wochen, Monate, Jahre
    QTest::addRow("same day") << D(2024, 3, 1) << D(2024, 3, 1)
                              << QStringList{"0d", "0w 0d", "0m 0d", "0y 0m 0d"};
    QTest::addRow("backwards nine days") << D(2024, 1, 10) << D(2024, 1, 1)
                                         << QStringList{"- 9d", "- 1w 2d", "- 0m 9d", "- 0y 0m 9d"};
    QTest::addRow("15 Jan to 15 Mar 2023") << D(2023, 1, 15) << D(2023, 3, 15)
                                           << QStringList{"59d", "8w 3d", "2m 0d", "0y 2m 0d"};
    QTest::addRow("one year 2023") << D(2023, 1, 1) << D(2024, 1, 1)
                                   << QStringList{"365d", "52w 1d", "12m 0d", "1y 0m 0d"};
    QTest::addRow("one year 2023 backwards") << D(2024, 1, 1) << D(2023, 1, 1)
                                             << QStringList{"- 365d", "- 52w 1d", "- 12m 0d", "- 1y 0m 0d"};
    // A year is reached on the same day and month, whatever the days between.
    QTest::addRow("1 Mar 2023 to 1 Mar 2024") << D(2023, 3, 1) << D(2024, 3, 1)
                                              << QStringList{"366d", "52w 2d", "12m 0d", "1y 0m 0d"};
    QTest::addRow("1 Mar 2024 to 1 Mar 2023") << D(2024, 3, 1) << D(2023, 3, 1)
                                              << QStringList{"- 366d", "- 52w 2d", "- 12m 0d", "- 1y 0m 0d"};
    QTest::addRow("1 Mar 2023 to 29 Feb 2024") << D(2023, 3, 1) << D(2024, 2, 29)
                                               << QStringList{"365d", "52w 1d", "11m 28d", "0y 11m 28d"};
    QTest::addRow("28 Feb 2023 to 27 Feb 2024") << D(2023, 2, 28) << D(2024, 2, 27)
                                                << QStringList{"364d", "52w 0d", "11m 30d", "0y 11m 30d"};
    QTest::addRow("29 Feb 2024 to 29 Feb 2028") << D(2024, 2, 29) << D(2028, 2, 29)
                                                << QStringList{"1461d", "208w 5d", "48m 0d", "4y 0m 0d"};
    QTest::addRow("15 Jun 2020 to 20 Aug 2023") << D(2020, 6, 15) << D(2023, 8, 20)
                                                << QStringList{"1161d", "165w 6d", "38m 5d", "3y 2m 5d"};
    QTest::addRow("leap year 2024 whole") << D(2024, 1, 1) << D(2025, 1, 1)
                                          << QStringList{"366d", "52w 2d", "12m 0d", "1y 0m 0d"};
    // A month is counted where adding it reaches the day, as on the "Datum" page: 31 January
    // plus a month is the last of February. The months and years of these rows and of the
    // ones above were checked with python3-dateutil's relativedelta.
    QTest::addRow("31 Jan to 2 Mar 2023") << D(2023, 1, 31) << D(2023, 3, 2)
                                          << QStringList{"30d", "4w 2d", "1m 2d", "0y 1m 2d"};
    QTest::addRow("31 Jan to 3 Mar 2023") << D(2023, 1, 31) << D(2023, 3, 3)
                                          << QStringList{"31d", "4w 3d", "1m 3d", "0y 1m 3d"};
    QTest::addRow("31 Jan to 29 Feb 2024") << D(2024, 1, 31) << D(2024, 2, 29)
                                           << QStringList{"29d", "4w 1d", "1m 0d", "0y 1m 0d"};
    QTest::addRow("31 Mar to 30 Apr 2024") << D(2024, 3, 31) << D(2024, 4, 30)
                                           << QStringList{"30d", "4w 2d", "1m 0d", "0y 1m 0d"};
    QTest::addRow("31 Dec 2023 to 31 Dec 2024") << D(2023, 12, 31) << D(2024, 12, 31)
                                                << QStringList{"366d", "52w 2d", "12m 0d", "1y 0m 0d"};
    QTest::addRow("29 Feb 2000 to 29 Feb 2024") << D(2000, 2, 29) << D(2024, 2, 29)
                                                << QStringList{"8766d", "1252w 2d", "288m 0d", "24y 0m 0d"};
    QTest::addRow("29 Feb 2024 to 29 Feb 2000") << D(2024, 2, 29) << D(2000, 2, 29)
                                                << QStringList{"- 8766d", "- 1252w 2d", "- 288m 0d", "- 24y 0m 0d"};
    QTest::addRow("31 Jan to 28 Feb 2024") << D(2024, 1, 31) << D(2024, 2, 28)
                                           << QStringList{"28d", "4w 0d", "0m 28d", "0y 0m 28d"};
    // From 29 February the year is reached on 28 February of a common year.
    QTest::addRow("29 Feb 2024 to 28 Feb 2025") << D(2024, 2, 29) << D(2025, 2, 28)
                                                << QStringList{"365d", "52w 1d", "12m 0d", "1y 0m 0d"};
    QTest::addRow("29 Feb 2024 to 27 Feb 2025") << D(2024, 2, 29) << D(2025, 2, 27)
                                                << QStringList{"364d", "52w 0d", "11m 29d", "0y 11m 29d"};
    QTest::addRow("29 Feb 2024 to 1 Mar 2025") << D(2024, 2, 29) << D(2025, 3, 1)
                                               << QStringList{"366d", "52w 2d", "12m 1d", "1y 0m 1d"};
    QTest::addRow("century 1900 no leap year") << D(1900, 2, 1) << D(1900, 3, 1)
                                               << QStringList{"28d", "4w 0d", "1m 0d", "0y 1m 0d"};
    QTest::addRow("whole range") << D(1, 1, 1) << D(9999, 12, 31)
                                 << QStringList{"3652058d", "521722w 4d", "119987m 30d", "9998y 11m 30d"};
    QTest::addRow("whole range backwards") << D(9999, 12, 31) << D(1, 1, 1)
                                           << QStringList{"- 3652058d", "- 521722w 4d", "- 119987m 30d",
                                                          "- 9998y 11m 30d"};
    QTest::addRow("time of day cut off") << D(2024, 3, 1) + 0.9 << D(2024, 3, 2) + 0.1
                                         << QStringList{"1d", "0w 1d", "0m 1d", "0y 0m 1d"};
}

void TestDateCalc::span()
{
    QFETCH(TDateTime, start);
    QFETCH(TDateTime, end);
    QFETCH(QStringList, texts);
    const TSpanKind kinds[] = {skDays, skWeeks, skMonths, skYears};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(DateSpanText(start, end, kinds[i]), texts[i]);
}

// Every span of up to three years from any day of 2023/2024, and of 2099-2101 across the
// common year 2100: its months added on the "Datum" page and then its days reach the end
// date, one month more passes it, and "Jahre" is the same count split into years.
void TestDateCalc::spanAgreesWithDatePage()
{
    static const QRegularExpression monthsText(QStringLiteral("^(\\d+)m (\\d+)d$"));
    static const QRegularExpression yearsText(QStringLiteral("^(\\d+)y (\\d+)m (\\d+)d$"));
    int checked = 0;
    for (const int firstYear : {2023, 2099}) {
        for (TDateTime a = D(firstYear, 1, 1); a < D(firstYear + 2, 1, 1); a += 1) {
            for (int length = 0; length < 1100; length += 7 + int(a) % 5) {
                const TDateTime b = a + length;
                const QRegularExpressionMatch m = monthsText.match(DateSpanText(a, b, skMonths));
                const QRegularExpressionMatch y = yearsText.match(DateSpanText(a, b, skYears));
                QVERIFY(m.hasMatch() && y.hasMatch());
                const int months = m.captured(1).toInt();
                const int days = m.captured(2).toInt();
                TDateTime reached = 0, further = 0;
                QVERIFY(AddDateOffset(a, 0, months, 0, days, reached));
                QVERIFY(AddDateOffset(a, 0, months + 1, 0, 0, further));
                if (reached != b || further <= b || y.captured(1).toInt() * 12 + y.captured(2).toInt() != months
                    || y.captured(3).toInt() != days)
                    QFAIL(qPrintable(QStringLiteral("%1 to %2: %3, %4")
                                         .arg(loc::FormatShortDate(a), loc::FormatShortDate(b),
                                              DateSpanText(a, b, skMonths), DateSpanText(a, b, skYears))));
                ++checked;
            }
        }
    }
    QVERIFY(checked > 100000);
}

void TestDateCalc::offset_data()
{
    QTest::addColumn<TDateTime>("start");
    QTest::addColumn<QList<int>>("amounts");  // years, months, weeks, days
    QTest::addColumn<TDateTime>("expected");   // 0: outside 1.1.1 ... 31.12.9999
    QTest::addRow("31 Jan 2023 plus a month") << D(2023, 1, 31) << QList<int>{0, 1, 0, 0} << D(2023, 2, 28);
    QTest::addRow("31 Jan 2024 plus a month") << D(2024, 1, 31) << QList<int>{0, 1, 0, 0} << D(2024, 2, 29);
    QTest::addRow("29 Feb 2024 minus a year plus a day") << D(2024, 2, 29) << QList<int>{-1, 0, 0, 1} << D(2023, 3, 1);
    QTest::addRow("29 Feb 2024 plus four years") << D(2024, 2, 29) << QList<int>{4, 0, 0, 0} << D(2028, 2, 29);
    QTest::addRow("24 Dec 2024 +1y -2w +3d") << D(2024, 12, 24) << QList<int>{1, 0, -2, 3} << D(2025, 12, 13);
    QTest::addRow("months before weeks and days") << D(2023, 1, 31) << QList<int>{0, 1, 0, 1} << D(2023, 3, 1);
    QTest::addRow("minus 13 months") << D(2024, 1, 31) << QList<int>{0, -13, 0, 0} << D(2022, 12, 31);
    QTest::addRow("100 days") << D(2024, 5, 15) << QList<int>{0, 0, 0, 100} << D(2024, 8, 23);
    QTest::addRow("years as 12 months") << D(2024, 3, 31) << QList<int>{1, -1, 0, 0} << D(2025, 2, 28);
    QTest::addRow("first day") << D(1, 1, 2) << QList<int>{0, 0, 0, -1} << D(1, 1, 1);
    QTest::addRow("before the first day") << D(1, 1, 1) << QList<int>{0, 0, 0, -1} << 0.0;
    QTest::addRow("last day") << D(9999, 12, 30) << QList<int>{0, 0, 0, 1} << D(9999, 12, 31);
    QTest::addRow("after the last day") << D(9999, 12, 31) << QList<int>{0, 0, 1, 0} << 0.0;
    QTest::addRow("a thousand years before year 500") << D(500, 6, 1) << QList<int>{-1000, 0, 0, 0} << 0.0;
    QTest::addRow("month step leaves the range") << D(9999, 12, 31) << QList<int>{0, 1, 0, -40} << 0.0;
    QTest::addRow("largest amounts") << D(5000, 1, 1) << QList<int>{1000, 1000, 10000, 10000} << D(6302, 5, 14);
    QTest::addRow("smallest amounts") << D(5000, 1, 1) << QList<int>{-1000, -1000, -10000, -10000} << D(3697, 8, 19);
}

void TestDateCalc::offset()
{
    QFETCH(TDateTime, start);
    QFETCH(QList<int>, amounts);
    QFETCH(TDateTime, expected);
    TDateTime result = -1;
    const bool ok = AddDateOffset(start, amounts[0], amounts[1], amounts[2], amounts[3], result);
    QCOMPARE(ok, expected != 0);
    QCOMPARE(result, ok ? expected : -1.0);
}

void TestDateCalc::hint_data()
{
    QTest::addColumn<TDateTime>("start");
    QTest::addColumn<QList<int>>("amounts");
    QTest::addColumn<QString>("hint");
    QTest::addRow("example") << D(2024, 12, 24) << QList<int>{1, 0, -2, 3} << "24.12.2024+1y-2w+3d";
    QTest::addRow("nothing added") << D(2024, 3, 1) << QList<int>{0, 0, 0, 0} << "01.03.2024";
    QTest::addRow("every part") << D(2024, 3, 1) << QList<int>{-1, 2, 3, -4} << "01.03.2024-1y+2m+3w-4d";
    QTest::addRow("early year") << D(5, 1, 9) << QList<int>{0, 0, 0, 100} << "09.01.0005+100d";
}

void TestDateCalc::hint()
{
    QFETCH(TDateTime, start);
    QFETCH(QList<int>, amounts);
    QFETCH(QString, hint);
    QCOMPARE(DateOffsetHint(start, amounts[0], amounts[1], amounts[2], amounts[3]), hint);
}

namespace {

// Runs f while the dialog is open; f must close it.
template <class F> void WhileOpen(QDialog &dlg, F f)
{
    QTimer::singleShot(0, &dlg, [&dlg, f] {
        if (!QTest::qWaitForWindowExposed(&dlg))
            qWarning("the dialog did not open");
        f();
        if (dlg.isVisible())
            dlg.reject();
    });
}

void SetAmount(QDialog &dlg, const char *name, const QString &text)
{
    auto *edit = dlg.findChild<QLineEdit *>(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

void TestDateCalc::dialogShowsResult()
{
    dt::SetClock([] { return D(2024, 6, 1) + 0.5; });
    TDateCalcDialog dlg;
    TDateTime date = D(2024, 12, 24) + 0.25;
    QString hint = "alt";
    QString result, end;
    bool showVisible = false;
    WhileOpen(dlg, [&] {
        dlg.findChild<QTabWidget *>("pcCalc")->setCurrentIndex(1);
        SetAmount(dlg, "edYear", "1");
        SetAmount(dlg, "edWeek", "-2");
        SetAmount(dlg, "edDay", "3");
        result = dlg.findChild<QDateEdit *>("dtpResult")->date().toString("dd.MM.yyyy");
        end = dlg.findChild<QDateEdit *>("dtpEnd")->date().toString("dd.MM.yyyy");
        auto *show = dlg.findChild<QPushButton *>("btnShow");
        showVisible = show->isVisible();
        QTest::mouseClick(show, Qt::LeftButton);
    });
    QVERIFY(dlg.Execute(date, hint));
    QCOMPARE(end, QString("01.06.2024"));  // the end date starts at today
    QCOMPARE(result, QString("13.12.2025"));
    QVERIFY(showVisible);
    QCOMPARE(date, D(2025, 12, 13));
    QCOMPARE(hint, QString("24.12.2024+1y-2w+3d"));

    // The up-down buttons step the amount, and the result follows.
    WhileOpen(dlg, [&] {
        SetAmount(dlg, "edYear", "0");
        SetAmount(dlg, "edWeek", "0");
        SetAmount(dlg, "edDay", "0");
        auto *ud = dlg.findChild<TNumUpDown *>("edMonthUpDown");
        QTest::mouseClick(ud, Qt::LeftButton, {}, ud->UpRect().center());
        result = dlg.findChild<QDateEdit *>("dtpResult")->date().toString("dd.MM.yyyy");
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    date = D(2023, 1, 31);
    QVERIFY(dlg.Execute(date, hint));
    QCOMPARE(result, QString("28.02.2023"));
    QCOMPARE(date, D(2023, 2, 28));
    QCOMPARE(hint, QString("31.01.2023+1m"));
}

void TestDateCalc::dialogSpanPageHidesShow()
{
    dt::SetClock([] { return D(2024, 1, 1) + 0.5; });
    TDateCalcDialog dlg;
    TDateTime date = D(2024, 1, 10);
    QString hint = "alt";
    QStringList spans;
    bool showVisible = true;
    WhileOpen(dlg, [&] {
        auto *tabs = dlg.findChild<QTabWidget *>("pcCalc");
        tabs->setCurrentIndex(0);
        showVisible = dlg.findChild<QPushButton *>("btnShow")->isVisible();
        auto *span = dlg.findChild<QLineEdit *>("edSpan");
        for (int i = 0; i < 4; ++i) {
            auto *item = dlg.findChild<QRadioButton *>(QString("rbSpan%1").arg(i));
            QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
            spans << span->text();
        }
        // "heute" sets the end date to today again.
        dlg.findChild<QDateEdit *>("dtpEnd")->setDate(QDate(2024, 3, 1));
        spans << span->text();
        QTest::mouseClick(dlg.findChild<QPushButton *>("btnToday"), Qt::LeftButton);
        spans << span->text();
        QTest::keyClick(&dlg, Qt::Key_Return);  // no "Anzeigen" on this page
    });
    QVERIFY(!dlg.Execute(date, hint));
    QVERIFY(!showVisible);
    QCOMPARE(spans, QStringList({"- 9d", "- 1w 2d", "- 0m 9d", "- 0y 0m 9d", "0y 1m 20d", "- 0y 0m 9d"}));
    QCOMPARE(date, D(2024, 1, 10));
    QCOMPARE(hint, QString("alt"));
}

void TestDateCalc::dialogOutOfRange()
{
    TDateCalcDialog dlg;
    TDateTime date = D(9999, 11, 30);
    QString hint = "alt";
    bool resultShown = true, noteShown = false, showEnabled = true;
    QString note;
    WhileOpen(dlg, [&] {
        dlg.findChild<QTabWidget *>("pcCalc")->setCurrentIndex(1);
        SetAmount(dlg, "edMonth", "2");
        resultShown = dlg.findChild<QDateEdit *>("dtpResult")->isVisible();
        auto *label = dlg.findChild<QLabel *>("laOutOfRange");
        noteShown = label->isVisible();
        note = label->text();
        showEnabled = dlg.findChild<QPushButton *>("btnShow")->isEnabled();
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    QVERIFY(!dlg.Execute(date, hint));
    QVERIFY(!resultShown);
    QVERIFY(noteShown);
    QVERIFY(!showEnabled);
    QVERIFY2(note.contains("31.12.9999"), qPrintable(note));
    QCOMPARE(date, D(9999, 11, 30));
    QCOMPARE(hint, QString("alt"));
}

void TestDateCalc::dialogCloseChangesNothing()
{
    TDateCalcDialog dlg;
    TDateTime date = D(2024, 5, 15);
    QString hint = "alt";
    WhileOpen(dlg, [&] {
        dlg.findChild<QTabWidget *>("pcCalc")->setCurrentIndex(1);
        SetAmount(dlg, "edDay", "5");
        QTest::mouseClick(dlg.findChild<QPushButton *>("btnClose"), Qt::LeftButton);
    });
    QVERIFY(!dlg.Execute(date, hint));
    QCOMPARE(date, D(2024, 5, 15));
    QCOMPARE(hint, QString("alt"));
}

QTEST_MAIN(TestDateCalc)
#include "tst_datecalc.moc"

void TestDateCalc::typedEndDate_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("tabAfter");
    QTest::addColumn<QString>("expected");  // the end date afterwards
    QTest::addColumn<bool>("refused");      // with a message box
    QTest::addRow("dotted") << "01.03.2027" << false << "01.03.2027" << false;
    QTest::addRow("short parts") << "1.3.2027" << false << "01.03.2027" << false;
    QTest::addRow("digits only") << "01032027" << false << "01.03.2027" << false;
    QTest::addRow("day of another month") << "15.03.2027" << true << "15.03.2027" << false;
    QTest::addRow("no such day") << "31.02.2027" << false << "21.12.2026" << true;
    QTest::addRow("month 13") << "01.13.2027" << false << "21.12.2026" << true;
    QTest::addRow("year left short") << "01.03.27" << true << "21.12.2026" << true;
    QTest::addRow("too many parts") << "1.2.3.4" << false << "21.12.2026" << true;
}

void TestDateCalc::typedEndDate()
{
    QFETCH(QString, keys);
    QFETCH(bool, tabAfter);
    QFETCH(QString, expected);
    QFETCH(bool, refused);
    dt::SetClock([] { return D(2026, 12, 21) + 0.5; });
    TDateCalcDialog dlg;
    TDateTime date = D(2026, 12, 21);
    QString hint, message, span;
    QString got;
    qsizetype boxes = 0;
    WhileOpen(dlg, [&] {
        auto *end = dlg.findChild<QDateEdit *>("dtpEnd");
        end->setFocus();
        if (!QTest::qWaitFor([end] { return end->hasFocus(); }))
            qWarning("the end date did not get the focus");
        QTest::keyClick(end, Qt::Key_Home);
        TBoxAnswerer answerer(QMessageBox::Ok);
        QTest::keyClicks(end, keys);
        if (tabAfter)
            QTest::keyClick(end, Qt::Key_Tab);
        QTest::qWait(50);
        message = answerer.Texts.join(u'|');
        boxes = answerer.Texts.size();
        got = end->date().toString("dd.MM.yyyy");
        dlg.findChild<QRadioButton *>("rbSpan0")->setChecked(true);
        span = dlg.findChild<QLineEdit *>("edSpan")->text();
    });
    dlg.Execute(date, hint);
    QCOMPARE(got, expected);
    QCOMPARE(boxes, refused ? 1 : 0);
    if (refused)
        QVERIFY2(message.contains(QString::fromUtf8("ist kein gültiges Datum")), qPrintable(message));
    // The span reads the date shown.
    QCOMPARE(span, QString("%1d").arg(QDate(2026, 12, 21).daysTo(QDate::fromString(expected, "dd.MM.yyyy"))));
}
