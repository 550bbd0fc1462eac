/*
 * Edits the settings for publishing to a CalDAV calendar and lets the user test the connection or
 * publish straight from the page. Load() fills the controls and keeps a copy of the settings;
 * Settings() lays the controls' values over that copy. The buttons hand the current input to the
 * publisher, whose signals come back as text in the status label. The password travels apart from
 * the settings, directly from its edit to the publisher. SetPublisher() has to come before Load()
 * if the hint of a stored password and the last result are to show.
 */
#include "dialogs/publishpage.h"

#include "calendar/holidaycalendar.h"
#include "messages/messagedialogs.h"
#include "publish/publisher.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer in its own type, so a control can be created,
// named and assigned in one expression.
template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

TPublishPage::TPublishPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPublish"));
    auto *top = new QVBoxLayout(this);

    auto *gbServer = new QGroupBox(QStringLiteral("Kalender auf einem CalDAV-Server"), this);
    auto *form = new QFormLayout(gbServer);
    edCalDavUrl = Named(new QLineEdit(gbServer), "edCalDavUrl");
    edCalDavUrl->setPlaceholderText(QStringLiteral("https://server.example/remote.php/dav/calendars/name/tarnevik/"));
    edCalDavUser = Named(new QLineEdit(gbServer), "edCalDavUser");
    edCalDavPassword = Named(new QLineEdit(gbServer), "edCalDavPassword");
    edCalDavPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Adresse:"), edCalDavUrl);
    form->addRow(QStringLiteral("&Benutzer:"), edCalDavUser);
    form->addRow(QStringLiteral("Pass&wort:"), edCalDavPassword);
    top->addWidget(gbServer);

    auto *gbWhat = new QGroupBox(QStringLiteral("Was veröffentlicht wird"), this);
    auto *what = new QVBoxLayout(gbWhat);
    auto *groups = new QHBoxLayout;
    cbPublishHolidays = Named(new QCheckBox(QStringLiteral("Feiertage"), gbWhat), "cbPublishHolidays");
    cbPublishOther = Named(new QCheckBox(QStringLiteral("Sonstige"), gbWhat), "cbPublishOther");
    cbPublishPrivate = Named(new QCheckBox(QStringLiteral("Private"), gbWhat), "cbPublishPrivate");
    cbPublishHidden = Named(new QCheckBox(QStringLiteral("Versteckte"), gbWhat), "cbPublishHidden");
    for (QCheckBox *c : {cbPublishHolidays, cbPublishOther, cbPublishPrivate, cbPublishHidden})
        groups->addWidget(c);
    groups->addStretch(1);
    what->addLayout(groups);
    cbPublishSubscriptions = Named(new QCheckBox(QStringLiteral("Abonnierte Kalender"), gbWhat), "cbPublishSubscriptions");
    cbPublishSubscriptions->setToolTip(QStringLiteral("Die Termine der Abonnements stammen aus Kalendern anderer; "
                                                      "sie werden nur veröffentlicht, wenn dies gewählt ist."));
    what->addWidget(cbPublishSubscriptions);
    auto *years = new QHBoxLayout;
    edYearsBack = Named(new QSpinBox(gbWhat), "edYearsBack");
    // A spin box clamps what setValue() gives it: 12 years back from the settings would show as
    // 10, and Settings() would then return 10.
    edYearsBack->setRange(0, 10);
    edYearsAhead = Named(new QSpinBox(gbWhat), "edYearsAhead");
    edYearsAhead->setRange(0, 20);
    auto *laBack = new QLabel(QStringLiteral("Jahre &zurück:"), gbWhat);
    laBack->setBuddy(edYearsBack);
    auto *laAhead = new QLabel(QStringLiteral("Jahre vo&raus:"), gbWhat);
    laAhead->setBuddy(edYearsAhead);
    years->addWidget(laBack);
    years->addWidget(edYearsBack);
    years->addSpacing(12);
    years->addWidget(laAhead);
    years->addWidget(edYearsAhead);
    years->addStretch(1);
    what->addLayout(years);
    top->addWidget(gbWhat);

    auto *buttons = new QHBoxLayout;
    btnCheckConnection = Named(new QPushButton(QStringLiteral("Verbindung &prüfen"), this), "btnCheckConnection");
    btnPublishNow = Named(new QPushButton(QStringLiteral("&Jetzt veröffentlichen"), this), "btnPublishNow");
    buttons->addWidget(btnCheckConnection);
    buttons->addWidget(btnPublishNow);
    buttons->addStretch(1);
    top->addLayout(buttons);
    laPublishStatus = Named(new QLabel(this), "laPublishStatus");
    laPublishStatus->setWordWrap(true);
    // Lets the user mark the status text with the mouse and copy it, for instance an error
    // message.
    laPublishStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(laPublishStatus);
    auto *laNote = new QLabel(QStringLiteral("Tarnevik schreibt nur seine eigenen Termine in den Kalender; was andere "
                                             "dort eintragen, bleibt unberührt. Das Passwort liegt im Schlüsselbund "
                                             "des Desktops, nie in der Einstellungsdatei."),
                              this);
    laNote->setWordWrap(true);
    top->addWidget(laNote);
    top->addStretch(1);

    // Without the window's publisher there is nobody to ask the server.
    btnCheckConnection->setEnabled(false);
    btnPublishNow->setEnabled(false);
    connect(btnCheckConnection, &QPushButton::clicked, this, &TPublishPage::btnCheckConnectionClick);
    connect(btnPublishNow, &QPushButton::clicked, this, &TPublishPage::btnPublishNowClick);
}

