#include "controls/accessible.h"

#include "controls/clock.h"
#include "controls/monthgrid.h"
#include "platform/germanlocale.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSizeGrip>
#include <QWindow>

namespace {

constexpr int Weeks = 6;
constexpr int Weekdays = 7;

class TGridCellAccessible;
class TWeekHeaderAccessible;

// The grid as a table of its 42 day cells; the header row and the week numbers become the
// column and row descriptions.
class TMonthGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TMonthGridAccessible(TQorCalendar *grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    TQorCalendar *Grid() const { return static_cast<TQorCalendar *>(widget()); }
    int GridCol(int column) const { return Grid()->FixedCols() + column; }
    static int GridRow(int row) { return 1 + row; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return loc::LongMonthName(Grid()->Month()) + u' ' + QString::number(Grid()->Year());
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return QStringLiteral("Monatsblatt: Zeilen sind Wochen, Spalten Wochentage");
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return Weeks * Weekdays; }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override
    {
        int c = 0, r = 0;
        const QPoint at = Grid()->mapFromGlobal(QPoint(x, y));
        if (!Grid()->MouseToCell(at.x(), at.y(), c, r) || c < Grid()->FixedCols() || r < 1)
            return nullptr;
        return child((r - 1) * Weekdays + c - Grid()->FixedCols());
    }
    QAccessibleInterface *focusChild() const override
    {
        const int index = CurrentIndex();
        return Grid()->hasFocus() && index >= 0 ? child(index) : nullptr;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The index of the current cell among the children; -1 while it is a fixed cell.
    int CurrentIndex() const
    {
        const int c = Grid()->Col() - Grid()->FixedCols(), r = Grid()->Row() - 1;
        return c >= 0 && c < Weekdays && r >= 0 && r < Weeks ? r * Weekdays + c : -1;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= Weeks || column < 0 || column >= Weekdays)
            return nullptr;
        return child(row * Weekdays + column);
    }
    int selectedCellCount() const override { return Grid()->hasFocus() && CurrentIndex() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        const int index = CurrentIndex();
        return Grid()->hasFocus() && index >= 0 ? QList<QAccessibleInterface *>{child(index)}
                                                : QList<QAccessibleInterface *>{};
    }
    QString columnDescription(int column) const override
    {
        return loc::LongDayName(Grid()->GetCellValue(GridCol(column), 0));
    }
    QString rowDescription(int row) const override
    {
        return QStringLiteral("Kalenderwoche ")
            + QString::number(Grid()->FixedCols() > 0 ? Grid()->GetCellValue(0, GridRow(row))
                                                      : dt::IsoWeekOf(Grid()->GetCellDate(0, GridRow(row))));
    }
    QAccessibleInterface *RowHeader(int row) const;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Weekdays; }
    int rowCount() const override { return Weeks; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    mutable TChildInterfaces FCells;
    mutable TChildInterfaces FHeaders;
};


// A part of a grid without children of its own: a day's cell or a week's header.
class TGridPartAccessible : public QAccessibleInterface {
public:
    explicit TGridPartAccessible(TQorCalendar *grid) : FGrid(grid) {}

    bool isValid() const override { return FGrid; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FGrid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

protected:
    QPointer<TQorCalendar> FGrid;
};

// A week row's header, "Kalenderwoche 51": the week-number column (shown or not) as the
// row header a reader names when the row changes.
class TWeekHeaderAccessible : public TGridPartAccessible {
public:
    TWeekHeaderAccessible(TQorCalendar *grid, int row) : TGridPartAccessible(grid), FRow(row) {}

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!FGrid || FGrid->FixedCols() == 0)
            return QRect();
        const QRect r = FGrid->CellRect(0, 1 + FRow);
        return QRect(FGrid->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::RowHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !FGrid || !FGrid->isVisible() || FGrid->FixedCols() == 0;
        return s;
    }

private:
    int FRow;
};

QAccessibleInterface *TMonthGridAccessible::RowHeader(int row) const
{
    if (row < 0 || row >= Weeks)
        return nullptr;
    return FHeaders.Get(row, [&] { return new TWeekHeaderAccessible(Grid(), row); });
}

QString TWeekHeaderAccessible::text(QAccessible::Text t) const
{
    if (!FGrid || t != QAccessible::Name)
        return QString();
    auto *table = dynamic_cast<TMonthGridAccessible *>(QAccessible::queryAccessibleInterface(FGrid.data()));
    return table ? table->rowDescription(FRow) : QString();
}

class TGridCellAccessible : public TGridPartAccessible, public QAccessibleTableCellInterface {
public:
    TGridCellAccessible(TQorCalendar *grid, int index)
        : TGridPartAccessible(grid), FRow(index / Weekdays), FColumn(index % Weekdays)
    {
    }


