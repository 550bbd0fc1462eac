#include "controls/numedit.h"
#include "controls/numupdown.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

int Beeps = 0;
QStringList Errors;

void RecordBeep()
{
    ++Beeps;
}

void RecordError(QWidget *, const QString &message)
{
    Errors << message;
}

// A window with the edit under test and a plain edit to move the focus to.
struct TForm {
    QWidget Window;
    QLineEdit *Other = nullptr;

    TForm()
    {
        Window.resize(400, 200);
        Other = new QLineEdit(&Window);
        Other->setObjectName(QStringLiteral("edOther"));
        Other->setGeometry(10, 150, 100, 24);
    }
    template <class T>
    T *Add()
    {
        auto *edit = new T(&Window);
        edit->setObjectName(QStringLiteral("edTest"));
        edit->setGeometry(10, 10, 120, 24);
        return edit;
    }
    bool Show()
    {
        Window.show();
        Window.activateWindow();
        return QTest::qWaitForWindowActive(&Window);
    }
};

// Types the keys into an edit that gets the focus with its text wholly selected or the
// caret at the end.
void TypeInto(QLineEdit *edit, const QString &keys, bool selectAll)
{
    edit->setFocus(Qt::TabFocusReason);
    if (selectAll)
        edit->selectAll();
    else
        edit->end(false);
    QTest::keyClicks(edit, keys);
}

// Replaces the whole text by the clipboard, by Ctrl+V or through the slot the menu uses.
void PasteOver(QLineEdit *edit, const QString &clip, bool byKey)
{
    QApplication::clipboard()->setText(clip);
    edit->setFocus();
    edit->selectAll();
    if (byKey)
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    else
        edit->paste();
}

}  // namespace

class TestNumEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void numberText_data();
    void numberText();
    void numberReading_data();
    void numberReading();
    void numberKeyFilter_data();
    void numberKeyFilter();
    void rangeExit_data();
    void rangeExit();
    void rangeWrites();
    void refusedExitSwallowsTheClick_data();
    void refusedExitSwallowsTheClick();

    void floatTyping_data();
    void floatTyping();
    void floatReading_data();
    void floatReading();
    void floatKeyFilter_data();
    void floatKeyFilter();
    void floatPaste_data();
    void floatPaste();
    void floatConversionErrorKeepsFocus();
    void floatFormats_data();
    void floatFormats();
    void floatRangeExit_data();
    void floatRangeExit();
    void degreeEdit_data();
    void degreeEdit();

    void ownerKeyHandling();
    void keyFilterModifiers_data();
    void keyFilterModifiers();
    void readOnlyRefusesPasteAndCut();
    void numberPaste_data();
    void numberPaste();
    void degreeLoneSign();
    void degreeSecondsMarkWithoutSeconds_data();
    void degreeSecondsMarkWithoutSeconds();
    void autoSelect();
    void autoSelectReasons_data();
    void autoSelectReasons();

    void upDownAssociate();
    void upDownMouse_data();
    void upDownMouse();
    void upDownKeyboard();
    void upDownDuplicateAssociate();
    void yearField();
};

void TestNumEdit::initTestCase()
{
    numedit::SetBeepProc(RecordBeep);
    numedit::SetErrorProc(RecordError);
}

void TestNumEdit::init()
{
    Beeps = 0;
    Errors.clear();
}

// ---- TNumberEdit ------------------------------------------------------------------------

void TestNumEdit::numberText_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("bytes");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("hex 16 bits") << int(nmHex) << 16 << 0 << true << 0 << false << qint64(255) << "$00FF";
    QTest::addRow("hex 32 bits") << int(nmHex) << 32 << 0 << true << 0 << false << qint64(255) << "$000000FF";
    QTest::addRow("hex without prefix") << int(nmHex) << 32 << 0 << false << 0 << false << qint64(255) << "000000FF";
    QTest::addRow("hex grouped by four") << int(nmHex) << 32 << 0 << true << 4 << false << qint64(255) << "$0000 00FF";
    QTest::addRow("hex bits 0 means 32") << int(nmHex) << 0 << 0 << true << 0 << false << qint64(1) << "$00000001";
    QTest::addRow("octal 8 bits") << int(nmOctal) << 8 << 0 << true << 0 << false << qint64(255) << "%377";
    QTest::addRow("binary 8 bits") << int(nmBin) << 8 << 0 << true << 0 << false << qint64(5) << "!00000101";
    QTest::addRow("binary own digit count") << int(nmBin) << 32 << 4 << true << 0 << false << qint64(5) << "!0101";
    QTest::addRow("zero padded decimal 32 bits") << int(nmZeroDec) << 32 << 0 << true << 0 << false << qint64(42) << "0000000042";
    QTest::addRow("zero padded decimal 8 bits") << int(nmZeroDec) << 8 << 0 << true << 0 << false << qint64(7) << "007";
    QTest::addRow("decimal field width, no prefix") << int(nmDecimal) << 32 << 5 << true << 0 << false << qint64(42) << "   42";
    QTest::addRow("decimal grouped") << int(nmDecimal) << 32 << 0 << true << 3 << false << qint64(-1234567) << "-1 234 567";
    QTest::addRow("hex bytes 16 bits") << int(nmHex) << 16 << 0 << true << 0 << true << qint64(4660) << "$12_$34";
    QTest::addRow("hex bytes 32 bits") << int(nmHex) << 32 << 0 << true << 0 << true << qint64(0x123456) << "$00_$12_$34_$56";
    QTest::addRow("hex bytes 8 bits") << int(nmHex) << 8 << 0 << true << 0 << true << qint64(0xAB) << "$AB";
    QTest::addRow("decimal bytes padded") << int(nmDecimal) << 16 << 0 << true << 0 << true << qint64(258) << "  1_  2";
    QTest::addRow("binary bytes") << int(nmBin) << 16 << 0 << true << 4 << true << qint64(0x0103) << "!0000 0001_!0000 0011";
    QTest::addRow("negative bytes show the bit pattern") << int(nmHex) << 16 << 0 << true << 0 << true << qint64(-2) << "$FF_$FE";
}