void TPublishPage::SetPublisher(TPublisher *publisher)
{
    // The lambdas below cannot be named in a disconnect, but they have this page as their context,
    // so cutting every connection from the old publisher to the page removes them. Without it,
    // setting the same publisher twice would connect them twice.
    if (FPublisher)
        disconnect(FPublisher, nullptr, this, nullptr);
    FPublisher = publisher;
    // The click handlers use FPublisher without testing it; they rely on the buttons being
    // disabled while there is none. Code that calls these public slots directly has to set a
    // publisher first.
    btnCheckConnection->setEnabled(publisher);
    btnPublishNow->setEnabled(publisher);
    if (!publisher)
        return;
    // The success flag is left unused, as the label shows the text in either case.
    connect(publisher, &TPublisher::checked, this, [this](bool, const QString &text) { ShowStatus(text); });
    connect(publisher, &TPublisher::progress, this, [this](int done, int total) {
        ShowStatus(QStringLiteral("Wird veröffentlicht: %1 von %2 …").arg(done).arg(total));
    });
    connect(publisher, &TPublisher::finished, this, [this](const TPublishResult &r) { ShowStatus(r.Summary()); });
}

void TPublishPage::Load(const TPublishSettings &settings)
{
    // Kept whole so that Settings() can hand back the fields that have no control here.
    FLoaded = settings;
    edCalDavUrl->setText(settings.Url);
    edCalDavUser->setText(settings.User);
    // A stored password is not put into the edit; the placeholder only tells that there is one. An
    // empty edit therefore means that nothing new was typed, and KeepPassword() then leaves the
    // stored one alone.
    edCalDavPassword->clear();
    const bool known = FPublisher && !settings.Url.isEmpty() && FPublisher->HasPassword(settings);
    edCalDavPassword->setPlaceholderText(known ? QStringLiteral("gespeichert") : QString());
    cbPublishHolidays->setChecked(InSet(settings.Groups, hvHoliday));
    cbPublishOther->setChecked(InSet(settings.Groups, hvOther));
    cbPublishPrivate->setChecked(InSet(settings.Groups, hvPrivate));
    cbPublishHidden->setChecked(InSet(settings.Groups, hvHidden));
    cbPublishSubscriptions->setChecked(settings.Subscriptions);
    edYearsBack->setValue(settings.YearsBack);
    edYearsAhead->setValue(settings.YearsAhead);
    // Shows the publisher's last result again and replaces any status left from before this load.
    ShowStatus(FPublisher ? FPublisher->LastResult() : QString());
}

