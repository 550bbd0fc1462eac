#pragma once

// The password of a CalDAV account in the desktop's keyring (the Secret Service through
// QtKeychain), never in a file of the program's. Each call waits for the keyring's answer.

#include <QString>

namespace keyring {

enum TResult {
    krOk,
    krNotFound,    // the keyring works but holds no password for the account
    krUnavailable, // no keyring answers (or it refused); error says why
};

// The account under which a collection's password is kept.
QString Account(const QString &url, const QString &user);

TResult ReadPassword(const QString &account, QString &password, QString &error);
TResult WritePassword(const QString &account, const QString &password, QString &error);

}  // namespace keyring