void TestNumEdit::numberText()
{
    QFETCH(int, mode);
    QFETCH(int, bits);
    QFETCH(int, digits);
    QFETCH(bool, prefix);
    QFETCH(int, group);
    QFETCH(bool, bytes);
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    TNumberEdit edit;
    QCOMPARE(edit.text(), QStringLiteral("0"));
    edit.SetNumMode(TNumMode(mode));
    edit.SetBits(uint16_t(bits));
    edit.SetDigits(uint16_t(digits));
    edit.SetPrefix(prefix);
    edit.SetGroupDigits(uint16_t(group));
    edit.SetBytes(bytes);
    edit.SetValue(value);
    QCOMPARE(edit.text(), expected);
    QVERIFY(edit.isModified());
    QCOMPARE(edit.cursorPosition(), int(expected.size()));
    // What the edit writes it reads back (negative byte texts give their bit pattern).
    if (value >= 0) {
        QCOMPARE(qint64(edit.Value()), value);
        QVERIFY(!edit.CheckError());
    }
    QCOMPARE(Beeps, 0);
}

void TestNumEdit::numberReading_data()
{
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("state");  // of the reading without beep
    const int ok = QValidator::Acceptable, typing = QValidator::Intermediate, bad = QValidator::Invalid;
    QTest::addRow("lone minus") << true << int(nmDecimal) << "-" << qint64(0) << false << typing;
    QTest::addRow("lone plus") << true << int(nmDecimal) << " + " << qint64(0) << false << typing;
    QTest::addRow("lone hex prefix") << true << int(nmDecimal) << "$" << qint64(0) << false << typing;
    QTest::addRow("empty") << true << int(nmDecimal) << "" << qint64(0) << false << ok;
    QTest::addRow("decimal with spaces") << true << int(nmDecimal) << " 1 234 " << qint64(1234) << false << ok;
    QTest::addRow("pasted 12x") << true << int(nmDecimal) << "12x" << qint64(0) << true << bad;
    QTest::addRow("beyond 32 bits") << true << int(nmDecimal) << "4294967296" << qint64(0) << true << bad;
    QTest::addRow("hex prefix in decimal edit") << true << int(nmDecimal) << "$1f" << qint64(31) << false << ok;
    QTest::addRow("octal prefix") << true << int(nmDecimal) << "%17" << qint64(15) << false << ok;
    QTest::addRow("binary prefix") << true << int(nmDecimal) << "!101" << qint64(5) << false << ok;
    QTest::addRow("hex bytes") << true << int(nmHex) << "$AB_$CD" << qint64(43981) << false << ok;
    QTest::addRow("decimal bytes") << true << int(nmDecimal) << "1_2" << qint64(258) << false << ok;
    QTest::addRow("bad byte counts as zero") << true << int(nmHex) << "$12_zz" << qint64(0x1200) << true << bad;
    QTest::addRow("prefix off reads the notation") << false << int(nmHex) << "ff" << qint64(255) << false << ok;
    QTest::addRow("prefix on needs the prefix") << true << int(nmHex) << "ff" << qint64(0) << true << bad;
}

void TestNumEdit::numberReading()
{
    QFETCH(bool, prefix);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(bool, error);
    QFETCH(int, state);
    TNumberEdit edit;
    edit.SetPrefix(prefix);
    edit.SetNumMode(TNumMode(mode));
    edit.setText(text);
    int64_t read = -1;
    QCOMPARE(int(edit.ReadText(read)), state);
    QCOMPARE(qint64(read), value);
    QCOMPARE(Beeps, 0);
    QVERIFY(!edit.CheckError());
    QCOMPARE(qint64(edit.Value()), value);
    QCOMPARE(edit.CheckError(), error);
    QCOMPARE(Beeps > 0, error);
    QCOMPARE(edit.text(), text);  // reading does not rewrite
}

void TestNumEdit::numberKeyFilter_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("afterExit");
    QTest::addRow("decimal refuses a letter") << int(nmDecimal) << true << "0" << true << "12a3" << "123" << 1 << qint64(123) << "123";
    QTest::addRow("decimal takes signs") << int(nmDecimal) << true << "0" << true << "-42" << "-42" << 0 << qint64(-42) << "-42";
    QTest::addRow("typed $ switches to hex") << int(nmDecimal) << true << "0" << true << "$1f" << "$1f" << 0 << qint64(31) << "31";
    QTest::addRow("typed percent switches to octal") << int(nmDecimal) << true << "0" << true << "%178" << "%17" << 1 << qint64(15) << "15";
    QTest::addRow("typed ! switches to binary") << int(nmDecimal) << true << "0" << true << "!1021" << "!101" << 1 << qint64(5) << "5";
    QTest::addRow("prefix off refuses $") << int(nmDecimal) << false << "0" << true << "$12" << "12" << 1 << qint64(12) << "12";
    QTest::addRow("hex without prefix") << int(nmHex) << false << "0" << true << "1fz" << "1f" << 1 << qint64(31) << "0000001F";
    QTest::addRow("octal without prefix") << int(nmOctal) << false << "0" << true << "178" << "17" << 1 << qint64(15) << "00000000017";
    QTest::addRow("binary without prefix") << int(nmBin) << false << "0" << true << "1021" << "101" << 1 << qint64(5) << QString(29, u'0') + "101";
    QTest::addRow("hex text decides while appending") << int(nmHex) << true << "$00FF" << false << "Ag" << "$00FFA" << 1 << qint64(0xFFA) << "$00000FFA";
    QTest::addRow("whole selection lets the key decide") << int(nmHex) << true << "$00FF" << true << "12" << "12" << 0 << qint64(12) << "$0000000C";
    QTest::addRow("lone prefix reads as empty") << int(nmDecimal) << true << "0" << true << "$" << "$" << 0 << qint64(0) << "0";
}

