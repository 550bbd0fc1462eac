#include "dialogs/settingsdialog.h"
#include "dialogs/icsimport.h"

#include "astro/placeclock.h"

#include "calendar/federalstates.h"
#include "calendar/rulefile.h"
#include "controls/numedit.h"
#include "controls/pictures.h"
#include "dialogs/dialoglayout.h"
#include "dialogs/remindedit.h"
#include "dialogs/editholidaydialog.h"
#include "dialogs/localitydialog.h"
#include "messages/messagedialogs.h"
#include "dialogs/timezonedialog.h"
#include "dialogs/userqueries.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTabWidget>
#include "dialogs/publishpage.h"
#include <QTimeZone>
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>


namespace {

constexpr int GroupViews[4] = {hvHoliday, hvOther, hvPrivate, hvHidden};

// The group symbols: the colour a day of the group gets in the month grids.
QIcon GroupIcon(int view)
{
    static const QColor colours[] = {QColor(255, 208, 135), QColor(210, 226, 255), QColor(192, 220, 192),
                                     QColor(224, 224, 224)};
    return SmallDrawnIcon(16, [view](QPainter &p) {
        p.setPen(QPen(QColor(0, 0, 128), 1));
        p.setBrush(colours[view - hvHoliday]);
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
        if (view == hvHidden) {
            p.setPen(QPen(QColor(96, 96, 96), 1.2));
            p.drawLine(QPointF(5, 11), QPointF(11, 5));
        }
    });
}

// The two group buttons: a tick, or a tick crossed out.
QIcon CheckIcon(bool on)
{
    return SmallDrawnIcon(16, [on](QPainter &p) {
        p.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        if (!on) {
            p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        }
    });
}

QString FolderOf(const QString &file)
{
    return QFileInfo(file).absolutePath() + u'/';
}

}  // namespace


bool SamePosition(const TPosInfo &posInfo, double lat, double lon)
{
    // 0.05 / cos φ: the same ground distance east-west as 0.05° north-south, about 5.5 km.
    return std::fabs(lat - posInfo.Latitude) <= 0.05
        && std::fabs(lon - posInfo.Longitude) <= 0.05 / std::cos(posInfo.Latitude * M_PI / 180.0);
}

QString TimeZoneText(int offset)
{
    // A zone outside the table (never 0) is named by its offset, as the map names it.
    const QString name =
        offset >= MinZone && offset <= MaxZone ? TimeZoneRow(offset).ZoneName.toString() : ZoneDiffText(offset);
    const QString sign = offset < 0 ? QStringLiteral("-") : offset == 0 ? QStringLiteral("±") : QStringLiteral("+");
    return name + QStringLiteral(" (") + sign + QString::number(std::abs(offset)) + u')';
}

namespace {

// A rule of other years shows its date in the nearest year it applies in.
TDateTime ListedDate(const THolidayCalendar &calendar, const THoliday &h, TDateTime inTable)
{
    if (inTable != 0)
        return inTable;
    if (h.FromYear > calendar.Year() + 1)
        return TDateTable::RuleDateIn(h, h.FromYear);
    if (h.ToYear > 0 && h.ToYear < calendar.Year())
        return TDateTable::RuleDateIn(h, h.ToYear);
    return 0;
}

}  // namespace

// The lines of the rule list and their check marks until OK. Texts are made when the view or
// a screen reader asks for a line, and a new list is one reset: thousands of rules cost no
// item objects and no event per line.
class TRuleListModel : public QAbstractTableModel {
public:
    struct TLine {
        QString Name;
        int Ref = 0;            // the rule's index; -1 - k for subscription k
        TDateTime First = 0;    // the rule's first date in the table
        bool Checked = false;
    };

    TRuleListModel(const TSubscriptions &subscriptions, QObject *parent)
        : QAbstractTableModel(parent), FSubscriptions(subscriptions)
    {
    }

    // The lines of the rules of calendar (null: none), all at once.
    void SetLines(const THolidayCalendar *calendar, QVector<TLine> lines)
    {
        beginResetModel();
        FCalendar = calendar;
        FLines = std::move(lines);
        endResetModel();
    }

    const TLine &Line(int row) const { return FLines[row]; }
    int Count() const { return int(FLines.size()); }

    // Sets the marks of the lines `which` picks, with one change signal for all.
    void SetChecked(const std::function<std::optional<bool>(const TLine &)> &which)
    {
        int first = -1, last = -1;
        for (int row = 0; row < Count(); ++row)
            if (const std::optional<bool> on = which(FLines[row]); on && *on != FLines[row].Checked) {
                FLines[row].Checked = *on;
                first = first < 0 ? row : first;
                last = row;
            }
        if (first >= 0)
            emit dataChanged(index(first, 0), index(last, 0), {Qt::CheckStateRole});
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : Count(); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 0 ? QStringLiteral("Name") : QStringLiteral("Datum");
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= Count())
            return {};
        const TLine &line = FLines[index.row()];
        const int k = -1 - line.Ref;
        const TSubscription *s = k >= 0 && k < FSubscriptions.size() ? &FSubscriptions[k] : nullptr;
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? line.Name : DateText(line, s);
        case Qt::CheckStateRole:
            return index.column() == 0 ? QVariant(line.Checked ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::DecorationRole:
            if (const int view = s ? hvOther : ViewOf(line); index.column() == 0 && view >= hvHoliday)
                return GroupIcons()[view - hvHoliday];
            return {};
        case Qt::ToolTipRole:
            if (s && index.column() == 0)
                return s->Url + QStringLiteral("\nEntfernen: Entf-Taste oder Kontextmenü");
            return {};
        case Qt::UserRole:
            return line.Ref;
        default:
            return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole || index.row() >= Count())
            return false;
        const bool on = value.toInt() == Qt::Checked;
        if (FLines[index.row()].Checked != on) {
            FLines[index.row()].Checked = on;
            emit dataChanged(index, index, {Qt::CheckStateRole});
        }
        return true;
    }

