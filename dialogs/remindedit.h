#pragma once

// "Erinnern": when to be reminded of an entry, as a choice and the days before. The rule
// editor offers "wie die Gruppe" as well; the groups' settings do not.

#include <QWidget>

class QComboBox;
class TNumUpDown;
class TRangeEdit;

class TRemindEdit : public QWidget {
    Q_OBJECT
public:
    // name: the object name of the choice; the days' edit is named "re" + name without its
    // first three letters ("cbxRemind" -> "reRemind").
    TRemindEdit(QWidget *parent, const QString &name, bool withGroup);

    // RemindGroup (with the group's choice only), RemindOff, or 0 ... MaxRemindDays; a value
    // the edit cannot show shows as the group's choice, or as off.
    int Value() const;
    void SetValue(int value);

    QComboBox *Choice() const { return FChoice; }

signals:
    void Changed();

private:
    void ShowDays();

    bool FWithGroup;
    QComboBox *FChoice = nullptr;
    QWidget *FDaysBox = nullptr;
    TRangeEdit *FDays = nullptr;
    TNumUpDown *FUpDown = nullptr;
};