void TestNumEdit::numberKeyFilter()
{
    QFETCH(int, mode);
    QFETCH(bool, prefix);
    QFETCH(QString, initial);
    QFETCH(bool, selectAll);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(int, beeps);
    QFETCH(qint64, stored);
    QFETCH(QString, afterExit);
    TForm form;
    auto *edit = form.Add<TNumberEdit>();
    edit->SetNumMode(TNumMode(mode));
    edit->SetPrefix(prefix);
    QVERIFY(form.Show());
    edit->setText(initial);
    TypeInto(edit, keys, selectAll);
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed.right(1));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(qint64(edit->StoredValue()), stored);
    form.Other->setFocus();
    QVERIFY(form.Other->hasFocus());
    QCOMPARE(edit->text(), afterExit);
    QCOMPARE(Beeps, beeps);
    QVERIFY(Errors.isEmpty());
}

void TestNumEdit::rangeExit_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("rangeCheck");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");  // empty: the focus may leave
    QTest::addColumn<QString>("text");     // after leaving, or kept with the message
    QTest::addColumn<qint64>("stored");
    QTest::addRow("below range keeps focus") << qint64(1) << qint64(31) << int(nmDecimal) << true << "0" << "Fehler bei Bereichsprüfung (1 .. 31)" << "0" << qint64(0);
    QTest::addRow("above range keeps focus") << qint64(1) << qint64(31) << int(nmDecimal) << true << "45" << "Fehler bei Bereichsprüfung (1 .. 31)" << "45" << qint64(45);
    QTest::addRow("negative bounds") << qint64(-99) << qint64(99) << int(nmDecimal) << true << "-100" << "Fehler bei Bereichsprüfung (-99 .. 99)" << "-100" << qint64(-100);
    QTest::addRow("hex bounds") << qint64(0) << qint64(255) << int(nmHex) << true << "$1FF" << "Fehler bei Bereichsprüfung ($0 .. $FF)" << "$1FF" << qint64(511);
    QTest::addRow("octal bounds") << qint64(0) << qint64(8) << int(nmOctal) << true << "%11" << "Fehler bei Bereichsprüfung (%0 .. %10)" << "%11" << qint64(9);
    QTest::addRow("binary bounds") << qint64(1) << qint64(2) << int(nmBin) << true << "!11" << "Fehler bei Bereichsprüfung (!1 .. !10)" << "!11" << qint64(3);
    QTest::addRow("in range leaves") << qint64(1) << qint64(31) << int(nmDecimal) << true << "15" << "" << "15" << qint64(15);
    QTest::addRow("exactly the minimum leaves") << qint64(1) << qint64(31) << int(nmDecimal) << true << "1" << "" << "1" << qint64(1);
    QTest::addRow("exactly the maximum leaves") << qint64(1) << qint64(31) << int(nmDecimal) << true << "31" << "" << "31" << qint64(31);
    QTest::addRow("exactly a negative minimum leaves") << qint64(-99) << qint64(99) << int(nmDecimal) << true << "-99" << "" << "-99" << qint64(-99);
    QTest::addRow("exactly the hex maximum leaves") << qint64(0) << qint64(255) << int(nmHex) << true << "$FF" << "" << "$000000FF" << qint64(255);
    QTest::addRow("check off clamps to max") << qint64(0) << qint64(100) << int(nmDecimal) << false << "250" << "" << "100" << qint64(100);
    QTest::addRow("check off clamps to min") << qint64(10) << qint64(100) << int(nmDecimal) << false << "-5" << "" << "10" << qint64(10);
    QTest::addRow("equal bounds accept anything") << qint64(0) << qint64(0) << int(nmDecimal) << true << "12345" << "" << "12345" << qint64(12345);
}

void TestNumEdit::rangeExit()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(int, mode);
    QFETCH(bool, rangeCheck);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(qint64, stored);
    TForm form;
    auto *edit = form.Add<TRangeEdit>();
    edit->SetNumMode(TNumMode(mode));
    edit->SetMinValue(min);
    edit->SetMaxValue(max);
    edit->SetRangeCheck(rangeCheck);
    QSignalSpy exits(edit, &TCustomNumEdit::Exit);
    QVERIFY(form.Show());
    TypeInto(edit, keys, true);
    QCOMPARE(Beeps, 0);
    form.Other->setFocus();
    const bool kept = !message.isEmpty();
    QCOMPARE(edit->hasFocus(), kept);
    QCOMPARE(form.Other->hasFocus(), !kept);
    QCOMPARE(Errors, kept ? QStringList{message} : QStringList());
    QCOMPARE(Beeps, kept ? 1 : 0);
    QCOMPARE(edit->RangeError(), kept);
    QCOMPARE(edit->text(), text);
    QCOMPARE(qint64(edit->StoredValue()), stored);
    QCOMPARE(exits.count(), kept ? 0 : 1);
}

void TestNumEdit::rangeWrites()
{
    TRangeEdit edit;
    edit.SetMinValue(1);
    QCOMPARE(edit.text(), QStringLiteral("1"));  // a new bound clamps the value at once
    edit.SetMaxValue(31);
    edit.SetValue(40);
    QCOMPARE(edit.text(), QStringLiteral("31"));
    edit.SetValue(-3);
    QCOMPARE(edit.text(), QStringLiteral("1"));
    edit.SetValue(20);
    edit.SetMaxValue(10);
    QCOMPARE(qint64(edit.StoredValue()), qint64(10));
    edit.IncrementValue(5);
    QCOMPARE(edit.text(), QStringLiteral("10"));
    edit.IncrementValue(-4);
    QCOMPARE(edit.text(), QStringLiteral("6"));
}

// ---- TFloatEdit -------------------------------------------------------------------------

