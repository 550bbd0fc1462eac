#!/usr/bin/python3
"""Writes the shipped place list resources/D-Orte.dat.

Input: the German places with at least 5,000 inhabitants and the world's cities with at
least a million (tab-separated, see the README beside them). Output: comment lines naming
the source and its licence, then one line per place, "name,latitude,longitude,zone", with
three decimals and the place's IANA time zone, in German alphabetical order.

German places are on Europe/Berlin. A world city takes its zone and its German name from
GeoNames as Debian's libgeonames ships them (its cities of 15,000 inhabitants with their
zones, and the German names of libgeonames-common's translations): the entry of the same
country nearest to the city, within 0.3 degrees; a city that libgeonames lacks takes the
zone of its country where tzdata's zone.tab has only one. Its German name is taken only
from an entry within 0.05 degrees, so that a neighbour never lends its name.

The calendar's reader refuses a name it has met already, ignoring case, so every name is
made unique here: a German name used more than once gets its state code ("Neustadt (RP)"
beside "Neustadt (Hessen)" and the other Neustadts), a world city its country's German name
from CLDR through ICU (python3-icu), so that "Minsk (Belarus)" is never taken for a place
in Bavaria. Where a name still collides, the larger place keeps it. World cities in Germany
are left out: the German list has them under their German names.

Usage: scripts/make-places.py [DATA_DIR [OUTPUT]]
  DATA_DIR defaults to shared/data/places beside the repository (or one folder up),
  OUTPUT to resources/D-Orte.dat.
"""

import ctypes
import gettext
import math
import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

HEADER = [
    "; Orte in Deutschland ab 5.000 Einwohnern und Städte der Welt ab 1.000.000 Einwohnern",
    "; Quelle: GeoNames (www.geonames.org), Lizenz: Creative Commons Namensnennung 4.0 (CC BY 4.0)",
    "; Deutsche Namen der Städte der Welt: GeoNames über libgeonames; Ländernamen: Unicode CLDR (ICU)",
    "; Erzeugt von scripts/make-places.py; Zeilen: Name,Breite,Länge,Zeitzone (Grad, Nord und Ost positiv;",
    "; Zeitzone der IANA-Zeitzonendatenbank)",
]

GERMAN_ZONE = "Europe/Berlin"
GEONAMES_MO = "/usr/share/locale/de/LC_MESSAGES/geonames.mo"
ZONE_TAB = "/usr/share/zoneinfo/zone.tab"


def load_geonames():
    """GeoNames' cities from libgeonames: (id, country, zone, latitude, longitude)."""
    try:
        lib = ctypes.CDLL("libgeonames.so.0")
        glib = ctypes.CDLL("libglib-2.0.so.0")
    except OSError as e:
        sys.exit(f"libgeonames fehlt (Debian: libgeonames0 libgeonames-common): {e}")
    lib.geonames_get_n_cities.restype = ctypes.c_int
    lib.geonames_get_city.restype = ctypes.c_void_p
    lib.geonames_get_city.argtypes = [ctypes.c_int]
    glib.g_variant_get_child_value.restype = ctypes.c_void_p
    glib.g_variant_get_child_value.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
    glib.g_variant_get_string.restype = ctypes.c_char_p
    glib.g_variant_get_string.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    glib.g_variant_get_double.restype = ctypes.c_double
    glib.g_variant_get_double.argtypes = [ctypes.c_void_p]
    glib.g_variant_unref.argtypes = [ctypes.c_void_p]

    # A city is the tuple (id, name, state code, state, country code, country, zone,
    # population, latitude, longitude).
    def field(city, index, double=False):
        v = glib.g_variant_get_child_value(city, index)
        r = glib.g_variant_get_double(v) if double else glib.g_variant_get_string(v, None).decode("utf-8")
        glib.g_variant_unref(v)
        return r

    cities = []
    for i in range(lib.geonames_get_n_cities()):
        c = lib.geonames_get_city(i)
        cities.append((field(c, 0), field(c, 4), field(c, 6), field(c, 8, True), field(c, 9, True)))
        glib.g_variant_unref(c)
    return cities


