// The settings dialog and the holiday editor, driven offscreen through their controls.

#include "calendar/federalstates.h"
#include "controls/numedit.h"
#include "dialogs/editholidaydialog.h"
#include "dialogs/datecalcdialog.h"
#include "dialogs/localitydialog.h"
#include "dialogs/randdialog.h"
#include "dialogs/settingsdialog.h"
#include "core/subscriptions.h"
#include "platform/inifile.h"
#include "dialogs/timezonedialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTreeView>
#include <QTimeZone>
#include <QtTest>

#include "../common/control.h"
#include "../common/modal.h"
#include "../common/queries.h"
#include "../common/rule.h"

#include <functional>
#include <sys/stat.h>

namespace {

const QString ShippedRules = QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini");

// Runs body once the next modal dialog runs; body closes it.
void WhenShown(const std::function<void()> &body)
{
    QTimer::singleShot(0, qApp, body);
}

THolidayCalendar Shipped(int year = 2026)
{
    return THolidayCalendar(TPosInfo{}, year, ShippedRules);
}

THolidayCalendar WithRules(const THolidayList &rules)
{
    THolidayCalendar c(TPosInfo{}, 2026, QString());
    c.AssignHolidayList(rules);
    return c;
}

// The settings dialog with the window's settings made of the calendar's place, the folder and
// the options; path and options get what OK gives back.
bool Execute(TTarnevikSettingsDialog &dlg, QString &path, THolidayCalendar &cal, TTarnevikOptions &options)
{
    TSettings settings;
    settings.Config.DataPath = path;
    settings.Config.Options = options;
    settings.Config.Pos = cal.PosInfo();
    if (!dlg.Execute(settings, cal))
        return false;
    path = settings.Config.DataPath;
    options = settings.Config.Options;
    return true;
}

// Imports the file by the settings dialog's button, then OK; boxes gets the texts of the boxes
// shown on the way (each answered with OK), path what the dialog gives back.
bool ImportThenOk(THolidayCalendar &cal, const QString &file, QString &path, QStringList &boxes)
{
    TTarnevikSettingsDialog dlg;
    TestQueries().OnOpenFile = [file](QWidget *, const QString &, const QString &) { return file; };
    TBoxAnswerer ok(QMessageBox::Ok);
    TTarnevikOptions options = 0;
    WhenShown([&] {
        Control<QPushButton>(dlg, "btnImport")->click();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    const bool accepted = Execute(dlg, path, cal, options);
    boxes = ok.Texts;
    return accepted;
}

// The state codes of the shipped rules, read from the file's text itself.
QHash<QString, QStringList> ShippedStateCodes()
{
    QFile f(ShippedRules);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression name(QStringLiteral("^Name=(.*\\(((?:[A-Z]{2}, )*[A-Z]{2})\\))\\s*$"),
                                         QRegularExpression::MultilineOption);
    QHash<QString, QStringList> result;
    for (auto it = name.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        result.insert(m.captured(1), m.captured(2).split(QStringLiteral(", ")));
    }
    return result;
}

QStringList RecordedErrors;
void RecordError(QWidget *, const QString &message)
{
    RecordedErrors << message;
}

QAbstractItemModel *ListModel(TTarnevikSettingsDialog &dlg)
{
    return Control<QTreeView>(dlg, "lvHolidays")->model();
}

// The first column of the list's line named name; invalid when there is none.
QModelIndex ListItem(TTarnevikSettingsDialog &dlg, const QString &name)
{
    QAbstractItemModel *model = ListModel(dlg);
    return model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly).value(0);
}

Qt::CheckState CheckState(const QModelIndex &index)
{
    return Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
}

void SetCheckState(const QModelIndex &index, Qt::CheckState state)
{
    QVERIFY(const_cast<QAbstractItemModel *>(index.model())->setData(index, state, Qt::CheckStateRole));
}

QStringList ListNames(TTarnevikSettingsDialog &dlg)
{
    QStringList names;
    QAbstractItemModel *model = ListModel(dlg);
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

void SetCurrentLine(TTarnevikSettingsDialog &dlg, const QModelIndex &index)
{
    Control<QTreeView>(dlg, "lvHolidays")->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

using TControlSetter = std::function<void(TEditHolidayDialog &)>;
Q_DECLARE_METATYPE(THoliday)
Q_DECLARE_METATYPE(TControlSetter)

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    // The editor.
    void editorShowsAndStoresEachKind_data();
    void editorShowsAndStoresEachKind();
    void editorEncodesControls_data();
    void editorEncodesControls();
    void editorSortsAndKeepsAutomaticRules();
    void editorNewRenameDelete();
    void editorRefusesEmptyName_data();
    void editorRefusesEmptyName();
    void editorKindSwitchShowsStoredRule();
    void editorRefusesNumberOutOfRange_data();
    void editorRefusesNumberOutOfRange();
    void editorDeletesLastAndOnly();
    void editorCancelChangesNothing();
    void editorYears_data();
    void editorYears();
    void editorRemind_data();
    void editorRemind();
    void settingsGroupRemind();

    // The settings dialog.
    void timeZoneText_data();
    void timeZoneText();
    void samePosition_data();
    void samePosition();
    void dateTexts_data();
    void dateTexts();
    void settingsListKeepsStateCodes();
    void settingsListBulkChanges();
    void groupTexts_data();
    void groupTexts();
    void federalStateChecksItsHolidays_data();
    void federalStateChecksItsHolidays();
    void federalStateNone();
    void federalStateStaysWithoutTheLocalDay();
    void timeZoneOutsideListSurvives_data();
    void timeZoneOutsideListSurvives();
    void typedCoordinatesKeepOrDropName();
    void untouchedCoordinatesKeepTheirDigits();
    void badAngleTextKeepsDialogOpen();
    void cancelAfterDeleteImportEditChangesNothing();
    void importIcsAsksGroupAndTells();
    void subscriptionIsOneLine();
    void subscriptionRemoved_data();
    void subscriptionRemoved();
    void okStoresChecksPlaceAndOptions();
    void zoneOfThePlace_data();
    void zoneOfThePlace();
    void importBadFiles_data();
    void importBadFiles();
    void importTellsWhatItSkipped();
    void exportThatCannotBeWritten();
    void fileDialogsAreTheDesktopsOwn();
    void dialogsFitSmallWorkAreas_data();
    void dialogsFitSmallWorkAreas();
    void saveQuestionAddsExtensionAndAsksBeforeOverwriting();
    void importRefusesWhatIsNoFile();

private:
    QTemporaryDir FDir;
};

void TestDialogs::initTestCase()
{
}

void TestDialogs::init()
{
    // No test may leave an answer to a file or name question behind for the next.
    TestQueries().Reset();
    RecordedErrors.clear();
    numedit::SetErrorProc(RecordError);
}

// ---------------------------------------------------------------- editor

void TestDialogs::editorShowsAndStoresEachKind_data()
{
    QTest::addColumn<THoliday>("rule");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("shown");  // objectName=value of the page's controls

    QTest::addRow("fixed 24 December, 2 days") << Rule("Weihnachten").Fix(24, 12).Mult(2).View(hvPrivate).Build()
                                               << "tshDate" << QStringList{"edtDay=24", "cbMonth1=11", "reMult=2"};
    QTest::addRow("Easter -2") << Rule("Karfreitag").Kind(htEaster).Day(257).Offset(-2).View(hvPrivate).Build() << "tshOffset"
                               << QStringList{"reOffs=-2", "reMult=0"};
    QTest::addRow("Advent -11") << Rule("Buß- und Bettag").Kind(htAdvent).Day(257).Offset(-11).View(hvPrivate).Build() << "tshOffset"
                                << QStringList{"reOffs=-11"};
    QTest::addRow("first Monday in September") << Rule("Labour Day").Kind(htMonth).Day(holiday_day::Month(0, 0, 9)).View(hvPrivate).Build()
                                               << "tshMonth" << QStringList{"cbMonth2=8", "cbMWeekday=0", "rbFirst=1"};
    QTest::addRow("last Monday in May") << Rule("Memorial Day").Kind(htMonth).Day(holiday_day::Month(0, 1, 5)).View(hvPrivate).Build() << "tshMonth"
                                        << QStringList{"cbMonth2=4", "cbMWeekday=0", "rbLast=1"};
    QTest::addRow("second Sunday in May") << Rule("Muttertag").Kind(htMonth).Day(holiday_day::Month(6, 2, 5)).View(hvPrivate).Build() << "tshMonth"
                                          << QStringList{"cbMWeekday=6", "rbSecond=1"};
    QTest::addRow("second-to-last Friday, 3 days") << Rule("Markt").Kind(htMonth).Day(holiday_day::Month(4, 3, 11)).Mult(-3).View(hvPrivate).Build()
                                                   << "tshMonth" << QStringList{"cbMonth2=10", "rbNextLast=1", "reMult=-3"};
    QTest::addRow("Wednesday every 2 weeks from week 3, 1 day")
        << Rule("Chor").Kind(htWeek).Day(holiday_day::Week(2, 2, 3)).Mult(1).View(hvPrivate).Build() << "tshWeek"
        << QStringList{"cbWeekday=2", "reWeekDist=2", "reFirstWeek=3", "reMult=1"};
    QTest::addRow("Monday every 52 weeks from week 53")
        << Rule("Jahrestreffen").Kind(htWeek).Day(holiday_day::Week(0, 52, 53)).View(hvPrivate).Build() << "tshWeek"
        << QStringList{"reWeekDist=52", "reFirstWeek=53"};
}

void TestDialogs::editorShowsAndStoresEachKind()
{
    QFETCH(THoliday, rule);
    QFETCH(QString, page);
    QFETCH(QStringList, shown);
    THolidayCalendar cal = WithRules({rule});
    TEditHolidayDialog dlg;
    QString name = rule.Name;
    QStringList problems;
    WhenShown([&] {
        if (Control<QStackedWidget>(dlg, "pctType")->currentWidget()->objectName() != page)
            problems << "page " + Control<QStackedWidget>(dlg, "pctType")->currentWidget()->objectName();
        if (Control<QButtonGroup>(dlg, "rgpTypeGroup")->checkedId() != rule.HType || Control<QButtonGroup>(dlg, "rgbViewGroup")->checkedId() != rule.HView - 1)
            problems << "radio groups";
        for (const QString &pair : shown) {
            const QString objectName = pair.section(u'=', 0, 0);
            const QString want = pair.section(u'=', 1);
            QObject *o = dlg.findChild<QObject *>(objectName);
            QString got;
            if (auto *c = qobject_cast<QComboBox *>(o))
                got = QString::number(c->currentIndex());
            else if (auto *r = qobject_cast<QRadioButton *>(o))
                got = r->isChecked() ? "1" : "0";
            else if (auto *e = qobject_cast<TRangeEdit *>(o))
                got = QString::number(e->Value());
            if (got != want)
                problems << objectName + "=" + got;
        }
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(", ")));
    // OK without a change gives the same rule back.
    QCOMPARE(cal.Holiday(0), rule);
    QCOMPARE(name, rule.Name);
}

void TestDialogs::editorEncodesControls_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<TControlSetter>("set");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("mult");

    using F = TControlSetter;
    // A rule by weekday in a month: month and weekday as list indexes, which week, and days.
    const auto inMonth = [](int month, int weekday, const char *week, int days = 0) {
        return F([=](TEditHolidayDialog &d) {
            Control<QComboBox>(d, "cbMonth2")->setCurrentIndex(month);
            Control<QComboBox>(d, "cbMWeekday")->setCurrentIndex(weekday);
            Control<QRadioButton>(d, week)->setChecked(true);
            if (days != 0)
                Control<TRangeEdit>(d, "reMult")->SetValue(days);
        });
    };
    QTest::addRow("fixed 31 December")
        << int(htFix) << F([](TEditHolidayDialog &d) { Control<TRangeEdit>(d, "edtDay")->SetValue(31); Control<QComboBox>(d, "cbMonth1")->setCurrentIndex(11); })
        << 12 * 256 + 31 << 0 << 0;
    QTest::addRow("last Sunday in March")
        << int(htMonth) << inMonth(2, 6, "rbLast") << 3 * 256 + 16 + 6 << 0 << 0;
    QTest::addRow("second Tuesday in June")
        << int(htMonth) << inMonth(5, 1, "rbSecond") << 6 * 256 + 32 + 1 << 0 << 0;
    QTest::addRow("second-to-last Thursday in November, 2 days")
        << int(htMonth) << inMonth(10, 3, "rbNextLast", 2) << 11 * 256 + 48 + 3 << 0 << 2;
    QTest::addRow("Friday every 3 weeks from week 10, 2 days")
        << int(htWeek) << F([](TEditHolidayDialog &d) {
               Control<QComboBox>(d, "cbWeekday")->setCurrentIndex(4);
               Control<TRangeEdit>(d, "reWeekDist")->SetValue(3);
               Control<TRangeEdit>(d, "reFirstWeek")->SetValue(10);
               Control<TRangeEdit>(d, "reMult")->SetValue(2);
           })
        << 10 * 65536 + 3 * 256 + 4 << 0 << 2;
    QTest::addRow("Easter +60 keeps Day")
        << int(htEaster) << F([](TEditHolidayDialog &d) { Control<TRangeEdit>(d, "reOffs")->SetValue(60); }) << 257 << 60 << 0;
    QTest::addRow("Advent -400, 99 days")
        << int(htAdvent) << F([](TEditHolidayDialog &d) { Control<TRangeEdit>(d, "reOffs")->SetValue(-400); Control<TRangeEdit>(d, "reMult")->SetValue(99); })
        << 257 << -400 << 99;
}

void TestDialogs::editorEncodesControls()
{
    QFETCH(int, kind);
    QFETCH(TControlSetter, set);
    QFETCH(int, day);
    QFETCH(int, offset);
    QFETCH(int, mult);
    const int32_t startDay = kind == htWeek ? holiday_day::Week(0, 4, 1) : 257;
    THolidayCalendar cal = WithRules({Rule("R").Kind(kind).Day(startDay).View(hvPrivate)});
    TEditHolidayDialog dlg;
    QString name = "R";
    WhenShown([&] {
        set(dlg);
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    const THoliday h = cal.Holiday(0);
    QCOMPARE(h.HType, kind);
    QCOMPARE(h.Day, day);
    QCOMPARE(h.Offset, offset);
    QCOMPARE(h.Mult, mult);
}

void TestDialogs::editorSortsAndKeepsAutomaticRules()
{
    THolidayCalendar cal = WithRules({Rule("zahnarzt").Day(300).View(hvPrivate), Rule("Äpfel").Day(301).View(hvPrivate), Rule("Apfel").Day(302).View(hvPrivate),
                                      Rule("Birne").Day(303).View(hvPrivate)});
    cal.SetOptions(true, false);  // season starts as automatic rules
    cal.Update();
    // The season starts are computed entries beside the rules, not rules the editor sees.
    const int autos = cal.Days().AutoEntries().size();
    QVERIFY(autos > 0);
    QCOMPARE(cal.HolidayCount(), 4);
    TEditHolidayDialog dlg;
    QString name = "birne";
    QString shown;
    WhenShown([&] {
        shown = Control<QComboBox>(dlg, "cbxHolidays")->currentText();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QCOMPARE(shown, QString("Birne"));
    QCOMPARE(name, QString("Birne"));
    QStringList order;
    for (int i = 0; i < 4; ++i)
        order << cal.Holiday(i).Name;
    QCOMPARE(order, (QStringList{"Apfel", "Äpfel", "Birne", "zahnarzt"}));
    QCOMPARE(cal.HolidayCount(), 4);
    QCOMPARE(cal.Days().AutoEntries().size(), autos);
    QCOMPARE(cal.Days().AutoEntries().front().HType, int(htAuto));
}

void TestDialogs::editorNewRenameDelete()
{
    THolidayCalendar cal = WithRules({Rule("Anna").Day(257).View(hvPrivate), Rule("Bert").Day(258).View(hvPrivate), Rule("Carl").Day(259).View(hvPrivate)});
    TEditHolidayDialog dlg;
    QStringList answers;
    TestQueries().OnInput = [&](QWidget *, const QString &caption, const QString &prompt, QString &value) {
        answers << caption + "|" + prompt + "|" + value;
        value = caption.startsWith("Neu") ? "Dora" : "Zeno";
        return true;
    };
    TBoxAnswerer yes;
    QString name = "Anna";
    THoliday dora;
    WhenShown([&] {
        // Typed for Anna, then renamed: Anna moves to the end with what was typed.
        Control<TRangeEdit>(dlg, "edtDay")->SetValue(15);
        Control<QPushButton>(dlg, "btnEdit")->click();
        // A new rule: 1 January, active, no group.
        Control<QPushButton>(dlg, "btnNew")->click();
        dora = dlg.Rules().at(dlg.LastIndex());
        // Delete Bert.
        Control<QComboBox>(dlg, "cbxHolidays")->setCurrentIndex(0);
        Control<QComboBox>(dlg, "cbxHolidays")->activated(0);
        Control<QPushButton>(dlg, "btnDelete")->click();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QCOMPARE(answers, (QStringList{"Feiertag oder Termin umbenennen|Name:|Anna", "Neuer Feiertag oder Termin|Name:|"}));
    QCOMPARE(yes.Texts, QStringList{"\"Bert\"\naus der Liste entfernen?"});
    QCOMPARE(dora.Name, QString("Dora"));
    QVERIFY(dora.Active);
    QCOMPARE(dora.HView, int(hvNone));
    QCOMPARE(dora.HType, int(htFix));
    QCOMPARE(dora.Day, 257);
    QCOMPARE(cal.HolidayCount(), 3);
    QCOMPARE(cal.Holiday(0).Name, QString("Carl"));
    QCOMPARE(cal.Holiday(0).Day, 259);
    QCOMPARE(cal.Holiday(1).Name, QString("Dora"));
    QCOMPARE(cal.Holiday(1).HView, int(hvNone));
    QCOMPARE(cal.Holiday(2).Name, QString("Zeno"));
    QCOMPARE(cal.Holiday(2).Day, 256 + 15);
    // After the delete the same position (Carl, formerly second) was selected.
    QCOMPARE(name, QString("Carl"));
}

void TestDialogs::editorRefusesEmptyName_data()
{
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("typed");
    QTest::addRow("new, empty") << false << "";
    QTest::addRow("new, blanks") << false << "   ";
    QTest::addRow("rename, empty") << true << "";
}

void TestDialogs::editorRefusesEmptyName()
{
    QFETCH(bool, rename);
    QFETCH(QString, typed);
    const THolidayList before = {Rule("Anna").Day(257).View(hvPrivate)};
    THolidayCalendar cal = WithRules(before);
    TEditHolidayDialog dlg;
    TestQueries().OnInput = [&](QWidget *, const QString &, const QString &, QString &value) {
        value = typed;
        return true;
    };
    TBoxAnswerer ok(QMessageBox::Ok);
    bool stillOpen = false;
    QString name;
    WhenShown([&] {
        (rename ? Control<QPushButton>(dlg, "btnEdit") : Control<QPushButton>(dlg, "btnNew"))->click();
        stillOpen = dlg.isVisible();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QVERIFY(stillOpen);
    QCOMPARE(ok.Texts, QStringList{"Ein Feiertag oder Termin braucht einen Namen."});
    QCOMPARE(cal.Holidays(), before);
}

void TestDialogs::editorRefusesNumberOutOfRange_data()
{
    QTest::addColumn<THoliday>("rule");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addRow("day 32") << Rule("R").Day(257).View(hvPrivate).Build() << "edtDay" << "32" << "Fehler bei Bereichsprüfung (1 .. 31)";
    QTest::addRow("day empty") << Rule("R").Day(257).View(hvPrivate).Build() << "edtDay" << "" << "Fehler bei Bereichsprüfung (1 .. 31)";
    QTest::addRow("weekly extent 9") << Rule("R").Kind(htWeek).Day(1040).View(hvPrivate).Build() << "reMult" << "9" << "Fehler bei Bereichsprüfung (0 .. 5)";
    QTest::addRow("offset 401") << Rule("R").Kind(htEaster).Day(257).View(hvPrivate).Build() << "reOffs" << "401" << "Fehler bei Bereichsprüfung (-400 .. 400)";
    QTest::addRow("week 54") << Rule("R").Kind(htWeek).Day(1040).View(hvPrivate).Build() << "reFirstWeek" << "54" << "Fehler bei Bereichsprüfung (1 .. 53)";
}

void TestDialogs::editorRefusesNumberOutOfRange()
{
    QFETCH(THoliday, rule);
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    THolidayCalendar cal = WithRules({rule});
    TEditHolidayDialog dlg;
    QString name;
    bool stillOpen = false;
    WhenShown([&] {
        dlg.findChild<TRangeEdit *>(edit)->setText(text);
        dlg.accept();  // Enter in the edit
        stillOpen = dlg.isVisible();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    QVERIFY(!dlg.Execute(cal, name));
    QVERIFY(stillOpen);
    QCOMPARE(RecordedErrors, QStringList{message});
    QCOMPARE(cal.Holiday(0), rule);
}

void TestDialogs::editorKindSwitchShowsStoredRule()
{
    THolidayCalendar cal = WithRules({Rule("Neujahr").Day(257).View(hvPrivate)});
    TEditHolidayDialog dlg;
    QString name;
    int monthPageWeekday = -1, monthPageMonth = -1;
    bool first = false;
    int dayAfter = 0;
    WhenShown([&] {
        Control<TRangeEdit>(dlg, "edtDay")->SetValue(20);  // typed, then dropped by the switch
        Control<QButtonGroup>(dlg, "rgpTypeGroup")->button(htMonth)->click();
        // 257 read as a month rule: Tuesday (1), first, January.
        monthPageWeekday = Control<QComboBox>(dlg, "cbMWeekday")->currentIndex();
        monthPageMonth = Control<QComboBox>(dlg, "cbMonth2")->currentIndex();
        first = Control<QRadioButton>(dlg, "rbFirst")->isChecked();
        Control<QButtonGroup>(dlg, "rgpTypeGroup")->button(htFix)->click();
        dayAfter = int(Control<TRangeEdit>(dlg, "edtDay")->Value());
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QCOMPARE(monthPageWeekday, 1);
    QCOMPARE(monthPageMonth, 0);
    QVERIFY(first);
    QCOMPARE(dayAfter, 1);
    QCOMPARE(cal.Holiday(0), Rule("Neujahr").Day(257).View(hvPrivate).Build());
}

void TestDialogs::editorDeletesLastAndOnly()
{
    THolidayCalendar cal = WithRules({Rule("A").Day(257).View(hvPrivate), Rule("B").Day(258).View(hvPrivate)});
    cal.SetOptions(true, false);
    cal.Update();
    const int autos = cal.HolidayCount() - 2;
    TEditHolidayDialog dlg;
    TBoxAnswerer yes;
    QString name = "B";
    QString afterFirst, afterSecond = "x";
    WhenShown([&] {
        Control<QPushButton>(dlg, "btnDelete")->click();
        afterFirst = Control<QComboBox>(dlg, "cbxHolidays")->currentText();
        Control<QPushButton>(dlg, "btnDelete")->click();
        afterSecond = Control<QComboBox>(dlg, "cbxHolidays")->currentText();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QCOMPARE(afterFirst, QString("A"));
    QCOMPARE(afterSecond, QString());
    QCOMPARE(name, QString());
    QCOMPARE(cal.HolidayCount(), autos);
}

void TestDialogs::editorCancelChangesNothing()
{
    THolidayCalendar cal = Shipped();
    const THolidayList before = cal.Holidays();
    TEditHolidayDialog dlg;
    TBoxAnswerer yes;
    QString name = "Neujahr";
    bool cancelled = false;
    WhenShown([&] {
        Control<TRangeEdit>(dlg, "edtDay")->SetValue(2);
        Control<QPushButton>(dlg, "btnDelete")->click();
        Control<QPushButton>(dlg, "CancelBtn")->click();
        cancelled = true;
    });
    QVERIFY(!dlg.Execute(cal, name));
    QVERIFY(cancelled);  // else an editor that never opened would pass as well
    QCOMPARE(name, QString("Neujahr"));
    QCOMPARE(cal.Holidays(), before);
}

// ---------------------------------------------------------------- settings

void TestDialogs::editorYears_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("storedFrom");
    QTest::addColumn<int>("storedTo");
    QTest::addColumn<QString>("message");  // empty: accepted
    QTest::addRow("both empty: always") << "" << "" << 0 << 0 << "";
    QTest::addRow("from only") << "2019" << "" << 2019 << 0 << "";
    QTest::addRow("to only") << "" << "1994" << 0 << 1994 << "";
    QTest::addRow("one-off day") << "2017" << "2017" << 2017 << 2017 << "";
    QTest::addRow("first after last")
        << "2020" << "2019" << 0 << 0 << "Das erste Jahr (2020) liegt nach dem letzten (2019). Bitte die Jahre berichtigen.";
    QTest::addRow("year 0") << "0" << "" << 0 << 0 << "„0“ ist kein Jahr von 1 bis 9999; leer lassen heißt: in jedem Jahr.";
}

void TestDialogs::editorYears()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, storedFrom);
    QFETCH(int, storedTo);
    QFETCH(QString, message);
    const THolidayList before = {Rule("Anna").Fix(1, 1).Years(1990, 2000), Rule("Berta").Fix(2, 1)};
    THolidayCalendar cal = WithRules(before);
    TEditHolidayDialog dlg;
    TBoxAnswerer ok(QMessageBox::Ok);
    QString name = "Anna";
    bool stillOpen = false;
    QString shownFrom, shownTo, otherFrom;
    WhenShown([&] {
        shownFrom = Control<QLineEdit>(dlg, "edFromYear")->text();
        shownTo = Control<QLineEdit>(dlg, "edToYear")->text();
        Control<QLineEdit>(dlg, "edFromYear")->setText(from);
        Control<QLineEdit>(dlg, "edToYear")->setText(to);
        Control<QPushButton>(dlg, "OKBtn")->click();
        stillOpen = dlg.isVisible();
        if (stillOpen) {
            // Moving to another rule is refused too, and the wrong years stay for correcting.
            Control<QPushButton>(dlg, "btnNext")->click();
            otherFrom = Control<QLineEdit>(dlg, "edFromYear")->text();
            Control<QPushButton>(dlg, "CancelBtn")->click();
        }
    });
    const bool accepted = dlg.Execute(cal, name);
    QCOMPARE(shownFrom, QString("1990"));
    QCOMPARE(shownTo, QString("2000"));
    if (message.isEmpty()) {
        QVERIFY(accepted);
        QVERIFY(!stillOpen);
        QCOMPARE(ok.Texts, QStringList());
        QCOMPARE(cal.Holiday(0).FromYear, storedFrom);
        QCOMPARE(cal.Holiday(0).ToYear, storedTo);
        QCOMPARE(cal.Holiday(1), before[1]);
    } else {
        QVERIFY(!accepted);
        QVERIFY(stillOpen);
        QCOMPARE(ok.Texts, QStringList({message, message}));
        QCOMPARE(otherFrom, from);
        QCOMPARE(cal.Holidays(), before);
    }
}

void TestDialogs::editorRemind_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shownChoice");
    QTest::addColumn<int>("choice");  // the index chosen, -1: left as shown
    QTest::addColumn<QString>("days");  // typed into the days, empty: left
    QTest::addColumn<int>("result");
    QTest::addRow("the group's, kept") << int(RemindGroup) << "wie die Gruppe" << -1 << "" << int(RemindGroup);
    QTest::addRow("off, kept") << int(RemindOff) << "nicht erinnern" << -1 << "" << int(RemindOff);
    QTest::addRow("days, kept") << 3 << "Tage vorher:" << -1 << "" << 3;
    QTest::addRow("to the day") << int(RemindGroup) << "wie die Gruppe" << 2 << "" << 0;
    QTest::addRow("to days before") << int(RemindOff) << "nicht erinnern" << 3 << "14" << 14;
    QTest::addRow("days beyond a year: clamped") << 3 << "Tage vorher:" << 3 << "999" << 365;
    QTest::addRow("back to the group") << 7 << "Tage vorher:" << 0 << "" << int(RemindGroup);
}

void TestDialogs::editorRemind()
{
    QFETCH(int, stored);
    QFETCH(QString, shownChoice);
    QFETCH(int, choice);
    QFETCH(QString, days);
    QFETCH(int, result);
    const THolidayList before = {Rule("Anna").Fix(1, 1).View(hvPrivate).Remind(stored), Rule("Berta").Fix(2, 1).Remind(5)};
    THolidayCalendar cal = WithRules(before);
    TEditHolidayDialog dlg;
    TBoxAnswerer ok(QMessageBox::Ok);
    QString name = "Anna";
    QString shown, otherShown;
    bool daysEnabled = false;
    WhenShown([&] {
        auto *combo = Control<QComboBox>(dlg, "cbxRemind");
        shown = combo->currentText();
        if (choice >= 0)
            combo->setCurrentIndex(choice);
        auto *edit = Control<TRangeEdit>(dlg, "reRemind");
        daysEnabled = edit->isEnabled();
        if (!days.isEmpty())
            edit->setText(days);
        // The next rule shows its own, and coming back keeps what was set.
        Control<QPushButton>(dlg, "btnNext")->click();
        otherShown = Control<QLineEdit>(dlg, "reRemind")->text();
        Control<QPushButton>(dlg, "btnPrevious")->click();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(dlg.Execute(cal, name));
    QCOMPARE(shown, shownChoice);
    QCOMPARE(daysEnabled, result > 0);
    QCOMPARE(otherShown, QString("5"));
    QCOMPARE(cal.Holiday(0).Remind, result);
    QCOMPARE(cal.Holiday(1), before[1]);
}

void TestDialogs::settingsGroupRemind()
{
    // Each group keeps its own choice while the user walks the groups; OK hands them back,
    // Cancel nothing.
    THolidayCalendar cal = WithRules({Rule("Anna").Fix(1, 1).View(hvPrivate)});
    for (const bool confirm : {true, false}) {
        TTarnevikSettingsDialog dlg;
        TSettings settings;
        settings.Reminders.Group[hvOther] = 2;
        QString privateShown, otherShown;
        WhenShown([&] {
            auto *combo = Control<QComboBox>(dlg, "cbxGroupRemind");
            privateShown = combo->currentText();  // the dialog opens on the private group
            combo->setCurrentIndex(0);            // "nicht erinnern"
            Control<QRadioButton>(dlg, "rbHol")->click();
            combo->setCurrentIndex(2);
            Control<TRangeEdit>(dlg, "reGroupRemind")->setText("7");
            Control<QRadioButton>(dlg, "rbOther")->click();
            otherShown = Control<QLineEdit>(dlg, "reGroupRemind")->text();
            Control<QPushButton>(dlg, confirm ? "OKBtn" : "CancelBtn")->click();
        });
        QCOMPARE(dlg.Execute(settings, cal), confirm);
        QCOMPARE(privateShown, QString("am Tag selbst"));
        QCOMPARE(otherShown, QString("2"));
        const std::array<int32_t, hvMoon + 1> expected = confirm
            ? std::array<int32_t, hvMoon + 1>{RemindOff, 7, 2, RemindOff, RemindOff, RemindOff}
            : std::array<int32_t, hvMoon + 1>{RemindOff, RemindOff, 2, 0, RemindOff, RemindOff};
        QCOMPARE(settings.Reminders.Group, expected);
    }
}

void TestDialogs::timeZoneText_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("text");
    QTest::addRow("-11") << -11 << "UTC-11 (-11)";
    QTest::addRow("-5") << -5 << "Eastern Std. Time (EST) (-5)";
    QTest::addRow("0") << 0 << "Westeurop. Zeit (WEZ) (±0)";
    QTest::addRow("+1") << 1 << "Mitteleurop. Zeit (MEZ) (+1)";
    QTest::addRow("+10") << 10 << "East Austr. Time, (AET) (+10)";
    QTest::addRow("+12") << 12 << "New Zealand Std. Time (NZST) (+12)";
    QTest::addRow("-12, outside the list") << -12 << "UTC-12 (-12)";
    QTest::addRow("+13, Samoa") << 13 << "UTC+13 (+13)";
    QTest::addRow("+14, Kiritimati") << 14 << "UTC+14 (+14)";
}

void TestDialogs::timeZoneText()
{
    QFETCH(int, zone);
    QFETCH(QString, text);
    QCOMPARE(TimeZoneText(zone), text);
}

void TestDialogs::samePosition_data()
{
    QTest::addColumn<double>("storedLat");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("same");
    // Stored longitude 10.0 throughout; at 50° the east-west tolerance is 0.05 / cos 50° = 0.0778.
    QTest::addRow("50.03 / 10.06 at 50") << 50.0 << 50.03 << 10.06 << true;
    QTest::addRow("50.1 / 10.0 at 50") << 50.0 << 50.1 << 10.0 << false;
    QTest::addRow("49.951 / 10.0 at 50") << 50.0 << 49.951 << 10.0 << true;
    QTest::addRow("50.0 / 10.077 at 50") << 50.0 << 50.0 << 10.077 << true;
    QTest::addRow("50.0 / 9.921 at 50") << 50.0 << 50.0 << 9.921 << false;
    QTest::addRow("0.0 / 10.06 at the equator") << 0.0 << 0.0 << 10.06 << false;
    QTest::addRow("0.0 / 10.049 at the equator") << 0.0 << 0.0 << 10.049 << true;
    QTest::addRow("70.0 / 10.14 at 70 (tolerance 0.146)") << 70.0 << 70.0 << 10.14 << true;
}

void TestDialogs::samePosition()
{
    QFETCH(double, storedLat);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, same);
    TPosInfo p;
    p.Latitude = storedLat;
    p.Longitude = 10.0;
    QCOMPARE(SamePosition(p, lat, lon), same);
}

void TestDialogs::dateTexts_data()
{
    QTest::addColumn<THoliday>("rule");
    QTest::addColumn<QString>("text");
    const int32_t xmas = holiday_day::Fix(24, 12);
    QTest::addRow("single day") << Rule("X").Day(xmas).View(hvPrivate).Build() << "24.12.";
    QTest::addRow("Mult 1") << Rule("X").Day(xmas).Mult(1).View(hvPrivate).Build() << "24.12./25.12.";
    QTest::addRow("Mult 2") << Rule("X").Day(xmas).Mult(2).View(hvPrivate).Build() << "24.12.-26.12.";
    QTest::addRow("Mult -1") << Rule("X").Day(xmas).Mult(-1).View(hvPrivate).Build() << "23.12./24.12.";
    QTest::addRow("Mult -2") << Rule("X").Day(xmas).Mult(-2).View(hvPrivate).Build() << "22.12.-24.12.";
    QTest::addRow("Mult -3") << Rule("X").Day(xmas).Mult(-3).View(hvPrivate).Build() << "21.12.-24.12.";
    QTest::addRow("Mult 2 over the year's end") << Rule("X").Fix(31, 12).Mult(2).View(hvPrivate).Build() << "31.12.-2.1.";
    // Wednesdays every 2 weeks from week 1: 2026 starts with 31 December 2025, so 14 January.
    QTest::addRow("weekly every 2 weeks") << Rule("X").Kind(htWeek).Day(holiday_day::Week(2, 2, 1)).View(hvPrivate).Build() << "14.1. (alle 2 Wochen)";
    QTest::addRow("weekly with extent") << Rule("X").Kind(htWeek).Day(holiday_day::Week(0, 1, 2)).Mult(1).View(hvPrivate).Build()
                                        << "5.1./6.1. (alle 1 Wochen)";
    QTest::addRow("Easter Monday 2026") << Rule("X").Kind(htEaster).Day(257).Offset(1).View(hvPrivate).Build() << "6.4.";
    // Years shown after the date; a rule of other years with its date in the nearest one.
    QTest::addRow("from 2019") << Rule("X").Fix(8, 3).Years(2019, 0).Build() << "8.3. (ab 2019)";
    QTest::addRow("until 1994") << Rule("X").Kind(htAdvent).Offset(-11).Years(0, 1994).Build() << "16.11. (bis 1994)";
    QTest::addRow("one-off 2017") << Rule("X").Fix(31, 10).Years(2017, 2017).Build() << "31.10. (2017)";
    QTest::addRow("one-off 2030") << Rule("X").Kind(htEaster).Years(2030, 2030).Build() << "21.4. (2030)";
    QTest::addRow("range") << Rule("X").Fix(8, 3).Years(1995, 2030).Build() << "8.3. (1995–2030)";
}

void TestDialogs::dateTexts()
{
    QFETCH(THoliday, rule);
    QFETCH(QString, text);
    THolidayCalendar cal = WithRules({rule});
    QCOMPARE(HolidayDateText(cal, 0), text);
    // The list shows the same.
    TTarnevikSettingsDialog dlg;
    QString path, shown;
    TTarnevikOptions options = 0;
    WhenShown([&] {
        shown = ListModel(dlg)->index(0, 1).data().toString();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    Execute(dlg, path, cal, options);
    QCOMPARE(shown, text);
}

void TestDialogs::settingsListBulkChanges()
{
    // A group switched as a whole, a Bundesland chosen or a file imported is one change of the
    // list: one line at a time, a screen reader hears every line, and each line's change used to
    // compare all rules with the states' holidays again.
    THolidayCalendar cal = Shipped();
    const int shipped = cal.HolidayCount();
    THolidayList rules = cal.Holidays();
    for (int i = 0; i < 300; ++i)
        rules.push_back(Rule(QStringLiteral("Eigener Termin %1").arg(i)).Fix(1 + i % 28, 1 + i % 12).View(hvPrivate));
    cal.AssignHolidayList(rules);
    QTemporaryDir dir;
    const QString file = dir.filePath("neu.trv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Holidays]\nCount=2\n[Holiday000]\nName=Zahnarzt\nActive=1\nType=0\nDay=1290\n"
                "[Holiday001]\nName=Friseur\nActive=1\nType=0\nDay=1291\n");
    }
    TestQueries().OnOpenFile = [&](QWidget *, const QString &, const QString &) { return file; };
    TTarnevikSettingsDialog dlg;
    QString path;
    TTarnevikOptions options = 0;
    int changes = -1, resets = -1, inserts = -1, rows = -1;
    QStringList privateChecked, otherUnchecked, afterImport;
    WhenShown([&] {
        QAbstractItemModel *model = ListModel(dlg);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        Control<QRadioButton>(dlg, "rbPriv")->click();
        Control<QPushButton>(dlg, "bbUncheckGroup")->click();
        changes = changed.size();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            const bool own = row >= shipped;
            if (own && CheckState(index) != Qt::Unchecked)
                privateChecked << index.data().toString();
            if (!own && CheckState(index) != (cal.Holiday(row).Active ? Qt::Checked : Qt::Unchecked))
                otherUnchecked << index.data().toString();
        }
        Control<QPushButton>(dlg, "btnImport")->click();
        resets = reset.size();
        inserts = inserted.size();
        rows = model->rowCount();
        // The marks set before the import stay.
        afterImport << model->index(shipped, 0).data().toString() << model->index(rows - 1, 0).data().toString();
        if (CheckState(model->index(shipped, 0)) != Qt::Unchecked)
            afterImport << "checked again";
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    Execute(dlg, path, cal, options);
    QCOMPARE(changes, 1);
    QVERIFY2(privateChecked.isEmpty(), qPrintable(privateChecked.join(", ")));
    QVERIFY2(otherUnchecked.isEmpty(), qPrintable(otherUnchecked.join(", ")));
    QCOMPARE(resets, 1);
    QCOMPARE(inserts, 0);
    QCOMPARE(rows, shipped + 302);
    QCOMPARE(afterImport, QStringList({"Eigener Termin 0", "Friseur"}));
}

void TestDialogs::settingsListKeepsStateCodes()
{
    // The state codes are what the Bundesland chooser works by: the settings list shows them,
    // while the window, the printout and the exports name the holiday alone.
    THolidayCalendar cal = WithRules({Rule("Fronleichnam (BW, BY, HE, NW, RP, SL)").Kind(htEaster).Offset(60)});
    QCOMPARE(TDateTable::ShownName(cal.Holiday(0)), QString("Fronleichnam"));
    TTarnevikSettingsDialog dlg;
    QString path, shown;
    TTarnevikOptions options = 0;
    WhenShown([&] {
        shown = ListModel(dlg)->index(0, 0).data().toString();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    Execute(dlg, path, cal, options);
    QCOMPARE(shown, QString("Fronleichnam (BW, BY, HE, NW, RP, SL)"));
}

void TestDialogs::groupTexts_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("checkHint");
    QTest::addRow("holidays") << int(hvHoliday) << "Feiertage löschen?" << "Feiertage exportieren"
                              << "Feiertage im Kalender anzeigen";
    QTest::addRow("other") << int(hvOther) << "Sonstige Termine löschen?" << "Sonstige Termine exportieren"
                           << "Sonstige Termine im Kalender anzeigen";
    QTest::addRow("private") << int(hvPrivate) << "Private Termine löschen?" << "Private Termine exportieren"
                             << "Private Termine im Kalender anzeigen";
    QTest::addRow("hidden") << int(hvHidden) << "Versteckte Termine löschen?" << "Versteckte Termine exportieren"
                            << "Versteckte Termine im Kalender anzeigen";
}

void TestDialogs::groupTexts()
{
    QFETCH(int, view);
    QFETCH(QString, question);
    QFETCH(QString, title);
    QFETCH(QString, checkHint);
    TTarnevikSettingsDialog dlg;
    dlg.SelectGroup(THolidayView(view));
    QCOMPARE(dlg.DeleteQuestion(), question);
    QCOMPARE(dlg.ExportTitle(), title);
    QCOMPARE(Control<QPushButton>(dlg, "bbCheckGroup")->toolTip(), checkHint);
    QCOMPARE(Control<QPushButton>(dlg, "bbUncheckGroup")->toolTip(), QString(checkHint).replace(" anzeigen", " nicht anzeigen"));
}

void TestDialogs::federalStateChecksItsHolidays_data()
{
    QTest::addColumn<int>("state");
    for (int i = 0; i < FederalStateCount; ++i)
        QTest::addRow("%s", FederalStates()[i].Code) << i;
}

namespace {
// Kept in most of Bavaria's communities: choosing Bayern checks it, though it has no state code.
const QString BavarianAssumption = QString::fromUtf8("Mariä Himmelfahrt (Orte in BY)");
}  // namespace

void TestDialogs::federalStateChecksItsHolidays()
{
    QFETCH(int, state);
    const QString code = QLatin1String(FederalStates()[state].Code);
    const QHash<QString, QStringList> codes = ShippedStateCodes();
    QCOMPARE(codes.size(), 14);  // the rules with state codes, one-off days of one name counted once
    THolidayCalendar cal = Shipped();
    const THolidayList before = cal.Holidays();
    TTarnevikSettingsDialog dlg;
    QString path;
    TTarnevikOptions options = 0;
    QStringList wrongInList;
    WhenShown([&] {
        const int index = Control<QComboBox>(dlg, "cxFederalState")->findText(QString::fromUtf8(FederalStates()[state].Name));
        Control<QComboBox>(dlg, "cxFederalState")->setCurrentIndex(index);
        Control<QComboBox>(dlg, "cxFederalState")->activated(index);
        for (auto it = codes.begin(); it != codes.end(); ++it) {
            const bool checked = CheckState(ListItem(dlg, it.key())) == Qt::Checked;
            if (checked != it.value().contains(code))
                wrongInList << it.key();
        }
        if ((CheckState(ListItem(dlg, BavarianAssumption)) == Qt::Checked) != (code == "BY"))
            wrongInList << BavarianAssumption;
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QVERIFY2(wrongInList.isEmpty(), qPrintable(wrongInList.join(", ")));
    QCOMPARE(cal.HolidayCount(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const THoliday h = cal.Holiday(i);
        const auto it = codes.constFind(h.Name);
        const bool want = it != codes.constEnd() ? it->contains(code)
                          : h.Name == BavarianAssumption ? code == "BY"
                                                         : before[i].Active;
        QVERIFY2(h.Active == want, qPrintable(h.Name));
    }
    // Opened again, the chooser shows a state whose holidays are exactly the checked ones.
    QString reopened;
    WhenShown([&] {
        reopened = Control<QComboBox>(dlg, "cxFederalState")->currentData().toString();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    Execute(dlg, path, cal, options);
    QVERIFY(!reopened.isEmpty());
    for (auto it = codes.begin(); it != codes.end(); ++it)
        QVERIFY2(it.value().contains(reopened) == it.value().contains(code), qPrintable(reopened + " " + it.key()));
}

void TestDialogs::federalStateStaysWithoutTheLocalDay()
{
    // A Bavarian whose community does not keep 15 August switches it off: still Bayern, not
    // Baden-Württemberg, which has the same state holidays.
    THolidayCalendar cal = Shipped();
    TTarnevikSettingsDialog dlg;
    QString path, shown;
    bool checked = false;
    TTarnevikOptions options = 0;
    WhenShown([&] {
        auto *chooser = Control<QComboBox>(dlg, "cxFederalState");
        const int index = chooser->findText(QStringLiteral("Bayern"));
        chooser->setCurrentIndex(index);
        chooser->activated(index);
        checked = CheckState(ListItem(dlg, BavarianAssumption)) == Qt::Checked;
        SetCheckState(ListItem(dlg, BavarianAssumption), Qt::Unchecked);
        shown = chooser->currentData().toString();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QVERIFY(checked);
    QCOMPARE(shown, QString("BY"));
    for (const THoliday &h : cal.Holidays())
        if (h.Name == BavarianAssumption)
            QVERIFY(!h.Active);
}

void TestDialogs::federalStateNone()
{
    THolidayCalendar cal = Shipped();
    THolidayList rules = cal.Holidays();
    ApplyFederalState(rules, "NW");
    cal.AssignHolidayList(rules);
    TTarnevikSettingsDialog dlg;
    QString path, opened;
    TTarnevikOptions options = 0;
    WhenShown([&] {
        opened = Control<QComboBox>(dlg, "cxFederalState")->currentText();
        Control<QComboBox>(dlg, "cxFederalState")->setCurrentIndex(0);
        Control<QComboBox>(dlg, "cxFederalState")->activated(0);
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QCOMPARE(opened, QString("Nordrhein-Westfalen"));
    for (const THoliday &h : cal.Holidays())
        if (!StateCodesOf(h).isEmpty())
            QVERIFY2(!h.Active, qPrintable(h.Name));
    QVERIFY(cal.Holiday(0).Active);  // Neujahr, no state holiday
}

void TestDialogs::timeZoneOutsideListSurvives_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("index");
    QTest::addRow("+1") << 1 << 24 << 12;
    QTest::addRow("-11") << -11 << 24 << 0;
    QTest::addRow("+13") << 13 << 25 << 24;
    QTest::addRow("+14") << 14 << 25 << 24;
    QTest::addRow("-12") << -12 << 25 << 0;
}

void TestDialogs::timeZoneOutsideListSurvives()
{
    QFETCH(int, zone);
    QFETCH(int, entries);
    QFETCH(int, index);
    THolidayCalendar cal = Shipped();
    cal.SetPosInfo("Apia", -13.83, -171.75, zone, false);
    TTarnevikSettingsDialog dlg;
    QString path;
    TTarnevikOptions options = 0;
    for (int run = 0; run < 2; ++run) {  // a second run must not add another entry
        int count = 0, current = -1;
        QString text;
        WhenShown([&] {
            count = Control<QComboBox>(dlg, "cxTimeZone")->count();
            current = Control<QComboBox>(dlg, "cxTimeZone")->currentIndex();
            text = Control<QComboBox>(dlg, "cxTimeZone")->currentText();
            Control<QPushButton>(dlg, "OKBtn")->click();
        });
        QVERIFY(Execute(dlg, path, cal, options));
        QCOMPARE(count, entries);
        QCOMPARE(current, index);
        QCOMPARE(text, TimeZoneText(zone));
        QCOMPARE(cal.PosInfo().TimeZone, zone);
    }
    // A normal zone afterwards drops the extra entry.
    cal.SetPosInfo("", 50, 10, 2, false);
    int count = 0;
    WhenShown([&] {
        count = Control<QComboBox>(dlg, "cxTimeZone")->count();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    Execute(dlg, path, cal, options);
    QCOMPARE(count, 24);
}

void TestDialogs::typedCoordinatesKeepOrDropName()
{
    THolidayCalendar cal = Shipped();
    cal.SetPosInfo("Schweinfurt", 50.0, 10.0, 1, true);
    TTarnevikSettingsDialog dlg;
    QString path;
    TTarnevikOptions options = 0;
    QString nearName, farName;
    WhenShown([&] {
        Control<QTabWidget>(dlg, "pcPages")->setCurrentIndex(1);
        Control<TDegreeEdit>(dlg, "edLatitude")->setText("50:01,80");   // 50.03
        Control<TDegreeEdit>(dlg, "edLongitude")->setText("10:03,60");  // 10.06
        nearName = Control<QLabel>(dlg, "laLocName")->text();
        Control<TDegreeEdit>(dlg, "edLatitude")->setText("50:06,00");   // 50.1
        farName = Control<QLabel>(dlg, "laLocName")->text();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QCOMPARE(nearName, QString("Schweinfurt"));
    QCOMPARE(farName, QString("unbekannt"));
    QCOMPARE(cal.PosInfo().LocName, QString());
    QVERIFY(qAbs(cal.PosInfo().Latitude - 50.1) < 1e-9);
    QCOMPARE(cal.PosInfo().TimeZone, 1);
    QVERIFY(cal.PosInfo().UseDaylightSaving);
}

void TestDialogs::untouchedCoordinatesKeepTheirDigits()
{
    THolidayCalendar cal = Shipped();
    cal.SetPosInfo("Irgendwo", 52.1234567, -13.7654321, -1, false);
    TTarnevikSettingsDialog dlg;
    QString path;
    TTarnevikOptions options = 0;
    QString latText;
    WhenShown([&] {
        latText = Control<TDegreeEdit>(dlg, "edLatitude")->text();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QCOMPARE(latText, QString("52:07,41"));
    QCOMPARE(cal.PosInfo().Latitude, 52.1234567);
    QCOMPARE(cal.PosInfo().Longitude, -13.7654321);
    QCOMPARE(cal.PosInfo().LocName, QString("Irgendwo"));
    QCOMPARE(cal.PosInfo().TimeZone, -1);
}

void TestDialogs::badAngleTextKeepsDialogOpen()
{
    THolidayCalendar cal = Shipped();
    const TPosInfo before = cal.PosInfo();
    TTarnevikSettingsDialog dlg;
    QString path;
    TTarnevikOptions options = 0;
    bool openAfterBadText = false, openAfterRange = false;
    QStringList rangeBox;
    WhenShown([&] {
        Control<QTabWidget>(dlg, "pcPages")->setCurrentIndex(1);
        Control<TDegreeEdit>(dlg, "edLatitude")->setText("5x:00");
        dlg.accept();  // Enter in the edit reaches OK without leaving it
        openAfterBadText = dlg.isVisible();
        {
            TBoxAnswerer ok(QMessageBox::Ok);
            Control<TDegreeEdit>(dlg, "edLatitude")->setText("95:00");
            dlg.accept();
            QTRY_VERIFY(!ok.Texts.isEmpty());
            rangeBox = ok.Texts;
        }
        openAfterRange = dlg.isVisible();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    QVERIFY(!Execute(dlg, path, cal, options));
    QVERIFY(openAfterBadText);
    QCOMPARE(RecordedErrors, QStringList{"'5x:00' ist kein gültiger Gleitkommawert"});
    QVERIFY(openAfterRange);
    QCOMPARE(rangeBox.size(), 1);
    QVERIFY(rangeBox[0].contains("-90°"));
    QCOMPARE(cal.PosInfo().Latitude, before.Latitude);
}

void TestDialogs::cancelAfterDeleteImportEditChangesNothing()
{
    // A file to import.
    const QString file = FDir.filePath("import.trv");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Holidays]\nCount=1\n[Holiday000]\nName=Zahnarzt\nActive=1\nType=0\nDay=1290\n");
    }
    THolidayCalendar cal = Shipped();
    cal.SetPosInfo("Bonn", 50.73, 7.1, 1, true);
    const THolidayList before = cal.Holidays();
    TEditHolidayDialog editor;
    TTarnevikSettingsDialog dlg;
    dlg.SetEditHolidayDialog(&editor);
    TestQueries().OnOpenFile = [&](QWidget *, const QString &, const QString &) { return file; };
    TBoxAnswerer yes;
    QString path = "/start/";
    TTarnevikOptions options = 1u << toSunMoon;
    int afterDelete = -1, afterImport = -1;
    bool edited = false;
    WhenShown([&] {
        Control<QRadioButton>(dlg, "rbHol")->click();
        Control<QPushButton>(dlg, "btnDelete")->click();
        afterDelete = dlg.WorkingCopy()->HolidayCount();
        Control<QPushButton>(dlg, "btnImport")->click();
        afterImport = dlg.WorkingCopy()->HolidayCount();
        WhenShown([&] {
            Control<TRangeEdit>(editor, "edtDay")->SetValue(9);
            Control<QPushButton>(editor, "OKBtn")->click();
        });
        SetCurrentLine(dlg, ListModel(dlg)->index(0, 0));
        Control<QPushButton>(dlg, "btnEdit")->click();
        edited = dlg.WorkingCopy()->Holiday(0).Day != before[0].Day || dlg.WorkingCopy()->HolidayCount() != before.size();
        SetCheckState(ListModel(dlg)->index(0, 0), Qt::Unchecked);
        Control<QTabWidget>(dlg, "pcPages")->setCurrentIndex(1);
        Control<TDegreeEdit>(dlg, "edLatitude")->setText("10:00");
        Control<QCheckBox>(dlg, "cbSunMoon")->setChecked(false);
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    QVERIFY(!Execute(dlg, path, cal, options));
    QVERIFY(afterDelete < before.size());
    QCOMPARE(afterImport, afterDelete + 1);
    QVERIFY(edited);
    QCOMPARE(yes.Texts, QStringList{"Feiertage löschen?"});
    QCOMPARE(cal.Holidays(), before);
    QCOMPARE(cal.PosInfo().LocName, QString("Bonn"));
    QCOMPARE(cal.PosInfo().Latitude, 50.73);
    QCOMPARE(path, QString("/start/"));
    QCOMPARE(options, 1u << toSunMoon);
}

void TestDialogs::zoneOfThePlace_data()
{
    QTest::addColumn<QByteArray>("stored");   // the place's zone when the dialog opens
    QTest::addColumn<QByteArray>("listed");   // the zone the place list gives the chosen place, "-": none chosen
    QTest::addColumn<QByteArray>("picked");   // then picked in the zone box, "-": untouched
    QTest::addColumn<QByteArray>("zone");     // stored on OK
    QTest::addColumn<int>("hours");
    QTest::addColumn<bool>("summer");
    QTest::addRow("shown and kept") << QByteArray("Asia/Tokyo") << QByteArray("-") << QByteArray("-")
                                    << QByteArray("Asia/Tokyo") << 9 << false;
    QTest::addRow("picked by hand") << QByteArray("Europe/Berlin") << QByteArray("-") << QByteArray("America/New_York")
                                    << QByteArray("America/New_York") << -5 << true;
    QTest::addRow("none: the hours by hand") << QByteArray("Europe/Berlin") << QByteArray("-") << QByteArray("")
                                             << QByteArray() << 1 << true;
    QTest::addRow("from the place list") << QByteArray("Europe/Berlin") << QByteArray("Australia/Sydney") << QByteArray("-")
                                         << QByteArray("Australia/Sydney") << 10 << true;
    QTest::addRow("an older list without zones keeps it") << QByteArray("Europe/Vienna") << QByteArray("")
                                                           << QByteArray("-") << QByteArray("Europe/Vienna") << 1 << true;
    QTest::addRow("a zone this system lacks stays") << QByteArray("Mars/Olympus") << QByteArray("-") << QByteArray("-")
                                                    << QByteArray("Mars/Olympus") << 3 << false;
}

// The settings dialog shows the place's zone, takes it from the place list and lets it be
// picked; with a zone the hours and the summer-time check follow it and cannot be edited.
void TestDialogs::zoneOfThePlace()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, listed);
    QFETCH(QByteArray, picked);
    QFETCH(QByteArray, zone);
    QFETCH(int, hours);
    QFETCH(bool, summer);
    TPosInfo pos{"Ort", 50, 10, 3, false};
    pos.ZoneId = stored;
    THolidayCalendar cal(pos, 2026, QString());
    TTarnevikSettingsDialog dlg;
    TestQueries().OnLocality = [listed](QWidget *, QString &name, double &lat, double &lon, QByteArray &z) {
        name = "Sydney (Australien)";
        lat = -33.868;
        lon = 151.207;
        z = listed;
        return true;
    };
    bool shown = false, locked = false, lockedAfter = true;
    WhenShown([&] {
        auto *box = Control<QComboBox>(dlg, "cxZoneId");
        shown = box->currentData().toByteArray() == stored;
        locked = !Control<QComboBox>(dlg, "cxTimeZone")->isEnabled() && !Control<QCheckBox>(dlg, "cbDaylightSaving")->isEnabled();
        if (listed != "-")
            Control<QPushButton>(dlg, "bbSelectPos")->click();
        if (picked != "-")
            box->setCurrentIndex(box->findData(picked));
        lockedAfter = !Control<QComboBox>(dlg, "cxTimeZone")->isEnabled();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QString path;
    TTarnevikOptions options = 0;
    QVERIFY(Execute(dlg, path, cal, options));
    QVERIFY(shown);
    QCOMPARE(locked, !stored.isEmpty() && QTimeZone(stored).isValid());
    QCOMPARE(lockedAfter, !zone.isEmpty() && QTimeZone(zone).isValid());
    QCOMPARE(cal.PosInfo().ZoneId, zone);
    QCOMPARE(cal.PosInfo().TimeZone, hours);
    QCOMPARE(cal.PosInfo().UseDaylightSaving, summer);
}

// "importieren" takes an iCalendar file beside a rule file: the group asked (preset "Sonstiger
// Termin"), what came told, and a refused file told without a change.
void TestDialogs::importIcsAsksGroupAndTells()
{
    const QString good = FDir.filePath("ferien.ics");
    const QString bad = FDir.filePath("kaputt.ics");
    for (const auto &[name, text] : {std::pair{good, QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:h1\nDTSTART;VALUE=DATE:20261026\n"
                                                               "DTEND;VALUE=DATE:20261031\nSUMMARY:Herbstferien\nEND:VEVENT\nEND:VCALENDAR\n")},
                                     std::pair{bad, QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\n")}}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    THolidayCalendar cal = Shipped();
    const int before = cal.HolidayCount();
    TTarnevikSettingsDialog dlg;
    QString file;
    TestQueries().OnOpenFile = [&](QWidget *, const QString &, const QString &) { return file; };
    QString preset;
    int afterGood = -1, afterBad = -1;
    QStringList told;
    WhenShown([&] {
        file = good;
        TWhenModal<QInputDialog> ask([&](QInputDialog *d) {
            preset = d->textValue();
            d->setTextValue("Privater Termin");
            d->accept();
        });
        TBoxAnswerer ok(QMessageBox::Ok);
        Control<QPushButton>(dlg, "btnImport")->click();
        afterGood = dlg.WorkingCopy()->HolidayCount();
        file = bad;
        TWhenModal<QInputDialog> ask2([](QInputDialog *d) { d->accept(); });
        Control<QPushButton>(dlg, "btnImport")->click();
        afterBad = dlg.WorkingCopy()->HolidayCount();
        told = ok.Texts;
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QString path = "/start/";
    TTarnevikOptions options = 0;
    QVERIFY(Execute(dlg, path, cal, options));
    QCOMPARE(preset, QString("Sonstiger Termin"));
    QCOMPARE(afterGood, before + 1);
    QCOMPARE(afterBad, afterGood);
    QCOMPARE(told.size(), 2);
    QVERIFY2(told[0].contains("1 Termin übernommen (1 Kalendereinträge): 1 neu, 0 ersetzt."), qPrintable(told[0]));
    QVERIFY2(told[1].contains("bricht nach Zeile 2 ab") && told[1].contains("nichts übernommen"), qPrintable(told[1]));
    const THoliday h = cal.Holidays().last();
    QCOMPARE(h.Name, QString("Herbstferien"));
    QCOMPARE(h.HView, int(hvPrivate));
    QCOMPARE(h.Mult, 4);
    QCOMPARE(h.Uid, QString("h1"));
}

// A subscription is one line of the list, switched on and off as a whole; its entries have
// no lines of their own and go when it is switched off.
void TestDialogs::subscriptionIsOneLine()
{
    qputenv("XDG_CACHE_HOME", FDir.filePath("cache").toUtf8());
    const TSubscription abo{"Ferien", "https://example.org/ferien.ics", true, 24};
    QVERIFY(QDir().mkpath(FeedFolder()));
    {
        QFile f(FeedCopyFile(abo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x\nDTSTART;VALUE=DATE:20260401\nSUMMARY:Abo-Tag\nEND:VEVENT\nEND:VCALENDAR\n");
    }
    THolidayCalendar cal = Shipped();
    const int own = cal.HolidayCount();
    LoadSubscriptionRules(cal, {abo});
    QCOMPARE(cal.HolidayCount(), own + 1);
    TTarnevikSettingsDialog dlg;
    QStringList names;
    WhenShown([&] {
        names = ListNames(dlg);
        SetCheckState(ListItem(dlg, "Abonnement: Ferien"), Qt::Unchecked);
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    TSettings settings;
    settings.Config.Pos = cal.PosInfo();
    settings.Subscriptions = {abo};
    QVERIFY(dlg.Execute(settings, cal));
    QCOMPARE(names.size(), own + 1);
    QVERIFY(names.contains("Abonnement: Ferien"));
    QVERIFY(!names.contains("Abo-Tag"));
    QCOMPARE(settings.Subscriptions.size(), 1);
    QVERIFY(!settings.Subscriptions[0].Active);
    QCOMPARE(cal.HolidayCount(), own);
    qunsetenv("XDG_CACHE_HOME");
}

// A subscription's line is removed by the Delete key (or its context entry) after a question;
// OK takes it out of the INI file and its copy out of the cache, No or Cancel keep everything.
void TestDialogs::subscriptionRemoved_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Ja, OK") << true << true << true;
    QTest::newRow("Ja, Abbrechen") << true << false << false;
    QTest::newRow("Nein, OK") << false << true << false;
}

void TestDialogs::subscriptionRemoved()
{
    QFETCH(bool, yes);
    QFETCH(bool, ok);
    QFETCH(bool, removed);
    const QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
    const TSubscription ferien{"Ferien", "https://example.org/ferien.ics", true, 24};
    const TSubscription verein{"Verein", "https://example.org/verein.ics", false, 24};
    QVERIFY(QDir().mkpath(FeedFolder()));
    for (const auto &[abo, day] : {std::pair{ferien, "Abo-Tag"}, std::pair{verein, "Vereinstag"}}) {
        QFile f(FeedCopyFile(abo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:x\nDTSTART;VALUE=DATE:20260401\nSUMMARY:") + day
                + "\nEND:VEVENT\nEND:VCALENDAR\n");
        f.close();
        QString error;
        QVERIFY(WriteFeedState(abo, TFeedState{"\"e1\"", {}, QDateTime::currentDateTimeUtc(), {}}, error));
    }
    const QString iniName = dir.filePath("tarnevik.ini");
    TSettings settings;
    THolidayCalendar cal = Shipped();
    const int own = cal.HolidayCount();
    settings.Config.Pos = cal.PosInfo();
    // The second one is off: its switch, unchanged, survives the first one's removal.
    settings.Subscriptions = {ferien, verein};
    {
        TSettingsFile file(iniName);
        QVERIFY(file.Write(settings, &cal));
    }
    LoadSubscriptionRules(cal, settings.Subscriptions);
    QCOMPARE(cal.HolidayCount(), own + 1);

    TTarnevikSettingsDialog dlg;
    TBoxAnswerer answer(yes ? QMessageBox::Yes : QMessageBox::No);
    QStringList lines;
    bool enabledOnRule = true, enabledOnAbo = false;
    WhenShown([&] {
        auto *list = Control<QTreeView>(dlg, "lvHolidays");
        auto *action = dlg.findChild<QAction *>("acRemoveSubscription");
        QVERIFY(action);
        QVERIFY(list->actions().contains(action));
        SetCurrentLine(dlg, ListModel(dlg)->index(0, 0));
        enabledOnRule = action->isEnabled();
        // Delete on an own rule removes nothing and asks nothing.
        action->trigger();
        SetCurrentLine(dlg, ListItem(dlg, "Abonnement: Ferien"));
        enabledOnAbo = action->isEnabled();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        lines = ListNames(dlg);
        Control<QPushButton>(dlg, ok ? "OKBtn" : "CancelBtn")->click();
    });
    QCOMPARE(dlg.Execute(settings, cal), ok);
    QVERIFY(!enabledOnRule);
    QVERIFY(enabledOnAbo);
    QCOMPARE(answer.Texts, QStringList{"Abonnement „Ferien“ entfernen?"});
    QCOMPARE(lines.contains("Abonnement: Ferien"), !yes);
    QVERIFY(lines.contains("Abonnement: Verein"));
    QCOMPARE(lines.size(), own + 2 - (yes ? 1 : 0));

    QCOMPARE(QFileInfo::exists(FeedCopyFile(ferien)), !removed);
    QCOMPARE(ReadFeedState(ferien).ETag.isEmpty(), removed);
    QVERIFY(QFileInfo::exists(FeedCopyFile(verein)));
    const TSubscriptions kept = removed ? TSubscriptions{verein} : TSubscriptions{ferien, verein};
    QCOMPARE(settings.Subscriptions, kept);
    const bool shown = std::any_of(cal.Holidays().begin(), cal.Holidays().end(),
                                   [](const THoliday &h) { return h.Name == QStringLiteral("Abo-Tag"); });
    QCOMPARE(shown, !removed);
    QCOMPARE(cal.HolidayCount(), own + (removed ? 0 : 1));
    {
        TSettingsFile file(iniName);
        QVERIFY(file.Write(settings, &cal));
    }
    const TIniFile ini(iniName);
    QCOMPARE(ReadSubscriptions(ini), settings.Subscriptions);
    QCOMPARE(ini.SectionExists("Subscription001"), !removed);
    qunsetenv("XDG_CACHE_HOME");
}

void TestDialogs::okStoresChecksPlaceAndOptions()
{
    THolidayCalendar cal = Shipped();
    TTarnevikSettingsDialog dlg;
    TestQueries().OnLocality = [](QWidget *, QString &name, double &lat, double &lon, QByteArray &) {
        name = "Flensburg";
        lat = 54.782;
        lon = 9.437;
        return true;
    };
    QString path = "/old/";
    TTarnevikOptions options = (1u << toSunMoon) | (1u << toAutostart);
    bool privateSelected = false;
    WhenShown([&] {
        privateSelected = Control<QRadioButton>(dlg, "rbPriv")->isChecked() && dlg.SelView() == hvPrivate;
        Control<QRadioButton>(dlg, "rbOther")->click();
        dlg.bbUncheckGroupClick();
        Control<QTabWidget>(dlg, "pcPages")->setCurrentIndex(1);
        Control<QPushButton>(dlg, "bbSelectPos")->click();
        Control<QComboBox>(dlg, "cxTimeZone")->setCurrentIndex(13);
        Control<QCheckBox>(dlg, "cbDaylightSaving")->setChecked(true);
        Control<QCheckBox>(dlg, "cbSeasons")->setChecked(true);
        Control<QCheckBox>(dlg, "cbxAutostart")->setChecked(false);
        Control<QCheckBox>(dlg, "cbxSystray")->setChecked(true);
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QVERIFY(privateSelected);
    for (const THoliday &h : cal.Holidays())
        if (h.HView == hvOther)
            QVERIFY2(!h.Active, qPrintable(h.Name));
    QVERIFY(cal.Holiday(0).Active);
    QCOMPARE(cal.PosInfo().LocName, QString("Flensburg"));
    QCOMPARE(cal.PosInfo().Latitude, 54.782);
    QCOMPARE(cal.PosInfo().Longitude, 9.437);
    QCOMPARE(cal.PosInfo().TimeZone, 2);
    QVERIFY(cal.PosInfo().UseDaylightSaving);
    QVERIFY(cal.ShowSeasons());
    QCOMPARE(options, (1u << toSunMoon) | (1u << toSystray) | (1u << toSeasons));
    QCOMPARE(path, QString("/old/"));
    // The season starts are there, and not in the list of the next run.
    QVERIFY(!cal.Days().AutoEntries().isEmpty());
    for (const THoliday &h : cal.Holidays())
        QVERIFY2(h.HType != htAuto, qPrintable(h.Name));
    int listed = 0;
    WhenShown([&] {
        listed = ListModel(dlg)->rowCount();
        Control<QPushButton>(dlg, "CancelBtn")->click();
    });
    Execute(dlg, path, cal, options);
    QCOMPARE(listed, Shipped().HolidayCount());
}

void TestDialogs::importBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("box");

    QByteArray junk;
    for (int i = 0; i < 200000; ++i)
        junk.append(char((i * 7919) % 251));
    QByteArray huge(int(TTarnevikSettingsDialog::MaxImportSize + 1), 'x');
    QByteArray largeRules = "[Holidays]\nCount=100000\n";
    for (int i = 0; i < 15000; ++i)
        largeRules += "[Holiday" + QByteArray::number(i).rightJustified(3, '0') + "]\nName=Termin " + QByteArray::number(i)
            + "\nActive=1\nType=0\nDay=" + QByteArray::number(257 + i % 28) + "\n";

    QTest::addRow("empty") << QByteArray() << QStringList() << "keine neuen Termine";
    QTest::addRow("binary junk") << junk << QStringList() << "keine neuen Termine";
    QTest::addRow("huge") << huge << QStringList() << "zu groß";
    QTest::addRow("Windows-1252") << QByteArray("[Holidays]\nCount=1\n[Holiday000]\nName=K\xf6lner Dom\nDay=300\n")
                                  << QStringList{"Kölner Dom"} << "";
    QTest::addRow("junk, then rules") << junk + "\n[Holidays]\nCount=1\n[Holiday000]\nName=Nach dem M\xc3\xbcll\n"
                                      << QStringList{"Nach dem Müll"} << "";
    QTest::addRow("15000 rules") << largeRules << QStringList{"Termin 0", "Termin 14999"} << "";
}

void TestDialogs::importBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, added);
    QFETCH(QString, box);
    const QString file = FDir.filePath(QStringLiteral("bad%1.trv").arg(QTest::currentDataTag()));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    THolidayCalendar cal = Shipped();
    const THolidayList before = cal.Holidays();
    QString path;
    QStringList boxes;
    QVERIFY(ImportThenOk(cal, file, path, boxes));
    QCOMPARE(path, FDir.path() + u'/');
    if (box.isEmpty()) {
        QCOMPARE(boxes, QStringList());
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(box) && boxes[0].contains(file), qPrintable(boxes[0]));
    }
    QCOMPARE(cal.Holidays().mid(0, before.size()), before);
    if (added.isEmpty()) {
        QCOMPARE(cal.HolidayCount(), before.size());
    } else {
        QCOMPARE(cal.Holiday(before.size()).Name, added.first());
        QCOMPARE(cal.Holiday(before.size()).HView, int(hvPrivate));
        QCOMPARE(cal.Holidays().last().Name, added.last());
    }
}

void TestDialogs::importTellsWhatItSkipped()
{
    // Austria's holidays beside the German ones: the same days of the same group are skipped and
    // named, Easter and Whit Sunday (here of another group) come.
    THolidayCalendar cal = Shipped();
    const int before = cal.HolidayCount();
    QString path;
    QStringList boxes;
    QVERIFY(ImportThenOk(cal, QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Feiertage Österreich.trv"), path, boxes));
    QCOMPARE(boxes.size(), 1);
    const QString &box = boxes[0];
    QVERIFY2(box.contains(QStringLiteral("wurden %1 Termine übernommen").arg(cal.HolidayCount() - before)), qPrintable(box));
    QVERIFY2(box.contains(QStringLiteral("Übersprungen")) && box.contains(QStringLiteral("„Neujahr“"))
                 && box.contains(QStringLiteral("„Pfingstmontag“")),
             qPrintable(box));
    QVERIFY2(!box.contains(QStringLiteral("Ostersonntag")) && !box.contains(QStringLiteral("„Staatsfeiertag“")), qPrintable(box));
    int sundays = 0;
    for (const THoliday &h : cal.Holidays().mid(before))
        sundays += (h.Name == "Ostersonntag" || h.Name == "Pfingstsonntag") && h.HView == hvHoliday;
    QCOMPARE(sundays, 2);
}

void TestDialogs::exportThatCannotBeWritten()
{
    // A folder that is a file: nothing can be written below it.
    const QString blocker = FDir.filePath("blocker");
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString target = blocker + "/Termine.trv";
    THolidayCalendar cal = Shipped();
    TTarnevikSettingsDialog dlg;
    TBoxAnswerer ok(QMessageBox::Ok);
    QString path;
    TTarnevikOptions options = 0;
    QString title;
    TestQueries().OnSaveFile = [&](QWidget *, const QString &t, const QString &) {
        title = t;
        return target;
    };
    WhenShown([&] {
        Control<QRadioButton>(dlg, "rbHol")->click();
        Control<QPushButton>(dlg, "btnExport")->click();
        Control<QPushButton>(dlg, "OKBtn")->click();
    });
    QVERIFY(Execute(dlg, path, cal, options));
    QCOMPARE(title, QString("Feiertage exportieren"));
    QCOMPARE(ok.Texts.size(), 1);
    QVERIFY2(ok.Texts[0].contains(target) && ok.Texts[0].contains("nicht geschrieben"), qPrintable(ok.Texts[0]));
}

void TestDialogs::fileDialogsAreTheDesktopsOwn()
{
    // The tests run with Qt's own dialog; a user's program asks for the desktop's.
    QVERIFY(qEnvironmentVariableIsSet("TARNEVIK_QT_FILE_DIALOG"));
    const QByteArray before = qgetenv("TARNEVIK_QT_FILE_DIALOG");
    const auto restore = qScopeGuard([&] { qputenv("TARNEVIK_QT_FILE_DIALOG", before); });
    for (const bool qtOwn : {false, true}) {
        if (qtOwn)
            qputenv("TARNEVIK_QT_FILE_DIALOG", "1");
        else
            qunsetenv("TARNEVIK_QT_FILE_DIALOG");
        int seen = -1;
        QTimer fileDialogs;
        fileDialogs.setInterval(10);
        connect(&fileDialogs, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            seen = dlg->testOption(QFileDialog::DontUseNativeDialog);
            dlg->reject();
        });
        fileDialogs.start();
        QCOMPARE(UserQueries().OpenFile(nullptr, "Feiertage importieren", FDir.path()), QString());
        QCOMPARE(seen, int(qtOwn));
    }
}

void TestDialogs::saveQuestionAddsExtensionAndAsksBeforeOverwriting()
{
    const QString existing = FDir.filePath("vorhanden.trv");
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QString title;
    const auto ask = [&](const QString &typed, QMessageBox::StandardButton answer, QStringList &boxes) {
        // A name is typed and "Speichern" pressed; when the file dialog runs again (after
        // "No" to the question) it is cancelled.
        title.clear();
        QTimer fileDialogs;
        fileDialogs.setInterval(10);
        TBoxAnswerer answerer(answer);
        connect(&fileDialogs, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            if (answerer.Texts.isEmpty()) {
                // Until the dialog takes the name (it may still be busy reading the folder).
                title = dlg->windowTitle();
                // Typed into the name field, as a user does: selectFile() on a name the
                // folder holds may leave that field empty while the folder is still read.
                if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(QFileInfo(typed).fileName());
                else
                    dlg->selectFile(typed);
                static_cast<QDialog *>(dlg)->accept();  // as the "Speichern" button does
            } else {
                dlg->reject();  // shown again after "No" to the question
            }
        });
        fileDialogs.start();
        const QString chosen = UserQueries().SaveFile(nullptr, "Feiertage exportieren", FDir.path());
        boxes = answerer.Texts;
        return chosen;
    };
    QStringList boxes;
    QCOMPARE(ask(FDir.filePath("neu"), QMessageBox::Yes, boxes), FDir.filePath("neu.trv"));
    QCOMPARE(title, QString("Feiertage exportieren"));
    QCOMPARE(boxes, QStringList());
    QCOMPARE(ask(FDir.filePath("vorhanden"), QMessageBox::No, boxes), QString());
    QCOMPARE(boxes, QStringList{QString("Die Datei „%1“ ist schon vorhanden.\nSoll sie ersetzt werden?").arg(existing)});
    QCOMPARE(ask(FDir.filePath("vorhanden"), QMessageBox::Yes, boxes), existing);
}

void TestDialogs::importRefusesWhatIsNoFile()
{
    // A pipe would block the reader for ever.
    const QString fifo = FDir.filePath("pipe.trv");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    THolidayCalendar cal = Shipped();
    const THolidayList before = cal.Holidays();
    QString path;
    QStringList boxes;
    QVERIFY(ImportThenOk(cal, fifo, path, boxes));
    QCOMPARE(boxes, QStringList{QString("„%1“ ist keine Datei.").arg(fifo)});
    QCOMPARE(cal.Holidays(), before);
}

QTEST_MAIN(TestDialogs)
void TestDialogs::dialogsFitSmallWorkAreas_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QSize>("workArea");  // in device pixels, less a 40 px panel
    QTest::addColumn<double>("scale");
    for (const char *name : {"Einstellungen", "Termin", "Weltzeit", "Datumsrechner", "Ränder", "Orte"}) {
        QTest::addRow("%s, 1280x1024 at 150 %%", name) << QString::fromUtf8(name) << QSize(1280, 1024 - 40) << 1.5;
        QTest::addRow("%s, 1920x1080 at 200 %%", name) << QString::fromUtf8(name) << QSize(1920, 1080 - 40) << 2.0;
    }
}

void TestDialogs::dialogsFitSmallWorkAreas()
{
    // The least size of each dialog in logical pixels, with frame and title bar, within the
    // work area at the scale: nothing of it lies off the screen.
    QFETCH(QString, dialog);
    QFETCH(QSize, workArea);
    QFETCH(double, scale);
    std::unique_ptr<QDialog> d;
    if (dialog == "Einstellungen")
        d = std::make_unique<TTarnevikSettingsDialog>();
    else if (dialog == "Termin")
        d = std::make_unique<TEditHolidayDialog>();
    else if (dialog == "Weltzeit")
        d = std::make_unique<TTimeZoneDialog>();
    else if (dialog == "Datumsrechner")
        d = std::make_unique<TDateCalcDialog>();
    else if (dialog == "Ränder")
        d = std::make_unique<TRandDialog>();
    else
        d = std::make_unique<TLocalityDialog>();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    const QSize least = d->minimumSizeHint().expandedTo(d->minimumSize()) + QSize(2 * 4, 30 + 4);
    const QSize shown = d->size() + QSize(2 * 4, 30 + 4);
    const QSize room(int(workArea.width() / scale), int(workArea.height() / scale));
    const auto fits = [&](QSize s) { return s.width() <= room.width() && s.height() <= room.height(); };
    QVERIFY2(fits(least) && fits(shown), qPrintable(QStringLiteral("%1x%2 (shown %3x%4) > %5x%6")
                                                        .arg(least.width()).arg(least.height())
                                                        .arg(shown.width()).arg(shown.height())
                                                        .arg(room.width()).arg(room.height())));
    d->hide();
}

#include "tst_dialogs.moc"
