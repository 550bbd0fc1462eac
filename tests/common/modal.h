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

// Calls act with the topmost modal widget once one of type T is up. Gives up after 10 s.
template <class T>
void WhenModal(std::function<void(T *)> act)
{
    QElapsedTimer started;
    started.start();
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, started] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool up = w && w->isVisible();
        if (up || started.elapsed() >= 10000) {
            poll->stop();
            poll->deleteLater();
        }
        if (up)
            act(w);
    });
    poll->start();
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
