#pragma once

// The year calendar's print preview: layout, colours, options, margins and printer are chosen
// here, the pages previewed one by one and printed, or saved as a PDF file. It stores nothing
// itself: the window hands it the print settings and takes them back after each showing.

#include "print/calendarsettings.h"
#include "print/plot.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QColorDialog;
class QGroupBox;
class QLabel;
class QLayout;
class QPainter;
class QPrinter;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class TFloatRangeEdit;
class THolidayCalendar;
class TNumUpDown;
class TPreviewBox;
class TRandDialog;
class TRangeEdit;

class TPrintPreviewDialog : public QDialog {
    Q_OBJECT

public:
    // FormCreate. The margin dialog is the program's one; nullptr makes one of its own.
    explicit TPrintPreviewDialog(QWidget *parent = nullptr, TRandDialog *randDialog = nullptr);
    ~TPrintPreviewDialog() override;

    // Takes the stored settings into the controls, colours, margins and the dialog's size.
    void SetSettings(const TCalendarSettings &settings);
    // Shows the dialog modally for the year; the calendar is only read, and only meanwhile.
    void Execute(int AYear, const THolidayCalendar &AHolidayCalendar);

    // Pages of the current layout: 1, 2, 6 or 12.
    int PageCount() const;
    // The settings as they are stored: controls, colours, both margin sets, printer, size.
    TCalendarSettings Settings() const;
    // The settings the pages are drawn with: as Settings(), with the margins in use (Rand)
    // as the current layout's set, so preview, printout and PDF use exactly those.
    TCalendarSettings DrawSettings() const;
    // Whether the margins leave a plot field on the paper.
    bool MarginsFit() const;

    // Prints every page of the layout on the chosen printer (the "Drucken" button). False when
    // nothing could be printed; the reason is in the status text.
    bool PrintCalendar();
    // Writes exactly the pages PrintCalendar prints into a PDF file.
    bool SaveCalendarPdf(const QString &fileName, QString *error = nullptr);
    // The default file name offered by "Als PDF speichern …".
    QString DefaultPdfName() const;

    QString StatusText() const;
    const QString &PrinterName() const { return PrtName; }
    bool HasNoPrinter() const { return NoPrinter; }
    TFPoint PaperSize() const { return PrSize; }
    TFRect Margins() const { return Rand; }
    TFRect LandscapeMargins() const { return FSettings.LandscapeRand; }
    TFRect PortraitMargins() const { return FSettings.PortraitRand; }
    QSize PreviewSize() const { return PvSize; }
    int Year() const { return FYear; }
    QPrinter *Printer() const { return FPrinter.get(); }

    // Replaceable for tests: asks for the PDF file name (empty = cancelled).
    std::function<QString(QWidget *parent, const QString &suggested)> AskPdfFileName;

    static constexpr int DesignWidth = 859;
    static constexpr int DesignHeight = 596;
    // Pixels of the paint box around the page preview: room for the frame's outer half.
    static constexpr int PreviewEdge = 4;

    // The layout chosen in rgLayout, 0 ... 3.
    int LayoutIndex() const;
    void SetLayoutIndex(int index);

public slots:
    void rgLayoutClick();
    void UpdateView();
    void rbFullClick();
    void rbManualClick();
    void reWidthExit();
    void bbMarginClick();
    void btnPrinterSelectClick();
    void btnPrintClick();
    void btnPdfClick();
    void pnlSuColClick();
    void pnlSaColClick();
    void pnlHoColClick();
    void pnlDtColClick();
    void pnlPrColClick();
    void pnlHdColClick();
    void btnSuColClick();
    void btnSaColClick();
    void btnHoColClick();
    void btnDtColClick();
    void btnPrColClick();
    void btnHdColClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FitControlsColumn();
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TPreviewBox;

    // Controls, named as the user sees them described; tests find them by these object names.
    QGroupBox *rgLayout = nullptr;
    QButtonGroup *rgLayoutButtons = nullptr;
    QGroupBox *gbColors = nullptr;
    QLabel *pnlSuCol = nullptr, *pnlSaCol = nullptr, *pnlHoCol = nullptr, *pnlDtCol = nullptr,
           *pnlPrCol = nullptr, *pnlHdCol = nullptr;
    QToolButton *btnSuCol = nullptr, *btnSaCol = nullptr, *btnHoCol = nullptr, *btnDtCol = nullptr,
                *btnPrCol = nullptr, *btnHdCol = nullptr;
    QGroupBox *gbView = nullptr;
    QCheckBox *cbShowNames = nullptr, *cbShowSat = nullptr, *cbShowDates = nullptr, *cbShowPriv = nullptr,
              *cbShowHidden = nullptr, *cbShowWeeks = nullptr;
    QLabel *laPage = nullptr;
    TRangeEdit *rePage = nullptr;
    TNumUpDown *udPage = nullptr;
    QGroupBox *pnlWidth = nullptr;
    QRadioButton *rbFull = nullptr, *rbManual = nullptr;
    TFloatRangeEdit *reWidth = nullptr;
    QPushButton *bbMargin = nullptr;
    QPushButton *btnPrinterSelect = nullptr;
    QPushButton *btnPdf = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnClose = nullptr;
    QWidget *pbxCal = nullptr;  // the paint box
    QStatusBar *StatusBar = nullptr;
    QColorDialog *ColorDialog = nullptr;


    void CreateControls();
    QWidget *CreateLayoutGroup();
    QWidget *CreateColorGroup();
    QWidget *CreateViewGroup();
    QLayout *CreatePageRow();
    QWidget *CreateWidthGroup();
    QLayout *CreateButtonBar();
    void FormShow();
    void UpdateLayout();
    void RefreshPreview();
    void ComputePreviewSize();
    void pbxCalPaint(QPainter &painter);
    void ShowStatus();
    void UpdateColorPanels();
    bool ChooseColor(TColor TCalendarSettings::*color);
    void ApplyPrinterPaper();
    void StoreMargins();
    // The page shown, within 1 ... pages.
    int CurrentPage() const;

    QString PrtName;
    TFPoint PrSize{29.6, 21.0};
    TFRect Rand;
    QSize PvSize;
    int FYear = 0;
    bool NoPrinter = true;
    // Colours (SuCol ... HdFCol) and the two margin sets live here; the options and the
    // layout are read from their controls.
    TCalendarSettings FSettings;
    const THolidayCalendar *FHolidayCalendar = nullptr;
    std::unique_ptr<QPrinter> FPrinter;
    QPointer<TRandDialog> FRandDialog;
    QString FPrinterStatus;  // "Drucken auf: …" or "kein Drucker verfügbar!"
    QLabel *FStatusLabel = nullptr;
    int FWheelDelta = 0;
    bool FPrinting = false;
};
