#include "print/printpreview.h"

#include "calendar/holidaycalendar.h"
#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "messages/messagedialogs.h"
#include "dialogs/dialoglayout.h"
#include "dialogs/randdialog.h"
#include "platform/paths.h"
#include "print/calendarpage.h"
#include "print/calendarprint.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString TextNoPrinter = QStringLiteral("kein Drucker verfügbar!");
const QString TextPrintOn = QStringLiteral("Drucken auf: ");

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

    AskPdfFileName = [](QWidget *parent, const QString &suggested) {
        QFileDialog dialog(parent, QStringLiteral("Jahreskalender als PDF speichern"), suggested,
                           QStringLiteral("PDF-Dateien (*.pdf);;Alle Dateien (*)"));
        ChooseFileDialogKind(dialog);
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
    SetSettings(TCalendarSettings());
    ShowStatus();
}

TPrintPreviewDialog::~TPrintPreviewDialog() = default;

void TPrintPreviewDialog::CreateControls()
{
    auto *column = new QVBoxLayout;
    // What the layout decides, the page to preview and the width, right under it, where
    // they are seen at the dialog's first size.
    column->addWidget(CreateLayoutGroup());
    column->addLayout(CreatePageRow());
    column->addWidget(CreateWidthGroup());
    column->addWidget(CreateColorGroup());
    column->addWidget(CreateViewGroup());
    column->addStretch(1);
    column->setContentsMargins(0, 0, 0, 0);

    // The controls scroll where the screen is low (a large scale on a small screen), so the
    // dialog, its buttons and status line always fit the work area.
    auto *controls = new QWidget;
    controls->setObjectName(QStringLiteral("paControls"));
    controls->setLayout(column);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("saControls"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(controls);
    scroll->setAccessibleName(QStringLiteral("Einstellungen des Ausdrucks"));
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("Einstellungen rollen"));
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    pbxCal = new TPreviewBox(this);

    auto *upper = new QHBoxLayout;
    upper->addWidget(scroll);
    upper->addWidget(pbxCal, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    FStatusLabel = new QLabel(StatusBar);
    FStatusLabel->setObjectName(QStringLiteral("StatusText"));
    StatusBar->addWidget(FStatusLabel, 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 0);
    main->addLayout(upper, 1);
    main->addLayout(CreateButtonBar());
    main->addWidget(StatusBar);

    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName(QStringLiteral("ColorDialog"));
    // Qt's own dialog: the same everywhere, with the full selector always open.
    ColorDialog->setOption(QColorDialog::DontUseNativeDialog);

    FitControlsColumn();

    // Wheel turns reach the dialog from every child that does not use them itself.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->window() == this)
            w->installEventFilter(this);
}

QWidget *TPrintPreviewDialog::CreateLayoutGroup()
{
    rgLayout = new QGroupBox(QStringLiteral("Layout"), this);
    rgLayout->setObjectName(QStringLiteral("rgLayout"));
    rgLayoutButtons = new QButtonGroup(this);
    rgLayoutButtons->setObjectName(QStringLiteral("rgLayoutButtons"));
    auto *layoutBox = new QVBoxLayout(rgLayout);
    const char *layouts[] = {"12 Monate pro Seite", "6 Monate pro Seite", "2 Monate pro Seite", "1 Monat pro Seite"};
    for (int i = 0; i < LayoutCount; ++i) {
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
    return rgLayout;
}

QWidget *TPrintPreviewDialog::CreateColorGroup()
{
    // The panel sets the fill, the small button beside it the text colour.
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
    return gbColors;
}

QWidget *TPrintPreviewDialog::CreateViewGroup()
{
    // Checked or not as the settings say: the constructor hands in those of creation.
    gbView = new QGroupBox(QStringLiteral("Anzeige"), this);
    gbView->setObjectName(QStringLiteral("gbView"));
    auto *viewBox = new QVBoxLayout(gbView);
    const TControlRow<QCheckBox> views[] = {
        {"cbShowNames", "Namen der Feiertage anzeigen", &cbShowNames},
        {"cbShowSat", "Sonnabende hervorheben", &cbShowSat},
        {"cbShowDates", "besondere Tage anzeigen", &cbShowDates},
        {"cbShowPriv", "private Termine anzeigen", &cbShowPriv},
        {"cbShowHidden", "versteckte Termine anzeigen", &cbShowHidden},
        {"cbShowWeeks", "Kalenderwochen anzeigen", &cbShowWeeks},
    };
    AddRows(views, gbView, viewBox);
    for (const auto &v : views)
        connect(*v.Member, &QCheckBox::toggled, this, &TPrintPreviewDialog::UpdateView);
    return gbView;
}

QLayout *TPrintPreviewDialog::CreatePageRow()
{
    laPage = new QLabel(QStringLiteral("Vorschau: Seite"), this);
    laPage->setObjectName(QStringLiteral("laPage"));
    // The edit and its up/down buttons share one box, so that the buttons stay beside the
    // edit wherever the scrolled column puts it.
    auto *pageBox = new QWidget(this);
    pageBox->setObjectName(QStringLiteral("paPage"));
    rePage = new TRangeEdit(pageBox);
    rePage->setObjectName(QStringLiteral("rePage"));
    rePage->SetMinValue(1);
    rePage->SetMaxValue(12);
    rePage->SetValue(1);
    rePage->setAlignment(Qt::AlignRight);
    rePage->setGeometry(0, 0, 48, rePage->sizeHint().height());
    laPage->setBuddy(rePage);
    udPage = new TNumUpDown(pageBox);
    udPage->setObjectName(QStringLiteral("udPage"));
    udPage->SetAssociate(rePage);
    pageBox->setFixedSize(udPage->geometry().right() + 1, rePage->height());
    connect(rePage, &QLineEdit::textChanged, this, &TPrintPreviewDialog::UpdateView);
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(laPage);
    pageRow->addWidget(pageBox);
    pageRow->addStretch(1);
    return pageRow;
}

QWidget *TPrintPreviewDialog::CreateWidthGroup()
{
    // Only for the one-month layout.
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
    return pnlWidth;
}

QLayout *TPrintPreviewDialog::CreateButtonBar()
{
    const struct {
        const char *Name;
        const char *Text;
        QPushButton **Button;
        void (TPrintPreviewDialog::*Handler)();
        bool Right;  // in the group at the right end of the bar
    } buttons[] = {
        {"bbMargin", "Ränder", &bbMargin, &TPrintPreviewDialog::bbMarginClick, false},
        {"btnPrinterSelect", "Drucker auswählen", &btnPrinterSelect, &TPrintPreviewDialog::btnPrinterSelectClick, false},
        {"btnPdf", "Als PDF speichern …", &btnPdf, &TPrintPreviewDialog::btnPdfClick, true},
        {"btnPrint", "Drucken", &btnPrint, &TPrintPreviewDialog::btnPrintClick, true},
        {"btnClose", "Schließen", &btnClose, &TPrintPreviewDialog::reject, true},
    };
    auto *bar = new QHBoxLayout;
    bool right = false;
    for (const auto &b : buttons) {
        if (b.Right && !right)
            bar->addStretch(1);
        right = b.Right;
        auto *button = new QPushButton(QString::fromUtf8(b.Text), this);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.Handler);
        bar->addWidget(button);
        *b.Button = button;
    }
    return bar;
}

// ---------------------------------------------------------------- settings

void TPrintPreviewDialog::SetSettings(const TCalendarSettings &settings)
{
    FSettings = settings;
    PrtName = FSettings.PrinterName;
    SetLayoutIndex(FSettings.Layout);
    cbShowNames->setChecked(FSettings.ShowNames);
    cbShowDates->setChecked(FSettings.ShowDates);
    cbShowSat->setChecked(FSettings.ShowSat);
    cbShowPriv->setChecked(FSettings.ShowPriv);
    cbShowHidden->setChecked(FSettings.ShowHidden);
    cbShowWeeks->setChecked(FSettings.ShowWeeks);
    reWidth->SetValue(FSettings.PrintWidth);
    const QSize stored = FSettings.PreviewSize;
    if (stored.width() >= 0 || stored.height() >= 0)
        resize(stored.width() >= 0 ? stored.width() : width(), stored.height() >= 0 ? stored.height() : height());
    UpdateColorPanels();
}

// ---------------------------------------------------------------- showing

void TPrintPreviewDialog::Execute(int AYear, const THolidayCalendar &AHolidayCalendar)
{
    FYear = AYear;
    FHolidayCalendar = &AHolidayCalendar;
    // Centred on the calendar as before, but never larger than the work area nor across its
    // edge: a size stored at a smaller scale would put the buttons below the screen.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && owner->isVisible())
        PlaceInsideWorkArea(this, owner->frameGeometry());
    else if (QScreen *s = QGuiApplication::primaryScreen())
        PlaceInsideWorkArea(this, s->availableGeometry());
    exec();
    FHolidayCalendar = nullptr;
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
            // The same printer as last time keeps what was set up for it (its paper).
            if (!FPrinter || FPrinter->printerName() != chosen.printerName()) {
                FPrinter = std::make_unique<QPrinter>(chosen, QPrinter::HighResolution);
                // Qt keeps its own default page where the printer has it; the printer's own
                // default page (Letter, for instance) is what the user expects.
                if (chosen.defaultPageSize().isValid())
                    FPrinter->setPageSize(chosen.defaultPageSize());
            }
            FPrinter->setPageOrientation(QPageLayout::Landscape);
            PrtName = chosen.printerName();
            FPrinterStatus = TextPrintOn + PrtName;
            NoPrinter = false;
        }
    }
    if (NoPrinter) {
        FPrinter.reset();
        PrtName.clear();
        PrSize = DefaultPaperSize(false);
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
    return ::PageCount(LayoutIndex());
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
    const bool portrait = IsPortraitLayout(LayoutIndex());
    if (!FPrinter) {
        PrSize = DefaultPaperSize(portrait);
        return;
    }
    FPrinter->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    TPlot::GetPaperSize(FPrinter.get(), PrSize.X, PrSize.Y);
}