private:
    static const std::array<QIcon, 4> &GroupIcons()
    {
        static const std::array<QIcon, 4> icons{GroupIcon(hvHoliday), GroupIcon(hvOther), GroupIcon(hvPrivate),
                                                GroupIcon(hvHidden)};
        return icons;
    }

    const THoliday *RuleOf(const TLine &line) const
    {
        return FCalendar && line.Ref >= 0 && line.Ref < FCalendar->HolidayCount() ? &FCalendar->Holidays()[line.Ref]
                                                                                  : nullptr;
    }

    int ViewOf(const TLine &line) const
    {
        const THoliday *h = RuleOf(line);
        return h && h->HView >= hvHoliday && h->HView <= hvHidden ? h->HView : -1;
    }

    QString DateText(const TLine &line, const TSubscription *s) const
    {
        if (s)
            return QUrl(s->Url).host();
        const THoliday *h = RuleOf(line);
        return h ? HolidayDateText(*h, ListedDate(*FCalendar, *h, line.First)) : QString();
    }

    const THolidayCalendar *FCalendar = nullptr;
    const TSubscriptions &FSubscriptions;
    QVector<TLine> FLines;
};

QString HolidayDateText(const THolidayCalendar &calendar, int index)
{
    const THoliday h = calendar.Holiday(index);
    return HolidayDateText(h, ListedDate(calendar, h, calendar.Days().GetHolidayDate(index)));
}

QString HolidayDateText(const THoliday &h, TDateTime d)
{
    if (d == 0)
        return QString();  // no date in either year (31 April, say)
    const auto t = [](TDateTime x) { return DayMonthText(x); };
    // Far extents must not run outside the valid years.
    const auto plus = [d](int n) { return std::clamp(d + n, dt::EncodeDate(1, 1, 1), dt::EncodeDate(9999, 12, 31)); };
    QString text;
    if (h.Mult == 0)
        text = t(d);
    else if (h.Mult == 1)
        text = t(d) + u'/' + t(plus(1));
    else if (h.Mult >= 2)
        text = t(d) + u'-' + t(plus(h.Mult));
    else if (h.Mult == -1)
        text = t(plus(-1)) + u'/' + t(d);
    else
        text = t(plus(h.Mult)) + u'-' + t(d);
    if (h.HType == htWeek)
        text += QStringLiteral(" (alle ") + QString::number(holiday_day::Period(h.Day)) + QStringLiteral(" Wochen)");
    if (const QString years = RuleYearsText(h); !years.isEmpty())
        text += QStringLiteral(" (") + years + u')';
    return text;
}

TTarnevikSettingsDialog::TTarnevikSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(QStringLiteral("Kalender-Einstellungen"));
    CreateControls();
}

TTarnevikSettingsDialog::~TTarnevikSettingsDialog() = default;

void TTarnevikSettingsDialog::SetPublisher(TPublisher *publisher)
{
    tsPublish->SetPublisher(publisher);
}

void TTarnevikSettingsDialog::CreateControls()
{
    auto *top = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    pcPages->addTab(CreateHolidayPage(), QStringLiteral("&Feiertage und Termine"));
    pcPages->addTab(CreateSettingsPage(), QStringLiteral("&Grundeinstellungen"));
    tsPublish = new TPublishPage;
    pcPages->addTab(tsPublish, QStringLiteral("&Veröffentlichen"));
    top->addWidget(pcPages, 1);

    top->addWidget(MakeOkCancelBox(this, &OKBtn, QStringLiteral("OKBtn"), &CancelBtn, QStringLiteral("CancelBtn")));

    // The 24 hourly zones; the system's own is selected until Execute shows the stored one.
    for (int zone = -11; zone <= 12; ++zone)
        cxTimeZone->addItem(TimeZoneText(zone), zone);
    const int system = UserQueries().SystemZone().standardTimeOffset(dt::NowUtc()) / 3600;
    ShowTimeZone(system);
    pcPages->setCurrentIndex(0);
    FPosInfo.LocName.clear();

    SetMinimumClientSize(this, 453, 411);
}

QWidget *TTarnevikSettingsDialog::CreateHolidayPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsHolidays"));
    auto *l = new QHBoxLayout(page);
    l->addWidget(CreateRuleListGroup(page), 1);
    l->addWidget(CreateGroupsGroup(page));

    connect(btnEdit, &QPushButton::clicked, this, &TTarnevikSettingsDialog::btnEditClick);
    connect(lvHolidays, &QTreeView::doubleClicked, this, [this] { btnEditClick(); });
    connect(FRuleModel, &QAbstractItemModel::dataChanged, this, [this] {
        if (!FFilling)
            UpdateFederalState();
    });
    connect(cxFederalState, &QComboBox::activated, this, &TTarnevikSettingsDialog::cxFederalStateChange);
    connect(btnImport, &QPushButton::clicked, this, &TTarnevikSettingsDialog::btnImportClick);
    connect(btnExport, &QPushButton::clicked, this, &TTarnevikSettingsDialog::btnExportClick);
    connect(btnDelete, &QPushButton::clicked, this, &TTarnevikSettingsDialog::btnDeleteClick);
    // "Löschen" deletes a whole group; a subscription goes by its own line, with a question.
    acRemoveSubscription = new QAction(QStringLiteral("Abonnement entfernen …"), lvHolidays);
    acRemoveSubscription->setObjectName(QStringLiteral("acRemoveSubscription"));
    acRemoveSubscription->setShortcut(QKeySequence::Delete);
    acRemoveSubscription->setShortcutContext(Qt::WidgetShortcut);
    acRemoveSubscription->setEnabled(false);
    lvHolidays->addAction(acRemoveSubscription);
    lvHolidays->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(acRemoveSubscription, &QAction::triggered, this, &TTarnevikSettingsDialog::acRemoveSubscriptionClick);
    connect(lvHolidays->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        acRemoveSubscription->setEnabled(SelectedSubscription() >= 0);
    });
    connect(bbCheckGroup, &QPushButton::clicked, this, &TTarnevikSettingsDialog::bbCheckGroupClick);
    connect(bbUncheckGroup, &QPushButton::clicked, this, &TTarnevikSettingsDialog::bbUncheckGroupClick);
    connect(rbGroups, &QButtonGroup::idClicked, this, [this](int id) { SelectGroup(THolidayView(id)); });
    return page;
}

