#pragma once

// Shared by the tests of modal dialogs and message boxes: code that runs inside a dialog's
// own event loop, found by polling, so it works from a nested modal loop as well.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// Calls act with the topmost modal widget once one of type T is up, while the returned guard
// lives: a poll left over from a test whose dialog never came must not act on the next test's
// dialog. Ran() tells whether act was called; a test checks it after the dialog's loop, for
// a check inside act proves nothing when act never ran. Without a dialog within the time the
// poll gives up and says so.
template <class T>
class TWhenModal {
public:
    explicit TWhenModal(std::function<void(T *)> act, int timeoutMs = 10000)
    {
        FStarted.start();
        FPoll.setInterval(10);
        QObject::connect(&FPoll, &QTimer::timeout, [this, act, timeoutMs] {
            auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
            if (w && w->isVisible()) {
                FPoll.stop();
                FRan = true;
                act(w);
            } else if (FStarted.elapsed() >= timeoutMs) {
                FPoll.stop();
                qWarning("WhenModal: no %s came up within %d ms", T::staticMetaObject.className(), timeoutMs);
            }
        });
        FPoll.start();
    }
    TWhenModal(const TWhenModal &) = delete;
    TWhenModal &operator=(const TWhenModal &) = delete;

    bool Ran() const { return FRan; }

private:
    QElapsedTimer FStarted;
    QTimer FPoll;
    bool FRan = false;
};

template <class T>
[[nodiscard]] TWhenModal<T> WhenModal(std::function<void(T *)> act)
{
    return TWhenModal<T>(std::move(act));
}

// Answers every message box that opens while it lives with the given button (OK where the
// box has no such button) and keeps the boxes' texts.
class TBoxAnswerer : public QObject {
public:
    explicit TBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Yes) : FAnswer(answer)
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            Texts << box->text();
            QAbstractButton *b = box->button(FAnswer);
            if (!b)
                b = box->button(QMessageBox::Ok);
            b->click();
        });
        FTimer.start();
    }
    QStringList Texts;

private:
    QMessageBox::StandardButton FAnswer;
    QTimer FTimer;
};