def single_zones():
    """Country code -> zone, for the countries with one zone in zone.tab."""
    zones = {}
    with open(ZONE_TAB, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, _, zone = line.split("\t")[:3]
            zones.setdefault(code, []).append(zone.strip())
    return {code: z[0] for code, z in zones.items() if len(z) == 1}


def country_names(codes):
    """German country names from CLDR through ICU."""
    try:
        import icu
    except ImportError as e:
        sys.exit(f"python3-icu fehlt: {e}")
    german = icu.Locale("de")
    return {code: icu.Locale("", code).getDisplayCountry(german) for code in codes}


def world_places(world):
    """(name, country, lat, lon, pop, zone) with German names where GeoNames has them."""
    cities = load_geonames()
    by_country = {}
    for c in cities:
        by_country.setdefault(c[1], []).append(c)
    with open(GEONAMES_MO, "rb") as f:
        names = gettext.GNUTranslations(f)
    zones = single_zones()
    result = []
    for name, country, lat, lon, pop in world:
        scale = math.cos(math.radians(lat))
        best = min(by_country.get(country, []), default=None,
                   key=lambda c: math.hypot(c[3] - lat, (c[4] - lon) * scale))
        far = best is None or math.hypot(best[3] - lat, (best[4] - lon) * scale) > 0.3
        if far:
            if country not in zones:
                sys.exit(f"Keine Zeitzone für {name} ({country})")
            zone = zones[country]
        else:
            zone = best[2]
        if not far and math.hypot(best[3] - lat, (best[4] - lon) * scale) <= 0.05:
            german = names.gettext(best[0])
            if german != best[0]:
                name = german
        result.append((name, country, lat, lon, pop, zone))
    return result



def read_tsv(path):
    """Rows of a tab-separated file, without the comment header."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, code, lat, lon, pop = line.split("\t")
            rows.append((name.strip(), code.strip(), float(lat), float(lon), int(pop)))
    return rows


def same_key(name):
    """What the reader takes as the same name, and a little more (ß and ss, ligatures)."""
    return unicodedata.normalize("NFKC", name).casefold()


# Spaces and punctuation sort before digits and letters, in this order, as in the Unicode
# collation the calendar's list uses.
PUNCTUATION = " _-,;:!?.'’\"()[]{}@*/\\&#%`^+<=>|~$"


def order_of(c):
    if c.isalnum():
        return (2, c)
    rank = PUNCTUATION.find(c)
    return (0, rank) if rank >= 0 else (1, c)


def german_key(name):
    """German dictionary order: umlauts beside their base letter, case only as a tie."""
    folded = unicodedata.normalize("NFKD", name.casefold())
    base = "".join(c for c in folded if not unicodedata.combining(c)).replace("ß", "ss")
    # Then the accents, letter by letter: "Bunde" before "Bünde".
    accents = []
    for c in folded:
        if unicodedata.combining(c) and accents:
            accents[-1] += c
        else:
            accents.append("")
    return ([order_of(c) for c in base], accents, name)


def base_name(name):
    """The name without a qualifier in brackets: "Halle (Saale)" is a Halle too."""
    if name.endswith(")") and " (" in name:
        return name[: name.rindex(" (")]
    return name


def usable(name):
    # A comma would end the name, a leading ";" make the line a comment.
    return name and "," not in name and not name.startswith(";")


def build(data_dir):
    german = read_tsv(os.path.join(data_dir, "de-places.tsv"))
    world = read_tsv(os.path.join(data_dir, "world-cities.tsv"))

    # A plain name shared with another place, also with one that carries a qualifier of its
    # own ("Halle" beside "Halle (Saale)"), gets the state code.
    uses = {}
    for name, _, _, _, _ in german:
        key = same_key(base_name(name))
        uses[key] = uses.get(key, 0) + 1

    candidates = []
    for name, state, lat, lon, pop in german:
        plain = base_name(name) == name
        shown = f"{name} ({state})" if plain and uses[same_key(name)] > 1 else name
        candidates.append((shown, lat, lon, pop, GERMAN_ZONE))
    world = [w for w in world if w[1] != "DE"]
    countries = country_names({w[1] for w in world})
    for name, country, lat, lon, pop, zone in world_places(world):
        candidates.append((f"{name} ({countries[country]})", lat, lon, pop, zone))

    # Larger places first, so that on a collision the larger keeps the name.
    candidates.sort(key=lambda c: -c[3])
    places = {}
    for shown, lat, lon, pop, zone in candidates:
        if not usable(shown):
            continue
        places.setdefault(same_key(shown), (shown, lat, lon, zone))
    return sorted(places.values(), key=lambda p: german_key(p[0]))


def number(value):
    text = f"{value:.3f}"
    if text == "-0.000":
        text = "0.000"
    return text.rjust(5)


def main(argv):
    if len(argv) > 1:
        data_dir = argv[1]
    else:
        # The shared data lie beside the repository, or beside the folder of its worktrees.
        tried = [os.path.join(ROOT, *[".."] * up, "shared", "data", "places") for up in (1, 2)]
        data_dir = next((d for d in tried if os.path.isdir(d)), tried[0])
    output = argv[2] if len(argv) > 2 else os.path.join(ROOT, "resources", "D-Orte.dat")
    places = build(data_dir)
    lines = HEADER + [f"{name},{number(lat)},{number(lon)},{zone}" for name, lat, lon, zone in places]
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{output}: {len(places)} Orte")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
