#pragma once

// The place list: the user picks a place by typing the beginning of its name. The places come
// from a "D-Orte.dat" file (see core/localityfile.h); LocalityFileName() says which one.

#include "core/localityfile.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class TLocalityModel;

class TLocalityDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLocalityDialog(QWidget *parent = nullptr);
    ~TLocalityDialog() override;

    // Reads the file into the list. A missing file gets an error box "Datei nicht gefunden: …"
    // and leaves the list as it was; the messages of all bad lines come in one error box.
    // True when at least one line with a name was met (even if every one was rejected).
    bool LoadData(const QString &AFilename);
    // Writes comments and places anew; an error box names the file when that fails.
    bool SaveData(const QString &AFilename);

    // Shows the dialog with caption Titel, edit label Desc and edit text AName. On OK with a
    // place selected: true and that place's name and position (degrees, north and east
    // positive); otherwise false and the values stay as they were.
    // AZone, when given, gets the place's zone (empty where the list has none).
    bool Execute(const QString &Titel, const QString &Desc, QString &AName, double &ALat, double &ALon,
                 QByteArray *AZone = nullptr);

    const TLocalityList &LocList() const { return FLocList; }
    const QStringList &Comment() const { return FLocList.Comment(); }
    const QString &DataName() const { return FDataName; }
    // The selected place, -1 for none.
    int ItemIndex() const;

    // Handlers of the controls.
    void leNameChange();
    void lbLocationsClick(const QModelIndex &index);
    void bbReloadClick();

private:
    void SelectIndex(int index);

    TLocalityList FLocList;
    QString FDataName;
    TLocalityModel *FModel = nullptr;

    QLabel *lbName = nullptr;  // the label of leName
    QLineEdit *leName = nullptr;
    QListView *lbLocations = nullptr;
    QLabel *laZone = nullptr;  // the selected place's zone
    QPushButton *bbReload = nullptr;
    QPushButton *bbOK = nullptr;
    QPushButton *bbCancel = nullptr;
};
