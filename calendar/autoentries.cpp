#include "calendar/autoentries.h"

QString MoonPhaseEntryName(astro::TLunarPhase Phase)
{
    return u'#' + QString::number(int(Phase));
}

int MoonPhaseOfEntry(const THoliday &Rule)
{
    if (!Rule.Active || Rule.HType != htAuto || Rule.HView != hvMoon || Rule.Name.size() < 2
        || Rule.Name[0] != u'#')
        return -1;
    const QChar c = Rule.Name[1];
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}
