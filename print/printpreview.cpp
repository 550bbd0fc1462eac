#include "print/printpreview.h"

#include "calendar/holidaycalendar.h"
#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "dialogs/messagedialogs.h"
#include "dialogs/randdialog.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString SecPrinter = QStringLiteral("Printer");
const QString SecLandscape = QStringLiteral("PrintLandscape");
const QString SecPortrait = QStringLiteral("PrintPortrait");
const QString TextNoPrinter = QStringLiteral("kein Drucker verfügbar!");
const QString TextPrintOn = QStringLiteral("Drucken auf: ");
const QString TextMarginsTooLarge = QStringLiteral("Ränder zu groß für das Papier");

// The paper without a printer: the printable area of A4.
constexpr TFPoint DefaultLandscape{29.6, 21.0};
constexpr TFPoint DefaultPortrait{21.0, 29.6};

QColor ToQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

TColor FromQColor(const QColor &c)
{
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

// Millimetres in the INI file, centimetres in the program.
int CmToMm(double cm)
{
    return int(std::lround(cm * 10));
}

void ReadMargins(const TIniFile &ini, const QString &section, TFRect &r)
{
    r.Left = ini.ReadInteger(section, QStringLiteral("Left"), CmToMm(r.Left)) / 10.0;
    r.Top = ini.ReadInteger(section, QStringLiteral("Top"), CmToMm(r.Top)) / 10.0;
    r.Right = ini.ReadInteger(section, QStringLiteral("Right"), CmToMm(r.Right)) / 10.0;
    r.Bottom = ini.ReadInteger(section, QStringLiteral("Bottom"), CmToMm(r.Bottom)) / 10.0;
}

void WriteMargins(TIniFile &ini, const QString &section, const TFRect &r)
{
    ini.WriteInteger(section, QStringLiteral("Left"), CmToMm(r.Left));
    ini.WriteInteger(section, QStringLiteral("Top"), CmToMm(r.Top));
    ini.WriteInteger(section, QStringLiteral("Right"), CmToMm(r.Right));
    ini.WriteInteger(section, QStringLiteral("Bottom"), CmToMm(r.Bottom));
}

// A colour key; a value that is no colour (negative, beyond $FFFFFF) keeps the default.
TColor ReadColor(const TIniFile &ini, const QString &key, TColor def)
{
    const int v = ini.ReadInteger(SecPrinter, key, int(def));
    return v >= 0 && v <= 0xFFFFFF ? TColor(v) : def;
}

// A panel that reports clicks, as the colour panels do.
class TClickPanel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
            OnClick();
        QLabel::mouseReleaseEvent(e);
    }
};

}  // namespace