void TPrintPreviewDialog::FitControlsColumn()
{
    // The controls' column keeps its full width beside its scroll bar, whichever group shows.
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("saControls")))
        scroll->setMinimumWidth(scroll->widget()->sizeHint().width()
                                + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll) + 2);
}

void TPrintPreviewDialog::UpdateLayout()
{
    const int pages = PageCount();
    rePage->SetMaxValue(pages);
    rePage->SetValue(1);
    rePage->setVisible(pages > 1);
    laPage->setVisible(pages > 1);
    udPage->setVisible(pages > 1);
    if (IsPortraitLayout(LayoutIndex())) {
        pnlWidth->show();
        rbFull->setChecked(true);
        reWidth->setEnabled(false);
        Rand = FSettings.PortraitRand;
    } else {
        pnlWidth->hide();
        Rand = FSettings.LandscapeRand;
    }
    FitControlsColumn();
    ApplyPrinterPaper();
    // The range must stay a range even on paper narrower than the smallest width.
    reWidth->SetMaxValue(std::max<long double>(reWidth->MinValue(), PrSize.X - FSettings.PortraitRand.Left - FSettings.PortraitRand.Right));
    RefreshPreview();
}

bool TPrintPreviewDialog::MarginsFit() const
{
    return ::MarginsFit(PrSize, Rand, LayoutIndex());
}