void TestNumEdit::floatTyping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("afterExit");
    const QStringList none;
    QTest::addRow("decimal comma") << "2,5" << "2,5" << 2.5 << none << "2,50";
    QTest::addRow("trailing comma reads as whole") << "2," << "2," << 2.0 << none << "2,00";
    QTest::addRow("leading comma") << ",5" << ",5" << 0.5 << none << "0,50";
    QTest::addRow("exponent typed key by key") << "1E3" << "1E3" << 1000.0 << none << "1000,00";
    QTest::addRow("negative exponent") << "5e-1" << "5e-1" << 0.5 << none << "0,50";
    QTest::addRow("lone minus keeps value") << "-" << "-" << 7.0 << none << "7,00";
    QTest::addRow("letters and point refused") << "1x.2" << "12" << 12.0 << none << "12,00";
    QTest::addRow("second comma complains once per text")
        << "1,2,3" << "1,2,3" << 1.2
        << QStringList{"'1,2,' ist kein gültiger Gleitkommawert", "'1,2,3' ist kein gültiger Gleitkommawert"}
        << "";
}

void TestNumEdit::floatTyping()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QStringList, errors);
    QFETCH(QString, afterExit);
    TForm form;
    auto *edit = form.Add<TFloatEdit>();
    edit->SetValue(7);
    QVERIFY(form.Show());
    TypeInto(edit, keys, true);
    QCOMPARE(edit->text(), typed);
    QVERIFY2(std::fabs(double(edit->StoredValue()) - stored) < 1e-12, qPrintable(QString::number(double(edit->StoredValue()))));
    QCOMPARE(Errors, errors);
    QCOMPARE(Beeps, keys.size() - typed.size());
    form.Other->setFocus();
    if (afterExit.isEmpty()) {
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), typed);
    } else {
        QVERIFY(form.Other->hasFocus());
        QCOMPARE(edit->text(), afterExit);
    }
}

void TestNumEdit::floatReading_data()
{
    QTest::addColumn<bool>("degree");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("value");  // the stored 7 unless the text reads
    const int ok = QValidator::Acceptable, typing = QValidator::Intermediate, bad = QValidator::Invalid;
    QTest::addRow("number") << false << "2,5" << ok << 2.5;
    QTest::addRow("empty keeps the value") << false << "" << ok << 7.0;
    QTest::addRow("lone minus keeps the value") << false << "-" << ok << 7.0;
    QTest::addRow("lone space keeps the value") << false << " " << ok << 7.0;
    QTest::addRow("exponent still being typed") << false << "2E" << typing << 7.0;
    QTest::addRow("sign and comma still being typed") << false << "-," << typing << 7.0;
    QTest::addRow("second comma") << false << "1,2,3" << bad << 7.0;
    QTest::addRow("letters") << false << "abc" << bad << 7.0;
    QTest::addRow("angle") << true << "50:30" << ok << 50.5;
    QTest::addRow("angle with two signs") << true << "5--" << bad << 7.0;
}

void TestNumEdit::floatReading()
{
    QFETCH(bool, degree);
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(double, value);
    std::unique_ptr<TFloatEdit> edit(degree ? new TDegreeEdit : new TFloatEdit);
    edit->SetValue(7);
    edit->setText(text);
    long double read = -1;
    QCOMPARE(int(edit->ReadText(read)), state);
    QCOMPARE(edit->text(), text);  // the reading rewrites nothing
    QVERIFY2(std::fabs(double(read) - value) < 1e-9, qPrintable(QString::number(double(read))));
    QVERIFY2(std::fabs(double(edit->Value()) - value) < 1e-9, "the never-throwing reading differs");
    bool threw = false;
    try {
        edit->GetValueFromInput();
    } catch (const EConvertError &e) {
        threw = true;
        QCOMPARE(e.Message(), QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text));
    }
    QCOMPARE(threw, state != QValidator::Acceptable);
    QCOMPARE(Beeps, 0);
    QVERIFY(Errors.isEmpty());
}

void TestNumEdit::floatKeyFilter_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addRow("fixed refuses a prefix letter") << int(ffFixed) << "4,7k" << "4,7" << 4.7;
    QTest::addRow("prefix takes kilo") << int(ffPrefix) << "4,7k" << "4,7k" << 4700.0;
    QTest::addRow("prefix takes mega after a space") << int(ffPrefix) << "2,2 M" << "2,2 M" << 2.2e6;
    QTest::addRow("prefix takes the micro sign") << int(ffPrefix) << "100\u00B5" << "100\u00B5" << 1e-4;
    QTest::addRow("prefix refuses other letters") << int(ffPrefix) << "5xu" << "5" << 5.0;
}

void TestNumEdit::floatKeyFilter()
{
    QFETCH(int, format);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    TForm form;
    auto *edit = form.Add<TFloatEdit>();
    edit->SetFloatFormat(TNumFloatFormat(format));
    QVERIFY(form.Show());
    TypeInto(edit, keys, true);
    QCOMPARE(edit->text(), typed);
    QCOMPARE(Beeps, keys.size() - typed.size());
    QVERIFY2(std::fabs(double(edit->StoredValue()) - stored) <= 1e-12 * stored,
             qPrintable(QString::number(double(edit->StoredValue()))));
    QVERIFY(Errors.isEmpty());
}

void TestNumEdit::floatPaste_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("error");
    QTest::addRow("menu paste 2,5x") << false << "2,5x" << 7.0 << "'2,5x' ist kein gültiger Gleitkommawert";
    QTest::addRow("ctrl+v paste 2,5x") << true << "2,5x" << 7.0 << "'2,5x' ist kein gültiger Gleitkommawert";
    QTest::addRow("menu paste 4,25") << false << "4,25" << 4.25 << "";
    QTest::addRow("ctrl+v paste 4,25") << true << "4,25" << 4.25 << "";
}

void TestNumEdit::floatPaste()
{
    QFETCH(bool, byKey);
    QFETCH(QString, clip);
    QFETCH(double, stored);
    QFETCH(QString, error);
    TForm form;
    auto *edit = form.Add<TFloatEdit>();
    edit->SetValue(7);
    QVERIFY(form.Show());
    PasteOver(edit, clip, byKey);
    QCOMPARE(edit->text(), clip);
    QCOMPARE(double(edit->StoredValue()), stored);
    QCOMPARE(Errors, error.isEmpty() ? QStringList() : QStringList{error});
}

