/*
 * Adds a calendar subscription to the INI file from the command line, or removes one. Both ways
 * lock the INI file first, then read the list, change it and write it back; a refusal or failure
 * is thrown as ECliError. Adding downloads the feed before the list is touched, so an address that
 * cannot be loaded is not entered. Removing clears the cached feed last, after the INI file is
 * saved.
 */
#include "feeds/feedcommand.h"

#include "cli/cliargs.h"
#include "core/inilock.h"
#include "feeds/feedfetcher.h"
#include "platform/inifile.h"

#include <QUrl>

#include <algorithm>

namespace {

// Only lrInUse refuses; with another result of TryLock the command goes on. The lock object
// belongs to the caller and has to stay in scope until the file is written.
void LockOrRefuse(TIniLock &lock, const QString &iniName, const QString &hint)
{
    if (lock.TryLock() == TIniLock::lrInUse)
        throw ECliError(QStringLiteral("Auf „%1“ läuft gerade das Tarnevik-Fenster; die Datei bleibt unverändert. %2")
                            .arg(iniName, hint));
}

// The subscription named by its name or its address; a name several share is refused.
int RemoveSubscription(const TCliArgs &a, QTextStream &out)
{
    ExpectPositional(a, 0);
    const QString which = a.Values.value(QStringLiteral("entfernen")).trimmed();
    const QString iniName = CliIniName(a);
    TIniLock lock(iniName);
    LockOrRefuse(lock, iniName, QStringLiteral("Das Abonnement in den Einstellungen des Fensters entfernen oder das "
                                               "Fenster erst schließen."));
    TIniFile ini(iniName);
    if (!ini.LoadError().isEmpty())
        throw ECliError(ini.LoadError());
    TSubscriptions list = ReadSubscriptions(ini);
    QString url;
    QString ignored;
    // The text may be a plain name, so a failed check is no error here. Subscribing stores the
    // address as this same check returns it, which is why the comparison below uses url and not
    // the text typed.
    CheckSubscriptionUrl(which, url, ignored);
    QVector<int> found;
    for (int i = 0; i < list.size(); ++i)
        if (list[i].Name == which || (!url.isEmpty() && list[i].Url == url))
            found << i;
    if (found.isEmpty())
        throw ECliError(QStringLiteral("In „%1“ gibt es kein Abonnement „%2“.").arg(iniName, which));
    if (found.size() > 1)
        throw ECliError(QStringLiteral("Mehrere Abonnements heißen „%1“; bitte die Adresse angeben.").arg(which));
    const TSubscription gone = list.takeAt(found[0]);
    WriteSubscriptions(ini, list);
    if (!ini.UpdateFile())
        throw ECliError(QStringLiteral("„%1“ konnte nicht geschrieben werden: %2").arg(iniName, ini.ErrorString()));
    // Only after the INI file is saved: had the write failed, the subscription would still be
    // listed and would need its cache.
    RemoveFeedCache(gone);
    out << QStringLiteral("Abonnement „%1“ entfernt.\n").arg(gone.Name);
    return 0;
}

}  // namespace

int Abonnieren(const QStringList &args, QTextStream &out)
{
    const TCliArgs a =
        TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("name"), QStringLiteral("entfernen")}, {});
    if (a.Values.contains(QStringLiteral("entfernen")))
        return RemoveSubscription(a, out);
    ExpectPositional(a, 1);
    TSubscription s;
    QString error;
    if (!CheckSubscriptionUrl(a.Positional[0], s.Url, error))
        throw ECliError(error);
    // The host stands in when the option is missing; the test below covers a name given as blanks,
    // which trims to nothing.
    s.Name = a.Values.value(QStringLiteral("name"), QUrl(s.Url).host()).trimmed();
    if (s.Name.isEmpty())
        s.Name = QUrl(s.Url).host();
    const QString iniName = CliIniName(a);
    // Lives until the function returns, so it spans the download as well as the reading and
    // writing of the list.
    TIniLock lock(iniName);
    LockOrRefuse(lock, iniName,
                 QStringLiteral("Das Abonnement im Fenster öffnen (tarnevik %1) oder das Fenster erst schließen.").arg(s.Url));
    TIniFile ini(iniName);
    if (!ini.LoadError().isEmpty())
        throw ECliError(ini.LoadError());
    TSubscriptions list = ReadSubscriptions(ini);
    TFeedFetcher fetcher;
    const TFeedOutcome o = fetcher.RefreshNow(s);
    // Thrown before the list is written, so the INI file keeps its content; an address already
    // listed keeps its cache too.
    if (o.Result == frFailed) {
        // A first try that failed leaves no state of a subscription that never was.
        if (std::none_of(list.begin(), list.end(), [&](const TSubscription &old) { return old.Url == s.Url; }))
            RemoveFeedCache(s);
        throw ECliError(QStringLiteral("„%1“ wurde nicht abonniert: %2").arg(s.Url, o.Error));
    }
    // An address already listed is not added twice: its entry is switched on again and renamed
    // only if a name was given. s.Name takes the entry's name for the message below.
    bool known = false;
    for (TSubscription &old : list)
        if (old.Url == s.Url) {
            if (a.Values.contains(QStringLiteral("name")))
                old.Name = s.Name;
            old.Active = true;
            s.Name = old.Name;
            known = true;
        }
    if (!known)
        list.push_back(s);
    WriteSubscriptions(ini, list);
    if (!ini.UpdateFile())
        throw ECliError(QStringLiteral("„%1“ konnte nicht geschrieben werden: %2").arg(iniName, ini.ErrorString()));
    if (o.Result == frUpdated)
        out << QStringLiteral("%1 „%2“: %3 Termine geladen.\n")
                   .arg(known ? QStringLiteral("Schon abonniert, erneuert:") : QStringLiteral("Abonniert:"), s.Name)
                   .arg(o.Events);
    else
        out << QStringLiteral("Schon abonniert, unverändert: „%1“.\n").arg(s.Name);
    return 0;
}