QWidget *TTarnevikSettingsDialog::CreateRuleListGroup(QWidget *page)
{
    auto *gbList = new QGroupBox(QStringLiteral("Feiertage und andere Termine"), page);
    auto *listLayout = new QVBoxLayout(gbList);
    FRuleModel = new TRuleListModel(FSubscriptions, this);
    lvHolidays = new QTreeView(gbList);
    lvHolidays->setObjectName(QStringLiteral("lvHolidays"));
    lvHolidays->setModel(FRuleModel);
    lvHolidays->setRootIsDecorated(false);
    lvHolidays->setItemsExpandable(false);
    lvHolidays->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvHolidays->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHolidays->setUniformRowHeights(true);
    const QFontMetrics fm(lvHolidays->font());
    FMinNameWidth = 150;
    // Room for a range of a weekly rule: "30.12.-31.12. (alle 52 Wochen)".
    FMinDateWidth = std::max(115, fm.horizontalAdvance(QStringLiteral("30.12.-31.12. (alle 52 Wochen)")) + 12);
    lvHolidays->header()->setStretchLastSection(true);
    lvHolidays->setColumnWidth(0, FMinNameWidth);
    listLayout->addWidget(lvHolidays, 1);

    auto *stateRow = new QHBoxLayout;
    auto *laState = new QLabel(QStringLiteral("&Bundesland:"), gbList);
    cxFederalState = new QComboBox(gbList);
    cxFederalState->setObjectName(QStringLiteral("cxFederalState"));
    cxFederalState->addItem(QStringLiteral("(keines)"), QString());
    for (int i = 0; i < FederalStateCount; ++i)
        cxFederalState->addItem(QString::fromUtf8(FederalStates()[i].Name), QLatin1String(FederalStates()[i].Code));
    cxFederalState->setMaxVisibleItems(17);
    laState->setBuddy(cxFederalState);
    stateRow->addWidget(laState);
    stateRow->addWidget(cxFederalState, 1);
    listLayout->addLayout(stateRow);

    auto *noteRow = new QHBoxLayout;
    laNote = new QLabel(QStringLiteral("Nur markierte Termine werden angezeigt"), gbList);
    btnEdit = new QPushButton(QStringLiteral("Bearbeiten"), gbList);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnEdit->setAutoDefault(false);
    noteRow->addWidget(laNote, 1);
    noteRow->addWidget(btnEdit);
    listLayout->addLayout(noteRow);
    return gbList;
}

QWidget *TTarnevikSettingsDialog::CreateGroupsGroup(QWidget *page)
{
    auto *gbGroups = new QGroupBox(QStringLiteral("Termine"), page);
    auto *g = new QVBoxLayout(gbGroups);
    btnImport = new QPushButton(QStringLiteral("importieren"), gbGroups);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    g->addWidget(btnImport);
    g->addSpacing(8);
    g->addWidget(new QLabel(QStringLiteral("Gruppen:"), gbGroups));
    rbGroups = new QButtonGroup(this);
    rbGroups->setObjectName(QStringLiteral("rbGroups"));
    // In the order of GroupViews.
    const TControlRow<QRadioButton> radios[] = {
        {"rbHol", "Feiertage", &rbHol},
        {"rbOther", "Sonstige", &rbOther},
        {"rbPriv", "Private ", &rbPriv},
        {"rbHidden", "Versteckte", &rbHidden},
    };
    AddRows(radios, gbGroups, g);
    for (int i = 0; i < 4; ++i) {
        (*radios[i].Member)->setIcon(GroupIcon(GroupViews[i]));
        rbGroups->addButton(*radios[i].Member, GroupViews[i]);
    }
    rbHol->setChecked(true);
    auto *checkRow = new QHBoxLayout;
    bbCheckGroup = new QPushButton(gbGroups);
    bbCheckGroup->setObjectName(QStringLiteral("bbCheckGroup"));
    bbCheckGroup->setIcon(CheckIcon(true));
    bbUncheckGroup = new QPushButton(gbGroups);
    bbUncheckGroup->setObjectName(QStringLiteral("bbUncheckGroup"));
    bbUncheckGroup->setIcon(CheckIcon(false));
    checkRow->addWidget(bbCheckGroup);
    checkRow->addWidget(bbUncheckGroup);
    checkRow->addStretch(1);
    g->addLayout(checkRow);
    // The selected group's reminder; its rules follow it unless the editor sets their own.
    g->addSpacing(4);
    auto *laGroupRemind = new QLabel(QStringLiteral("Erinnern:"), gbGroups);
    g->addWidget(laGroupRemind);
    edGroupRemind = new TRemindEdit(gbGroups, QStringLiteral("cbxGroupRemind"), false);
    laGroupRemind->setBuddy(edGroupRemind->Choice());
    connect(edGroupRemind, &TRemindEdit::Changed, this, [this] {
        if (!FFilling && size_t(FSelView) < FGroupRemind.size())
            FGroupRemind[FSelView] = edGroupRemind->Value();
    });
    g->addWidget(edGroupRemind);
    g->addStretch(1);
    const TControlRow<QPushButton> groupButtons[] = {
        {"btnExport", "Exportieren", &btnExport},
        {"btnDelete", "Löschen", &btnDelete},
    };
    AddRows(groupButtons, gbGroups, g);
    btnExport->setToolTip(QStringLiteral("Termine in ausgewählter Gruppe exportieren"));
    btnDelete->setToolTip(QStringLiteral("Termine in ausgewählter Gruppe löschen"));
    for (QPushButton *b : {btnImport, bbCheckGroup, bbUncheckGroup, btnExport, btnDelete})
        b->setAutoDefault(false);
    return gbGroups;
}

