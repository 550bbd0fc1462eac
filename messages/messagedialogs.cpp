#include "messages/messagedialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>

int ScaleToMonitor(int n, int dpi)
{
    // MulDiv rounds half away from zero.
    const long long p = static_cast<long long>(n) * dpi;
    const long long q = p >= 0 ? (p + 48) / 96 : -((-p + 48) / 96);
    return static_cast<int>(std::clamp<long long>(q, INT_MIN, INT_MAX));
}

int ScaleToMonitor(int n, const QScreen *monitor)
{
    const int dpi = monitor ? qRound(monitor->logicalDotsPerInch()) : 96;
    return ScaleToMonitor(n, dpi);
}

void FitToWorkArea(int &x, int &y, int height, int width, const QRect &workArea, int dpi)
{
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    if (x + width > right)
        x = right - width - ScaleToMonitor(20, dpi);
    if (x < workArea.left())
        x = workArea.left() + ScaleToMonitor(20, dpi);
    if (y + height > bottom)
        y = bottom - height - ScaleToMonitor(30, dpi);
    if (y < workArea.top())
        y = workArea.top() + ScaleToMonitor(20, dpi);
}

QScreen *MonitorFromPoint(const QPoint &point)
{
    QScreen *best = QGuiApplication::primaryScreen();
    long long bestDistance = LLONG_MAX;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        if (g.contains(point))
            return s;
        const long long dx = point.x() < g.left() ? g.left() - point.x() : qMax(0, point.x() - g.right());
        const long long dy = point.y() < g.top() ? g.top() - point.y() : qMax(0, point.y() - g.bottom());
        const long long d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

QMargins WindowFrame(QWidget *w)
{
    if (const QWindow *handle = w->windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull())
            return m;
    }
    return QMargins(4, 30, 4, 4);
}

void PlaceInsideWorkArea(QWidget *w, const QRect &around)
{
    QScreen *s = QGuiApplication::screenAt(around.center());
    if (!s)
        s = MonitorFromPoint(around.center());
    if (!s)
        return;
    w->ensurePolished();
    const QRect work = s->availableGeometry();
    const QMargins frame = WindowFrame(w);
    QSize size = w->size();
    if (w->minimumSize() != w->maximumSize()) {
        const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
        size = size.boundedTo(work.size().shrunkBy(frame)).expandedTo(least);
        w->resize(size);
    }
    const QSize outer = size.grownBy(frame);
    const int x = around.center().x() - outer.width() / 2;
    const int y = around.center().y() - outer.height() / 2;
    w->move(std::clamp(x, work.left(), std::max(work.left(), work.left() + work.width() - outer.width())),
            std::clamp(y, work.top(), std::max(work.top(), work.top() + work.height() - outer.height())));
}

void FitToWorkArea(int &x, int &y, int height, int width)
{
    const QScreen *s = MonitorFromPoint(QPoint(x, y));
    if (!s)
        return;
    FitToWorkArea(x, y, height, width, s->availableGeometry(), qRound(s->logicalDotsPerInch()));
}

namespace {

QWidget *MainForm()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmTarnevik"))
            return w;
    return nullptr;
}

QWidget *OwnerFor(TDefaultMonitor monitor)
{
    switch (monitor) {
    case dmActiveForm:
        if (QWidget *w = QApplication::activeModalWidget())
            return w;
        if (QWidget *w = QApplication::activeWindow())
            return w;
        return MainForm();
    case dmMainForm:
        return MainForm();
    case dmDesktop:
    case dmPrimary:
        break;
    }
    return nullptr;
}

QScreen *ScreenFor(TDefaultMonitor monitor, QWidget *owner)
{
    if (owner && owner->screen())
        return owner->screen();
    if (monitor == dmDesktop) {
        if (QScreen *s = MonitorFromPoint(QCursor::pos()))
            return s;
    }
    return QGuiApplication::primaryScreen();
}

// The outer size of a window that may not be shown yet: its size with the frame the window
// system draws around it, where that is known before showing.
QSize OuterSize(QWidget *w)
{
    if (w->isVisible())
        return w->frameSize();
    w->winId();
    return w->size().grownBy(WindowFrame(w));
}