void TPrintPreviewDialog::ShowStatus()
{
    const bool fit = MarginsFit();
    FStatusLabel->setText(fit ? FPrinterStatus : MarginsTooLargeText());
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
    // A few pixels short of the box, so that the frame's outer half on the field's edges is seen.
    const int w = pbxCal->width() - PreviewEdge, h = pbxCal->height() - PreviewEdge;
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

TCalendarSettings TPrintPreviewDialog::Settings() const
{
    TCalendarSettings s = FSettings;
    s.Layout = LayoutIndex();
    s.ShowNames = cbShowNames->isChecked();
    s.ShowSat = cbShowSat->isChecked();
    s.ShowDates = cbShowDates->isChecked();
    s.ShowPriv = cbShowPriv->isChecked();
    s.ShowHidden = cbShowHidden->isChecked();
    s.ShowWeeks = cbShowWeeks->isChecked();
    s.PrintWidth = double(reWidth->StoredValue());
    s.ManualWidth = false;
    s.PrinterName = PrtName;
    s.PreviewSize = size();
    return s;
}

TCalendarSettings TPrintPreviewDialog::DrawSettings() const
{
    TCalendarSettings s = Settings();
    if (IsPortraitLayout(s.Layout))
        s.PortraitRand = Rand;
    else
        s.LandscapeRand = Rand;
    return s;
}

void TPrintPreviewDialog::pbxCalPaint(QPainter &painter)
{
    if (!isVisible() || PvSize.isEmpty() || !MarginsFit() || !FHolidayCalendar)
        return;
    painter.translate(PreviewEdge / 2, PreviewEdge / 2);
    TPlot plot(&painter);
    plot.SetPlotField(PrSize, Rand);
    plot.SetScreenWindow(shNoMargin, QPoint(PvSize.width(), PvSize.height()));
    ::DrawPage(plot, CurrentPage(), FYear, *FHolidayCalendar, DrawSettings());
}

void TPrintPreviewDialog::UpdateView()
{
    pbxCal->update();
}

// ---------------------------------------------------------------- width of the one-month layout

void TPrintPreviewDialog::rbFullClick()
{
    Rand = FSettings.PortraitRand;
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
    if (IsPortraitLayout(LayoutIndex()))
        FSettings.PortraitRand = Rand;
    else
        FSettings.LandscapeRand = Rand;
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
        {pnlSuCol, FSettings.SuCol, FSettings.SuFCol}, {pnlSaCol, FSettings.SaCol, FSettings.SaFCol},
        {pnlHoCol, FSettings.HoCol, FSettings.HoFCol}, {pnlDtCol, FSettings.DtCol, FSettings.DtFCol},
        {pnlPrCol, FSettings.PrCol, FSettings.PrFCol}, {pnlHdCol, FSettings.HdCol, FSettings.HdFCol},
    };
    for (const auto &p : panels) {
        QPalette pal = p.Panel->palette();
        pal.setColor(QPalette::Window, ColorFromTColor(p.Fill));
        pal.setColor(QPalette::WindowText, ColorFromTColor(p.Text));
        p.Panel->setPalette(pal);
    }
}