QWidget *TTarnevikSettingsDialog::CreateSettingsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsSettings"));
    auto *l = new QVBoxLayout(page);

    auto *gbSettings = new QGroupBox(QStringLiteral("Einstellungen"), page);
    const TControlRow<QCheckBox> options[] = {
        {"cbSeasons", "Jahreszeiten anzeigen", &cbSeasons},
        {"cbMoonPhases", "Mondphasen ausdrucken", &cbMoonPhases},
        {"cbSunMoon", "Auf- und Untergangszeiten von Sonne und Mond anzeigen", &cbSunMoon},
    };
    // Tight rows, so that the page fits a 1920 x 1080 screen at 200 %.
    l->setSpacing(4);
    auto *settingsRows = new QVBoxLayout(gbSettings);
    settingsRows->setSpacing(2);
    AddRows(options, gbSettings, settingsRows);
    l->addWidget(gbSettings);

    l->addWidget(CreatePlaceGroup(page));

    auto *gbProgram = new QGroupBox(QStringLiteral("Programm"), page);
    const TControlRow<QCheckBox> program[] = {
        {"cbxAutostart", "automatisch starten", &cbxAutostart},
        {"cbxSystray", "als Symbol in Taskleiste", &cbxSystray},
    };
    auto *programRows = new QVBoxLayout(gbProgram);
    programRows->setSpacing(2);
    AddRows(program, gbProgram, programRows);
    l->addWidget(gbProgram);
    l->addStretch(1);

    connect(bbSelectPos, &QPushButton::clicked, this, &TTarnevikSettingsDialog::bbSelectPosClick);
    for (TDegreeEdit *e : {edLatitude, edLongitude}) {
        connect(e, &QLineEdit::textChanged, this, &TTarnevikSettingsDialog::PosChange);
        connect(e, &TCustomNumEdit::Exit, this, &TTarnevikSettingsDialog::PosChange);
    }
    return page;
}

QWidget *TTarnevikSettingsDialog::CreatePlaceGroup(QWidget *page)
{
    auto *gbPlace = new QGroupBox(QStringLiteral("Ort und Zeitzone"), page);
    auto *p = new QGridLayout(gbPlace);
    p->setVerticalSpacing(4);
    const auto angleEdit = [gbPlace](const char *name) {
        auto *e = new TDegreeEdit(gbPlace);
        e->setObjectName(QLatin1String(name));
        e->SetFormat(afDecMinutes);
        e->SetDigits(8);
        e->SetDecimal(4);
        e->SetStepMultiplier(1);
        e->setAlignment(Qt::AlignRight);
        e->setMinimumWidth(QFontMetrics(e->font()).horizontalAdvance(QStringLiteral("-180:00,00")) + 16);
        return e;
    };
    edLatitude = angleEdit("edLatitude");
    edLongitude = angleEdit("edLongitude");
    auto *laLat = new QLabel(QStringLiteral("Geografische Breite"), gbPlace);
    laLat->setBuddy(edLatitude);
    auto *laLon = new QLabel(QStringLiteral("Geografische Länge"), gbPlace);
    laLon->setBuddy(edLongitude);
    p->addWidget(laLat, 0, 0, 1, 2);
    p->addWidget(laLon, 0, 3, 1, 2);
    p->addWidget(edLatitude, 1, 0);
    p->addWidget(new QLabel(QStringLiteral("°"), gbPlace), 1, 1);
    p->addWidget(edLongitude, 1, 3);
    p->addWidget(new QLabel(QStringLiteral("°"), gbPlace), 1, 4);
    p->setColumnMinimumWidth(2, 16);
    p->setColumnStretch(5, 1);

    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(new QLabel(QStringLiteral("Ort:"), gbPlace));
    placeRow->addSpacing(4);
    laLocName = new QLabel(QStringLiteral("unbekannt"), gbPlace);
    laLocName->setObjectName(QStringLiteral("laLocName"));
    laLocName->setProperty("tag", 0);
    QFont bold = laLocName->font();
    bold.setBold(true);
    laLocName->setFont(bold);
    placeRow->addWidget(laLocName, 1);
    bbSelectPos = new QPushButton(QStringLiteral("&Ort auswählen"), gbPlace);
    bbSelectPos->setObjectName(QStringLiteral("bbSelectPos"));
    bbSelectPos->setAutoDefault(false);
    placeRow->addWidget(bbSelectPos);
    p->addLayout(placeRow, 2, 0, 1, 6);

    auto *laZone = new QLabel(QStringLiteral("Zeitzone"), gbPlace);
    cxTimeZone = new QComboBox(gbPlace);
    cxTimeZone->setObjectName(QStringLiteral("cxTimeZone"));
    cxTimeZone->setMaxVisibleItems(25);
    laZone->setBuddy(cxTimeZone);
    p->addWidget(laZone, 3, 0, 1, 3);
    p->addWidget(cxTimeZone, 4, 0, 1, 3);
    cbDaylightSaving = new QCheckBox(QStringLiteral("Sommerzeit wird verwendet"), gbPlace);
    cbDaylightSaving->setObjectName(QStringLiteral("cbDaylightSaving"));
    p->addWidget(cbDaylightSaving, 5, 0, 1, 6);

    // The clock of the place with its history; the hours above stay for a place without one.
    auto *laZoneId = new QLabel(QStringLiteral("Uhr des Ortes (&Zeitzonendatenbank)"), gbPlace);
    cxZoneId = new QComboBox(gbPlace);
    cxZoneId->setObjectName(QStringLiteral("cxZoneId"));
    cxZoneId->setMaxVisibleItems(25);
    cxZoneId->addItem(QStringLiteral("keine (Stunden und EU-Sommerzeit)"), QByteArray());
    QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    ids.removeIf([](const QByteArray &id) { return !id.contains('/') && id != "UTC"; });
    for (const QByteArray &id : ids)
        cxZoneId->addItem(QString::fromLatin1(id), id);
    laZoneId->setBuddy(cxZoneId);
    // Beside the hours, so that the page grows no taller on small screens.
    p->addWidget(laZoneId, 3, 3, 1, 3);
    p->addWidget(cxZoneId, 4, 3, 1, 3);
    connect(cxZoneId, &QComboBox::currentIndexChanged, this, &TTarnevikSettingsDialog::cxZoneIdChange);
    return gbPlace;
}

