#include "core/subscriptions.h"

#include "calendar/icalimport.h"
#include "platform/inifile.h"
#include "platform/safefile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

const QString ListSection = QStringLiteral("Subscriptions");

QString SectionOf(int i)
{
    return QStringLiteral("Subscription") + QString::number(i).rightJustified(3, u'0');
}

QString StateFile(const TSubscription &s)
{
    return FeedFolder() + u'/' + s.Id() + QStringLiteral(".ini");
}

}  // namespace

QString TSubscription::Id() const
{
    return QString::fromLatin1(QCryptographicHash::hash(Url.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

TSubscriptions ReadSubscriptions(const TIniFile &ini)
{
    TSubscriptions list;
    const int count = std::clamp(ini.ReadInteger(ListSection, QStringLiteral("Count"), 0), 0, 1000);
    for (int i = 0; i < count; ++i) {
        const QString section = SectionOf(i);
        TSubscription s;
        s.Url = ini.ReadString(section, QStringLiteral("Url"), QString()).trimmed();
        QString normalized, error;
        // A hand-edited address that is no longer allowed (a password) is not used.
        if (!CheckSubscriptionUrl(s.Url, normalized, error))
            continue;
        s.Url = normalized;
        s.Name = ini.ReadString(section, QStringLiteral("Name"), QString()).trimmed();
        if (s.Name.isEmpty())
            s.Name = QUrl(s.Url).host();
        s.Active = ini.ReadBool(section, QStringLiteral("Active"), true);
        s.IntervalHours = std::clamp(ini.ReadInteger(section, QStringLiteral("Interval"), 24), 1, 24 * 365);
        list.push_back(s);
    }
    return list;
}

void WriteSubscriptions(TIniFile &ini, const TSubscriptions &list)
{
    if (list.isEmpty() && !ini.SectionExists(ListSection))
        return;
    const int old = ini.ReadInteger(ListSection, QStringLiteral("Count"), 0);
    for (int i = 0; i < std::clamp(old, 0, 1000); ++i)
        ini.EraseSection(SectionOf(i));
    ini.EraseSection(ListSection);
    ini.WriteInteger(ListSection, QStringLiteral("Count"), int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const TSubscription &s = list[i];
        const QString section = SectionOf(i);
        ini.WriteString(section, QStringLiteral("Name"), s.Name);
        ini.WriteString(section, QStringLiteral("Url"), s.Url);
        ini.WriteBool(section, QStringLiteral("Active"), s.Active);
        ini.WriteInteger(section, QStringLiteral("Interval"), s.IntervalHours);
    }
}

bool CheckSubscriptionUrl(const QString &url, QString &normalized, QString &error)
{
    QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty()) {
        error = QStringLiteral("„%1“ ist keine gültige Adresse (https://…, http://… oder webcal://…).").arg(url);
        return false;
    }
    if (!u.password().isEmpty()) {
        error = QStringLiteral("Die Adresse enthält ein Kennwort. Es würde unverschlüsselt in der Einstellungsdatei "
                               "stehen; Abonnements mit Kennwort sind deshalb nicht möglich. Bitte die Adresse ohne "
                               "Kennwort angeben.");
        return false;
    }
    if (scheme == QStringLiteral("webcal") || scheme == QStringLiteral("webcals"))
        u.setScheme(QStringLiteral("https"));
    else if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")) {
        error = QStringLiteral("„%1“: nur Adressen mit https://, http:// oder webcal:// lassen sich abonnieren.").arg(url);
        return false;
    }
    u.setScheme(u.scheme().toLower());
    u.setFragment(QString());
    normalized = u.toString(QUrl::FullyEncoded);
    return true;
}

QString FeedFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tarnevik/abos");
}

QString FeedCopyFile(const TSubscription &s)
{
    return FeedFolder() + u'/' + s.Id() + QStringLiteral(".ics");
}

TFeedState ReadFeedState(const TSubscription &s)
{
    const TIniFile ini(StateFile(s));
    const QString section = QStringLiteral("Feed");
    TFeedState st;
    // The state of another address under the same id (never, but cheap to tell) is none.
    if (ini.ReadString(section, QStringLiteral("Url"), QString()) != s.Url)
        return st;
    st.ETag = ini.ReadString(section, QStringLiteral("ETag"), QString());
    st.LastModified = ini.ReadString(section, QStringLiteral("LastModified"), QString());
    st.Checked = QDateTime::fromString(ini.ReadString(section, QStringLiteral("Checked"), QString()), Qt::ISODate);
    st.LastError = ini.ReadString(section, QStringLiteral("LastError"), QString());
    return st;
}

bool WriteFeedState(const TSubscription &s, const TFeedState &state, QString &error)
{
    TIniFile ini(StateFile(s));
    const QString section = QStringLiteral("Feed");
    ini.EraseSection(section);
    ini.WriteString(section, QStringLiteral("Url"), s.Url);
    ini.WriteString(section, QStringLiteral("ETag"), state.ETag);
    ini.WriteString(section, QStringLiteral("LastModified"), state.LastModified);
    ini.WriteString(section, QStringLiteral("Checked"), state.Checked.toUTC().toString(Qt::ISODate));
    ini.WriteString(section, QStringLiteral("LastError"), state.LastError);
    if (ini.UpdateFile())
        return true;
    error = ini.ErrorString();
    return false;
}

void RemoveFeedCache(const TSubscription &s)
{
    QFile::remove(FeedCopyFile(s));
    QFile::remove(StateFile(s));
}

bool FeedDue(const TSubscription &s, const TFeedState &state, const QDateTime &now)
{
    if (!state.Checked.isValid() || !QFileInfo::exists(FeedCopyFile(s)))
        return true;
    return state.Checked.secsTo(now) >= qint64(s.IntervalHours) * 3600 || state.Checked > now;
}

void LoadSubscriptionRules(THolidayCalendar &calendar, const TSubscriptions &list)
{
    // Shared with the calendar's until something changes: no second copy of many rules.
    THolidayList rules = calendar.Holidays();
    rules.removeIf([](const THoliday &h) { return !h.Feed.isEmpty(); });
    for (const TSubscription &s : list) {
        if (!s.Active || !QFileInfo::exists(FeedCopyFile(s)))
            continue;
        TIcsOptions options;
        options.View = hvOther;
        const TIcsRead read = ReadIcsFile(FeedCopyFile(s), options);
        const QString id = s.Id();
        for (THoliday h : read.Rules) {
            h.Feed = id;
            rules.push_back(std::move(h));
        }
    }
    calendar.AssignHolidayList(std::move(rules));
}
