#include "app/holidaylistbox.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

THolidayListBox::THolidayListBox(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    FScrollBar = new QScrollBar(Qt::Horizontal, this);
    FScrollBar->hide();
    // The wheel pages by whole columns in the owner, also over the bar.
    FScrollBar->installEventFilter(this);
    connect(FScrollBar, &QScrollBar::valueChanged, this, [this](int column) {
        if (!FSyncing)
            SetTopIndex(column * Rows());
    });
}

void THolidayListBox::Invalidate()
{
    // The bar first: marked after the list, it would be painted once with the list and once
    // on its own.
    FScrollBar->update();
    update();
}

void THolidayListBox::Clear()
{
    SetItems({}, {});
}

void THolidayListBox::SetItems(QVector<int64_t> objects, TItemText text)
{
    FObjects = std::move(objects);
    FText = std::move(text);
    FMade.clear();
    FItemIndex = -1;
    FTopIndex = 0;
    UpdateScrollBar();
    Invalidate();
}

void THolidayListBox::SetColumns(int columns)
{
    FColumns = std::max(1, columns);
    UpdateScrollBar();
    Invalidate();
}

void THolidayListBox::SetItemHeight(int height)
{
    FItemHeight = std::max(1, height);
    UpdateScrollBar();
    Invalidate();
}

QRect THolidayListBox::ClientRect() const
{
    QRect r = contentsRect();
    // Hidden, not invisible: the bar of a window still waiting in the tray counts too.
    if (!FScrollBar->isHidden())
        r.setBottom(FScrollBar->geometry().top() - 1);
    return r;
}

int THolidayListBox::Rows() const
{
    return std::max(1, ClientRect().height() / FItemHeight);
}

void THolidayListBox::SetItemIndex(int index)
{
    FItemIndex = index >= 0 && index < FObjects.size() ? index : -1;
    Invalidate();
}

void THolidayListBox::MakeVisible(int index)
{
    if (index < 0 || index >= FObjects.size() || !ItemRect(index).isEmpty())
        return;
    const int rows = Rows();
    // Coming from the left the item becomes the first column, from the right the last.
    SetTopIndex(index < FTopIndex ? index : std::max(0, index - (FColumns - 1) * rows));
}

void THolidayListBox::SetTopIndex(int index)
{
    const int rows = Rows();
    const int last = FObjects.isEmpty() ? 0 : (FObjects.size() - 1) / rows * rows;
    FTopIndex = std::clamp(index / rows * rows, 0, last);
    FSyncing = true;
    FScrollBar->setValue(FTopIndex / rows);
    FSyncing = false;
    Invalidate();
}

QRect THolidayListBox::ItemRect(int index) const
{
    const QRect c = ClientRect();
    const int rows = Rows();
    if (index < FTopIndex || index >= FObjects.size())
        return QRect();
    const int column = (index - FTopIndex) / rows;
    if (column >= FColumns)
        return QRect();
    const int width = c.width() / FColumns;
    return QRect(c.left() + column * width, c.top() + (index - FTopIndex) % rows * FItemHeight, width, FItemHeight);
}

int THolidayListBox::ItemAtPos(const QPoint &pos) const
{
    const QRect c = ClientRect();
    if (!c.contains(pos))
        return -1;
    const int width = std::max(1, c.width() / FColumns);
    const int column = (pos.x() - c.left()) / width;
    const int row = (pos.y() - c.top()) / FItemHeight;
    if (column >= FColumns || row >= Rows())
        return -1;
    const int index = FTopIndex + column * Rows() + row;
    return index < FObjects.size() ? index : -1;
}

void THolidayListBox::UpdateScrollBar()
{
    const QRect c = contentsRect();
    const int h = FScrollBar->sizeHint().height();
    FScrollBar->setGeometry(c.left(), c.bottom() - h + 1, c.width(), h);
    // The bar is needed once the items fill more columns than are visible.
    const int rowsWithout = std::max(1, c.height() / FItemHeight);
    const bool needed = FObjects.size() > rowsWithout * FColumns;
    FScrollBar->setVisible(needed);
    const int rows = Rows();
    const int columns = (FObjects.size() + rows - 1) / rows;
    FSyncing = true;
    FScrollBar->setRange(0, std::max(0, columns - FColumns));
    FScrollBar->setPageStep(FColumns);
    FScrollBar->setValue(FTopIndex / rows);
    FSyncing = false;
}

void THolidayListBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // Scrolled through a long year the made texts would pile up; those in view are made again.
    if (FMade.size() > 4096)
        FMade.clear();
    QPainter p(this);
    const QRect c = ClientRect();
    p.fillRect(c, palette().base());
    p.setClipRect(c);
    const int rows = Rows();
    const int last = std::min<int>(FObjects.size(), FTopIndex + rows * FColumns);
    for (int i = FTopIndex; i < last; ++i) {
        const QRect r = ItemRect(i);
        const bool selected = i == FItemIndex;
        if (selected)
            p.fillRect(r, palette().highlight());
        p.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        // Laid out once, placed as drawText places a line centred in the cell, and cut at the
        // cell as drawText cuts a line larger than it.
        ShownText(i);
        const QStaticText &laidOut = FMade[i].LaidOut;
        const QRect room = r.adjusted(2, 0, -1, 0);
        const bool cut = laidOut.size().height() > room.height() || laidOut.size().width() > room.width();
        if (cut) {
            p.save();
            p.setClipRect(room, Qt::IntersectClip);
        }
        p.drawStaticText(QPointF(room.left(), room.top() + (room.height() - laidOut.size().height()) / 2), laidOut);
        if (cut)
            p.restore();
    }
    // With the keyboard here, the entry the keys start from is framed.
    if (hasFocus() && !FObjects.isEmpty()) {
        const int current = FItemIndex >= 0 ? FItemIndex : FTopIndex;
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = ItemRect(current);
        option.backgroundColor = current == FItemIndex ? palette().highlight().color() : palette().base().color();
        if (!option.rect.isEmpty())
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

const THolidayListBox::TMadeText &THolidayListBox::Made(int index) const
{
    auto found = FMade.find(index);
    if (found == FMade.end())
        found = FMade.insert(index, TMadeText{FText ? FText(index) : QString(), QString(), -1, QStaticText()});
    return *found;
}

QString THolidayListBox::Text(int index) const
{
    return Made(index).Text;
}

QString THolidayListBox::ShownText(int index) const
{
    const TMadeText &made = Made(index);
    const QFontMetrics fm = fontMetrics();
    const int room = ItemRect(index).width() - 3;
    if (FMadeFont != font()) {
        for (TMadeText &m : FMade)
            m.Room = -1;
        FMadeFont = font();
    }
    if (made.Room == room)
        return made.Shown;
    const QString &text = made.Text;
    QString shown = text;
    if (fm.horizontalAdvance(text) > room) {
        const qsizetype split = text.lastIndexOf(QStringLiteral(":  "));
        const QString date = split > 0 ? text.mid(split) : QString();
        const int left = room - fm.horizontalAdvance(date);
        // At least the name's first letter and the ellipsis, or the name is no help.
        if (split > 0 && left >= fm.horizontalAdvance(text.left(1) + QChar(0x2026)))
            shown = fm.elidedText(text.left(split), Qt::ElideRight, left) + date;
        else
            shown = fm.elidedText(text, Qt::ElideRight, room);
    }
    TMadeText &m = FMade[index];
    m.Shown = shown;
    m.Room = room;
    m.LaidOut = QStaticText(shown);
    m.LaidOut.setTextFormat(Qt::PlainText);
    m.LaidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    m.LaidOut.prepare(QTransform(), font());
    return shown;
}

bool THolidayListBox::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // An entry cut off at its column's edge loses its date: the tip shows it whole.
        auto *help = static_cast<QHelpEvent *>(event);
        const int i = ItemAtPos(help->pos());
        if (i >= 0 && ShownText(i) != Text(i))
            QToolTip::showText(help->globalPos(), Text(i), this, ItemRect(i));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The paging keys move the selection here, not the window's half year.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown || key->key() == Qt::Key_Home
                || key->key() == Qt::Key_End)) {
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

void THolidayListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & ~Qt::KeypadModifier || FObjects.isEmpty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    const int rows = Rows();
    const int last = FObjects.size() - 1;
    // Without a selection the first key picks the first visible entry.
    const auto step = [this](int by) { return FItemIndex >= 0 ? FItemIndex + by : FTopIndex; };
    int to;
    switch (event->key()) {
    case Qt::Key_Up: to = step(-1); break;
    case Qt::Key_Down: to = step(1); break;
    case Qt::Key_Left: to = step(-rows); break;
    case Qt::Key_Right: to = step(rows); break;
    case Qt::Key_PageUp: to = step(-rows * FColumns); break;
    case Qt::Key_PageDown: to = step(rows * FColumns); break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the selected entry as a Ctrl+click on it does.
        event->accept();
        if (FItemIndex >= 0) {
            MakeVisible(FItemIndex);
            FIndexBefore = -1;
            emit MouseDown(Qt::LeftButton, Qt::ControlModifier, ItemRect(FItemIndex).center());
        }
        return;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    to = std::clamp(to, 0, last);
    if (to == FItemIndex)
        return;
    FIndexBefore = FItemIndex;
    SetItemIndex(to);
    MakeVisible(to);
    emit KeySelect(to);
}

void THolidayListBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    UpdateScrollBar();
}

void THolidayListBox::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint pos = event->position().toPoint();
    FIndexBefore = FItemIndex;
    if (event->button() == Qt::LeftButton)
        SetItemIndex(ItemAtPos(pos));
    emit MouseDown(event->button(), event->modifiers(), pos);
}

bool THolidayListBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FScrollBar && event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void THolidayListBox::wheelEvent(QWheelEvent *event)
{
    // The owner pages the list; it decides what the wheel means over each of its parts.
    event->ignore();
}
