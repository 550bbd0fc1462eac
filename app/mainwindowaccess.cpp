// What a screen reader hears of the main window: German names for every control, the day's
// sun and moon times as sentences, and the holiday list as a list of dated entries.

#include "app/mainwindow.h"

#include "app/holidaylistbox.h"
#include "controls/accessible.h"
#include "controls/clock.h"
#include "controls/monthgrid.h"
#include "controls/numedit.h"
#include "controls/numupdown.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

class THolidayItemAccessible;

class THolidayListAccessible : public QAccessibleWidget {
public:
    explicit THolidayListAccessible(THolidayListBox *list) : QAccessibleWidget(list, QAccessible::List) {}

    THolidayListBox *List() const { return static_cast<THolidayListBox *>(widget()); }
    int childCount() const override { return List()->Count(); }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override
    {
        return List()->hasFocus() && List()->ItemIndex() >= 0 ? child(List()->ItemIndex()) : nullptr;
    }

private:
    mutable TChildInterfaces FItems;
};

class THolidayItemAccessible : public QAccessibleInterface {
public:
    THolidayItemAccessible(THolidayListBox *list, int index) : FList(list), FIndex(index) {}

    bool isValid() const override { return FList && FIndex < FList->Count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FList.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return QString();
        return SpokenHolidayEntry(FList->Text(FIndex), double(FList->Object(FIndex)));
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = FList->ItemRect(FIndex);
        return r.isEmpty() ? QRect() : QRect(FList->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        s.selectable = true;
        s.focusable = true;
        s.selected = FList->ItemIndex() == FIndex;
        s.focused = s.selected && FList->hasFocus();
        s.invisible = FList->ItemRect(FIndex).isEmpty();
        s.offscreen = s.invisible;
        return s;
    }
    int Index() const { return FIndex; }

private:
    QPointer<THolidayListBox> FList;
    int FIndex;
};

QAccessibleInterface *THolidayListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return FItems.Get(index, [&] { return new THolidayItemAccessible(List(), index); });
}

int THolidayListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *item = dynamic_cast<const THolidayItemAccessible *>(child);
    return item && item->parent() == this ? item->Index() : -1;
}

QAccessibleInterface *ListFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String("THolidayListBox"))
        return new THolidayListAccessible(static_cast<THolidayListBox *>(object));
    return nullptr;
}

// Names the controls of every window as it opens: the dialogs are made by their own code, and
// some of their controls have only a picture or a label without a buddy beside them.
class TShowWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto *w = static_cast<QWidget *>(watched); w->isWindow())
                NameUnnamedControls(w);
        return false;
    }
};

}  // namespace

QString SpokenHolidayEntry(const QString &text, TDateTime day)
{
    // The list shows "Name:  24.12." or a range "Name:  24.12.-26.12."; a name may hold a colon.
    const qsizetype split = text.lastIndexOf(QStringLiteral(":  "));
    const QString name = split >= 0 ? text.left(split) : text;
    const QString dates = split >= 0 ? text.mid(split + 3) : QString();
    QString spoken = name + QStringLiteral(": ") + SpokenDate(day);
    if (dates.contains(u'-') || dates.contains(u'/'))
        spoken += QStringLiteral(" (") + dates + u')';
    return spoken;
}

QString SpokenDayTimes(const QString &body, const QString &times)
{
    // "A: 08:15 - H: 12:05 - U: 15:54", the moon's pieces in the order of the day, becomes
    // "Aufgang 08:15, Höchststand 12:05, Untergang 15:54".
    QStringList spoken;
    for (const QString &piece : times.split(QStringLiteral(" - "), Qt::SkipEmptyParts)) {
        const QString key = piece.section(u':', 0, 0).trimmed();
        QString time = piece.section(u':', 1).trimmed();
        if (time == QStringLiteral("--:--"))
            time = QStringLiteral("keiner");
        const QString event = key == u"A" ? QStringLiteral("Aufgang ")
            : key == u"H"                 ? QStringLiteral("Höchststand ")
            : key == u"U"                 ? QStringLiteral("Untergang ")
                                          : key + u' ';
        spoken << event + time;
    }
    return spoken.isEmpty() ? body : body + QStringLiteral(": ") + spoken.join(QStringLiteral(", "));
}