// The paint box: the page preview at the top-left, the rest in the dialog's own background.
class TPreviewBox : public QWidget {
public:
    explicit TPreviewBox(TPrintPreviewDialog *dialog) : QWidget(dialog), FDialog(dialog)
    {
        setObjectName(QStringLiteral("pbxCal"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FDialog->pbxCalPaint(painter);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        FDialog->ComputePreviewSize();
    }

private:
    TPrintPreviewDialog *FDialog;
};

// ---------------------------------------------------------------- creation

TPrintPreviewDialog::TPrintPreviewDialog(QWidget *parent, TRandDialog *randDialog)
    : QDialog(parent), FRandDialog(randDialog)
{
    setObjectName(QStringLiteral("PrintPreviewDialog"));
    setWindowTitle(QStringLiteral("Jahreskalender"));
    if (!FRandDialog)
        FRandDialog = new TRandDialog(this);

    SuCol = 0x87D0FF;
    SaCol = 0xFFDB91;
    HoCol = 0x84FBC8;
    DtCol = 0x9FF4FB;
    PrCol = 0xCF9FFF;
    HdCol = 0xEEE1C8;
    SuFCol = SaFCol = HoFCol = DtFCol = PrFCol = HdFCol = 0x000000;

    AskPdfFileName = [](QWidget *parent, const QString &suggested) {
        QFileDialog dialog(parent, QStringLiteral("Jahreskalender als PDF speichern"), suggested,
                           QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(suggested);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Speichern"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Dateiname:"));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

    CreateControls();
    resize(DesignWidth, DesignHeight);
    UpdateColorPanels();
    ShowStatus();
}

TPrintPreviewDialog::~TPrintPreviewDialog()
{
    if (!FIniName.isEmpty())
        SaveToIni();
}

void TPrintPreviewDialog::CreateControls()
{
    // Layout
    rgLayout = new QGroupBox(QStringLiteral("Layout"), this);
    rgLayout->setObjectName(QStringLiteral("rgLayout"));
    rgLayoutButtons = new QButtonGroup(this);
    auto *layoutBox = new QVBoxLayout(rgLayout);
    const char *layouts[] = {"12 Monate pro Seite", "6 Monate pro Seite", "2 Monate pro Seite", "1 Monat pro Seite"};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(layouts[i]), rgLayout);
        rb->setObjectName(QStringLiteral("rgLayout%1").arg(i));
        rgLayoutButtons->addButton(rb, i);
        layoutBox->addWidget(rb);
    }
    rgLayoutButtons->button(0)->setChecked(true);
    connect(rgLayoutButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgLayoutClick();
    });

    // Colours: the panel sets the fill, the small button beside it the text colour.
    gbColors = new QGroupBox(QStringLiteral("Farben"), this);
    gbColors->setObjectName(QStringLiteral("gbColors"));
    auto *colorGrid = new QGridLayout(gbColors);
    colorGrid->setHorizontalSpacing(4);
    const struct {
        const char *Name;
        const char *Text;
        QLabel **Panel;
        QToolButton **Button;
        void (TPrintPreviewDialog::*PanelClick)();
        void (TPrintPreviewDialog::*ButtonClick)();
    } colors[] = {
        {"SuCol", " Sonntag", &pnlSuCol, &btnSuCol, &TPrintPreviewDialog::pnlSuColClick, &TPrintPreviewDialog::btnSuColClick},
        {"SaCol", " Sonnabend", &pnlSaCol, &btnSaCol, &TPrintPreviewDialog::pnlSaColClick, &TPrintPreviewDialog::btnSaColClick},
        {"HoCol", " Feiertag", &pnlHoCol, &btnHoCol, &TPrintPreviewDialog::pnlHoColClick, &TPrintPreviewDialog::btnHoColClick},
        {"DtCol", " besonderer Tag", &pnlDtCol, &btnDtCol, &TPrintPreviewDialog::pnlDtColClick, &TPrintPreviewDialog::btnDtColClick},
        {"PrCol", " privater Termin", &pnlPrCol, &btnPrCol, &TPrintPreviewDialog::pnlPrColClick, &TPrintPreviewDialog::btnPrColClick},
        {"HdCol", " versteckter Termin", &pnlHdCol, &btnHdCol, &TPrintPreviewDialog::pnlHdColClick, &TPrintPreviewDialog::btnHdColClick},
    };
    int row = 0;
    for (const auto &c : colors) {
        auto *panel = new TClickPanel(QString::fromUtf8(c.Text), gbColors);
        panel->setObjectName(QStringLiteral("pnl") + QString::fromLatin1(c.Name));
        panel->setToolTip(QStringLiteral("Hintergrund"));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        panel->setMinimumHeight(22);
        panel->setCursor(Qt::PointingHandCursor);
        panel->OnClick = [this, f = c.PanelClick] { (this->*f)(); };
        *c.Panel = panel;
        auto *button = new QToolButton(gbColors);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(c.Name));
        button->setToolTip(QStringLiteral("Schrift"));
        button->setText(QStringLiteral("A"));
        connect(button, &QToolButton::clicked, this, c.ButtonClick);
        *c.Button = button;
        colorGrid->addWidget(panel, row, 0);
        colorGrid->addWidget(button, row, 1);
        ++row;
    }
    colorGrid->setColumnStretch(0, 1);

    // Options
    gbView = new QGroupBox(QStringLiteral("Anzeige"), this);
    gbView->setObjectName(QStringLiteral("gbView"));
    auto *viewBox = new QVBoxLayout(gbView);
    const struct {
        const char *Name;
        const char *Text;
        QCheckBox **Box;
        bool Checked;
    } views[] = {
        {"cbShowNames", "Namen der Feiertage anzeigen", &cbShowNames, true},
        {"cbShowSat", "Sonnabende hervorheben", &cbShowSat, true},
        {"cbShowDates", "besondere Tage anzeigen", &cbShowDates, true},
        {"cbShowPriv", "private Termine anzeigen", &cbShowPriv, true},
        {"cbShowHidden", "versteckte Termine anzeigen", &cbShowHidden, false},
        {"cbShowWeeks", "Kalenderwochen anzeigen", &cbShowWeeks, false},
    };
    for (const auto &v : views) {
        auto *box = new QCheckBox(QString::fromUtf8(v.Text), gbView);
        box->setObjectName(QString::fromLatin1(v.Name));
        box->setChecked(v.Checked);
        connect(box, &QCheckBox::toggled, this, &TPrintPreviewDialog::UpdateView);
        viewBox->addWidget(box);
        *v.Box = box;
    }

    // Page
    laPage = new QLabel(QStringLiteral("Vorschau: Seite"), this);
    laPage->setObjectName(QStringLiteral("laPage"));
    rePage = new TRangeEdit(this);
    rePage->setObjectName(QStringLiteral("rePage"));
    rePage->SetMinValue(1);
    rePage->SetMaxValue(12);
    rePage->SetValue(1);
    rePage->setAlignment(Qt::AlignRight);
    rePage->setFixedWidth(48);
    laPage->setBuddy(rePage);
    udpage = new TNumUpDown(this);
    udpage->setObjectName(QStringLiteral("udpage"));
    udpage->SetAssociate(rePage);
    connect(rePage, &QLineEdit::textChanged, this, &TPrintPreviewDialog::UpdateView);
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(laPage);
    pageRow->addWidget(rePage);
    pageRow->addSpacing(udpage->sizeHint().width() + 2);  // the up/down buttons sit beside the edit
    pageRow->addStretch(1);

    // Width of the one-month layout
    pnlWidth = new QGroupBox(QStringLiteral("Breite:"), this);
    pnlWidth->setObjectName(QStringLiteral("pnlWidth"));
    rbFull = new QRadioButton(QStringLiteral("voll"), pnlWidth);
    rbFull->setObjectName(QStringLiteral("rbFull"));
    rbFull->setChecked(true);
    rbManual = new QRadioButton(QStringLiteral("individuell"), pnlWidth);
    rbManual->setObjectName(QStringLiteral("rbManual"));
    reWidth = new TFloatRangeEdit(pnlWidth);
    reWidth->setObjectName(QStringLiteral("reWidth"));
    reWidth->SetDecimal(1);
    reWidth->SetDigits(4);
    reWidth->SetMinValue(8);
    reWidth->SetMaxValue(21);
    reWidth->SetValue(12.0);
    reWidth->setAlignment(Qt::AlignRight);
    reWidth->setFixedWidth(56);
    reWidth->setEnabled(false);
    connect(rbFull, &QRadioButton::clicked, this, &TPrintPreviewDialog::rbFullClick);
    connect(rbManual, &QRadioButton::clicked, this, &TPrintPreviewDialog::rbManualClick);
    connect(reWidth, &TCustomNumEdit::Exit, this, &TPrintPreviewDialog::reWidthExit);
    auto *widthRow = new QHBoxLayout(pnlWidth);
    widthRow->addWidget(rbFull);
    widthRow->addWidget(rbManual);
    widthRow->addWidget(reWidth);
    widthRow->addWidget(new QLabel(QStringLiteral("cm"), pnlWidth));
    widthRow->addStretch(1);
    pnlWidth->hide();

    auto *column = new QVBoxLayout;
    column->addWidget(rgLayout);
    column->addWidget(gbColors);
    column->addWidget(gbView);
    column->addLayout(pageRow);
    column->addWidget(pnlWidth);
    column->addStretch(1);

    pbxCal = new TPreviewBox(this);

    auto *upper = new QHBoxLayout;
    upper->addLayout(column);
    upper->addWidget(pbxCal, 1);

    // Bottom bar
    auto makeButton = [this](const char *name, const char *text, void (TPrintPreviewDialog::*handler)()) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    bbMargin = makeButton("bbMargin", "Ränder", &TPrintPreviewDialog::bbMarginClick);
    btnPrinterSelect = makeButton("btnPrinterSelect", "Drucker auswählen", &TPrintPreviewDialog::btnPrinterSelectClick);
    btnPdf = makeButton("btnPdf", "Als PDF speichern …", &TPrintPreviewDialog::btnPdfClick);
    btnPrint = makeButton("btnPrint", "Drucken", &TPrintPreviewDialog::btnPrintClick);
    btnClose = new QPushButton(QStringLiteral("Schließen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *bar = new QHBoxLayout;
    bar->addWidget(bbMargin);
    bar->addWidget(btnPrinterSelect);
    bar->addStretch(1);
    bar->addWidget(btnPdf);
    bar->addWidget(btnPrint);
    bar->addWidget(btnClose);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    FStatusLabel = new QLabel(StatusBar);
    FStatusLabel->setObjectName(QStringLiteral("StatusText"));
    StatusBar->addWidget(FStatusLabel, 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 0);
    main->addLayout(upper, 1);
    main->addLayout(bar);
    main->addWidget(StatusBar);

    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    // Qt's own dialog: the same everywhere, with the full selector always open.
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);

    // Wheel turns reach the dialog from every child that does not use them itself.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->window() == this)
            w->installEventFilter(this);
}