// ---------------------------------------------------------------- the list

void TTarnevikSettingsDialog::FillHolidayList()
{
    FFilling = true;
    const THolidayCalendar &cal = *FHolidayCalendar;
    // Each rule's first date in one pass over the table (asking for each rule would walk the
    // table once per rule).
    QVector<TDateTime> firstDate(cal.HolidayCount(), 0);
    for (const THolidayRef &row : cal.Days().Dates())
        if (row.Index >= 0 && row.Index < firstDate.size() && firstDate[row.Index] == 0)
            firstDate[row.Index] = row.Date;
    QVector<TRuleListModel::TLine> lines;
    lines.reserve(cal.HolidayCount() + FSubscriptions.size());
    for (int i = 0; i < cal.HolidayCount(); ++i) {
        const THoliday &h = cal.Holidays()[i];
        if (!h.Feed.isEmpty())
            continue;  // a subscription is one line of its own, below
        lines.push_back({h.Name, i, firstDate[i], h.Active});
    }
    // A subscription: one line, switched on and off as a whole; its entries are not edited here.
    for (int k = 0; k < FSubscriptions.size(); ++k)
        lines.push_back({QStringLiteral("Abonnement: ") + FSubscriptions[k].Name, -1 - k, 0, FSubscriptions[k].Active});
    FRuleModel->SetLines(&cal, std::move(lines));
    FFilling = false;
    FitListColumns();
    UpdateFederalState();
}

void TTarnevikSettingsDialog::FitListColumns()
{
    // Names are shown whole up to a sensible width; longer ones scroll sideways.
    const QFontMetrics fm(lvHolidays->font());
    lvHolidays->resizeColumnToContents(0);
    const int name = std::clamp(lvHolidays->columnWidth(0), FMinNameWidth, fm.averageCharWidth() * 52);
    lvHolidays->setColumnWidth(0, name);
    if (isVisible())
        return;  // the dialog keeps its size while it is open; the list scrolls sideways
    lvHolidays->setMinimumWidth(name + FMinDateWidth + lvHolidays->verticalScrollBar()->sizeHint().width()
                                + 2 * lvHolidays->frameWidth() + 4);
}

THolidayList TTarnevikSettingsDialog::CheckedRules() const
{
    THolidayList rules = FHolidayCalendar ? FHolidayCalendar->Holidays() : THolidayList();
    for (int row = 0; row < FRuleModel->Count(); ++row) {
        const TRuleListModel::TLine &line = FRuleModel->Line(row);
        if (line.Ref >= 0 && line.Ref < rules.size())
            rules[line.Ref].Active = line.Checked;
    }
    return rules;
}

void TTarnevikSettingsDialog::KeepListChecks()
{
    // Filled anew, the list shows the working copy: the marks set since must be in it first.
    const THolidayList &rules = FHolidayCalendar->Holidays();
    bool differ = false;
    for (int row = 0; row < FRuleModel->Count(); ++row) {
        const TRuleListModel::TLine &line = FRuleModel->Line(row);
        if (line.Ref >= 0 && line.Ref < rules.size())
            differ = differ || rules[line.Ref].Active != line.Checked;
        else if (const int k = -1 - line.Ref; k >= 0 && k < FSubscriptions.size())
            FSubscriptions[k].Active = line.Checked;
    }
    if (differ)
        FHolidayCalendar->AssignHolidayList(CheckedRules());
}

void TTarnevikSettingsDialog::UpdateFederalState()
{
    const THolidayList rules = CheckedRules();
    const QString shown = cxFederalState->currentData().toString();
    // States with the same holidays (Bremen, Hamburg, ...) keep the one the user chose.
    const QString code = MatchingFederalState(rules, shown);
    cxFederalState->setCurrentIndex(code.isEmpty() ? 0 : FederalStateIndex(code) + 1);
}

void TTarnevikSettingsDialog::cxFederalStateChange(int index)
{
    const QString code = cxFederalState->itemData(index).toString();
    const QScopedValueRollback filling(FFilling, true);
    const THolidayList &rules = FHolidayCalendar->Holidays();
    FRuleModel->SetChecked([&](const TRuleListModel::TLine &line) -> std::optional<bool> {
        bool active = false;
        if (line.Ref >= 0 && line.Ref < rules.size() && ChosenWithState(rules[line.Ref], code, &active))
            return active;
        return std::nullopt;
    });
}