void TfrmTarnevik::NameControls()
{
    static const bool installed = [] {
        QAccessible::installFactory(ListFactory);
        qApp->installEventFilter(new TShowWatcher(qApp));
        return true;
    }();
    Q_UNUSED(installed);

    setAccessibleName(QStringLiteral("Tarnevik"));
    paMain->setAccessibleName(QStringLiteral("Kalender"));
    paSunMoon->setAccessibleName(QStringLiteral("Angaben zum Tag"));
    setAccessibleDescription(QStringLiteral("Kalender eines halben Jahres mit Feiertagen, Sonnen- und Mondzeiten"));
    // The buttons show pictures only; their hints name them with their keys.
    const struct {
        QPushButton *Button;
        const char *Name;
    } buttons[] = {{btnYPMinus, "Ein Jahr zurück"},  {btnQMinus, "Drei Monate zurück"}, {btnToday, "Heute"},
                   {btnQPlus, "Drei Monate vor"},   {btnYPlus, "Ein Jahr vor"},        {btnPrint, "Kalender drucken"},
                   {btnCalc, "Datumsrechner"},      {bbSettings, "Einstellungen"},     {btnInfo, "Über Tarnevik"},
                   {btnExit, "Beenden"},            {btnTime, "Weltzeit"}};
    for (const auto &b : buttons) {
        b.Button->setAccessibleName(QString::fromUtf8(b.Name));
        b.Button->setAccessibleDescription(b.Button->toolTip());
    }
    edJahr->setAccessibleName(QStringLiteral("Jahr"));
    edJahr->setAccessibleDescription(QStringLiteral("Das gezeigte Jahr; Eingabe mit der Eingabetaste übernehmen"));
    udJahr->setAccessibleName(QStringLiteral("Jahr ändern"));
    lbxHolidays->setAccessibleName(QStringLiteral("Feiertage und Termine des Jahres"));
    paClock->setAccessibleName(QStringLiteral("Uhr"));
    for (TQorCalendar *grid : QorCalendar)
        grid->setAccessibleDescription(
            QStringLiteral("Monatsblatt: Zeilen sind Wochen, Spalten Wochentage; Strg+M führt hierher"));
    for (TQorCalendar *grid : QorCalendar)
        grid->SetDayNames([this](TDateTime d) { return FHolidayCalendar->Days().GetHolidayNames(d, AllHolidayTypes).trimmed(); });
    for (QLabel *caption : panMonth)
        caption->setAccessibleDescription(QStringLiteral("Monat"));
    laSun->setBuddy(edSun);
    laMoon->setBuddy(edMoon);
    edSun->setAccessibleName(QStringLiteral("Sonne"));
    edMoon->setAccessibleName(QStringLiteral("Mond"));
    imgMoonPhase->setAccessibleName(QStringLiteral("Mondphase"));
    imgSunSign->setAccessibleName(QStringLiteral("Sternzeichen"));
    HintWin->setAccessibleName(QStringLiteral("Einträge des Tages"));
    // A key move in the list is followed by the screen reader like one in the grids.
    connect(lbxHolidays, &THolidayListBox::KeySelect, this, [this](int index) {
        if (!QAccessible::isActive())
            return;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(lbxHolidays);
        if (QAccessibleInterface *item = list ? list->child(index) : nullptr) {
            QAccessibleEvent focus(item, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    });
}

void TfrmTarnevik::DescribeDay()
{
    edSun->setAccessibleName(SpokenDayTimes(QStringLiteral("Sonne"), edSun->text()));
    edMoon->setAccessibleName(SpokenDayTimes(QStringLiteral("Mond"), edMoon->text()));
    imgMoonPhase->setAccessibleName(QStringLiteral("Mondphase: ") + imgMoonPhase->toolTip());
    imgSunSign->setAccessibleName(QStringLiteral("Sternzeichen: ") + imgSunSign->toolTip());
    gbDay->setAccessibleName(gbDay->title());
}
