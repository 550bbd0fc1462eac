#pragma once

// One running instance per user: a local socket that only this user can reach. A second
// start sends the activation command and ends; the first shows its window.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket (and its lock file) lives in $XDG_RUNTIME_DIR when that is this user's and no one
    // else may write in it, else in a folder of this user's
    // alone (mode 0700, owner checked) in the temporary folder, else in one in the user's cache
    // folder; its name carries the user id. Empty when there is no such folder.
    static QString ServerName();

    explicit TSingleInstance(QObject *parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the first instance and now listens. False when another one
    // runs; it has then been sent the activation command.
    // A token (Wayland's xdg-activation, from XDG_ACTIVATION_TOKEN) goes with the command, so
    // that the first instance may raise its window; the compositor refuses it otherwise.
    // items: files and addresses to open (an iCalendar file, a webcal: link), handed to the
    // first instance before it is activated.
    bool Start(const QByteArray &token = QByteArray(), const QStringList &items = {});
    // Printable ASCII without spaces, at most 512 characters.
    static bool IsActivationToken(const QByteArray &token);
    // At most 4096 bytes of UTF-8 without control characters; at most 32 a start.
    static bool IsOpenItem(const QString &item);
    static constexpr int MaxOpenItems = 32;

signals:
    // token: empty when the second start had none.
    void activationRequested(const QByteArray &token);
    // Before activationRequested, when the second start named files or addresses.
    void openRequested(const QStringList &items);

private:
    void OnNewConnection();
    QLocalServer *FServer = nullptr;
};