// ---------------------------------------------------------------- settings

void TPrintPreviewDialog::LoadFromIni(const QString &AIniName)
{
    // The name is kept even when the file does not exist yet, so a first session's settings
    // are saved too.
    FIniName = AIniName;
    if (AIniName.isEmpty() || !QFileInfo::exists(AIniName))
        return;
    const TIniFile ini(AIniName);
    PrtName = ini.ReadString(SecPrinter, QStringLiteral("Name"), PrtName);
    const int w = ini.ReadInteger(SecPrinter, QStringLiteral("Width"), width());
    const int h = ini.ReadInteger(SecPrinter, QStringLiteral("Height"), height());
    const int layout = ini.ReadInteger(SecPrinter, QStringLiteral("Layout"), 0);
    SetLayoutIndex(layout >= 0 && layout <= 3 ? layout : 0);
    SuCol = ReadColor(ini, QStringLiteral("SundayColor"), 0x87D0FF);
    SaCol = ReadColor(ini, QStringLiteral("SaturdayColor"), 0xFFDB91);
    HoCol = ReadColor(ini, QStringLiteral("HolidayColor"), 0x84FBC8);
    DtCol = ReadColor(ini, QStringLiteral("DatesColor"), 0x9FF4FB);
    PrCol = ReadColor(ini, QStringLiteral("PrivateColor"), 0xCF9FFF);
    HdCol = ReadColor(ini, QStringLiteral("HiddenColor"), 0xFFFFFF);
    SuFCol = ReadColor(ini, QStringLiteral("SundayFontColor"), 0x0000FF);
    SaFCol = ReadColor(ini, QStringLiteral("SaturdayFontColor"), 0x000000);
    HoFCol = ReadColor(ini, QStringLiteral("HolidayFontColor"), 0x0000FF);
    DtFCol = ReadColor(ini, QStringLiteral("DatesFontColor"), 0x000000);
    PrFCol = ReadColor(ini, QStringLiteral("PrivateFontColor"), 0x000000);
    HdFCol = ReadColor(ini, QStringLiteral("HiddenFontColor"), 0x000000);
    cbShowNames->setChecked(ini.ReadBool(SecPrinter, QStringLiteral("ShowHolidayNames"), true));
    cbShowDates->setChecked(ini.ReadBool(SecPrinter, QStringLiteral("ShowDates"), true));
    cbShowSat->setChecked(ini.ReadBool(SecPrinter, QStringLiteral("ShowSaturdays"), true));
    cbShowPriv->setChecked(ini.ReadBool(SecPrinter, QStringLiteral("ShowPrivate"), true));
    cbShowHidden->setChecked(ini.ReadBool(SecPrinter, QStringLiteral("ShowHidden"), false));
    cbShowWeeks->setChecked(ini.ReadBool(SecPrinter, QStringLiteral("ShowWeeks"), false));
    reWidth->SetValue(ini.ReadInteger(SecPrinter, QStringLiteral("PrintWidth"), 120) / 10.0L);
    ReadMargins(ini, SecLandscape, FRandLandscape);
    ReadMargins(ini, SecPortrait, FRandPortrait);
    resize(w, h);
    UpdateColorPanels();
}

