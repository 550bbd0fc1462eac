// The main window as a screen reader hears it: the sentences made of the panel's times and
// the list's entries, and a German name for every control.

#include "app/mainwindow.h"

#include <QAccessible>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestMainAccess : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void spokenDayTimes_data();
    void spokenDayTimes();
    void spokenHolidayEntry_data();
    void spokenHolidayEntry();
    void everyControlNamed();

private:
    QTemporaryDir FConfig;
};

void TestMainAccess::initTestCase()
{
    QVERIFY(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
}

void TestMainAccess::spokenDayTimes_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("times");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("sun") << "Sonne" << "A: 08:15 - H: 12:05 - U: 15:54"
                         << "Sonne: Aufgang 08:15, Höchststand 12:05, Untergang 15:54";
    QTest::newRow("moon without rise") << "Mond" << "A: --:-- - H: 03:10 - U: 12:00"
                                       << "Mond: Aufgang keiner, Höchststand 03:10, Untergang 12:00";
    QTest::newRow("polar night") << "Sonne" << "A: --:-- - H: --:-- - U: --:--"
                                 << "Sonne: Aufgang keiner, Höchststand keiner, Untergang keiner";
    QTest::newRow("moon in the order of the day") << "Mond" << "U: 05:16 - A: 13:07 - H: 21:46"
                                                  << "Mond: Untergang 05:16, Aufgang 13:07, Höchststand 21:46";
    QTest::newRow("empty field") << "Mond" << "" << "Mond";
}

void TestMainAccess::spokenDayTimes()
{
    QFETCH(QString, body);
    QFETCH(QString, times);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenDayTimes(body, times), spoken);
}

void TestMainAccess::spokenHolidayEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("one day") << "Heiligabend:  24.12." << 12 << 24 << "Heiligabend: Donnerstag, 24. Dezember 2026";
    QTest::newRow("a range keeps its dates") << "Ferien:  21.12.-23.12." << 12 << 21
                                             << "Ferien: Montag, 21. Dezember 2026 (21.12.-23.12.)";
    QTest::newRow("name with a colon") << "Tag: der Arbeit:  1.5." << 5 << 1 << "Tag: der Arbeit: Freitag, 1. Mai 2026";
}

void TestMainAccess::spokenHolidayEntry()
{
    QFETCH(QString, text);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, spoken);
    QCOMPARE(SpokenHolidayEntry(text, dt::EncodeDate(2026, month, day)), spoken);
}

void TestMainAccess::everyControlNamed()
{
    dt::SetClock([] { return dt::EncodeDate(2026, 12, 21) + 0.5; });
    const QString ini = FConfig.filePath("tarnevik.ini");
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nOptions=16\nLocation=Berlin\nLatitidue=52,52\nLongitude=13,405\nTimeZone=1\nDaylightSaving=1\n");
    }
    TfrmTarnevik window({"-ini:" + ini});
    window.ShowForm();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QSet<QAccessible::Role> named = {QAccessible::PushButton, QAccessible::EditableText, QAccessible::StaticText,
                                           QAccessible::Table,      QAccessible::Cell,         QAccessible::List,
                                           QAccessible::ListItem,   QAccessible::Graphic,      QAccessible::Clock,
                                           QAccessible::SpinBox,    QAccessible::ComboBox,     QAccessible::CheckBox};
    QStringList missing;
    QStringList names;
    QList<QAccessibleInterface *> stack{QAccessible::queryAccessibleInterface(&window)};
    while (!stack.isEmpty()) {
        QAccessibleInterface *i = stack.takeLast();
        if (!i)
            continue;
        const QString name = i->text(QAccessible::Name);
        names << name;
        if (named.contains(i->role()) && name.trimmed().isEmpty())
            missing << (i->object() ? i->object()->objectName() : QStringLiteral("(Zelle)"));
        for (int c = 0; c < i->childCount(); ++c)
            stack << i->child(c);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
    const auto has = [&names](const QString &pattern) {
        return !names.filter(QRegularExpression(pattern)).isEmpty();
    };
    QVERIFY(has(QStringLiteral("^Drei Monate vor$")));
    QVERIFY(has(QStringLiteral("^Jahr$")));
    QVERIFY(has(QStringLiteral("^Dezember 2026$")));
    QVERIFY(has(QStringLiteral("^Donnerstag, 24\\. Dezember 2026, Heiligabend$")));
    QVERIFY(has(QStringLiteral("^Heiligabend: Donnerstag, 24\\. Dezember 2026$")));
    QVERIFY(has(QStringLiteral("^Sonne: Aufgang \\d\\d:\\d\\d, Höchststand \\d\\d:\\d\\d, Untergang \\d\\d:\\d\\d$")));
    QVERIFY(has(QStringLiteral("^Mond: (Aufgang|Untergang|Höchststand) \\d\\d:\\d\\d, ")));
    QVERIFY(has(QStringLiteral("^Mondphase: \\w")));
    QVERIFY(has(QStringLiteral("^Sternzeichen: Schütze$")));  // 21 December, before the solstice
    QVERIFY(has(QStringLiteral("^Uhr$")));
    window.close();
    dt::SetClock({});
}

QTEST_MAIN(TestMainAccess)
#include "tst_mainaccess.moc"
