#include "dialogs/dialoglayout.h"

#include "controls/numedit.h"
#include "controls/numupdown.h"
#include "messages/messagedialogs.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCollator>
#include <QFileDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

QWidget *MakeRangeEdit(QWidget *parent, const QString &name, int min, int max, int chars, TRangeEdit **edit,
                       TNumUpDown **ud)
{
    auto *box = new QWidget(parent);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *e = new TRangeEdit(box);
    e->setObjectName(name);
    e->SetMinValue(min);
    e->SetMaxValue(max);
    e->SetValue(min);
    e->setAlignment(Qt::AlignRight);
    const QFontMetrics fm(e->font());
    e->setFixedWidth(fm.horizontalAdvance(QStringLiteral("0")) * (chars + 1) + 14);
    l->addWidget(e);
    if (ud) {
        auto *u = new TNumUpDown(box);
        u->setObjectName(QStringLiteral("ud") + name.mid(2));
        u->SetAssociate(e);
        l->addSpacing(16);  // the buttons place themselves beside the edit
        *ud = u;
    }
    *edit = e;
    return box;
}

void SetMinimumClientSize(QWidget *w, int width, int height)
{
    const QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    w->setProperty("tarnevikClientWidth", ScaleToMonitor(width, s));
    w->setProperty("tarnevikClientHeight", ScaleToMonitor(height, s));
}

int TitleBarWidth(const QWidget *w)
{
    // Title bars set their text bold in about the desktop's font; icon and three buttons
    // take some 36 px each, the margins the rest.
    QFont title = QApplication::font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(w->windowTitle()) + 4 * 36 + 24;
}

void PrepareToShow(QDialog *dlg)
{
    // Measured as it will be shown: the layouts of pages and group boxes are brought up to
    // date innermost first (a hidden one waits for its showing), or the dialog grows past
    // its place once it shows.
    dlg->ensurePolished();
    const QList<QWidget *> children = dlg->findChildren<QWidget *>();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QLayout *l = (*it)->layout()) {
            l->invalidate();
            l->activate();
        }
    if (QLayout *l = dlg->layout())
        l->activate();
    const QSize hint = dlg->sizeHint().expandedTo(dlg->minimumSizeHint());
    const QSize size(std::max({hint.width(), dlg->property("tarnevikClientWidth").toInt(), TitleBarWidth(dlg)}),
                     std::max(hint.height(), dlg->property("tarnevikClientHeight").toInt()));
    dlg->setFixedSize(size);
    QWidget *owner = dlg->parentWidget() ? dlg->parentWidget()->window() : nullptr;
    QScreen *s = owner && owner->isVisible() ? owner->screen() : QGuiApplication::primaryScreen();
    if (s)
        PlaceInsideWorkArea(dlg, s->availableGeometry());
}

QDialogButtonBox *MakeOkCancelBox(QDialog *dlg, QPushButton **ok, const QString &okName, QPushButton **cancel,
                                  const QString &cancelName)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    GermanButtonTexts(box);
    *ok = box->button(QDialogButtonBox::Ok);
    (*ok)->setObjectName(okName);
    (*ok)->setDefault(true);
    *cancel = box->button(QDialogButtonBox::Cancel);
    (*cancel)->setObjectName(cancelName);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

void CentreOnParentScreen(QWidget *w)
{
    if (QScreen *screen = w->parentWidget() ? w->parentWidget()->screen() : QGuiApplication::primaryScreen())
        PlaceInsideWorkArea(w, screen->availableGeometry());
}

void ClearButtonGroup(QButtonGroup *group)
{
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(exclusive);
}

int GermanCompare(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    return r != 0 ? r : a.compare(b, Qt::CaseInsensitive);
}

void ChooseFileDialogKind(QFileDialog &dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, qEnvironmentVariableIsSet("TARNEVIK_QT_FILE_DIALOG"));
}