bool TPrintPreviewDialog::SaveToIni(QString *error) const
{
    if (FIniName.isEmpty())
        return true;
    TIniFile ini(FIniName);
    ini.WriteString(SecPrinter, QStringLiteral("Name"), PrtName);
    ini.WriteInteger(SecPrinter, QStringLiteral("Width"), width());
    ini.WriteInteger(SecPrinter, QStringLiteral("Height"), height());
    ini.WriteInteger(SecPrinter, QStringLiteral("Layout"), LayoutIndex());
    const struct {
        const char *Key;
        TColor Value;
    } colors[] = {
        {"SundayColor", SuCol},          {"SaturdayColor", SaCol},          {"HolidayColor", HoCol},
        {"DatesColor", DtCol},           {"PrivateColor", PrCol},           {"HiddenColor", HdCol},
        {"SundayFontColor", SuFCol},     {"SaturdayFontColor", SaFCol},     {"HolidayFontColor", HoFCol},
        {"DatesFontColor", DtFCol},      {"PrivateFontColor", PrFCol},      {"HiddenFontColor", HdFCol},
    };
    for (const auto &c : colors)
        ini.WriteInteger(SecPrinter, QString::fromLatin1(c.Key), int(c.Value));
    ini.WriteBool(SecPrinter, QStringLiteral("ShowHolidayNames"), cbShowNames->isChecked());
    ini.WriteBool(SecPrinter, QStringLiteral("ShowDates"), cbShowDates->isChecked());
    ini.WriteBool(SecPrinter, QStringLiteral("ShowSaturdays"), cbShowSat->isChecked());
    ini.WriteBool(SecPrinter, QStringLiteral("ShowPrivate"), cbShowPriv->isChecked());
    ini.WriteBool(SecPrinter, QStringLiteral("ShowHidden"), cbShowHidden->isChecked());
    ini.WriteBool(SecPrinter, QStringLiteral("ShowWeeks"), cbShowWeeks->isChecked());
    ini.WriteInteger(SecPrinter, QStringLiteral("PrintWidth"), int(std::lround(double(reWidth->StoredValue()) * 10)));
    WriteMargins(ini, SecLandscape, FRandLandscape);
    WriteMargins(ini, SecPortrait, FRandPortrait);
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}

