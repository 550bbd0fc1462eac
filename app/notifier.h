#pragma once

// The desktop's notification service (org.freedesktop.Notifications on the session bus): one
// notification per reminder day, with the program's icon and a default action that hands the
// day back.

#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

class TNotificationsProxy;

class TNotifier : public QObject {
    Q_OBJECT
public:
    explicit TNotifier(QObject *parent = nullptr);
    ~TNotifier() override;

    // Shows one notification; false when no service runs or it refused the call, so that the
    // caller shows the reminder another way. day (whole days) comes back through Opened.
    bool Notify(const QString &summary, const QString &body, int64_t day);

signals:
    // The user chose a notification's default action (clicked it).
    void Opened(int64_t day);

private:
    TNotificationsProxy *FProxy = nullptr;
    QHash<uint, int64_t> FDays;  // notification id -> its day, while it is open
};