TPublishSettings TPublishPage::Settings() const
{
    TPublishSettings s = FLoaded;
    s.Url = edCalDavUrl->text().trimmed();
    s.User = edCalDavUser->text().trimmed();
    // Built up from zero so that an unchecked box really removes its group. With holidays and
    // private ones checked the result is SetOf(hvHoliday) | SetOf(hvPrivate); the groups loaded
    // before play no part.
    s.Groups = 0;
    const std::pair<QCheckBox *, THolidayView> boxes[] = {
        {cbPublishHolidays, hvHoliday}, {cbPublishOther, hvOther}, {cbPublishPrivate, hvPrivate}, {cbPublishHidden, hvHidden}};
    for (const auto &[box, view] : boxes)
        if (box->isChecked())
            s.Groups |= SetOf(view);
    s.YearsBack = edYearsBack->value();
    s.YearsAhead = edYearsAhead->value();
    s.Subscriptions = cbPublishSubscriptions->isChecked();
    return s;
}

bool TPublishPage::Validate(QString &why) const
{
    const TPublishSettings s = Settings();
    // An empty address is accepted with why untouched, and the user name is not asked for then.
    // Callers that need an address, such as the two buttons, have to test for it themselves.
    if (s.Url.isEmpty())
        return true;
    QUrl url;
    // The parsed url is not used any further; the call is made for its verdict and for the reason
    // it puts into why.
    if (!ParseCalDavUrl(s.Url, url, why))
        return false;
    if (s.User.isEmpty()) {
        why = QStringLiteral("Für den Kalender fehlt der Benutzername.");
        return false;
    }
    return true;
}

void TPublishPage::KeepPassword()
{
    const QString password = edCalDavPassword->text();
    // Without an address there is no calendar the password could belong to, so the typed text
    // stays in the edit.
    if (!FPublisher || password.isEmpty() || Settings().Url.isEmpty())
        return;
    QString why;
    if (!FPublisher->KeepPassword(Settings(), password, why))
        InfoDialog(QString(), why);
    // Emptied after a failure too, so a second call does not hand over the same password and show
    // the same message again.
    edCalDavPassword->clear();
}

void TPublishPage::btnCheckConnectionClick()
{
    QString why;
    // Validate() lets an empty address pass without a reason, so an empty why in this branch means
    // that the address is missing.
    if (!Validate(why) || Settings().Url.isEmpty()) {
        ShowStatus(why.isEmpty() ? QStringLiteral("Bitte zuerst die Adresse des Kalenders eintragen.") : why);
        return;
    }
    // Set before the call, so that an answer arriving while Check() still runs is not overwritten
    // by this text.
    ShowStatus(QStringLiteral("Verbindung wird geprüft …"));
    // Checks what is in the controls now, saved or not; the password goes along as typed, even
    // when the edit is empty.
    FPublisher->Check(Settings(), edCalDavPassword->text());
}

void TPublishPage::btnPublishNowClick()
{
    QString why;
    if (!Validate(why) || Settings().Url.isEmpty() || !FCalendar) {
        ShowStatus(why.isEmpty() ? QStringLiteral("Bitte zuerst die Adresse des Kalenders eintragen.") : why);
        return;
    }
    ShowStatus(QStringLiteral("Wird veröffentlicht …"));
    // Publishes with the current input as well. The calendar pointer was tested above, so it can
    // be dereferenced here.
    FPublisher->PublishNow(Settings(), *FCalendar, edCalDavPassword->text());
}

void TPublishPage::ShowStatus(const QString &text)
{
    laPublishStatus->setText(text);
}
