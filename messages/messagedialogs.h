#pragma once

// Message boxes and the placement of small dialogs. Every box of the program goes through
// these functions, so captions, buttons and placement are German and alike everywhere.
// Depends on Qt Widgets only, so the controls can use it too.

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QString>

class QScreen;
class QWidget;

// Which screen a box opens on when it has no position of its own.
enum TDefaultMonitor : uint8_t { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

enum TMsgDlgType : uint8_t { mtConfirmation, mtInformation, mtError };

// Button sets of the boxes.
enum TMsgDlgButtons : uint8_t { mbYesNo, mbOK };

// (-1, -1): no position, the box opens centred. Only both coordinates negative mean that.
inline const QPoint NoPosition{-1, -1};

// N pixels at 96 dpi on a screen of the given logical dpi, rounded like a multiply-divide.
int ScaleToMonitor(int n, int dpi);
int ScaleToMonitor(int n, const QScreen *monitor);

// Moves a rectangle whose top-left corner is (x, y) into the work area: a gap of 20 scaled
// pixels at the right, left and top edges, 30 at the bottom.
void FitToWorkArea(int &x, int &y, int height, int width, const QRect &workArea, int dpi);
// The same on the work area (screen minus panels) of the screen nearest to (x, y).
void FitToWorkArea(int &x, int &y, int height, int width);

// The frame the window system draws around a top-level window: as it reports it, or, before
// it has told (not yet shown, no window manager), a common title bar and border.
QMargins WindowFrame(QWidget *w);
// Sizes and places a top-level window before it shows: centred on around, on the work area
// of the screen there; a resizable window shrinks to the work area (not below its least
// size), and the whole window with its frame is moved inside, or, larger than the work area,
// with its title bar and left edge on the screen.
void PlaceInsideWorkArea(QWidget *w, const QRect &around);

// The screen nearest to a global point; the primary screen when there is none at all.
QScreen *MonitorFromPoint(const QPoint &point);

// Opens form at position (its top at position.y, or its bottom there with above), kept inside
// the work area; with a negative coordinate the form opens centred on the main window.
void PlaceFormAt(QWidget *form, const QPoint &position, bool above);
// The same on a given work area and logical dpi.
void PlaceFormAt(QWidget *form, const QPoint &position, bool above, const QRect &workArea, int dpi);

// The modal boxes. An empty title keeps the kind's caption ("Bestätigen", "Informationen",
// "Fehler"). Results are QMessageBox::Yes, No or Ok.
QMessageBox::StandardButton MessageDialogAt(const QString &title, const QString &msg, TMsgDlgType kind,
                                            TDefaultMonitor defaultMonitor, const QPoint &position,
                                            TMsgDlgButtons buttons);
bool ConfirmDialogAt(const QPoint &position, const QString &title, const QString &msg,
                     TDefaultMonitor defaultMonitor = dmActiveForm);
bool ConfirmDialog(const QString &title, const QString &msg, TDefaultMonitor defaultMonitor = dmActiveForm);
// Without title, the caller chooses the default button (QMessageBox::Yes or No).
bool ConfirmDialogDefault(const QString &msg, QMessageBox::StandardButton defaultButton,
                          TDefaultMonitor defaultMonitor = dmActiveForm);
QMessageBox::StandardButton InfoDialogAt(const QPoint &position, const QString &title, const QString &msg,
                                         TDefaultMonitor defaultMonitor = dmActiveForm);
QMessageBox::StandardButton InfoDialog(const QString &title, const QString &msg,
                                       TDefaultMonitor defaultMonitor = dmActiveForm);
// An information box that does not wait: shown, and gone (deleted) when the user closes it.
// For what comes while the program runs on its own (a reminder at midnight).
QMessageBox *InfoBoxModeless(const QString &title, const QString &msg, TDefaultMonitor defaultMonitor = dmMainForm);
QMessageBox::StandardButton ErrorDialog(const QString &msg, TDefaultMonitor defaultMonitor = dmActiveForm);

// The German caption of a kind.
QString MessageCaption(TMsgDlgType kind);

// Gives a standard button box German texts whatever translations are loaded ("&Ja", "&Nein",
// "OK", "Abbrechen").
void GermanButtonTexts(QDialogButtonBox *box);
void GermanButtonTexts(QMessageBox *box);
