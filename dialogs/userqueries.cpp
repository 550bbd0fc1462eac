/*
 * Puts the program's questions to the user with Qt dialogs in German and passes the two desktop
 * questions straight on to Qt. Both file questions get their dialog from MakeFileDialog, run it
 * modally and return an empty string when no file was chosen. The place question goes to a list
 * dialog kept with the asking window, the text question to a short-lived input box. UserQueries()
 * decides which object answers: the one put in by SetUserQueries, otherwise a built-in one.
 */
#include "dialogs/userqueries.h"

#include "core/localityfile.h"
#include "dialogs/dialoglayout.h"
#include "dialogs/localitydialog.h"
#include "messages/messagedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QSystemTrayIcon>
#include <QTreeView>
#include <algorithm>
#include <memory>

namespace {

// Not owned: nothing here deletes it, so an object put in must outlive its use. nullptr stands for
// the built-in queries.
TUserQueries *Installed = nullptr;

// The caller owns the dialog returned; both callers hold it in a unique_ptr, also when a parent is
// given.
QFileDialog *MakeFileDialog(QWidget *parent, const QString &title, const QString &folder, bool save)
{
    auto *dlg = new QFileDialog(parent, title, folder);
    dlg->setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    // The desktop's own where there is one; the texts below serve Qt's own.
    ChooseFileDialogKind(*dlg);
    // The first filter is the one in force when the dialog opens, so the order counts: opening
    // starts with both formats together.
    if (save)
        dlg->setNameFilters({QStringLiteral("Kalender-Termine (*.trv)"), QStringLiteral("alle (*)")});
    else
        dlg->setNameFilters({QStringLiteral("Termine (*.trv *.ics)"), QStringLiteral("Kalender-Termine (*.trv)"),
                             QStringLiteral("iCalendar (*.ics)"), QStringLiteral("alle (*)")});
    dlg->setDefaultSuffix(QStringLiteral("trv"));
    dlg->setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dlg->setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
    dlg->setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    dlg->setLabelText(QFileDialog::Accept, save ? QStringLiteral("&Speichern") : QStringLiteral("Ö&ffnen"));
    dlg->setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    // Room for the German column titles and whole dates.
    const QFontMetrics fm(dlg->font());
    dlg->resize(dlg->sizeHint().expandedTo(QSize(fm.averageCharWidth() * 120, fm.height() * 28)));
    // Finds the view by its object name inside Qt's own dialog and is skipped where there is none.
    // Column 0, the file name, keeps its own resize mode.
    if (auto *details = dlg->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        for (int column = 1; column < details->header()->count(); ++column)
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (save) {
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setFileMode(QFileDialog::AnyFile);
        dlg->setOption(QFileDialog::DontConfirmOverwrite);  // asked below, in German
    } else {
        dlg->setAcceptMode(QFileDialog::AcceptOpen);
        dlg->setFileMode(QFileDialog::ExistingFile);
    }
    return dlg;
}

}  // namespace

QString TUserQueries::OpenFile(QWidget *parent, const QString &title, const QString &folder)
{
    std::unique_ptr<QFileDialog> dlg(MakeFileDialog(parent, title, folder, false));
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty())
        return QString();
    return dlg->selectedFiles().first();
}

QString TUserQueries::SaveFile(QWidget *parent, const QString &title, const QString &folder)
{
    std::unique_ptr<QFileDialog> dlg(MakeFileDialog(parent, title, folder, true));
    // Answering No to the replacement runs the same dialog again instead of giving up. The
    // question starts on No, so a hasty Enter replaces nothing. Only Cancel or an empty selection
    // leaves the loop without a file.
    while (dlg->exec() == QDialog::Accepted && !dlg->selectedFiles().isEmpty()) {
        const QString file = dlg->selectedFiles().first();
        if (!QFileInfo::exists(file)
            || ConfirmDialogDefault(QStringLiteral("Die Datei „%1“ ist schon vorhanden.\nSoll sie ersetzt werden?")
                                        .arg(QDir::toNativeSeparators(file)),
                                    QMessageBox::No))
            return file;
    }
    return QString();
}

bool TUserQueries::Locality(QWidget *parent, QString &name, double &lat, double &lon, QByteArray &zone)
{
    // One place list per settings dialog, made at its first use and freed with it.
    QWidget *owner = parent ? parent->window() : nullptr;
    // Only direct children of the window are searched, so a list belonging to a nested dialog is
    // not picked up.
    TLocalityDialog *dialog = owner ? owner->findChild<TLocalityDialog *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dialog)
        dialog = new TLocalityDialog(owner);
    // Runs for a dialog found again as well; on failure the arguments are still untouched.
    if (!dialog->LoadData(LocalityFileName()))
        return false;
    return dialog->Execute(QStringLiteral("Verfügbare Orte"), QStringLiteral("Suchbegriff für Ort"), name, lat, lon, &zone);
}

bool TUserQueries::Input(QWidget *parent, const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InputQuery"));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
    // Long names must fit without scrolling the line.
    dlg.resize(std::max(dlg.sizeHint().width(), dlg.fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50),
               dlg.sizeHint().height());
    // On Cancel the caller's value stays as it was.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

QTimeZone TUserQueries::SystemZone()
{
    return QTimeZone::systemTimeZone();
}

bool TUserQueries::TrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TUserQueries &UserQueries()
{
    static TUserQueries real;
    return Installed ? *Installed : real;
}

TUserQueries *SetUserQueries(TUserQueries *queries)
{
    // The result is nullptr when the built-in queries were in use, so handing it back to this
    // function restores the former state in either case.
    return std::exchange(Installed, queries);
}
