#pragma once

// "abonnieren": a subscription added to the program INI file and loaded at once.

#include <QStringList>
#include <QTextStream>

int Abonnieren(const QStringList &args, QTextStream &out);
