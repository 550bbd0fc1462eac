#include "dialogs/localitydialog.h"

#include "dialogs/dialoglayout.h"
#include "messages/messagedialogs.h"

#include <QAbstractListModel>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

// The list asks for the names it shows, so thousands of places cost nothing to fill in.
class TLocalityModel : public QAbstractListModel {
public:
    explicit TLocalityModel(const TLocalityList &list, QObject *parent) : QAbstractListModel(parent), FList(list) {}

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : FList.Count(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= FList.Count())
            return {};
        const TLocation &l = FList.Item(index.row());
        if (role == Qt::DisplayRole)
            return l.Name;
        if (role == Qt::ToolTipRole)
            return l.Zone.isEmpty() ? l.Name : l.Name + QStringLiteral(" – ") + QString::fromLatin1(l.Zone);
        return {};
    }

    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    const TLocalityList &FList;
};

TLocalityDialog::TLocalityDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LocalityDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    FModel = new TLocalityModel(FLocList, this);

    lbName = new QLabel(this);
    lbName->setObjectName(QStringLiteral("lbName"));
    leName = new QLineEdit(this);
    leName->setObjectName(QStringLiteral("leName"));
    lbName->setBuddy(leName);

    lbLocations = new QListView(this);
    lbLocations->setObjectName(QStringLiteral("lbLocations"));
    lbLocations->setModel(FModel);
    lbLocations->setUniformItemSizes(true);
    lbLocations->setSelectionMode(QAbstractItemView::SingleSelection);
    lbLocations->setEditTriggers(QAbstractItemView::NoEditTriggers);

    laZone = new QLabel(this);
    laZone->setObjectName(QStringLiteral("laZone"));

    bbReload = new QPushButton(QStringLiteral("Daten neu laden"), this);
    bbReload->setObjectName(QStringLiteral("bbReload"));
    bbReload->setAutoDefault(false);
    QDialogButtonBox *buttons = MakeOkCancelBox(this, &bbOK, QStringLiteral("bbOK"), &bbCancel, QStringLiteral("bbCancel"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(bbReload);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbName);
    layout->addWidget(leName);
    layout->addWidget(lbLocations, 1);
    layout->addWidget(laZone);
    layout->addLayout(bottom);
    // At least the designed client area.
    setMinimumSize(321, 291);
    resize(321, 291);

    connect(leName, &QLineEdit::textChanged, this, &TLocalityDialog::leNameChange);
    connect(lbLocations, &QListView::clicked, this, &TLocalityDialog::lbLocationsClick);
    // A double click picks the place at once.
    connect(lbLocations, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        lbLocationsClick(index);
        accept();
    });
    connect(bbReload, &QPushButton::clicked, this, &TLocalityDialog::bbReloadClick);
    // The zone of whatever is current, also when the arrow keys move through the list.
    connect(lbLocations->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        const int i = current.isValid() ? current.row() : -1;
        if (i < 0 || i >= FLocList.Count())
            laZone->clear();
        else
            laZone->setText(FLocList.Item(i).Zone.isEmpty() ? QStringLiteral("Zeitzone: unbekannt")
                                                            : QStringLiteral("Zeitzone: ") + QString::fromLatin1(FLocList.Item(i).Zone));
    });
}

TLocalityDialog::~TLocalityDialog() = default;

bool TLocalityDialog::LoadData(const QString &AFilename)
{
    FModel->BeginReset();
    const TLocalityLoadResult r = FLocList.LoadData(AFilename);
    FModel->EndReset();
    // The typed text selects again in what the list now holds.
    if (isVisible())
        leNameChange();
    else
        SelectIndex(-1);
    if (!r.FileFound) {
        ErrorDialog(QStringLiteral("Datei nicht gefunden: ") + AFilename);
        return false;
    }
    FDataName = AFilename;
    if (r.ReadError)
        ErrorDialog(QStringLiteral("Die Datei „%1“ konnte nicht gelesen werden: %2").arg(AFilename, r.ErrorText));
    // One box for all bad lines: a damaged file must not keep the user clicking.
    if (!r.Errors.isEmpty())
        ErrorDialog(CollectedErrorText(r.Errors));
    return r.NamesMet;
}

bool TLocalityDialog::SaveData(const QString &AFilename)
{
    QString error;
    if (FLocList.SaveData(AFilename, &error))
        return true;
    ErrorDialog(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2").arg(AFilename, error));
    return false;
}

int TLocalityDialog::ItemIndex() const
{
    const QModelIndexList rows = lbLocations->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TLocalityDialog::SelectIndex(int index)
{
    QItemSelectionModel *sel = lbLocations->selectionModel();
    if (index < 0 || index >= FLocList.Count()) {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex mi = FModel->index(index);
    sel->setCurrentIndex(mi, QItemSelectionModel::ClearAndSelect);
    lbLocations->scrollTo(mi, QAbstractItemView::PositionAtTop);
}

void TLocalityDialog::leNameChange()
{
    SelectIndex(FLocList.Search(leName->text()));
}

void TLocalityDialog::lbLocationsClick(const QModelIndex &index)
{
    if (!index.isValid() || ItemIndex() < 0)
        return;
    const QString name = FLocList.Item(index.row()).Name;
    if (leName->text() != name)
        leName->setText(name);
    else
        SelectIndex(index.row());
}

void TLocalityDialog::bbReloadClick()
{
    LoadData(FDataName);
}

bool TLocalityDialog::Execute(const QString &Titel, const QString &Desc, QString &AName, double &ALat, double &ALon,
                              QByteArray *AZone)
{
    setWindowTitle(Titel);
    lbName->setText(Desc);
    leName->setText(AName);
    leNameChange();
    leName->setFocus();
    leName->selectAll();
    adjustSize();
    resize(size().expandedTo(QSize(321, 291)));
    // Centred on the screen the calendar is on.
    CentreOnParentScreen(this);
    if (exec() != QDialog::Accepted)
        return false;
    const int i = ItemIndex();
    if (i < 0)
        return false;
    AName = FLocList.Item(i).Name;
    ALat = FLocList.Item(i).Pos.Latitude;
    ALon = FLocList.Item(i).Pos.Longitude;
    if (AZone)
        *AZone = FLocList.Item(i).Zone;
    return true;
}
