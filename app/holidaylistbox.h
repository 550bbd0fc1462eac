#pragma once

// A list box whose items flow top to bottom and then into the next column, as the main
// window's holiday list shows the year's entries. TopIndex is the first item of the first
// visible column; a horizontal scroll bar moves by whole columns.

#include <QFrame>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QVector>

#include <functional>

class QScrollBar;

class THolidayListBox : public QFrame {
    Q_OBJECT
public:
    struct TItem {
        QString Text;
        int64_t Object = 0;  // the listed day's serial
    };

    explicit THolidayListBox(QWidget *parent = nullptr);

    // The text of the item at an index, asked for only when the item is painted or read.
    using TItemText = std::function<QString(int index)>;

    void Clear();
    // Replaces every item at once: their days, and what makes their texts. A year of many
    // thousand entries shows a few dozen; only those are made.
    void SetItems(QVector<int64_t> objects, TItemText text);
    int Count() const { return FObjects.size(); }
    TItem Item(int index) const { return TItem{Text(index), FObjects[index]}; }
    int64_t Object(int index) const { return FObjects[index]; }
    QString Text(int index) const;

    int Columns() const { return FColumns; }
    void SetColumns(int columns);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    // Rows of one column: client height div item height (at least 1).
    int Rows() const;

    int ItemIndex() const { return FItemIndex; }  // -1: none selected
    void SetItemIndex(int index);
    // The selection as it was before the last mouse press or key moved it.
    int IndexBeforePress() const { return FIndexBefore; }
    // Scrolls so that the item is visible, by whole columns and only when it is not.
    void MakeVisible(int index);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int index);
    // The item at a point of the widget, only existing items; -1 elsewhere.
    int ItemAtPos(const QPoint &pos) const;
    QRect ItemRect(int index) const;  // widget coordinates; empty when not visible

signals:
    // A mouse button went down in the list (after the selection followed it). Enter on the
    // selected entry comes as a Ctrl+click on it.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);
    // A key moved the selection to this item, which is visible now.
    void KeySelect(int index);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // The text as painted into its cell. Where the column is too narrow the name is shortened,
    // never the date after its ":  ".
    QString ShownText(int index) const;

private:
    QRect ClientRect() const;
    void UpdateScrollBar();
    void Invalidate();

    // An item's text once made, and its shortened form laid out for the room it was
    // shortened for.
    struct TMadeText {
        QString Text;
        QString Shown;
        int Room = -1;
        QStaticText LaidOut;
    };
    const TMadeText &Made(int index) const;

    QVector<int64_t> FObjects;
    TItemText FText;
    mutable QHash<int, TMadeText> FMade;
    mutable QFont FMadeFont;  // the font the shortened texts were measured in
    int FColumns = 3;
    int FItemHeight = 14;
    int FItemIndex = -1;
    int FIndexBefore = -1;
    int FTopIndex = 0;
    QScrollBar *FScrollBar = nullptr;
    bool FSyncing = false;
};