void TestNumEdit::refusedExitSwallowsTheClick_data()
{
    QTest::addColumn<bool>("floatEdit");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");
    QTest::addRow("range edit") << false << "45" << "Fehler bei Bereichsprüfung (1 .. 31)";
    QTest::addRow("float conversion") << true << "2,5x" << "'2,5x' ist kein gültiger Gleitkommawert";
}

void TestNumEdit::refusedExitSwallowsTheClick()
{
    // A click on OK that the edit refuses to give the focus to must not press OK.
    QFETCH(bool, floatEdit);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    TForm form;
    QLineEdit *edit = nullptr;
    if (floatEdit) {
        edit = form.Add<TFloatEdit>();
    } else {
        auto *range = form.Add<TRangeEdit>();
        range->SetMinValue(1);
        range->SetMaxValue(31);
        edit = range;
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), &form.Window);
    ok->setGeometry(200, 150, 80, 24);
    QSignalSpy clicks(ok, &QPushButton::clicked);
    QVERIFY(form.Show());
    edit->setFocus();
    edit->selectAll();
    // The key filter would drop the bad character, so the float text is set as pasted.
    if (floatEdit)
        edit->setText(keys);
    else
        QTest::keyClicks(edit, keys);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    QCOMPARE(Errors, QStringList{message});
    QCOMPARE(clicks.count(), 0);
    QVERIFY(!ok->isDown());
    // Once the text is right, the same button works again.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(ok->hasFocus());
}

void TestNumEdit::floatConversionErrorKeepsFocus()
{
    TForm form;
    auto *edit = form.Add<TFloatEdit>();
    edit->SetValue(7);
    QVERIFY(form.Show());
    edit->setFocus();
    edit->setText(QStringLiteral("2,5x"));
    form.Other->setFocus();
    QVERIFY(edit->hasFocus());
    QCOMPARE(Errors, QStringList{QStringLiteral("'2,5x' ist kein gültiger Gleitkommawert")});
    QCOMPARE(edit->text(), QStringLiteral("2,5x"));
    QCOMPARE(double(edit->StoredValue()), 7.0);
    QCOMPARE(double(edit->Value()), 7.0);
    // An empty text keeps the stored value and lets the focus go.
    edit->clear();
    form.Other->setFocus();
    QVERIFY(form.Other->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("7,00"));
}

void TestNumEdit::floatFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimal");
    QTest::addColumn<QString>("thSep");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("initial fixed") << int(ffFixed) << 10 << 2 << "" << 3.14159 << "3,14";
    QTest::addRow("fixed grouped by points") << int(ffFixed) << 12 << 2 << "." << 1234567.891 << "1.234.567,89";
    QTest::addRow("fixed grouped by spaces") << int(ffFixed) << 12 << 3 << " " << -1234.5 << "-1 234,500";
    QTest::addRow("normalized") << int(ffNormalized) << 0 << 2 << "" << 0.0047 << "4,7E-3";
    QTest::addRow("prefix") << int(ffPrefix) << 3 << 2 << "" << 4700.0 << "4,70 k";
    QTest::addRow("number") << int(ffNumber) << 10 << 2 << "" << 1234.5 << "1.234,50";
}

void TestNumEdit::floatFormats()
{
    QFETCH(int, format);
    QFETCH(int, digits);
    QFETCH(int, decimal);
    QFETCH(QString, thSep);
    QFETCH(double, value);
    QFETCH(QString, text);
    TForm form;
    auto *edit = form.Add<TFloatEdit>();
    edit->SetFloatFormat(TNumFloatFormat(format));
    edit->SetDigits(uint16_t(digits));
    edit->SetDecimal(uint16_t(decimal));
    edit->SetThSeparator(thSep.isEmpty() ? QChar() : thSep[0]);
    edit->SetValue(value);
    QCOMPARE(edit->text(), text);
    // The edit reads its own text back, grouping and prefix included.
    QVERIFY(form.Show());
    edit->setFocus();
    form.Other->setFocus();
    QVERIFY(Errors.isEmpty());
    QCOMPARE(edit->text(), text);
    const double back = double(edit->StoredValue());
    QVERIFY2(std::fabs(back - value) <= 0.01 * std::fabs(value), qPrintable(QString::number(back)));
}

void TestNumEdit::floatRangeExit_data()
{
    QTest::addColumn<bool>("rangeCheck");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addRow("above range keeps focus") << true << "25" << "Fehler bei Bereichsprüfung (8,0 .. 21,0)" << "25";
    QTest::addRow("below range keeps focus") << true << "7,9" << "Fehler bei Bereichsprüfung (8,0 .. 21,0)" << "7,9";
    QTest::addRow("in range is rewritten") << true << "12,34" << "" << "12,3";
    QTest::addRow("exactly the minimum leaves") << true << "8" << "" << "8,0";
    QTest::addRow("exactly the maximum leaves") << true << "21" << "" << "21,0";
    QTest::addRow("check off clamps") << false << "25" << "" << "21,0";
}

void TestNumEdit::floatRangeExit()
{
    QFETCH(bool, rangeCheck);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    QFETCH(QString, text);
    TForm form;
    auto *edit = form.Add<TFloatRangeEdit>();
    edit->SetDecimal(1);
    edit->SetMinValue(8);
    edit->SetMaxValue(21);
    edit->SetRangeCheck(rangeCheck);
    edit->SetValue(30);
    QCOMPARE(edit->text(), QStringLiteral("21,0"));
    QVERIFY(form.Show());
    TypeInto(edit, keys, true);
    form.Other->setFocus();
    const bool kept = !message.isEmpty();
    QCOMPARE(edit->hasFocus(), kept);
    QCOMPARE(Errors, kept ? QStringList{message} : QStringList());
    QCOMPARE(Beeps, kept ? 1 : 0);
    QCOMPARE(edit->RangeError(), kept);
    QCOMPARE(edit->text(), text);
}

