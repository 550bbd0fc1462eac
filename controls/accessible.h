#pragma once

// What a screen reader learns of the painted controls: the month grid as a table of week
// rows and weekday columns whose cells read as full dates with their entries, and the clock
// with its time. Qt asks for these through the accessibility factory installed here.

#include "platform/datetime.h"

#include <QAccessible>
#include <QHash>
#include <QString>

class TQorCalendar;

// "Donnerstag, 24. Dezember 2026".
QString SpokenDate(TDateTime date);

// A grid cell as read aloud: the date, the day's entries, and whether the day lies in the
// neighbouring month, is today or marked (selected is the cell's state).
QString SpokenCell(const TQorCalendar &grid, int ACol, int ARow);

class QWidget;

// Gives each control below root that a screen reader would announce without a name one from
// what a sighted user reads beside it: its hint, the label left of or above it, the title of
// its group. Only while an assistive technology listens.
void NameUnnamedControls(QWidget *root);

// The interfaces of a control's painted children (cells, list entries): made when first asked
// for, registered with Qt, and deleted together with the control's own interface.
class TChildInterfaces {
public:
    TChildInterfaces() = default;
    TChildInterfaces(const TChildInterfaces &) = delete;
    TChildInterfaces &operator=(const TChildInterfaces &) = delete;
    ~TChildInterfaces()
    {
        for (QAccessible::Id id : std::as_const(FIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    template <typename TMake>
    QAccessibleInterface *Get(int index, TMake make)
    {
        auto found = FIds.constFind(index);
        if (found != FIds.constEnd())
            return QAccessible::accessibleInterface(*found);
        QAccessibleInterface *made = make();
        FIds.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    QHash<int, QAccessible::Id> FIds;
};

// Installs the factory once; the controls call it when they are made.
void InstallControlAccessibility();

// The grid's current cell moved: focus and selection events for the cell, which a screen
// reader follows.
void NotifyCurrentCell(TQorCalendar *grid);