// ---------------------------------------------------------------- showing

void TPrintPreviewDialog::Execute(int AYear, const THolidayCalendar &AHolidayCalendar)
{
    FYear = AYear;
    FHolidayCalendar = &AHolidayCalendar;
    exec();
    FHolidayCalendar = nullptr;
    // Saved now as well, so that the next LoadFromIni (the main window shown again) reads what
    // was chosen here, and a failed write is reported while the user can still act.
    QString error;
    if (!FIniName.isEmpty() && !SaveToIni(&error))
        ErrorDialog(QStringLiteral("Die Druckeinstellungen konnten nicht in die Datei „%1“ geschrieben werden:\n%2")
                        .arg(FIniName, error));
}

void TPrintPreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TPrintPreviewDialog::FormShow()
{
    NoPrinter = true;
    FPrinter.reset();
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (!printers.isEmpty()) {
        QPrinterInfo chosen;
        if (!PrtName.isEmpty())
            chosen = QPrinterInfo::printerInfo(PrtName);
        const bool installed = std::any_of(printers.begin(), printers.end(), [&](const QPrinterInfo &p) {
            return !chosen.isNull() && p.printerName() == chosen.printerName();
        });
        if (!installed)
            chosen = QPrinterInfo::defaultPrinter();
        if (chosen.isNull())
            chosen = printers.first();
        if (!chosen.isNull()) {
            FPrinter = std::make_unique<QPrinter>(chosen, QPrinter::HighResolution);
            FPrinter->setPageOrientation(QPageLayout::Landscape);
            PrtName = chosen.printerName();
            FPrinterStatus = TextPrintOn + PrtName;
            NoPrinter = false;
        }
    }
    if (NoPrinter) {
        PrtName.clear();
        PrSize = DefaultLandscape;
        FPrinterStatus = TextNoPrinter;
    }
    UpdateColorPanels();
    UpdateLayout();
}

int TPrintPreviewDialog::LayoutIndex() const
{
    const int id = rgLayoutButtons->checkedId();
    return id >= 0 ? id : 0;
}

void TPrintPreviewDialog::SetLayoutIndex(int index)
{
    if (QAbstractButton *b = rgLayoutButtons->button(index))
        b->setChecked(true);
}

int TPrintPreviewDialog::PageCount() const
{
    static constexpr int pages[] = {1, 2, 6, 12};
    return pages[LayoutIndex()];
}

