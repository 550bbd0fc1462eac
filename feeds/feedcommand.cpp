#include "feeds/feedcommand.h"

#include "cli/cliargs.h"
#include "core/inilock.h"
#include "feeds/feedfetcher.h"
#include "platform/inifile.h"

#include <QUrl>

int Abonnieren(const QStringList &args, QTextStream &out)
{
    const TCliArgs a = TCliArgs::Parse(args, {QStringLiteral("ini"), QStringLiteral("name")}, {});
    ExpectPositional(a, 1);
    TSubscription s;
    QString error;
    if (!CheckSubscriptionUrl(a.Positional[0], s.Url, error))
        throw ECliError(error);
    s.Name = a.Values.value(QStringLiteral("name"), QUrl(s.Url).host()).trimmed();
    if (s.Name.isEmpty())
        s.Name = QUrl(s.Url).host();
    const QString iniName = CliIniName(a);
    TIniLock lock(iniName);
    if (lock.TryLock() == TIniLock::lrInUse)
        throw ECliError(QStringLiteral("Auf „%1“ läuft gerade das Tarnevik-Fenster; die Datei bleibt unverändert. "
                                       "Das Abonnement im Fenster öffnen (tarnevik %2) oder das Fenster erst schließen.")
                            .arg(iniName, s.Url));
    TIniFile ini(iniName);
    if (!ini.LoadError().isEmpty())
        throw ECliError(ini.LoadError());
    TSubscriptions list = ReadSubscriptions(ini);
    TFeedFetcher fetcher;
    const TFeedOutcome o = fetcher.RefreshNow(s);
    if (o.Result == frFailed)
        throw ECliError(QStringLiteral("„%1“ wurde nicht abonniert: %2").arg(s.Url, o.Error));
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
