/*
 * Draws a narrow widget split into an upper and a lower arrow button, and turns left clicks or the
 * plus and minus keys into steps of an attached numeric edit. Attaching installs an event filter
 * on the edit, so that its moves and resizes bring the buttons back beside it. A left press marks
 * one half as down, and the release decides whether a step follows. A step changes the edit first
 * and emits the matching signal afterwards. Painting reads the same half rectangles and press
 * states that the mouse handlers use.
 */
#include "controls/numupdown.h"

#include "controls/numedit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {
constexpr int ButtonWidth = 16;
}

TNumUpDown::TNumUpDown(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(ButtonWidth, 21);
}

QRect TNumUpDown::UpRect() const
{
    // At height 21 this covers rows 0 to 10 and DownRect() rows 10 to 20, so both frames draw
    // their border on row 10.
    return QRect(0, 0, width(), height() / 2 + 1);
}

QRect TNumUpDown::DownRect() const
{
    return QRect(0, height() / 2, width(), height() - height() / 2);
}

void TNumUpDown::SetAssociate(QWidget *Control)
{
    // Checked before any field changes, so that a throw leaves the present attachment and its
    // event filter in place.
    if (Control && parentWidget()) {
        const auto siblings = parentWidget()->findChildren<TNumUpDown *>(Qt::FindDirectChildrenOnly);
        for (const TNumUpDown *other : siblings)
            if (other != this && other->FWatched == Control)
                throw EMessageError(QStringLiteral("%1 ist bereits mit %2 verknüpft")
                                        .arg(Control->objectName(), other->objectName()));
    }
    if (FAssociate)
        FAssociate->removeEventFilter(this);
    FAssociate = nullptr;
    FWatched = nullptr;
    // geometry() and setGeometry() both count from the parent, so PlaceBesideAssociate() needs the
    // two widgets under the same one.
    if (Control && Control->parentWidget() == parentWidget()) {
        FAssociate = qobject_cast<TCustomNumEdit *>(Control);
        if (FAssociate) {
            FWatched = Control;
            FAssociate->installEventFilter(this);
            PlaceBesideAssociate();
        }
    }
}

void TNumUpDown::SetAlignButton(TUDAlignButton value)
{
    FAlignButton = value;
    PlaceBesideAssociate();
}

void TNumUpDown::PlaceBesideAssociate()
{
    if (!FAssociate)
        return;
    const QRect r = FAssociate->geometry();
    // For an edit at x 100 that is 80 wide, left is 180 with udRight and 84 with udLeft.
    const int left = FAlignButton == udRight ? r.x() + r.width() : r.x() - ButtonWidth;
    setGeometry(left, r.y(), ButtonWidth, r.height());
    update();
}

bool TNumUpDown::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == FWatched && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        PlaceBesideAssociate();
    return QWidget::eventFilter(watched, e);
}

void TNumUpDown::Step(bool up)
{
    if (FAssociate)
        FAssociate->IncrementValue(up ? FIncrement : -FIncrement);
    if (up)
        emit UpClick();
    else
        emit DownClick();
}

void TNumUpDown::DrawHalf(QPainter &p, const QRect &r, bool up, bool pressed)
{
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = r;
    // The focus mark is dropped here because paintEvent() draws one focus rectangle around both
    // halves.
    button.state &= ~QStyle::State_HasFocus;
    button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p, this);

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.state &= ~QStyle::State_HasFocus;
    const int shift = pressed ? 1 : 0;
    // Shifting all four edges by the same amount moves a pressed arrow one pixel right and down
    // without resizing it.
    arrow.rect = r.adjusted(3 + shift, 2 + shift, -3 + shift, -2 + shift);
    style()->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &p, this);

    p.setPen(isEnabled() ? palette().color(QPalette::Dark)
                         : palette().color(QPalette::Disabled, QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void TNumUpDown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawHalf(p, UpRect(), true, FUpState == bsDown);
    DrawHalf(p, DownRect(), false, FDownState == bsDown);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TNumUpDown::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    // The shared middle row counts as the upper half, here and on release.
    if (UpRect().contains(e->position().toPoint()))
        FUpState = bsDown;
    else
        FDownState = bsDown;
    update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    // Only the half that was pressed steps; a press moved to the other half is a cancel.
    if (UpRect().contains(e->position().toPoint())) {
        if (FUpState == bsDown)
            Step(true);
    } else if (FDownState == bsDown) {
        Step(false);
    }
    // Cleared after Step(), so a slot called directly by UpClick or DownClick still reads the
    // pressed state.
    FUpState = bsUp;
    FDownState = bsUp;
    update();
}

void TNumUpDown::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Plus)
        Step(true);
    else if (e->key() == Qt::Key_Minus)
        Step(false);
    else
        QWidget::keyPressEvent(e);
}

void TNumUpDown::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    update();
}

void TNumUpDown::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    update();
}

void TNumUpDown::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}