int TPrintPreviewDialog::CurrentPage() const
{
    return int(std::clamp<int64_t>(rePage->StoredValue(), 1, PageCount()));
}

void TPrintPreviewDialog::rgLayoutClick()
{
    if (isVisible())
        UpdateLayout();
}

void TPrintPreviewDialog::ApplyPrinterPaper()
{
    const bool portrait = LayoutIndex() == 3;
    if (!FPrinter) {
        PrSize = portrait ? DefaultPortrait : DefaultLandscape;
        return;
    }
    FPrinter->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    TPlot::GetPaperSize(FPrinter.get(), PrSize.X, PrSize.Y);
}

void TPrintPreviewDialog::UpdateLayout()
{
    const int pages = PageCount();
    rePage->SetMaxValue(pages);
    rePage->SetValue(1);
    rePage->setVisible(pages > 1);
    laPage->setVisible(pages > 1);
    udpage->setVisible(pages > 1);
    const bool portrait = LayoutIndex() == 3;
    if (portrait) {
        pnlWidth->show();
        rbFull->setChecked(true);
        reWidth->setEnabled(false);
        Rand = FRandPortrait;
    } else {
        pnlWidth->hide();
        Rand = FRandLandscape;
    }
    ApplyPrinterPaper();
    // The range must stay a range even on paper narrower than the smallest width.
    reWidth->SetMaxValue(std::max<long double>(reWidth->MinValue(), PrSize.X - FRandPortrait.Left - FRandPortrait.Right));
    RefreshPreview();
}

bool TPrintPreviewDialog::MarginsFit() const
{
    const double w = PrSize.X - Rand.Left - Rand.Right;
    const double h = PrSize.Y - Rand.Top - Rand.Bottom;
    return Rand.Left >= 0 && Rand.Top >= 0 && Rand.Right >= 0 && Rand.Bottom >= 0 && w > 0 && h > 0
        && std::isfinite(w) && std::isfinite(h);
}

void TPrintPreviewDialog::ShowStatus()
{
    const bool fit = MarginsFit();
    FStatusLabel->setText(fit ? FPrinterStatus : TextMarginsTooLarge);
    btnPrint->setEnabled(!NoPrinter && fit);
    btnPrinterSelect->setEnabled(!NoPrinter);
    btnPdf->setEnabled(fit);
}

QString TPrintPreviewDialog::StatusText() const
{
    return FStatusLabel->text();
}

void TPrintPreviewDialog::ComputePreviewSize()
{
    PvSize = QSize();
    if (!isVisible() || !MarginsFit())
        return;
    const double a = (PrSize.X - Rand.Left - Rand.Right) / (PrSize.Y - Rand.Top - Rand.Bottom);
    const int w = pbxCal->width(), h = pbxCal->height();
    if (w <= 0 || h <= 0)
        return;
    const double b = double(w) / h;
    if (a >= b)
        PvSize = QSize(w, int(std::lround(w / a)));
    else
        PvSize = QSize(int(std::lround(h * a)), h);
}

void TPrintPreviewDialog::RefreshPreview()
{
    ComputePreviewSize();
    ShowStatus();
    pbxCal->update();
}

void TPrintPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ComputePreviewSize();
}

TYearPageSettings TPrintPreviewDialog::PageSettings() const
{
    TYearPageSettings s;
    s.Year = FYear;
    s.Layout = LayoutIndex();
    s.SuCol = SuCol;
    s.SaCol = SaCol;
    s.HoCol = HoCol;
    s.DtCol = DtCol;
    s.PrCol = PrCol;
    s.HdCol = HdCol;
    s.SuFCol = SuFCol;
    s.SaFCol = SaFCol;
    s.HoFCol = HoFCol;
    s.DtFCol = DtFCol;
    s.PrFCol = PrFCol;
    s.HdFCol = HdFCol;
    s.ShowNames = cbShowNames->isChecked();
    s.ShowSat = cbShowSat->isChecked();
    s.ShowDates = cbShowDates->isChecked();
    s.ShowPriv = cbShowPriv->isChecked();
    s.ShowHidden = cbShowHidden->isChecked();
    s.ShowWeeks = cbShowWeeks->isChecked();
    s.Rand = Rand;
    s.LandscapeLeft = FRandLandscape.Left;
    return s;
}