bool TPrintPreviewDialog::ChooseColor(TColor TCalendarSettings::*color)
{
    ColorDialog->setCurrentColor(ColorFromTColor(FSettings.*color));
    if (ColorDialog->exec() != QDialog::Accepted)
        return false;
    const QColor chosen = ColorDialog->selectedColor();
    if (!chosen.isValid())
        return false;
    FSettings.*color = TColorFromColor(chosen);
    UpdateColorPanels();
    pbxCal->update();
    return true;
}

void TPrintPreviewDialog::pnlSuColClick() { ChooseColor(&TCalendarSettings::SuCol); }
void TPrintPreviewDialog::pnlSaColClick() { ChooseColor(&TCalendarSettings::SaCol); }
void TPrintPreviewDialog::pnlHoColClick() { ChooseColor(&TCalendarSettings::HoCol); }
void TPrintPreviewDialog::pnlDtColClick() { ChooseColor(&TCalendarSettings::DtCol); }
void TPrintPreviewDialog::pnlPrColClick() { ChooseColor(&TCalendarSettings::PrCol); }
void TPrintPreviewDialog::pnlHdColClick() { ChooseColor(&TCalendarSettings::HdCol); }
void TPrintPreviewDialog::btnSuColClick() { ChooseColor(&TCalendarSettings::SuFCol); }
void TPrintPreviewDialog::btnSaColClick() { ChooseColor(&TCalendarSettings::SaFCol); }
void TPrintPreviewDialog::btnHoColClick() { ChooseColor(&TCalendarSettings::HoFCol); }
void TPrintPreviewDialog::btnDtColClick() { ChooseColor(&TCalendarSettings::DtFCol); }
void TPrintPreviewDialog::btnPrColClick() { ChooseColor(&TCalendarSettings::PrFCol); }
void TPrintPreviewDialog::btnHdColClick() { ChooseColor(&TCalendarSettings::HdFCol); }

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
    const QString before = FPrinter->printerName();
    const QPageSize pageBefore = FPrinter->pageLayout().pageSize();
    QPrintDialog dialog(FPrinter.get(), this);
    dialog.setWindowTitle(QStringLiteral("Drucker auswählen"));
    // A set-up dialog: the choice of printer, its paper and its own properties; no pages, no
    // file output.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // It only chooses; printing is the preview's own button.
    if (auto *box = dialog.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    FPrinter->setOutputFormat(QPrinter::NativeFormat);
    // Another printer whose page the user left alone: that printer's default page.
    if (FPrinter->printerName() != before && FPrinter->pageLayout().pageSize().isEquivalentTo(pageBefore)) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(FPrinter->printerName());
        if (!info.isNull() && info.defaultPageSize().isValid())
            FPrinter->setPageSize(info.defaultPageSize());
    }
    FPrinter->setPageOrientation(QPageLayout::Landscape);
    PrtName = FPrinter->printerName();
    FPrinterStatus = TextPrintOn + PrtName;
    UpdateLayout();
}

