// Reads one iCalendar file with libical and runs its RFC 5546 restriction check; prints each
// problem libical finds and exits 1 when there is one, 2 when the file cannot be read.

#include <libical/ical.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Prints the X-LIC-ERROR properties of c itself, then calls itself for each subcomponent and adds
// up the counts, so an error in an alarm inside an event is found too.
int ReportErrors(icalcomponent *c)
{
    int n = 0;
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
        std::fprintf(stderr, "%s: %s\n", icalcomponent_kind_to_string(icalcomponent_isa(c)),
                     icalproperty_get_xlicerror(p));
        ++n;
    }
    for (icalcomponent *s = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); s;
         s = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        n += ReportErrors(s);
    return n;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.ics\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's state alone, so what shows here is a failed open.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: not readable\n", argv[1]);
        return 2;
    }
    icalcomponent *cal = icalparser_parse_string(text.c_str());
    if (!cal || icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) {
        std::fprintf(stderr, "%s: no VCALENDAR\n", argv[1]);
        if (cal)
            icalcomponent_free(cal);
        return 1;
    }
    // Must run before ReportErrors: libical records what the check finds as X-LIC-ERROR properties
    // on the components, and those are what ReportErrors prints and counts.
    const bool restrictionsMet = icalrestriction_check(cal) != 0;
    const int errors = ReportErrors(cal);
    int events = 0;
    for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
        ++events;
    // The number of events is the only thing written to stdout; problems go to stderr, so a caller
    // can read the number by itself.
    std::printf("%d\n", events);
    icalcomponent_free(cal);
    return restrictionsMet && errors == 0 ? 0 : 1;
}
