#pragma once

#include <QStringList>
#include <QTextStream>

// "drucken JAHR --pdf DATEI [--layout 0..3] [--ini DATEI]": the year calendar as the print
// preview would print it, with the preview's settings from the program INI file, into a PDF.
// Needs a QGuiApplication (fonts); throws ECliError for bad input; when the file could not be
// written, says why on standard error and returns 1 (the old file, if any, stays).
int Drucken(const QStringList &args, QTextStream &out);