void TestNumEdit::degreeEdit_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("afterExit");
    QTest::addRow("decimal minutes") << "54:19,5" << "54:19,5" << 54.325 << "54:20";
    QTest::addRow("refuses a letter") << "5x4:30" << "54:30" << 54.5 << "54:30";
    QTest::addRow("seconds with marks") << "50\u00B030'36\"" << "50\u00B030'36\"" << 50.51 << "50:31";
    QTest::addRow("seconds mark read, not dropped") << "50\u00B030'15\"" << "50\u00B030'15\"" << 50 + 30 / 60.0 + 15 / 3600.0 << "50:30";
    QTest::addRow("negative below one degree") << "-0:30" << "-0:30" << -0.5 << "-0:30";
    QTest::addRow("slash separators") << "8/15/36" << "8/15/36" << 8.26 << "8:16";
}

void TestNumEdit::degreeEdit()
{
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, afterExit);
    TForm form;
    auto *edit = form.Add<TDegreeEdit>();
    QCOMPARE(edit->text(), QStringLiteral("0,00"));
    edit->SetFormat(afDecMinutes);
    edit->SetDigits(8);
    edit->SetDecimal(2);
    edit->SetValue(54.5);
    QCOMPARE(edit->text(), QStringLiteral("54:30"));
    QVERIFY(form.Show());
    TypeInto(edit, keys, true);
    QCOMPARE(edit->text(), typed);
    QVERIFY(Errors.isEmpty());
    QCOMPARE(Beeps, keys.size() - typed.size());
    QVERIFY2(std::fabs(double(edit->StoredValue()) - stored) < 1e-12, qPrintable(QString::number(double(edit->StoredValue()), 'g', 15)));
    form.Other->setFocus();
    QVERIFY(form.Other->hasFocus());
    QCOMPARE(edit->text(), afterExit);
}

// ---- Common edit behaviour --------------------------------------------------------------

void TestNumEdit::ownerKeyHandling()
{
    TForm form;
    auto *edit = form.Add<TRangeEdit>();
    edit->SetMaxValue(9999);
    QList<int> keys;
    QList<QChar> chars;
    bool swallowTab = true;
    connect(edit, &TCustomNumEdit::KeyDown, edit, [&](int &key, Qt::KeyboardModifiers) {
        keys << key;
        if (key == Qt::Key_Tab && swallowTab)
            key = 0;
    });
    connect(edit, &TCustomNumEdit::KeyPress, edit, [&](QChar &key) {
        chars << key;
        if (key == u'\r')
            key = QChar();
    });
    QSignalSpy enters(edit, &TCustomNumEdit::Enter);
    QSignalSpy exits(edit, &TCustomNumEdit::Exit);
    QVERIFY(form.Show());
    TypeInto(edit, QStringLiteral("12"), true);
    QCOMPARE(enters.count(), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(chars, (QList<QChar>{u'1', u'2', u'\r'}));
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(edit->hasFocus());
    QCOMPARE(keys, (QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Return, Qt::Key_Tab}));
    swallowTab = false;
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(exits.count(), 1);
    QCOMPARE(qint64(edit->StoredValue()), qint64(12));
}

enum TEditKind { ekNumber, ekFloat, ekDegree };

void TestNumEdit::keyFilterModifiers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("expected");  // text "12" before, caret at the end
    QTest::addColumn<int>("beeps");
    const int alt = Qt::AltModifier, ctrl = Qt::ControlModifier, meta = Qt::MetaModifier;
    QTest::addRow("number: alt letter refused") << int(ekNumber) << int(Qt::Key_X) << alt << "x" << "12" << 1;
    QTest::addRow("number: altgr (ctrl+alt) sign refused") << int(ekNumber) << int(Qt::Key_Q) << (ctrl | alt) << "@" << "12" << 1;
    QTest::addRow("number: meta letter refused") << int(ekNumber) << int(Qt::Key_X) << meta << "x" << "12" << 1;
    QTest::addRow("number: alt digit typed") << int(ekNumber) << int(Qt::Key_3) << alt << "3" << "123" << 0;
    QTest::addRow("number: ctrl letter is a command") << int(ekNumber) << int(Qt::Key_A) << ctrl << "a" << "12" << 0;
    QTest::addRow("float: alt letter refused") << int(ekFloat) << int(Qt::Key_X) << alt << "x" << "12" << 1;
    QTest::addRow("degree: altgr letter refused") << int(ekDegree) << int(Qt::Key_X) << (ctrl | alt) << "x" << "12" << 1;
    // The Delete key carries the DEL character on X11; it deletes, it is no typed character.
    QTest::addRow("number: delete with DEL text") << int(ekNumber) << int(Qt::Key_Delete) << 0 << "\x7f" << "1" << 0;
    QTest::addRow("float: delete with DEL text") << int(ekFloat) << int(Qt::Key_Delete) << 0 << "\x7f" << "1" << 0;
    QTest::addRow("degree: delete with DEL text") << int(ekDegree) << int(Qt::Key_Delete) << 0 << "\x7f" << "1" << 0;
}

void TestNumEdit::keyFilterModifiers()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, keyText);
    QFETCH(QString, expected);
    QFETCH(int, beeps);
    TForm form;
    TCustomNumEdit *edit = nullptr;
    switch (kind) {
    case ekNumber: edit = form.Add<TNumberEdit>(); break;
    case ekFloat: edit = form.Add<TFloatEdit>(); break;
    case ekDegree: edit = form.Add<TDegreeEdit>(); break;
    }
    QVERIFY(form.Show());
    edit->setFocus();
    edit->setText(QStringLiteral("12"));
    // Delete acts on the character after the caret.
    edit->setCursorPosition(key == Qt::Key_Delete ? 1 : 2);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    QKeyEvent press(QEvent::KeyPress, key, mods, keyText);
    QApplication::sendEvent(edit, &press);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(Beeps, beeps);
}

