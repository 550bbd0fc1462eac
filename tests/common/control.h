#pragma once

// A dialog's control found by its object name, as a test reaches it: the dialogs keep their
// member pointers to themselves. A missing control ends the test run with its name, for a
// null pointer would only crash somewhere later.

#include <QObject>
#include <QtGlobal>

template <class T> T *Control(const QObject &owner, const char *name)
{
    T *w = owner.findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s in %s", name, qPrintable(owner.objectName()));
    return w;
}
