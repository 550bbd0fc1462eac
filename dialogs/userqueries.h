#pragma once

// The questions the program puts to the user (a file, a place, a name) and to the desktop (its
// time zone, whether it has a notification area), behind one interface: the program asks
// UserQueries(), and a test puts in its own answers with SetUserQueries.

#include <QByteArray>
#include <QString>
#include <QTimeZone>

class QWidget;

class TUserQueries {
public:
    virtual ~TUserQueries() = default;

    // A file to read or to write (asking before one is replaced); empty on Cancel.
    virtual QString OpenFile(QWidget *parent, const QString &title, const QString &folder);
    virtual QString SaveFile(QWidget *parent, const QString &title, const QString &folder);
    // The place list: name, coordinates and zone (IANA id, empty where the list has none) in
    // and out; false on Cancel or without a list.
    virtual bool Locality(QWidget *parent, QString &name, double &lat, double &lon, QByteArray &zone);
    // A line of text, value in and out; false on Cancel.
    virtual bool Input(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
    // The computer's time zone.
    virtual QTimeZone SystemZone();
    // Whether the desktop has a notification area.
    virtual bool TrayAvailable();
};

// The queries in use: the real ones unless others are set.
TUserQueries &UserQueries();
// Puts queries in (nullptr: the real ones again); returns the ones before.
TUserQueries *SetUserQueries(TUserQueries *queries);
