#!/usr/bin/env python3
"""Writes the shipped place list resources/D-Orte.dat.

Input: the German places with at least 5,000 inhabitants and the world's cities with at
least a million (tab-separated, see the README beside them). Output: comment lines naming
the source and its licence, then one line per place, "name,latitude,longitude", with three
decimals, in German alphabetical order.

The calendar's reader refuses a name it has met already, ignoring case, so every name is
made unique here: a German name used more than once gets its state code ("Neustadt (RP)"
beside "Neustadt (Hessen)" and the other Neustadts),
a world city its country code ("Tokyo (JP)"). Where a name still collides, the larger place
keeps it. World cities in Germany are left out: the German list has them under their
German names.

Usage: scripts/make-places.py [DATA_DIR [OUTPUT]]
  DATA_DIR defaults to shared/data/places beside the repository (or one folder up),
  OUTPUT to resources/D-Orte.dat.
"""

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

HEADER = [
    "; Orte in Deutschland ab 5.000 Einwohnern und Städte der Welt ab 1.000.000 Einwohnern",
    "; Quelle: GeoNames (www.geonames.org), Lizenz: Creative Commons Namensnennung 4.0 (CC BY 4.0)",
    "; Erzeugt von scripts/make-places.py; Zeilen: Name,Breite,Länge (Grad, Nord und Ost positiv)",
]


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
        candidates.append((shown, lat, lon, pop))
    for name, country, lat, lon, pop in world:
        if country == "DE":
            continue
        candidates.append((f"{name} ({country})", lat, lon, pop))

    # Larger places first, so that on a collision the larger keeps the name.
    candidates.sort(key=lambda c: -c[3])
    places = {}
    for shown, lat, lon, pop in candidates:
        if not usable(shown):
            continue
        places.setdefault(same_key(shown), (shown, lat, lon))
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
    lines = HEADER + [f"{name},{number(lat)},{number(lon)}" for name, lat, lon in places]
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{output}: {len(places)} Orte")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
