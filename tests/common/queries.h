#pragma once

// Answers to the program's questions to the user and the desktop (dialogs/userqueries.h) as a
// test gives them; a question the test did not answer goes to the real dialog, which the test
// may then drive itself. TestQueries() puts itself in at its first use.

#include "dialogs/userqueries.h"

#include <functional>

class TTestQueries : public TUserQueries {
public:
    using TFileAnswer = std::function<QString(QWidget *parent, const QString &title, const QString &folder)>;
    TFileAnswer OnOpenFile, OnSaveFile;
    std::function<bool(QWidget *parent, QString &name, double &lat, double &lon, QByteArray &zone)> OnLocality;
    std::function<bool(QWidget *parent, const QString &caption, const QString &prompt, QString &value)> OnInput;
    std::function<QTimeZone()> OnSystemZone;
    std::function<bool()> OnTrayAvailable;

    TTestQueries() : FBefore(SetUserQueries(this)) {}
    ~TTestQueries() override { SetUserQueries(FBefore); }
    TTestQueries(const TTestQueries &) = delete;
    TTestQueries &operator=(const TTestQueries &) = delete;

    // Forgets every answer: no test leaves one behind for the next.
    void Reset()
    {
        OnOpenFile = OnSaveFile = nullptr;
        OnLocality = nullptr;
        OnInput = nullptr;
        OnSystemZone = nullptr;
        OnTrayAvailable = nullptr;
    }

    QString OpenFile(QWidget *parent, const QString &title, const QString &folder) override
    {
        return OnOpenFile ? OnOpenFile(parent, title, folder) : TUserQueries::OpenFile(parent, title, folder);
    }
    QString SaveFile(QWidget *parent, const QString &title, const QString &folder) override
    {
        return OnSaveFile ? OnSaveFile(parent, title, folder) : TUserQueries::SaveFile(parent, title, folder);
    }
    bool Locality(QWidget *parent, QString &name, double &lat, double &lon, QByteArray &zone) override
    {
        return OnLocality ? OnLocality(parent, name, lat, lon, zone) : TUserQueries::Locality(parent, name, lat, lon, zone);
    }
    bool Input(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override
    {
        return OnInput ? OnInput(parent, caption, prompt, value) : TUserQueries::Input(parent, caption, prompt, value);
    }
    QTimeZone SystemZone() override { return OnSystemZone ? OnSystemZone() : TUserQueries::SystemZone(); }
    bool TrayAvailable() override { return OnTrayAvailable ? OnTrayAvailable() : TUserQueries::TrayAvailable(); }

private:
    TUserQueries *FBefore;
};

inline TTestQueries &TestQueries()
{
    static TTestQueries queries;
    return queries;
}