void TPrintPreviewDialog::DrawPage(TPlot &plot, int page) const
{
    ::DrawPage(plot, PageSettings(), FHolidayCalendar, page);
}

void TPrintPreviewDialog::pbxCalPaint(QPainter &painter)
{
    if (!isVisible() || PvSize.isEmpty() || !MarginsFit())
        return;
    TPlot plot(&painter);
    plot.SetPlotField(PrSize, Rand);
    plot.SetScreenWindow(shNoMargin, PvSize);
    DrawPage(plot, CurrentPage());
}

void TPrintPreviewDialog::UpdateView()
{
    pbxCal->update();
}

// ---------------------------------------------------------------- width of the one-month layout

void TPrintPreviewDialog::rbFullClick()
{
    Rand = FRandPortrait;
    reWidth->setEnabled(false);
    RefreshPreview();
}

void TPrintPreviewDialog::rbManualClick()
{
    reWidth->setEnabled(true);
    Rand.Right = PrSize.X - double(reWidth->Value()) - Rand.Left;
    RefreshPreview();
}

void TPrintPreviewDialog::reWidthExit()
{
    if (rbManual->isChecked())
        rbManualClick();
}

// ---------------------------------------------------------------- margins

void TPrintPreviewDialog::StoreMargins()
{
    if (LayoutIndex() == 3)
        FRandPortrait = Rand;
    else
        FRandLandscape = Rand;
}

void TPrintPreviewDialog::bbMarginClick()
{
    TFRect r = Rand;
    if (!FRandDialog || !FRandDialog->Execute(NoPosition, QString(), r))
        return;
    Rand = r;
    StoreMargins();
    RefreshPreview();
}

// ---------------------------------------------------------------- colours

void TPrintPreviewDialog::UpdateColorPanels()
{
    const struct {
        QLabel *Panel;
        TColor Fill, Text;
    } panels[] = {
        {pnlSuCol, SuCol, SuFCol}, {pnlSaCol, SaCol, SaFCol}, {pnlHoCol, HoCol, HoFCol},
        {pnlDtCol, DtCol, DtFCol}, {pnlPrCol, PrCol, PrFCol}, {pnlHdCol, HdCol, HdFCol},
    };
    for (const auto &p : panels) {
        QPalette pal = p.Panel->palette();
        pal.setColor(QPalette::Window, ToQColor(p.Fill));
        pal.setColor(QPalette::WindowText, ToQColor(p.Text));
        p.Panel->setPalette(pal);
    }
}

bool TPrintPreviewDialog::ChooseColor(TColor &color)
{
    ColorDialog->setCurrentColor(ToQColor(color));
    if (ColorDialog->exec() != QDialog::Accepted)
        return false;
    const QColor chosen = ColorDialog->selectedColor();
    if (!chosen.isValid())
        return false;
    color = FromQColor(chosen);
    UpdateColorPanels();
    pbxCal->update();
    return true;
}

void TPrintPreviewDialog::pnlSuColClick() { ChooseColor(SuCol); }
void TPrintPreviewDialog::pnlSaColClick() { ChooseColor(SaCol); }
void TPrintPreviewDialog::pnlHoColClick() { ChooseColor(HoCol); }
void TPrintPreviewDialog::pnlDtColClick() { ChooseColor(DtCol); }
void TPrintPreviewDialog::pnlPrColClick() { ChooseColor(PrCol); }
void TPrintPreviewDialog::pnlHdColClick() { ChooseColor(HdCol); }
void TPrintPreviewDialog::btnSuColClick() { ChooseColor(SuFCol); }
void TPrintPreviewDialog::btnSaColClick() { ChooseColor(SaFCol); }
void TPrintPreviewDialog::btnHoColClick() { ChooseColor(HoFCol); }
void TPrintPreviewDialog::btnDtColClick() { ChooseColor(DtFCol); }
void TPrintPreviewDialog::btnPrColClick() { ChooseColor(PrFCol); }
void TPrintPreviewDialog::btnHdColClick() { ChooseColor(HdFCol); }

// ---------------------------------------------------------------- paging with the wheel