bool TPrintPreviewDialog::PrintCalendar()
{
    if (!FPrinter || NoPrinter || FPrinting || !FHolidayCalendar)
        return false;
    ApplyPrinterPaper();
    if (!MarginsFit()) {
        ShowStatus();
        return false;
    }
    FPrinting = true;
    const TPageStatus status = ::PrintCalendar(*FPrinter, FYear, *FHolidayCalendar, DrawSettings());
    FPrinting = false;
    if (status == psMarginsTooLarge)
        ShowStatus();
    else if (status != psDrawn)
        FStatusLabel->setText(QStringLiteral("Drucken auf %1 fehlgeschlagen").arg(PrtName));
    return status == psDrawn;
}

void TPrintPreviewDialog::btnPrintClick()
{
    PrintCalendar();
}

QString TPrintPreviewDialog::DefaultPdfName() const
{
    return QDir(paths::UserDocumentsFolder()).filePath(CalendarTitle(FYear) + QStringLiteral(".pdf"));
}

bool TPrintPreviewDialog::SaveCalendarPdf(const QString &fileName, QString *error)
{
    if (!FHolidayCalendar)
        return false;
    ApplyPrinterPaper();
    if (!MarginsFit()) {
        ShowStatus();
        if (error)
            *error = MarginsTooLargeText();
        return false;
    }
    // The chosen printer's page with its unprintable edges, so the pages are laid out on the
    // same printable area as on paper; A4 without a printer.
    const TPaper paper = FPrinter ? TPaper::FromPrinter(*FPrinter) : TPaper::Default();
    return ::WriteCalendarPdf(fileName, FYear, *FHolidayCalendar, DrawSettings(), paper, error) == psDrawn;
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
