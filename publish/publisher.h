#pragma once

// Publishing while the window runs: on demand, a little while after the settings or rules
// changed, once a day, and at close; in the background, one run at a time. The password comes
// from the keyring; where there is none, the user is asked once a session and told why.

#include "core/publishsettings.h"
#include "publish/caldavclient.h"

#include <QObject>
#include <QTimer>

#include <functional>

class THolidayCalendar;

class TPublisher : public QObject {
    Q_OBJECT
public:
    // calendar: the window's, read when a run starts.
    explicit TPublisher(const THolidayCalendar *calendar, QObject *parent = nullptr);

    // Asks the user for the password, saying why; empty on Cancel.
    using TPasswordQuery = std::function<QString(const QString &why)>;
    void SetPasswordQuery(TPasswordQuery query) { FPasswordQuery = std::move(query); }

    const TPublishSettings &Settings() const { return FSettings; }
    // New settings; a change of them publishes soon (not the settings read at start).
    void SetSettings(const TPublishSettings &settings, bool publishSoon = true);
    // Keeps the password of the settings' account: in the keyring, else for this session only
    // (then false, with why saying so).
    bool KeepPassword(const TPublishSettings &settings, const QString &password, QString &why);
    // Whether a password is known without asking (keyring or this session).
    bool HasPassword(const TPublishSettings &settings);

    // The rules changed: publish in a little while (changes in a row make one run).
    void Changed();
    // Publishes now with these settings and this calendar (the settings dialog's).
    void PublishNow(const TPublishSettings &settings, const THolidayCalendar &calendar, const QString &password = {});
    // Asks the server about the collection; checked answers.
    void Check(const TPublishSettings &settings, const QString &password);
    // At close: publishes what changed since the last run, waiting at most timeout ms.
    void PublishAndWait(int timeout);

    bool Busy() const { return FClient.Busy(); }
    // The last run's result ("12 neu, 3 geändert, 1 entfernt" or the error); empty before.
    const QString &LastResult() const { return FLastResult; }

signals:
    void progress(int done, int total);
    void finished(const TPublishResult &result);
    void checked(bool ok, const QString &text);

private:
    // mayAsk: whether the user may be asked (not at close, when nobody may be there to answer).
    bool Password(const TPublishSettings &settings, const QString &given, bool mayAsk, TCalDavLogin &login,
                  QString &error);
    void Run(const TPublishSettings &settings, const THolidayCalendar &calendar, const QString &password,
             bool mayAsk = true);
    void RunScheduled();

    const THolidayCalendar *FCalendar;
    TPublishSettings FSettings;
    TCalDavClient FClient;
    TPasswordQuery FPasswordQuery;
    QString FSessionAccount;   // the account whose password this session keeps
    QString FSessionPassword;
    QString FLastResult;
    QTimer FSoon;
    QTimer FDaily;
    bool FDirty = false;       // changed since the last run that went through
    bool FAgain = false;       // a run was asked for while one was running
};