void TPrintPreviewDialog::wheelEvent(QWheelEvent *event)
{
    // One page per whole notch; a touchpad's small steps add up.
    FWheelDelta += event->angleDelta().y();
    while (FWheelDelta <= -120) {
        FWheelDelta += 120;
        if (rePage->StoredValue() < rePage->MaxValue())
            rePage->SetValue(rePage->StoredValue() + 1);
    }
    while (FWheelDelta >= 120) {
        FWheelDelta -= 120;
        if (rePage->StoredValue() > 1)
            rePage->SetValue(rePage->StoredValue() - 1);
    }
    event->accept();
}

bool TPrintPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The page turns wherever the mouse is over the dialog, also over its controls.
    if (event->type() == QEvent::Wheel && watched != this) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- printer and printing

void TPrintPreviewDialog::btnPrinterSelectClick()
{
    if (!FPrinter || FPrinting || FPrinter->printerState() == QPrinter::Active)
        return;
    QPrintDialog dialog(FPrinter.get(), this);
    dialog.setWindowTitle(QStringLiteral("Drucker auswählen"));
    // A set-up dialog: the choice of printer and its properties, no pages, no file output.
    dialog.setOptions({});
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FPrinter->setOutputFormat(QPrinter::NativeFormat);
    FPrinter->setPageOrientation(QPageLayout::Landscape);
    PrtName = FPrinter->printerName();
    FPrinterStatus = TextPrintOn + PrtName;
    UpdateLayout();
}

void TPrintPreviewDialog::PrintPages(QPagedPaintDevice &device, QPainter &painter)
{
    TPlot plot(&painter);
    plot.SetPlotField(PrSize, Rand);
    const int pages = PageCount();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            device.newPage();
        plot.SetPrintWindow(shMargin);
        DrawPage(plot, page);
    }
}

bool TPrintPreviewDialog::PrintCalendar()
{
    if (!FPrinter || NoPrinter || FPrinting)
        return false;
    ApplyPrinterPaper();
    if (!MarginsFit()) {
        ShowStatus();
        return false;
    }
    FPrinting = true;
    FPrinter->setDocName(QStringLiteral("Jahreskalender %1").arg(FYear));
    QPainter painter;
    bool ok = painter.begin(FPrinter.get());
    if (ok) {
        PrintPages(*FPrinter, painter);
        ok = painter.end();
    }
    FPrinting = false;
    if (!ok)
        FStatusLabel->setText(QStringLiteral("Drucken auf %1 fehlgeschlagen").arg(PrtName));
    return ok;
}

void TPrintPreviewDialog::btnPrintClick()
{
    PrintCalendar();
}

QString TPrintPreviewDialog::DefaultPdfName() const
{
    QString folder = paths::GetSpecialFolderPath(5);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Jahreskalender %1.pdf").arg(FYear));
}

bool TPrintPreviewDialog::SaveCalendarPdf(const QString &fileName, QString *error)
{
    ApplyPrinterPaper();
    if (!MarginsFit()) {
        ShowStatus();
        if (error)
            *error = TextMarginsTooLarge;
        return false;
    }
    // The printer's page with its unprintable edges, so the printable area the pages are laid
    // out on is the same; without a printer A4, whose middle 29,6 × 21,0 cm are used.
    QPageLayout layout;
    if (FPrinter) {
        layout = FPrinter->pageLayout();
    } else {
        const bool portrait = LayoutIndex() == 3;
        const QMarginsF edge = portrait ? QMarginsF(0, 0.5, 0, 0.5) : QMarginsF(0.5, 0, 0.5, 0);
        layout = QPageLayout(QPageSize(QPageSize::A4), portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                             edge, QPageLayout::Millimeter);
    }
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Tarnevik"));
    writer.setTitle(QStringLiteral("Jahreskalender %1").arg(FYear));
    writer.setResolution(FPrinter ? FPrinter->resolution() : 1200);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    PrintPages(writer, painter);
    if (!painter.end() || !QFileInfo(fileName).isFile()) {
        if (error)
            *error = QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    return true;
}

void TPrintPreviewDialog::btnPdfClick()
{
    if (FPrinting)
        return;
    const QString name = AskPdfFileName ? AskPdfFileName(this, DefaultPdfName()) : QString();
    if (name.isEmpty())
        return;
    QString error;
    if (SaveCalendarPdf(name, &error))
        FStatusLabel->setText(QStringLiteral("Gespeichert: ") + QDir::toNativeSeparators(name));
    else
        ErrorDialog(error);
}
