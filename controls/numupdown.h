#pragma once

// Two stacked arrow buttons that step the value of the numeric edit beside them.

#include <QPointer>
#include <QWidget>

class TCustomNumEdit;

enum TUDAlignButton : uint8_t { udLeft, udRight };
enum TUDButtonState : uint8_t { bsUp, bsDown };

class TNumUpDown : public QWidget {
    Q_OBJECT

public:
    explicit TNumUpDown(QWidget *parent = nullptr);

    TCustomNumEdit *Associate() const { return FAssociate; }
    // Attaches the buttons to a TCustomNumEdit with the same parent (anything else leaves
    // them unattached) and places them beside it: width 16, the edit's top and height. They
    // follow the edit when it moves or resizes. Throws EMessageError
    // "<edit> ist bereits mit <up/down> verknüpft" (object names) when another TNumUpDown on
    // this parent steps that control already; the buttons then keep their associate.
    void SetAssociate(QWidget *Control);
    // Step per click (1).
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }
    // The side of the edit on which the buttons sit (udRight).
    TUDAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton value);
    // Reachable with Tab (off).
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus); }

    TUDButtonState UpState() const { return FUpState; }
    TUDButtonState DownState() const { return FDownState; }
    // The halves share one pixel row in the middle.
    QRect UpRect() const;
    QRect DownRect() const;

    QSize sizeHint() const override { return {16, 21}; }

signals:
    // After each step, whether or not an associate is attached.
    void UpClick();
    void DownClick();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Step(bool up);
    void PlaceBesideAssociate();
    void DrawHalf(QPainter &p, const QRect &r, bool up, bool pressed);

    QPointer<TCustomNumEdit> FAssociate;
    // The same object, for comparing with the watched one without a downcast: the filter also
    // sees the events an edit gets while it is destroyed, when it is no TCustomNumEdit any more.
    const QObject *FWatched = nullptr;
    int FIncrement = 1;
    TUDAlignButton FAlignButton = udRight;
    TUDButtonState FUpState = bsUp;
    TUDButtonState FDownState = bsUp;
};
