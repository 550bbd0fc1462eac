/*
 * Joins a choice box and a number of days into one reminder value: RemindGroup, RemindOff, 0 for
 * the day itself, or the days before it. Value() and SetValue() translate between that value and
 * the controls. With withGroup an extra first entry moves the other choices up by one, which each
 * method has to allow for.
 */
#include "dialogs/remindedit.h"

#include "calendar/holidaytypes.h"
#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "dialogs/dialoglayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace {

// The choices after the group's; their index is their meaning.
enum TRemindChoice { rcOff, rcOnTheDay, rcDaysBefore };

}  // namespace

TRemindEdit::TRemindEdit(QWidget *parent, const QString &name, bool withGroup) : QWidget(parent), FWithGroup(withGroup)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    FChoice = new QComboBox(this);
    FChoice->setObjectName(name);
    if (withGroup)
        FChoice->addItem(QStringLiteral("wie die Gruppe"));
    FChoice->addItems({QStringLiteral("nicht erinnern"), QStringLiteral("am Tag selbst"), QStringLiteral("Tage vorher:")});
    FChoice->setAccessibleName(QStringLiteral("Erinnern"));
    l->addWidget(FChoice);
    // The name of the days edit is "re" plus the given name without its first three characters, so
    // cbxFoo would give reFoo.
    FDaysBox = MakeRangeEdit(this, QStringLiteral("re") + name.mid(3), 1, MaxRemindDays, 3, &FDays, &FUpDown);
    FDays->setAccessibleName(QStringLiteral("Tage vorher"));
    FDays->SetValue(1);
    l->addWidget(FDaysBox);
    l->addStretch(1);
    connect(FChoice, &QComboBox::currentIndexChanged, this, [this] {
        ShowDays();
        emit Changed();
    });
    connect(FDays, &QLineEdit::textChanged, this, &TRemindEdit::Changed);
    // The first entry became current before the signal was connected, so the days edit is set to
    // match by hand.
    ShowDays();
}

void TRemindEdit::ShowDays()
{
    const bool days = FChoice->currentIndex() - (FWithGroup ? 1 : 0) == rcDaysBefore;
    FDays->setEnabled(days);
    FUpDown->setEnabled(days);
}

int TRemindEdit::Value() const
{
    // With the group entry, index 0 becomes -1 and index 3 becomes 2, which is rcDaysBefore.
    const int i = FChoice->currentIndex() - (FWithGroup ? 1 : 0);
    if (i < 0)
        return RemindGroup;
    if (i == rcOff)
        return RemindOff;
    if (i == rcOnTheDay)
        return 0;
    return int(std::clamp<int64_t>(FDays->Value(), 1, MaxRemindDays));
}

void TRemindEdit::SetValue(int value)
{
    const int first = FWithGroup ? 1 : 0;
    // The fallback for values that match no branch below, RemindGroup among them: the group entry,
    // or no reminder where there is none.
    int choice = FWithGroup ? 0 : first + rcOff;
    if (value == RemindOff)
        choice = first + rcOff;
    else if (value == 0)
        choice = first + rcOnTheDay;
    else if (value > 0 && value <= MaxRemindDays) {
        choice = first + rcDaysBefore;
        FDays->SetValue(value);
    }
    FChoice->setCurrentIndex(choice);
    ShowDays();
}
