#pragma once

// One running instance per user: a local socket that only this user can reach. A second
// start sends the activation command and ends; the first shows its window.

#include <QObject>
#include <QString>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket (and its lock file) lives in $XDG_RUNTIME_DIR, else in a folder of this user's
    // alone (mode 0700, owner checked) in the temporary folder, else in one in the user's cache
    // folder; its name carries the user id. Empty when there is no such folder.
    static QString ServerName();

    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the first instance and now listens. False when another one
    // runs; it has then been sent the activation command.
    bool Start();

signals:
    void activationRequested();

private:
    void OnNewConnection();
    QLocalServer *FServer = nullptr;
};