    QString text(QAccessible::Text t) const override
    {
        if (!FGrid)
            return QString();
        if (t == QAccessible::Name)
            return SpokenCell(*FGrid, Col(), Row());
        if (t == QAccessible::Value)
            return QString::number(FGrid->GetCellValue(Col(), Row()) & TQorCalendar::cvDayMask);
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!FGrid)
            return QRect();
        const QRect r = FGrid->CellRect(Col(), Row());
        return QRect(FGrid->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!FGrid)
            return s;
        s.focusable = true;
        s.selectable = true;
        s.readOnly = true;
        s.selected = isSelected();
        s.focused = s.selected && FGrid->hasFocus();
        s.invisible = !FGrid->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return FGrid && FGrid->Col() == Col() && FGrid->Row() == Row() && FGrid->hasFocus();
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        auto *table = FGrid ? dynamic_cast<TMonthGridAccessible *>(QAccessible::queryAccessibleInterface(FGrid.data())) : nullptr;
        QAccessibleInterface *header = table ? table->RowHeader(FRow) : nullptr;
        return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
    }
    int columnIndex() const override { return FColumn; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    int Index() const { return FRow * Weekdays + FColumn; }

private:
    int Col() const { return FGrid->FixedCols() + FColumn; }
    int Row() const { return 1 + FRow; }

    int FRow;
    int FColumn;
};

QAccessibleInterface *TMonthGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return FCells.Get(index, [&] { return new TGridCellAccessible(Grid(), index); });
}

int TMonthGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const TGridCellAccessible *>(child);
    return cell && cell->parent() == this ? cell->Index() : -1;
}

class TClockAccessible : public QAccessibleWidget {
public:
    explicit TClockAccessible(TClock *clock) : QAccessibleWidget(clock, QAccessible::Clock) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QStringLiteral("Uhr");
        if (t == QAccessible::Value || (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())) {
            int h = 0, m = 0, s = 0;
            static_cast<const TClock *>(widget())->ClkTime(h, m, s);
            return QStringLiteral("%1:%2 Uhr").arg(h % 24, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *ControlFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String("TQorCalendar"))
        return new TMonthGridAccessible(static_cast<TQorCalendar *>(object));
    if (key == QLatin1String("TClock"))
        return new TClockAccessible(static_cast<TClock *>(object));
    return nullptr;
}

QString OwnName(QWidget *w)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w);
    return i ? i->text(QAccessible::Name).trimmed() : QString();
}

QString LabelText(const QLabel *label)
{
    QString t = label->text();
    t.remove(u'&');
    t = t.trimmed();
    if (t.endsWith(u':'))
        t.chop(1);
    return t;
}

// The nearest label left of the control on its line, or above it in its column.
QString NearbyLabel(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return QString();
    const QRect g = w->geometry();
    QString best;
    int bestDistance = 120;
    for (const QLabel *l : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (LabelText(l).isEmpty() || (l->buddy() && l->buddy() != w) || !l->pixmap().isNull())
            continue;
        const QRect lg = l->geometry();
        int distance = -1;
        if (lg.right() <= g.left() + 2 && lg.top() < g.bottom() && lg.bottom() > g.top())
            distance = g.left() - lg.right();
        else if (lg.bottom() <= g.top() + 2 && lg.left() < g.right() && lg.right() > g.left())
            distance = g.top() - lg.bottom();
        if (distance >= 0 && distance < bestDistance) {
            bestDistance = distance;
            best = LabelText(l);
        }
    }
    return best;
}

