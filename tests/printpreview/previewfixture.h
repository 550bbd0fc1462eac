#pragma once

// Shared by the preview tests: a calendar of 2027 from the shipped rules, and running code
// inside modal dialogs once they are up.

#include "calendar/holidaycalendar.h"
#include "core/settings.h"
#include "print/printpreview.h"

#include "../common/control.h"
#include "../common/modal.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

inline std::unique_ptr<THolidayCalendar> MakeCalendar(int year)
{
    auto calendar = std::make_unique<THolidayCalendar>(TPosInfo{QStringLiteral("Berlin"), 52.52, 13.40, 1, true}, year,
                                                       QStringLiteral(TARNEVIK_SOURCE_DIR "/resources/Holidays.ini"));
    calendar->SetOptions(true, true);
    calendar->Update();
    return calendar;
}

// What the window does with the preview's settings: the file read once, the print settings
// handed in, then taken back and written with the rest.
inline void LoadPreviewSettings(TPrintPreviewDialog &dialog, const QString &ini)
{
    dialog.SetSettings(TSettingsFile(ini).Read(QString()).Print);
}

inline bool StorePreviewSettings(const TPrintPreviewDialog &dialog, const QString &ini)
{
    TSettingsFile file(ini);
    TSettings settings = file.Read(QString());
    settings.Print = dialog.Settings();
    return file.Write(settings, nullptr);
}

// Runs body while the preview is open for the year (Execute), then closes it. Fails the test
// when the preview did not open: the body's checks would pass unseen otherwise.
inline void InPreview(TPrintPreviewDialog &dialog, const THolidayCalendar &calendar, int year,
                      std::function<void(TPrintPreviewDialog &)> body)
{
    bool ran = false;
    const auto shown = WhenModal<TPrintPreviewDialog>([&](TPrintPreviewDialog *d) {
        if (d == &dialog) {
            ran = true;
            // Focus changes (leaving an edit) need the window active.
            dialog.activateWindow();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&dialog);
            body(dialog);
        }
        dialog.reject();
    });
    dialog.Execute(year, calendar);
    QVERIFY2(shown.Ran() && ran, "the preview did not open, so the checks inside it did not run");
}

// Page count of a PDF file by pdfinfo; -1 when it cannot be read.
inline int PdfPages(const QString &file, QString *pageSize = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    int pages = -1;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("Pages:")))
            pages = line.mid(6).trimmed().toInt();
        if (pageSize && line.startsWith(QLatin1String("Page size:")))
            *pageSize = line.mid(10).trimmed();
    }
    return pages;
}