QString TTarnevikSettingsDialog::GroupText() const
{
    switch (FSelView) {
    case hvHoliday:
        return QStringLiteral("Feiertage");
    // The buttons' texts may end in a space ("Private "); the title has one between the words.
    case hvOther:
        return rbOther->text().trimmed() + QStringLiteral(" Termine");
    case hvHidden:
        return rbHidden->text().trimmed() + QStringLiteral(" Termine");
    default:
        return rbPriv->text().trimmed() + QStringLiteral(" Termine");
    }
}

QString TTarnevikSettingsDialog::DeleteQuestion() const
{
    return GroupText() + QStringLiteral(" löschen?");
}

QString TTarnevikSettingsDialog::ExportTitle() const
{
    return GroupText() + QStringLiteral(" exportieren");
}

void TTarnevikSettingsDialog::SelectGroup(THolidayView view)
{
    FSelView = view;
    if (QAbstractButton *b = rbGroups->button(view))
        b->setChecked(true);
    const QString base = GroupText();
    bbCheckGroup->setToolTip(base + QStringLiteral(" im Kalender anzeigen"));
    bbUncheckGroup->setToolTip(base + QStringLiteral(" im Kalender nicht anzeigen"));
    // Picture buttons: a screen reader would call both by their frame's title, "Termine".
    bbCheckGroup->setAccessibleName(bbCheckGroup->toolTip());
    bbUncheckGroup->setAccessibleName(bbUncheckGroup->toolTip());
    const QScopedValueRollback filling(FFilling, true);
    edGroupRemind->SetValue(FGroupRemind[view]);
    edGroupRemind->setToolTip(QStringLiteral("Erinnerung an ") + base);
}

void TTarnevikSettingsDialog::SetGroupChecks(bool on)
{
    const THolidayList &rules = FHolidayCalendar->Holidays();
    FRuleModel->SetChecked([&](const TRuleListModel::TLine &line) -> std::optional<bool> {
        if (line.Ref >= 0 && line.Ref < rules.size() && rules[line.Ref].HView == FSelView)
            return on;
        return std::nullopt;
    });
}

void TTarnevikSettingsDialog::bbCheckGroupClick()
{
    SetGroupChecks(true);
}

void TTarnevikSettingsDialog::bbUncheckGroupClick()
{
    SetGroupChecks(false);
}

void TTarnevikSettingsDialog::btnEditClick()
{
    if (!FEditHolidayDialog) {
        FOwnEditDialog = std::make_unique<TEditHolidayDialog>(this);
        FEditHolidayDialog = FOwnEditDialog.get();
    }
    const int current = SelectedRow();
    QString name = current >= 0 ? FRuleModel->Line(current).Name : QString();
    KeepListChecks();
    if (!FEditHolidayDialog->Execute(*FHolidayCalendar, name))
        return;
    FillHolidayList();
    int found = -1;
    for (int row = 0; row < FRuleModel->Count() && found < 0; ++row)
        if (FRuleModel->Line(row).Name == name)
            found = row;
    if (found < 0 && FRuleModel->Count() > 0)
        found = 0;
    if (found >= 0) {
        const QModelIndex index = FRuleModel->index(found, 0);
        lvHolidays->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lvHolidays->scrollTo(index);
    }
}