void CentreOn(QWidget *w, const QRect &area)
{
    const QSize size = OuterSize(w);
    w->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

// Sizes the form for its contents; true when it is to be placed at the point, false when it
// was centred because the point has a negative coordinate.
bool PrepareForm(QWidget *form, const QPoint &position)
{
    form->ensurePolished();
    if (form->layout())
        form->adjustSize();
    if (position.x() >= 0 && position.y() >= 0)
        return true;
    QWidget *main = MainForm();
    if (main && main != form && main->isVisible())
        CentreOn(form, main->frameGeometry());
    else if (QScreen *s = QGuiApplication::primaryScreen())
        CentreOn(form, s->availableGeometry());
    return false;
}

}  // namespace

void PlaceFormAt(QWidget *form, const QPoint &position, bool above, const QRect &workArea, int dpi)
{
    if (!form || !PrepareForm(form, position))
        return;
    const QSize size = OuterSize(form);
    int x = position.x();
    int y = above ? position.y() - size.height() : position.y();
    FitToWorkArea(x, y, size.height(), size.width(), workArea, dpi);
    form->move(x, y);
}

void PlaceFormAt(QWidget *form, const QPoint &position, bool above)
{
    if (!form || !PrepareForm(form, position))
        return;
    const QSize size = OuterSize(form);
    int x = position.x();
    int y = above ? position.y() - size.height() : position.y();
    FitToWorkArea(x, y, size.height(), size.width());
    form->move(x, y);
}

QString MessageCaption(TMsgDlgType kind)
{
    switch (kind) {
    case mtConfirmation:
        return QStringLiteral("Bestätigen");
    case mtInformation:
        return QStringLiteral("Informationen");
    case mtError:
        break;
    }
    return QStringLiteral("Fehler");
}

void GermanButtonTexts(QDialogButtonBox *box)
{
    if (!box)
        return;
    const struct {
        QDialogButtonBox::StandardButton Button;
        const char *Text;
    } texts[] = {{QDialogButtonBox::Yes, "&Ja"},          {QDialogButtonBox::No, "&Nein"},
                 {QDialogButtonBox::Ok, "OK"},            {QDialogButtonBox::Cancel, "Abbrechen"},
                 {QDialogButtonBox::Close, "Schließen"}, {QDialogButtonBox::Apply, "Übernehmen"}};
    for (const auto &t : texts)
        if (QPushButton *b = box->button(t.Button))
            b->setText(QString::fromUtf8(t.Text));
}

void GermanButtonTexts(QMessageBox *box)
{
    if (!box)
        return;
    const struct {
        QMessageBox::StandardButton Button;
        const char *Text;
    } texts[] = {{QMessageBox::Yes, "&Ja"}, {QMessageBox::No, "&Nein"}, {QMessageBox::Ok, "OK"},
                 {QMessageBox::Cancel, "Abbrechen"}};
    for (const auto &t : texts)
        if (QAbstractButton *b = box->button(t.Button))
            b->setText(QString::fromUtf8(t.Text));
}

namespace {

// Qt sizes a message box for its text only as it shows; this box is placed from then on.
// A text taller than the work area (a long list of changes) scrolls inside it, so that the
// box and its buttons stay on the screen, and the box is kept inside the work area.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QRect Work;        // the work area it opens on
    bool Centred = true;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        if (event->spontaneous() || Work.isEmpty())
            return;
        const QMargins frame = WindowFrame(this);
        const int over = height() + frame.top() + frame.bottom() - Work.height();
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *grid = qobject_cast<QGridLayout *>(layout());
        if (over > 0 && label && grid && !findChild<QScrollArea *>(QStringLiteral("MessageScroll"))) {
            auto *scroll = new QScrollArea(this);
            scroll->setObjectName(QStringLiteral("MessageScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidgetResizable(true);
            const QSize text = label->size();
            // A gap below the box as the other boxes keep.
            const int cut = over + ScaleToMonitor(30, screen());
            const int bar = scroll->verticalScrollBar()->sizeHint().width();
            delete grid->replaceWidget(label, scroll);
            scroll->setWidget(label);
            scroll->setFixedSize(text.width() + bar, std::max(3 * label->fontMetrics().height(), text.height() - cut));
            scroll->show();
            setFixedSize(width() + bar, height() - (text.height() - scroll->height()));
        }
        if (Centred) {
            PlaceInsideWorkArea(this, Work);
        } else {
            int x = pos().x(), y = pos().y();
            const QSize outer = size().grownBy(frame);
            FitToWorkArea(x, y, outer.height(), outer.width(), Work, qRound(screen()->logicalDotsPerInch()));
            move(x, y);
        }
    }
};

// Name, German buttons, title and place of a box, before it is shown.
void SetUpBox(TMessageBox &box, const QString &title, TDefaultMonitor defaultMonitor, const QPoint &position,
              QWidget *owner, QMessageBox::StandardButton defaultButton)
{
    box.setObjectName(QStringLiteral("MessageDialog"));
    GermanButtonTexts(&box);
    box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!title.isEmpty()) {
        box.setWindowTitle(title);
        // The caption must not be cut: the box is at least as wide as its title and some room.
        const int need = QFontMetrics(box.font()).horizontalAdvance(title) + 50;
        if (box.sizeHint().width() < need)
            box.setMinimumWidth(need);
    }
    box.ensurePolished();
    box.adjustSize();
    if (position.x() < 0 && position.y() < 0) {
        if (QScreen *s = ScreenFor(defaultMonitor, owner)) {
            box.setScreen(s);
            box.Work = s->availableGeometry();
            CentreOn(&box, s->availableGeometry());
        }
    } else {
        int x = position.x();
        int y = position.y();
        const QSize size = OuterSize(&box);
        FitToWorkArea(x, y, size.height(), size.width());
        box.move(x, y);
        box.Centred = false;
        if (const QScreen *s = MonitorFromPoint(position))
            box.Work = s->availableGeometry();
    }
}