QString NameFor(QWidget *w)
{
    // Qt finds a label's buddy among its siblings only; an edit boxed with its buttons is not.
    for (const QLabel *l : w->window()->findChildren<QLabel *>())
        if (l->buddy() == w && !LabelText(l).isEmpty())
            return LabelText(l);
    if (!w->toolTip().isEmpty())
        return w->toolTip();
    // An edit may sit in a box of its own together with its up-down buttons; the label is
    // beside the box then.
    int levels = 0;
    for (const QWidget *at = w; at && !at->isWindow() && levels < 3; at = at->parentWidget(), ++levels) {
        const QString label = NearbyLabel(at);
        if (!label.isEmpty())
            return label;
    }
    for (QWidget *up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto *group = qobject_cast<QGroupBox *>(up); group && !group->title().isEmpty())
            return group->title().remove(u'&');
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->placeholderText();
    return QString();
}

}  // namespace

void NameUnnamedControls(QWidget *root)
{
    if (!root || !QAccessible::isActive())
        return;
    // Pages not shown yet (other tabs) get their geometry, so the labels beside are found.
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->layout())
            w->layout()->activate();
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w);
        if (control && OwnName(w).isEmpty())
            w->setAccessibleName(NameFor(w));
        else if (qobject_cast<QSizeGrip *>(w) && OwnName(w).isEmpty())
            w->setAccessibleName(QStringLiteral("Fenstergröße ändern"));
        // A combo box's drop-down list is a window of its own, named after its box.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->view() && combo->view()->accessibleName().isEmpty())
            combo->view()->setAccessibleName(OwnName(combo));
    }
}

QString SpokenDate(TDateTime date)
{
    const dt::TYmd d = dt::DecodeDate(date);
    return loc::LongDayName(dt::DayOfWeek(date)) + QStringLiteral(", ") + QString::number(d.Day) + QStringLiteral(". ")
        + loc::LongMonthName(d.Month) + u' ' + QString::number(d.Year);
}

QString SpokenCell(const TQorCalendar &grid, int ACol, int ARow)
{
    const TDateTime date = grid.GetCellDate(ACol, ARow);
    const int value = grid.GetCellValue(ACol, ARow);
    QString text = SpokenDate(date);
    if (value & TQorCalendar::cvOtherMonth) {
        const dt::TYmd d = dt::DecodeDate(date);
        const bool before = d.Year * 12 + d.Month < grid.Year() * 12 + grid.Month();
        text += before ? QStringLiteral(", gehört zum Vormonat") : QStringLiteral(", gehört zum Folgemonat");
    } else if (grid.DayNames()) {
        const QString names = grid.DayNames()(date).trimmed();
        if (!names.isEmpty())
            text += QStringLiteral(", ") + names;
    }
    if (value & TQorCalendar::cvToday)
        text += QStringLiteral(", heute");
    if (value & TQorCalendar::cvMarked)
        text += QStringLiteral(", markiert");
    // Whether the day is the selected one is its state, not its name: a reader announces a
    // state once, a changed name once more.
    return text;
}

void InstallControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ControlFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void NotifyCurrentCell(TQorCalendar *grid)
{
    if (!QAccessible::isActive() || !grid)
        return;
    auto *table = dynamic_cast<TMonthGridAccessible *>(QAccessible::queryAccessibleInterface(grid));
    const int index = table ? table->CurrentIndex() : -1;
    if (index < 0)
        return;
    QAccessibleInterface *cell = table->child(index);
    // The selected state moves: off the cell left, on to this one.
    QAccessible::State selected;
    selected.selected = true;
    const int before = grid->property("tarnevikSelectedCell").toInt() - 1;
    if (before >= 0 && before != index) {
        QAccessibleStateChangeEvent left(table->child(before), selected);
        QAccessible::updateAccessibility(&left);
    }
    grid->setProperty("tarnevikSelectedCell", index + 1);
    QAccessibleStateChangeEvent now(cell, selected);
    QAccessible::updateAccessibility(&now);
    QAccessibleEvent selection(cell, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    if (grid->hasFocus()) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}