void TTarnevikSettingsDialog::btnImportClick()
{
    const QString file = UserQueries().OpenFile(this, QStringLiteral("Termine importieren"), FPath);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    FPath = FolderOf(file);
    KeepListChecks();
    if (IsIcsFile(file)) {
        if (ImportIcsFile(this, *FHolidayCalendar, file))
            FillHolidayList();
        return;
    }
    // A device or a pipe would never end, and a huge file is no rule file.
    if (!info.isFile()) {
        ErrorDialog(QStringLiteral("„%1“ ist keine Datei.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (info.size() > MaxImportSize) {
        ErrorDialog(QStringLiteral("Die Datei „%1“ ist zu groß für eine Termindatei (mehr als %2 MB); "
                                   "es wurde nichts importiert.")
                        .arg(QDir::toNativeSeparators(file))
                        .arg(MaxImportSize / (1024 * 1024)));
        return;
    }
    const int before = FHolidayCalendar->HolidayCount();
    QString error;
    QStringList skipped;
    if (!rulefile::ImportData(*FHolidayCalendar, file, hvPrivate, &error, &skipped)) {
        ErrorDialog(error);  // changed into a FIFO or grown since the checks above
        return;
    }
    FillHolidayList();
    const int added = FHolidayCalendar->HolidayCount() - before;
    if (added > 0 && skipped.isEmpty())
        return;
    const QString what = added == 0 ? QStringLiteral("wurden keine neuen Termine")
                         : added == 1 ? QStringLiteral("wurde 1 Termin")
                                      : QStringLiteral("wurden %1 Termine").arg(added);
    QString text = QStringLiteral("Aus der Datei „%1“ %2 übernommen.").arg(QDir::toNativeSeparators(file), what);
    if (!skipped.isEmpty()) {
        // A long list is cut: the box must fit on the screen.
        constexpr int Shown = 10;
        QStringList names;
        for (const QString &name : skipped.mid(0, Shown))
            names << QStringLiteral("„%1“").arg(name);
        if (skipped.size() > Shown)
            names << QStringLiteral("und %1 weitere").arg(skipped.size() - Shown);
        text += QStringLiteral("\n\nÜbersprungen, weil dieselben Termine (gleicher Name, Tag und Gruppe) schon in der Liste "
                               "stehen: %1.").arg(names.join(QStringLiteral(", ")));
    }
    InfoDialog(QString(), text);
}

void TTarnevikSettingsDialog::btnExportClick()
{
    const QString file = UserQueries().SaveFile(this, ExportTitle(), FPath);
    if (file.isEmpty())
        return;
    FPath = FolderOf(file);
    bool any = false;
    for (const THoliday &h : FHolidayCalendar->Holidays())
        any = any || h.HView == FSelView;
    if (!any) {
        InfoDialog(QString(), QStringLiteral("Die Gruppe enthält keine Termine; die Datei „%1“ wurde nicht geschrieben.")
                                  .arg(QDir::toNativeSeparators(file)));
        return;
    }
    QString error;
    if (!rulefile::ExportData(FHolidayCalendar->Holidays(), file, FSelView, &error))
        ErrorDialog(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden:\n%2")
                        .arg(QDir::toNativeSeparators(file), error));
}

void TTarnevikSettingsDialog::btnDeleteClick()
{
    if (!ConfirmDialogDefault(DeleteQuestion(), QMessageBox::Yes))
        return;
    KeepListChecks();
    rulefile::DeleteData(*FHolidayCalendar, FSelView);
    FillHolidayList();
}

int TTarnevikSettingsDialog::SelectedSubscription() const
{
    const int row = SelectedRow();
    const int k = row >= 0 ? -1 - FRuleModel->Line(row).Ref : -1;
    return k >= 0 && k < FSubscriptions.size() ? k : -1;
}

int TTarnevikSettingsDialog::SelectedRow() const
{
    const QModelIndex current = lvHolidays->currentIndex();
    if (!current.isValid() || !lvHolidays->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return -1;
    return current.row();
}

void TTarnevikSettingsDialog::acRemoveSubscriptionClick()
{
    const int k = SelectedSubscription();
    if (k < 0)
        return;
    if (!ConfirmDialogDefault(QStringLiteral("Abonnement „%1“ entfernen?").arg(FSubscriptions[k].Name),
                              QMessageBox::Yes))
        return;
    KeepListChecks();
    const QString feed = FSubscriptions[k].Id();
    THolidayList rules;
    for (const THoliday &h : FHolidayCalendar->Holidays())
        if (h.Feed != feed)
            rules.push_back(h);
    FSubscriptions.removeAt(k);
    FHolidayCalendar->AssignHolidayList(rules);
    FillHolidayList();
}

// ---------------------------------------------------------------- the place

void TTarnevikSettingsDialog::ShowPlaceName(const QString &name, bool known)
{
    laLocName->setText(known ? name : QStringLiteral("unbekannt"));
    laLocName->setProperty("tag", known ? 1 : 0);
}

void TTarnevikSettingsDialog::bbSelectPosClick()
{
    QString name = laLocName->text();
    double lat = double(edLatitude->Value());
    double lon = double(edLongitude->Value());
    QByteArray zone = cxZoneId->currentData().toByteArray();
    if (!UserQueries().Locality(this, name, lat, lon, zone))
        return;
    // A list without zones (an older one) leaves the zone as it was.
    if (!zone.isEmpty())
        ShowZoneId(zone);
    FPosInfo.LocName = name;
    FPosInfo.Latitude = lat;
    FPosInfo.Longitude = lon;
    edLatitude->SetValue(lat);
    edLongitude->SetValue(lon);
    FLatText = edLatitude->text();
    FLonText = edLongitude->text();
    ShowPlaceName(name, true);
}

void TTarnevikSettingsDialog::PosChange()
{
    if (!laLocName->isVisible() || FFilling)
        return;
    const bool same = SamePosition(FPosInfo, double(edLatitude->Value()), double(edLongitude->Value()));
    ShowPlaceName(FPosInfo.LocName, same && !FPosInfo.LocName.isEmpty());
}

void TTarnevikSettingsDialog::ShowTimeZone(int zone)
{
    // A zone outside the list (Samoa, +13) gets an entry of its own, so that it is shown as it
    // is and an OK that did not touch it keeps it.
    for (int i = cxTimeZone->count() - 1; i >= 0; --i) {
        const int z = cxTimeZone->itemData(i).toInt();
        if ((z < -11 || z > 12) && z != zone)
            cxTimeZone->removeItem(i);
    }
    int index = cxTimeZone->findData(zone);
    if (index < 0) {
        index = zone < -11 ? 0 : cxTimeZone->count();
        cxTimeZone->insertItem(index, TimeZoneText(zone), zone);
    }
    cxTimeZone->setCurrentIndex(index);
}

void TTarnevikSettingsDialog::ShowZoneId(const QByteArray &zone)
{
    int index = zone.isEmpty() ? 0 : cxZoneId->findData(zone);
    if (index < 0) {
        // A zone the system does not list (an INI from another system) is kept as it is.
        cxZoneId->addItem(QString::fromLatin1(zone), zone);
        index = cxZoneId->count() - 1;
    }
    cxZoneId->setCurrentIndex(index);
    cxZoneIdChange();
}

void TTarnevikSettingsDialog::cxZoneIdChange()
{
    TPosInfo p;
    const bool zoned = astro::SetPlaceZone(p, cxZoneId->currentData().toByteArray());
    if (zoned) {
        ShowTimeZone(p.TimeZone);
        cbDaylightSaving->setChecked(p.UseDaylightSaving);
    }
    cxTimeZone->setEnabled(!zoned);
    cbDaylightSaving->setEnabled(!zoned);
}

// ---------------------------------------------------------------- Execute

void TTarnevikSettingsDialog::accept()
{
    // Enter reaches OK without leaving the edit: the texts are read here as on leaving.
    for (TDegreeEdit *e : {edLatitude, edLongitude}) {
        try {
            e->GetValueFromInput();
        } catch (const EConvertError &err) {
            pcPages->setCurrentIndex(1);
            e->setFocus();
            numedit::ShowError(e, err.Message());
            return;
        }
    }
    const double lat = double(edLatitude->Value());
    const double lon = double(edLongitude->Value());
    if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180)) {
        pcPages->setCurrentIndex(1);
        (std::fabs(lat) <= 90 ? edLongitude : edLatitude)->setFocus();
        ErrorDialog(QStringLiteral("Die geografische Breite muss zwischen -90° und 90° liegen, "
                                   "die Länge zwischen -180° und 180°."));
        return;
    }
    // An address that cannot be published to is refused here, not at the first publishing.
    if (QString why; !tsPublish->Validate(why)) {
        pcPages->setCurrentWidget(tsPublish);
        ErrorDialog(why);
        return;
    }
    QDialog::accept();
}

bool TTarnevikSettingsDialog::Execute(TSettings &ASettings, THolidayCalendar &AHolidayCalendar)
{
    FHolidayCalendar = std::make_unique<THolidayCalendar>(AHolidayCalendar);
    FSubscriptions = ASettings.Subscriptions;
    FPath = ASettings.Config.DataPath;
    const TTarnevikOptions options = ASettings.Config.Options;
    FillHolidayList();
    FGroupRemind = ASettings.Reminders.Group;
    FFilling = true;
    SelectGroup(hvPrivate);

    const TPosInfo &pos = ASettings.Config.Pos;
    edLatitude->SetValue(pos.Latitude);
    edLongitude->SetValue(pos.Longitude);
    FLatText = edLatitude->text();
    FLonText = edLongitude->text();
    ShowTimeZone(pos.TimeZone);
    cbDaylightSaving->setChecked(pos.UseDaylightSaving);
    ShowZoneId(pos.ZoneId);
    // Hours and flag as stored, also where the zone would round them otherwise.
    if (!astro::HasPlaceZone(pos)) {
        ShowTimeZone(pos.TimeZone);
        cbDaylightSaving->setChecked(pos.UseDaylightSaving);
    }
    ShowPlaceName(pos.LocName, !pos.LocName.isEmpty());
    FPosInfo = pos;
    FFilling = false;

    cbSeasons->setChecked(HasOption(options, toSeasons));
    cbMoonPhases->setChecked(HasOption(options, toMoonCycles));
    cbSunMoon->setChecked(HasOption(options, toSunMoon));
    cbxAutostart->setChecked(HasOption(options, toAutostart));
    cbxSystray->setChecked(HasOption(options, toSystray));

    tsPublish->SetCalendar(FHolidayCalendar.get());
    tsPublish->Load(ASettings.Publish);

    pcPages->setCurrentIndex(0);
    lvHolidays->setFocus();
    PrepareToShow(this);
    const bool ok = exec() == QDialog::Accepted;
    if (ok) {
        THolidayCalendar &copy = *FHolidayCalendar;
        for (int row = 0; row < FRuleModel->Count(); ++row) {
            const TRuleListModel::TLine &line = FRuleModel->Line(row);
            const int i = line.Ref;
            if (i < 0) {
                if (-1 - i < FSubscriptions.size())
                    FSubscriptions[-1 - i].Active = line.Checked;
                continue;
            }
            THoliday h = copy.Holiday(i);
            h.Active = line.Checked;
            copy.SetHoliday(i, h);
        }
        const QString name = laLocName->property("tag").toInt() == 1 ? laLocName->text() : QString();
        // The edits show minutes to two decimals; coordinates nobody typed over keep every digit.
        const double lat = edLatitude->text() == FLatText ? FPosInfo.Latitude : double(edLatitude->Value());
        const double lon = edLongitude->text() == FLonText ? FPosInfo.Longitude : double(edLongitude->Value());
        TTarnevikOptions o = options;
        o = WithOption(o, toSeasons, cbSeasons->isChecked());
        o = WithOption(o, toMoonCycles, cbMoonPhases->isChecked());
        o = WithOption(o, toSunMoon, cbSunMoon->isChecked());
        o = WithOption(o, toAutostart, cbxAutostart->isChecked());
        o = WithOption(o, toSystray, cbxSystray->isChecked());
        TConfig &config = ASettings.Config;
        config.Options = o;
        config.Pos = TPosInfo{name, lat, lon, cxTimeZone->currentData().toInt(), cbDaylightSaving->isChecked()};
        const QByteArray zoneId = cxZoneId->currentData().toByteArray();
        if (!astro::SetPlaceZone(config.Pos, zoneId))
            config.Pos.ZoneId = zoneId;  // unknown here: kept, the hours as shown
        config.DataPath = FPath;
        ASettings.Reminders.Group = FGroupRemind;
        ASettings.Publish = tsPublish->Settings();
        // A removed subscription's copy would only lie about in the cache.
        for (const TSubscription &s : ASettings.Subscriptions)
            if (std::none_of(FSubscriptions.begin(), FSubscriptions.end(),
                             [&](const TSubscription &kept) { return kept.Url == s.Url; }))
                RemoveFeedCache(s);
        ASettings.Subscriptions = FSubscriptions;
        tsPublish->KeepPassword();
        AHolidayCalendar.AssignHolidayList(copy.Holidays());
        LoadSubscriptionRules(AHolidayCalendar, FSubscriptions);
        ApplyToCalendar(ASettings, AHolidayCalendar);
    }
    tsPublish->SetCalendar(nullptr);
    FRuleModel->SetLines(nullptr, {});
    FHolidayCalendar.reset();
    return ok;
}
