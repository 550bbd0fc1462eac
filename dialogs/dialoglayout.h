#pragma once

// Small layout helpers shared by the dialogs built with Qt layouts.

#include <QBoxLayout>
#include <QString>

class QButtonGroup;
class QDialog;
class QDialogButtonBox;
class QFileDialog;
class QPushButton;
class QWidget;
class TNumUpDown;
class TRangeEdit;

// A row of a dialog's alike controls (check boxes, radio or push buttons): object name, text,
// the member that keeps it.
template <class W> struct TControlRow {
    const char *Name;
    const char *Text;
    W **Member;
};

// Makes the rows' controls in their order, each with its name and text, into the layout.
template <class W, size_t N>
void AddRows(const TControlRow<W> (&rows)[N], QWidget *parent, QBoxLayout *layout)
{
    for (const TControlRow<W> &r : rows) {
        auto *w = new W(QString::fromUtf8(r.Text), parent);
        w->setObjectName(QLatin1String(r.Name));
        layout->addWidget(w);
        *r.Member = w;
    }
}

// A range edit wide enough for `chars` characters, with up/down buttons beside it when ud is
// given; returns the widget to put into a layout. The edit checks its range on leaving.
QWidget *MakeRangeEdit(QWidget *parent, const QString &name, int min, int max, int chars, TRangeEdit **edit,
                       TNumUpDown **ud);

// The designed client size at 96 dpi, scaled to the screen; the layout may ask for more.
void SetMinimumClientSize(QWidget *w, int width, int height);
// The width at which the desktop's title bar shows w's whole title beside its icon and
// buttons (the desktops elide a title in the middle where it does not fit).
int TitleBarWidth(const QWidget *w);
// Fixes the dialog at the size its layout needs (at least the minimum above), centred on the
// screen of the main window and kept inside its work area.
void PrepareToShow(QDialog *dlg);

// An OK / Abbrechen box that accepts or rejects dlg, OK the default button; the two buttons get
// the given object names and are handed back in ok and cancel.
QDialogButtonBox *MakeOkCancelBox(QDialog *dlg, QPushButton **ok, const QString &okName, QPushButton **cancel,
                                  const QString &cancelName);

// Centres w on the work area of the screen its parent is on (the primary screen without one).
void CentreOnParentScreen(QWidget *w);

// Leaves no button of an exclusive group checked.
void ClearButtonGroup(QButtonGroup *group);

// German collation, case ignored (as a sorted list of names on a German system).
int GermanCompare(const QString &a, const QString &b);

// The desktop's own file dialog (portal or platform theme) where there is one; Qt's own only
// when the environment variable TARNEVIK_QT_FILE_DIALOG is set, as the tests do to drive it.
void ChooseFileDialogKind(QFileDialog &dialog);