void TestNumEdit::readOnlyRefusesPasteAndCut()
{
    TForm form;
    auto *edit = form.Add<TNumberEdit>();
    edit->SetValue(55);
    edit->setReadOnly(true);
    QVERIFY(form.Show());
    QApplication::clipboard()->setText(QStringLiteral("99"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    edit->paste();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    edit->cut();
    QCOMPARE(edit->text(), QStringLiteral("55"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("99"));
    edit->setReadOnly(false);
    edit->selectAll();
    edit->paste();
    QCOMPARE(qint64(edit->StoredValue()), qint64(99));
}

void TestNumEdit::numberPaste_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("afterExit");
    // Pasted text skips the key filter; reading it judges it as it judges typed text.
    QTest::addRow("menu paste 12x") << false << "12x" << qint64(0) << true << "0";
    QTest::addRow("ctrl+v paste 12x") << true << "12x" << qint64(0) << true << "0";
    QTest::addRow("menu paste hex prefix") << false << "$1f" << qint64(31) << false << "31";
    QTest::addRow("ctrl+v paste grouped digits") << true << " 1 234 " << qint64(1234) << false << "1234";
    QTest::addRow("menu paste letter after prefix") << false << "%19" << qint64(0) << true << "0";
}

void TestNumEdit::numberPaste()
{
    QFETCH(bool, byKey);
    QFETCH(QString, clip);
    QFETCH(qint64, stored);
    QFETCH(bool, error);
    QFETCH(QString, afterExit);
    TForm form;
    auto *edit = form.Add<TNumberEdit>();
    edit->SetValue(7);
    QVERIFY(form.Show());
    PasteOver(edit, clip, byKey);
    QCOMPARE(edit->text(), clip);
    QCOMPARE(qint64(edit->StoredValue()), stored);
    QCOMPARE(edit->CheckError(), error);
    QCOMPARE(Beeps > 0, error);
    form.Other->setFocus();
    QCOMPARE(edit->text(), afterExit);
}

void TestNumEdit::degreeLoneSign()
{
    // A lone sign is an angle still to be typed: reading it neither fails nor rewrites it.
    TForm form;
    auto *edit = form.Add<TDegreeEdit>();
    edit->SetFormat(afDecMinutes);
    edit->SetDigits(8);
    edit->SetValue(54.5);
    for (const QString &sign : {QStringLiteral("-"), QStringLiteral("+"), QStringLiteral(" ")}) {
        edit->setText(sign);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(double(edit->Value()), 54.5);
        QCOMPARE(edit->text(), sign);
    }
    // Any other text is rewritten in the edit's format when the edit has no focus.
    edit->setText(QStringLiteral("8/15"));
    QCOMPARE(double(edit->Value()), 8.25);
    QCOMPARE(edit->text(), QStringLiteral("8:15"));
    QVERIFY(Errors.isEmpty());
}

void TestNumEdit::degreeSecondsMarkWithoutSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("degrees only") << "5\"";
    QTest::addRow("degrees and a number") << "50\u00B030\"";
    QTest::addRow("mark after the minute sign") << "50\u00B030'\"";
}

void TestNumEdit::degreeSecondsMarkWithoutSeconds()
{
    // A seconds mark that closes no seconds is refused: dropping it would read other seconds.
    QFETCH(QString, text);
    TForm form;
    auto *edit = form.Add<TDegreeEdit>();
    edit->SetFormat(afDecMinutes);
    edit->SetDigits(8);
    edit->SetValue(54.5);
    QVERIFY(form.Show());
    edit->setFocus();
    edit->setText(text);
    form.Other->setFocus();
    QVERIFY(edit->hasFocus());
    QCOMPARE(Errors, QStringList{QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text)});
    QCOMPARE(double(edit->StoredValue()), 54.5);
}

void TestNumEdit::autoSelect()
{
    TForm form;
    auto *edit = form.Add<TNumberEdit>();
    edit->SetValue(1234);
    QVERIFY(form.Show());
    form.Other->setFocus();
    edit->setFocus(Qt::OtherFocusReason);
    QCOMPARE(edit->selectedText(), QStringLiteral("1234"));
    form.Other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, 12));
    QVERIFY(edit->hasFocus());
    QVERIFY(edit->selectedText().isEmpty());
    edit->SetAutoSelect(false);
    form.Other->setFocus();
    edit->setFocus(Qt::OtherFocusReason);
    QVERIFY(edit->selectedText().isEmpty());
}

void TestNumEdit::autoSelectReasons_data()
{
    QTest::addColumn<bool>("autoSelect");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selected");
    QTest::addRow("on, tab") << true << int(Qt::TabFocusReason) << true;
    QTest::addRow("on, backtab") << true << int(Qt::BacktabFocusReason) << true;
    QTest::addRow("on, shortcut") << true << int(Qt::ShortcutFocusReason) << true;
    QTest::addRow("on, other") << true << int(Qt::OtherFocusReason) << true;
    QTest::addRow("off, tab") << false << int(Qt::TabFocusReason) << false;
    QTest::addRow("off, backtab") << false << int(Qt::BacktabFocusReason) << false;
    QTest::addRow("off, shortcut") << false << int(Qt::ShortcutFocusReason) << false;
    QTest::addRow("off, other") << false << int(Qt::OtherFocusReason) << false;
}

void TestNumEdit::autoSelectReasons()
{
    QFETCH(bool, autoSelect);
    QFETCH(int, reason);
    QFETCH(bool, selected);
    TForm form;
    auto *edit = form.Add<TNumberEdit>();
    edit->SetValue(1234);
    edit->SetAutoSelect(autoSelect);
    QVERIFY(form.Show());
    form.Other->setFocus();
    edit->setFocus(Qt::FocusReason(reason));
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->selectedText(), selected ? QStringLiteral("1234") : QString());
}

// ---- TNumUpDown -------------------------------------------------------------------------

void TestNumEdit::upDownAssociate()
{
    QWidget window;
    auto *edit = new TRangeEdit(&window);
    edit->setGeometry(40, 20, 100, 30);
    auto *ud = new TNumUpDown(&window);
    QCOMPARE(ud->size(), QSize(16, 21));
    ud->SetAssociate(edit);
    QCOMPARE(ud->Associate(), edit);
    QCOMPARE(ud->geometry(), QRect(140, 20, 16, 30));
    ud->SetAlignButton(udLeft);
    QCOMPARE(ud->geometry(), QRect(24, 20, 16, 30));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setGeometry(60, 50, 100, 40);
    QCOMPARE(ud->geometry(), QRect(44, 50, 16, 40));

    auto *plain = new QLineEdit(&window);
    ud->SetAssociate(plain);
    QCOMPARE(ud->Associate(), nullptr);
    QWidget elsewhere;
    auto *foreign = new TNumberEdit(&elsewhere);
    ud->SetAssociate(foreign);
    QCOMPARE(ud->Associate(), nullptr);
    ud->SetAssociate(edit);
    delete edit;
    QCOMPARE(ud->Associate(), nullptr);
    QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(8, 3));  // no associate: no crash
}

