#pragma once

// The settings dialog's page "Veröffentlichen": the CalDAV collection, the user and the
// password, the groups and years published, "Verbindung prüfen" and "Jetzt veröffentlichen"
// with the answer of the server.

#include "core/publishsettings.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class THolidayCalendar;
class TPublisher;

class TPublishPage : public QWidget {
    Q_OBJECT
public:
    explicit TPublishPage(QWidget *parent = nullptr);

    // The window's publisher; without one the page only edits the settings.
    void SetPublisher(TPublisher *publisher);
    // The calendar "Jetzt veröffentlichen" publishes (the settings dialog's working copy).
    void SetCalendar(const THolidayCalendar *calendar) { FCalendar = calendar; }

    void Load(const TPublishSettings &settings);
    TPublishSettings Settings() const;
    // On OK: a typed password goes to the keyring (or is kept for the session, and the user
    // is told why). False with why set when the address cannot be used.
    bool Validate(QString &why) const;
    void KeepPassword();

public slots:
    void btnCheckConnectionClick();
    void btnPublishNowClick();

private:
    void ShowStatus(const QString &text);

    TPublisher *FPublisher = nullptr;
    const THolidayCalendar *FCalendar = nullptr;
    TPublishSettings FLoaded;

    // Controls; tests find them by these object names.
    QLineEdit *edCalDavUrl = nullptr;
    QLineEdit *edCalDavUser = nullptr;
    QLineEdit *edCalDavPassword = nullptr;
    QCheckBox *cbPublishHolidays = nullptr;
    QCheckBox *cbPublishOther = nullptr;
    QCheckBox *cbPublishPrivate = nullptr;
    QCheckBox *cbPublishHidden = nullptr;
    QCheckBox *cbPublishSubscriptions = nullptr;
    QSpinBox *edYearsBack = nullptr;
    QSpinBox *edYearsAhead = nullptr;
    QPushButton *btnCheckConnection = nullptr;
    QPushButton *btnPublishNow = nullptr;
    QLabel *laPublishStatus = nullptr;
};