const QMessageBox::Icon BoxIcons[] = {QMessageBox::Question, QMessageBox::Information, QMessageBox::Critical};

QMessageBox::StandardButton ShowBox(const QString &title, const QString &msg, TMsgDlgType kind,
                                    TDefaultMonitor defaultMonitor, const QPoint &position,
                                    TMsgDlgButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QWidget *owner = OwnerFor(defaultMonitor);
    TMessageBox box(BoxIcons[kind], MessageCaption(kind), msg,
                    buttons == mbOK ? QMessageBox::Ok : (QMessageBox::Yes | QMessageBox::No), owner);
    SetUpBox(box, title, defaultMonitor, position, owner, defaultButton);
    const int result = box.exec();
    return static_cast<QMessageBox::StandardButton>(result);
}

}  // namespace

QMessageBox::StandardButton MessageDialogAt(const QString &title, const QString &msg, TMsgDlgType kind,
                                            TDefaultMonitor defaultMonitor, const QPoint &position,
                                            TMsgDlgButtons buttons)
{
    return ShowBox(title, msg, kind, defaultMonitor, position, buttons,
                   buttons == mbOK ? QMessageBox::Ok : QMessageBox::Yes);
}

bool ConfirmDialogAt(const QPoint &position, const QString &title, const QString &msg,
                     TDefaultMonitor defaultMonitor)
{
    return MessageDialogAt(title, msg, mtConfirmation, defaultMonitor, position, mbYesNo) == QMessageBox::Yes;
}

bool ConfirmDialog(const QString &title, const QString &msg, TDefaultMonitor defaultMonitor)
{
    return ConfirmDialogAt(NoPosition, title, msg, defaultMonitor);
}

bool ConfirmDialogDefault(const QString &msg, QMessageBox::StandardButton defaultButton,
                          TDefaultMonitor defaultMonitor)
{
    if (defaultButton != QMessageBox::No)
        defaultButton = QMessageBox::Yes;
    return ShowBox(QString(), msg, mtConfirmation, defaultMonitor, NoPosition, mbYesNo, defaultButton)
           == QMessageBox::Yes;
}

QMessageBox::StandardButton InfoDialogAt(const QPoint &position, const QString &title, const QString &msg,
                                         TDefaultMonitor defaultMonitor)
{
    return MessageDialogAt(title, msg, mtInformation, defaultMonitor, position, mbOK);
}

QMessageBox::StandardButton InfoDialog(const QString &title, const QString &msg, TDefaultMonitor defaultMonitor)
{
    return InfoDialogAt(NoPosition, title, msg, defaultMonitor);
}

QMessageBox *InfoBoxModeless(const QString &title, const QString &msg, TDefaultMonitor defaultMonitor)
{
    QWidget *owner = OwnerFor(defaultMonitor);
    auto *box = new TMessageBox(QMessageBox::Information, MessageCaption(mtInformation), msg, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    SetUpBox(*box, title, defaultMonitor, NoPosition, owner, QMessageBox::Ok);
    box->show();
    return box;
}

QMessageBox::StandardButton ErrorDialog(const QString &msg, TDefaultMonitor defaultMonitor)
{
    return MessageDialogAt(QString(), msg, mtError, defaultMonitor, NoPosition, mbOK);
}