void TestNumEdit::upDownMouse_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("releaseY");
    QTest::addColumn<bool>("upDownAfterPress");
    QTest::addColumn<bool>("downDownAfterPress");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("upClicks");
    QTest::addColumn<int>("downClicks");
    // Height 30: the up half is rows 0 ... 15, the down half rows 15 ... 29.
    QTest::addRow("click up half") << 3 << 3 << true << false << 55 << 1 << 0;
    QTest::addRow("click down half") << 25 << 25 << false << true << 45 << 0 << 1;
    QTest::addRow("shared row belongs to up") << 15 << 15 << true << false << 55 << 1 << 0;
    QTest::addRow("press down release up steps nothing") << 25 << 3 << false << true << 50 << 0 << 0;
    QTest::addRow("press up release down steps nothing") << 3 << 25 << true << false << 50 << 0 << 0;
    QTest::addRow("release below the control steps down") << 25 << 60 << false << true << 45 << 0 << 1;
}

void TestNumEdit::upDownMouse()
{
    QFETCH(int, pressY);
    QFETCH(int, releaseY);
    QFETCH(bool, upDownAfterPress);
    QFETCH(bool, downDownAfterPress);
    QFETCH(int, value);
    QFETCH(int, upClicks);
    QFETCH(int, downClicks);
    QWidget window;
    auto *edit = new TRangeEdit(&window);
    edit->setGeometry(10, 10, 80, 30);
    edit->SetValue(50);
    auto *ud = new TNumUpDown(&window);
    ud->SetAssociate(edit);
    ud->SetIncrement(5);
    QSignalSpy ups(ud, &TNumUpDown::UpClick);
    QSignalSpy downs(ud, &TNumUpDown::DownClick);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(ud, Qt::LeftButton, {}, QPoint(8, pressY));
    QCOMPARE(ud->UpState() == bsDown, upDownAfterPress);
    QCOMPARE(ud->DownState() == bsDown, downDownAfterPress);
    QCOMPARE(qint64(edit->StoredValue()), qint64(50));  // no step before the release
    QTest::mouseRelease(ud, Qt::LeftButton, {}, QPoint(8, releaseY));
    QCOMPARE(ud->UpState(), bsUp);
    QCOMPARE(ud->DownState(), bsUp);
    QCOMPARE(qint64(edit->StoredValue()), qint64(value));
    QCOMPARE(edit->text(), QString::number(value));
    QCOMPARE(ups.count(), upClicks);
    QCOMPARE(downs.count(), downClicks);

    ud->setEnabled(false);
    QTest::mouseClick(ud, Qt::LeftButton, {}, QPoint(8, 3));
    QCOMPARE(qint64(edit->StoredValue()), qint64(value));
}

void TestNumEdit::upDownKeyboard()
{
    QWidget window;
    auto *edit = new TFloatEdit(&window);
    edit->setGeometry(10, 10, 80, 24);
    edit->SetStepMultiplier(0.5);
    auto *ud = new TNumUpDown(&window);
    QVERIFY(!ud->TabStop());
    ud->SetTabStop(true);
    ud->SetAssociate(edit);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    ud->setFocus();
    QVERIFY(ud->hasFocus());
    QTest::keyClick(ud, Qt::Key_Plus);
    QTest::keyClick(ud, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(ud, Qt::Key_Plus);
    QTest::keyClick(ud, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(edit->text(), QStringLiteral("1,00"));
}

void TestNumEdit::upDownDuplicateAssociate()
{
    QWidget window;
    auto *edit = new TNumberEdit(&window);
    edit->setObjectName(QStringLiteral("edYear"));
    auto *first = new TNumUpDown(&window);
    first->setObjectName(QStringLiteral("udYear"));
    auto *second = new TNumUpDown(&window);
    second->setObjectName(QStringLiteral("udOther"));
    first->SetAssociate(edit);
    try {
        second->SetAssociate(edit);
        QFAIL("second association accepted");
    } catch (const EMessageError &e) {
        QCOMPARE(e.Message(), QStringLiteral("edYear ist bereits mit udYear verknüpft"));
    }
    QCOMPARE(second->Associate(), nullptr);
    QCOMPARE(first->Associate(), edit);
}

void TestNumEdit::yearField()
{
    // The main window's year: a large centred range edit with its buttons beside it.
    TForm form;
    auto *edYear = form.Add<TRangeEdit>();
    edYear->setGeometry(100, 10, 110, 46);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(32);
    font.setBold(true);
    edYear->setFont(font);
    edYear->setAlignment(Qt::AlignCenter);
    edYear->SetMinValue(1);
    edYear->SetMaxValue(9999);
    edYear->SetValue(2025);
    auto *udYear = new TNumUpDown(&form.Window);
    udYear->SetAssociate(edYear);
    QCOMPARE(udYear->geometry(), QRect(210, 10, 16, 46));
    QVERIFY(form.Show());
    QTest::mouseClick(udYear, Qt::LeftButton, {}, QPoint(8, 5));
    QCOMPARE(edYear->text(), QStringLiteral("2026"));
    edYear->SetValue(9999);
    QTest::mouseClick(udYear, Qt::LeftButton, {}, QPoint(8, 5));
    QCOMPARE(edYear->text(), QStringLiteral("9999"));
    TypeInto(edYear, QStringLiteral("0"), true);
    form.Other->setFocus();
    QVERIFY(edYear->hasFocus());
    QCOMPARE(Errors, QStringList{QStringLiteral("Fehler bei Bereichsprüfung (1 .. 9999)")});
}

QTEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
