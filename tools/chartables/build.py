#!/usr/bin/env python3
"""Builds the character tables of the pinyin input method from Unihan.

The fixed facts of a set (its syllables, the spans and rows that must stand at
given indexes, the characters it leaves out, curated extra readings) live in a
folder per set under tools/chartables/. Every other row is chosen here: each
character of the set's repertoire is filed under the syllables that public
readings give it, so that every fixed span is filled exactly and every
character stands at least once; a min-cost flow picks which readings to use,
preferring a character's main modern reading over rarer and older ones. Within
a syllable the commoner characters come first.

Usage:
  build.py simplified|traditional [--unihan DIR] [--out FILE] [--report FILE]

Needs Python 3 and networkx (Debian: python3-networkx). It is run by hand when
the data changes; the build only compiles its committed output.
"""

import argparse
import bz2
import collections
import io
import os
import sys
import unicodedata
import zipfile

import networkx as nx

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# Reading sources, best first. The cost of filing a character under a syllable
# is the cost of the best source that gives that reading.
COST_MAIN = 0        # first value of kMandarin: the character's usual reading
COST_MODERN = 10     # other kMandarin values, kTGHZ2013, kXHC1983, kHanyuPinlu
COST_HISTORIC = 40   # kHanyuPinyin alone (many of its readings are classical)
COST_CURATED = 200   # the set's extra-readings.txt
COST_NO_READING = 10**6  # a row no reading can fill: reported as a failure
COVER_BONUS = -10**7     # every character of the repertoire stands once
MAX_ROWS_PER_CHAR = 4


class SetConfig:
    def __init__(self, name, rows, char_upper, syllable_upper, symbol, charset,
                 cover_all=True, ue_colon=False):
        self.name = name
        self.charset = charset  # "gb2312" or "big5": whose hanzi the set holds
        self.rows = rows
        self.char_upper = char_upper
        self.syllable_upper = syllable_upper
        self.symbol = symbol
        self.folder = os.path.join(HERE, name)
        # Whether every character of the repertoire must stand somewhere. When
        # most rows are fixed, some characters have no reading under any
        # syllable with room left; then filling every row from a real reading
        # comes first and the characters left out are reported.
        self.cover_all = cover_all
        self.no_reading_cost = COST_NO_READING if cover_all else 100 * -COVER_BONUS
        # Whether lue and nue are written "lu:e" and "nu:e".
        self.ue_colon = ue_colon


SETS = {
    "simplified": SetConfig("simplified", 7334, 7335, 411, "simplifiedSet", "gb2312"),
    "traditional": SetConfig("traditional", 13701, 14300, 440, "traditionalSet", "big5",
                             cover_all=False, ue_colon=True),
}


def charset_level(charset, f):
    """GB2312 or Big5 level (1 or 2) of a hanzi, or None outside the set's
    hanzi. GB2312: rows 16-55 level 1, 56-87 level 2. Big5: A440-C67E level 1,
    C940-F9D5 level 2."""
    if charset == "gb2312":
        gb = f.get("kGB0")
        if gb and 16 <= int(gb[:2]) <= 87:
            return (1 if int(gb[:2]) <= 55 else 2), int(gb)
        return None
    big5 = f.get("kBigFive")
    if big5:
        code = int(big5, 16)
        if 0xA440 <= code <= 0xC67E:
            return 1, code
        if 0xC940 <= code <= 0xF9D5:
            return 2, code
    return None


# ---------------------------------------------------------------- Unihan input

def open_unihan(unihan_dir):
    """Yields (code point, field, value) of the Unihan files we need."""
    wanted = ("Readings", "OtherMappings", "DictionaryLikeData", "Variants")
    zip_path = os.path.join(unihan_dir, "Unihan.zip")
    for part in wanted:
        name = "Unihan_%s.txt" % part
        plain = os.path.join(unihan_dir, name)
        if os.path.exists(plain):
            text = open(plain, encoding="utf-8").read()
        elif os.path.exists(plain + ".bz2"):
            text = bz2.open(plain + ".bz2", "rt", encoding="utf-8").read()
        elif os.path.exists(zip_path):
            with zipfile.ZipFile(zip_path) as z:
                text = io.TextIOWrapper(z.open(name), encoding="utf-8").read()
        else:
            sys.exit("Unihan file %s not found under %s" % (name, unihan_dir))
        for line in text.splitlines():
            if not line.startswith("U+"):
                continue
            cp, field, value = line.split("\t", 2)
            yield int(cp[2:], 16), field, value


def toneless(reading, ue_colon=False):
    """Turns a Unihan reading with tone marks into the syllable spelling of
    the tables: lower case, no tone, ü as "u:" after l and n only, and lüe and
    nüe written without the colon unless ue_colon is set."""
    r = reading.strip().lower()
    out = []
    for ch in unicodedata.normalize("NFD", r):
        if ch == "\u0308":  # diaeresis: keep as the ü marker
            out.append(":")
        elif unicodedata.combining(ch):
            continue
        else:
            out.append(ch)
    s = "".join(out)
    s = s.replace("u:", "\u00fc").replace("v", "\u00fc")
    s = s.replace("ê", "e")
    if "\u00fc" in s:
        if s in ("l\u00fce", "n\u00fce") and not ue_colon:
            s = s.replace("\u00fc", "u")
        elif s.startswith(("l", "n")):
            s = s.replace("\u00fc", "u:")
        else:
            s = s.replace("\u00fc", "u")
    return s


def readings_of(fields, ue_colon=False):
    """Returns {syllable: cost} of one character."""
    found = {}

    def add(reading, cost):
        s = toneless(reading, ue_colon)
        if s and (s not in found or found[s] > cost):
            found[s] = cost

    mandarin = fields.get("kMandarin", "").split()
    for i, r in enumerate(mandarin):
        add(r, COST_MAIN if i == 0 else COST_MODERN)
    for item in fields.get("kXHC1983", "").split():
        add(item.split(":", 1)[1], COST_MODERN)
    for item in fields.get("kTGHZ2013", "").split():
        add(item.split(":", 1)[1], COST_MODERN)
    for item in fields.get("kHanyuPinlu", "").split():
        add(item.split("(", 1)[0], COST_MODERN)
    for item in fields.get("kHanyuPinyin", "").split():
        for r in item.split(":", 1)[1].split(","):
            add(r, COST_HISTORIC)
    return found


def pinlu_count(fields):
    pinlu = 0
    for item in fields.get("kHanyuPinlu", "").split():
        pinlu += int(item.split("(", 1)[1].rstrip(")"))
    return pinlu


def commonness_key(cp, fields, gb_level, gb_code):
    """Sort key: commoner characters first, whatever the reading."""
    pinlu = pinlu_count(fields)
    freq = int(fields.get("kFrequency", "6"))
    tgh = fields.get("kTGH", "")
    tgh_serial = int(tgh.split(":")[1]) if tgh else 99999
    tgh_level = 1 if tgh_serial <= 3500 else 2 if tgh_serial <= 6500 else 3
    return (-pinlu, freq, gb_level, tgh_level, gb_code)


def traditional_commonness_key(cp, fields, all_fields, level, big5_code):
    """Sort key of the traditional set. kFrequency comes from usage in
    traditional text, so it leads; the corpus counts of kHanyuPinlu are
    counted on simplified text, so a traditional form borrows the count of
    its simplified form."""
    freq = int(fields.get("kFrequency", "6"))
    pinlu = pinlu_count(fields)
    for v in fields.get("kSimplifiedVariant", "").split():
        vcp = int(v.split("<", 1)[0][2:], 16)
        if vcp != cp:
            pinlu = max(pinlu, pinlu_count(all_fields.get(vcp, {})))
    return (freq, level, -pinlu, big5_code)


# ------------------------------------------------------------- set data files

def data_lines(path):
    if not os.path.exists(path):
        return []
    lines = []
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if line:
            lines.append(line.split())
    return lines


def load_set_data(cfg):
    syllables = [l[0] for l in data_lines(os.path.join(cfg.folder, "syllables.txt"))]
    if syllables != sorted(syllables) or len(set(syllables)) != len(syllables):
        sys.exit("syllables.txt must be sorted by code unit and without duplicates")
    spans = [(s, None if a == "-" else int(a), None if b == "-" else int(b))
             for s, a, b in data_lines(os.path.join(cfg.folder, "spans.txt"))]
    pinned = [(int(i), c, s) for i, c, s in data_lines(os.path.join(cfg.folder, "pinned.txt"))]
    excluded = {l[0] for l in data_lines(os.path.join(cfg.folder, "excluded.txt"))}
    # Characters beyond the hanzi (bopomofo letters and the like): they stand
    # only where pinned.txt puts them.
    extra = [l[0] for l in data_lines(os.path.join(cfg.folder, "extra-repertoire.txt"))]
    curated = collections.defaultdict(set)
    for c, *syls in data_lines(os.path.join(cfg.folder, "extra-readings.txt")):
        curated[c].update(syls)
    return syllables, spans, pinned, excluded, curated, extra


# ------------------------------------------------------------------ the build

def build(cfg, unihan_dir):
    if not os.path.isdir(cfg.folder):
        sys.exit("no data folder %s" % cfg.folder)
    syllables, spans, pinned, excluded, curated, extra = load_set_data(cfg)
    index_of = {s: k for k, s in enumerate(syllables, start=1)}
    n_syl = len(syllables)

    fields = collections.defaultdict(dict)
    for cp, field, value in open_unihan(unihan_dir):
        fields[cp][field] = value

    # Repertoire: the character set's hanzi less the excluded forms, plus the
    # extra characters (level 3: never counted as a common first row).
    level, gbcode = {}, {}
    for cp, f in fields.items():
        got = charset_level(cfg.charset, f)
        if got:
            level[chr(cp)], gbcode[chr(cp)] = got
    for c in extra:
        level[c], gbcode[c] = 3, 0x10000 + ord(c)
    repertoire = sorted((c for c in level if c not in excluded), key=ord)
    missing_excluded = sorted(c for c in excluded if c not in level)
    if missing_excluded:
        sys.exit("excluded characters outside the repertoire: %s" % "".join(missing_excluded))

    cost = {}
    for c in repertoire:
        r = {s: v for s, v in readings_of(fields.get(ord(c), {}), cfg.ue_colon).items() if s in index_of}
        for s in curated.get(c, ()):
            if s not in index_of:
                sys.exit("extra reading %s of %s is no syllable of the set" % (s, c))
            r.setdefault(s, COST_CURATED)
        cost[c] = r
    if cfg.charset == "big5":
        key = {c: traditional_commonness_key(ord(c), fields.get(ord(c), {}), fields, level[c], gbcode[c])
               for c in repertoire}
    else:
        key = {c: commonness_key(ord(c), fields.get(ord(c), {}), level[c], gbcode[c]) for c in repertoire}

    # Bounds on the boundaries B[k] = first row of syllable k + 1 (B[0] = 0).
    lo = [0] * (n_syl + 1)
    hi = [cfg.rows] * (n_syl + 1)
    lo[n_syl] = cfg.rows

    def fix(k, value, why):
        if value < lo[k] or value > hi[k]:
            sys.exit("contradictory boundary %d = %d (%s)" % (k, value, why))
        lo[k] = hi[k] = value

    fix(0, 0, "start")
    for s, a, b in spans:
        k = index_of[s]
        if a is not None:
            fix(k - 1, a, s)
        if b is not None:
            fix(k, b + 1, s)
    pinned_at = {}
    for i, c, s in pinned:
        k = index_of[s]
        if i in pinned_at:
            sys.exit("row %d pinned twice" % i)
        if c not in level:
            sys.exit("pinned row %d (%s) is outside the repertoire" % (i, c))
        pinned_at[i] = (c, s)
        hi[k - 1] = min(hi[k - 1], i)
        lo[k] = max(lo[k], i + 1)
    for k in range(1, n_syl + 1):  # every syllable holds a row
        lo[k] = max(lo[k], lo[k - 1] + 1)
    for k in range(n_syl - 1, -1, -1):
        hi[k] = min(hi[k], hi[k + 1] - 1)
    for k in range(n_syl + 1):
        if lo[k] > hi[k]:
            sys.exit("no room for syllable boundary %d (%s)" % (k, syllables[k - 1] if k else "-"))

    pinned_pairs = {(c, s) for c, s in pinned_at.values()}
    if len(pinned_pairs) != len(pinned_at):
        sys.exit("a character is pinned twice under one syllable")

    # Min-cost flow: the chain G_k carries B[k]; G_k -> S_k carries the size
    # of syllable k; S_k -> C_c files character c under it; C_c -> T counts
    # the rows of c, the first one with a large bonus so all are covered.
    G = nx.MultiDiGraph()
    G.add_node("T", demand=cfg.rows)
    G.add_node(("G", n_syl), demand=-cfg.rows)
    demand = collections.Counter()

    def edge(u, v, low, cap, weight):
        if low:
            demand[u] += low
            demand[v] -= low
        if cap - low > 0:
            G.add_edge(u, v, capacity=cap - low, weight=weight)

    for k in range(n_syl, 0, -1):
        edge(("G", k), ("S", k), 1, cfg.rows, 0)
        if k > 1:
            edge(("G", k), ("G", k - 1), lo[k - 1], hi[k - 1], 0)
        edge(("S", k), "FILL", 0, cfg.rows, cfg.no_reading_cost)
    edge("FILL", "T", 0, cfg.rows, 0)
    for c, s in sorted(pinned_pairs):
        edge(("S", index_of[s]), ("C", c), 1, 1, 0)
    for c in repertoire:
        for s, w in cost[c].items():
            if (c, s) not in pinned_pairs:
                # Among equally good readings, repeat common characters first.
                edge(("S", index_of[s]), ("C", c), 0, 1, w + (0 if level[c] == 1 else 1))
        edge(("C", c), "T", 0, 1, COVER_BONUS)
        edge(("C", c), ("X", c), 0, MAX_ROWS_PER_CHAR - 1, 0)
        edge(("X", c), "T", 0, MAX_ROWS_PER_CHAR - 1, 0)
    for node, d in demand.items():
        G.add_node(node)
        G.nodes[node]["demand"] = G.nodes[node].get("demand", 0) + d
    _, flow = nx.network_simplex(G)

    def carried(u, v):
        return sum(flow[u][v].values()) if v in flow.get(u, {}) else 0

    size = {k: carried(("G", k), ("S", k)) + 1 for k in range(1, n_syl + 1)}
    members = collections.defaultdict(list)
    for k in range(1, n_syl + 1):
        for v, f in flow[("S", k)].items():
            if v[0] == "C":
                if sum(f.values()):
                    members[k].append(v[1])
    for c, s in pinned_pairs:
        members[index_of[s]].append(c)
    unfilled = {syllables[k - 1]: carried(("S", k), "FILL") for k in range(1, n_syl + 1)
                if carried(("S", k), "FILL")}
    uncovered = [c for c in repertoire if not any(c in m for m in members.values())]

    # Lay the syllables out and order each one's rows.
    rows = [None] * cfg.rows
    records = []
    first = 0
    for k in range(1, n_syl + 1):
        s = syllables[k - 1]
        last = first + size[k] - 1
        records.append((s, first, last))
        fixed = {i: c for i, (c, ps) in pinned_at.items() if ps == s}
        # A character filed only by a classical or curated reading is rare
        # under that syllable, however common it is elsewhere: it goes last.
        free = sorted((c for c in members[k] if (c, s) not in pinned_pairs),
                      key=lambda c: (cost[c].get(s, COST_CURATED) >= COST_HISTORIC, key[c]))
        slots = [i for i in range(first, last + 1) if i not in fixed]
        if first not in fixed and free and level[free[0]] != 1:
            for j, c in enumerate(free):
                if level[c] == 1:
                    free.insert(0, free.pop(j))
                    break
        if len(free) + len(fixed) != size[k] - unfilled.get(s, 0):
            sys.exit("internal: syllable %s got %d rows for %d places" % (s, len(free) + len(fixed), size[k]))
        for i, c in fixed.items():
            rows[i] = c
        for i, c in zip(slots, free):
            rows[i] = c
        first = last + 1

    return {
        "syllables": syllables, "records": records, "rows": rows, "level": level,
        "cost": cost, "curated": curated, "pinned_at": pinned_at, "unfilled": unfilled,
        "uncovered": uncovered, "repertoire": repertoire, "excluded": excluded,
        "spans": spans,
    }


# ------------------------------------------------------------------ checking

def check(cfg, r):
    problems = []
    rows, records = r["rows"], r["records"]
    if any(c is None for c in rows):
        problems.append("rows left empty: %d" % sum(c is None for c in rows))
    for i, (c, s) in r["pinned_at"].items():
        if rows[i] != c:
            problems.append("pinned row %d is %s, not %s" % (i, rows[i], c))
    span_of = {s: (a, b) for s, a, b in records}
    for s, a, b in r["spans"]:
        fa, fb = span_of[s]
        if (a is not None and a != fa) or (b is not None and b != fb):
            problems.append("span of %s is %d..%d" % (s, fa, fb))
    for s, a, b in records:
        group = rows[a:b + 1]
        if len(set(group)) != len(group):
            problems.append("%s holds a character twice" % s)
        if any(r["level"].get(c) == 1 for c in group) and r["level"].get(group[0]) != 1:
            if a not in r["pinned_at"]:
                problems.append("%s does not open with a level-1 character" % s)
    present = set(rows)
    want = set(r["repertoire"])
    present.discard(None)
    if cfg.cover_all and present != want:
        problems.append("repertoire differs: %d missing, %d extra" %
                        (len(want - present), len(present - want)))
    if not cfg.cover_all and present - want:
        problems.append("rows outside the repertoire: %s" % "".join(sorted(present - want)))
    if r["unfilled"]:
        problems.append("rows without any reading: %s" % r["unfilled"])
    return problems


def report(cfg, r, problems):
    rows, records, level, cost = r["rows"], r["records"], r["level"], r["cost"]
    out = []
    w = out.append
    w("Character tables: %s set" % cfg.name)
    w("Generated by tools/chartables/build.py from Unihan; do not edit.")
    w("")
    w("Binding rules: %s" % ("all hold" if not problems else "VIOLATED"))
    for p in problems:
        w("  - " + p)
    w("")
    w("Rows filed by a curated extra reading (extra-readings.txt):")
    n = 0
    for s, a, b in records:
        for i in range(a, b + 1):
            c = rows[i]
            if c is None or i in r["pinned_at"]:
                continue
            if cost[c].get(s) == COST_CURATED:
                w("  %5d U+%04X %s %s" % (i, ord(c), c, s))
                n += 1
    w("  (%d rows)" % n)
    w("")
    w("Rows filed by a classical reading only (kHanyuPinyin), placed last in their syllable:")
    n = 0
    for s, a, b in records:
        for i in range(a, b + 1):
            c = rows[i]
            if c is not None and i not in r["pinned_at"] and cost[c].get(s) == COST_HISTORIC:
                w("  %5d U+%04X %s %s" % (i, ord(c), c, s))
                n += 1
    w("  (%d rows)" % n)
    w("")
    w("Pinned rows whose syllable no public reading of the character gives:")
    n = 0
    for i, (c, s) in sorted(r["pinned_at"].items()):
        got = readings_of_char(r, c)
        if s not in got or got[s] == COST_CURATED:
            w("  %5d U+%04X %s %s" % (i, ord(c), c, s))
            n += 1
    w("  (%d rows)" % n)
    w("")
    w("Rows by reading source: " + ", ".join(
        "%s %d" % (name, sum(1 for s, a, b in records for i in range(a, b + 1)
                             if i not in r["pinned_at"] and rows[i] and cost[rows[i]].get(s) == v))
        for name, v in (("main", COST_MAIN), ("modern", COST_MODERN),
                        ("historic", COST_HISTORIC), ("curated", COST_CURATED))))
    w("")
    if not cfg.cover_all:
        w("Characters of the repertoire that no row holds (no public reading under a")
        w("syllable that still has free rows), with the syllables they read:")
        for c in r["uncovered"]:
            w("  U+%04X %s level %d: %s" % (ord(c), c, level[c], " ".join(sorted(cost[c])) or "-"))
        w("  (%d characters)" % len(r["uncovered"]))
        w("")
    if any(c is None for c in rows):
        return "\n".join(out) + "\n"
    if cfg.charset == "big5":
        out.extend(traditional_figures(r))
        return "\n".join(out) + "\n"
    w("Descriptive figures (built beside the original rows' figures, not binding):")
    cuts = [(0, 1044, 599, 446, 998), (1045, 2719, 961, 714, 1595), (2720, 4395, 897, 779, 1603),
            (4396, 6071, 974, 702, 1629), (6072, 7333, 720, 542, 1218)] if cfg.name == "simplified" else []
    for a, b, l1, l2, dist in cuts:
        part = rows[a:b + 1]
        w("  rows %d-%d: level 1 %d (original %d), level 2 %d (original %d), distinct %d (original %d)" % (
            a, b, sum(level[c] == 1 for c in part), l1, sum(level[c] == 2 for c in part), l2,
            len(set(part)), dist))
    hist = collections.Counter(collections.Counter(rows).values())
    w("  distinct characters %d (original 6727)" % len(set(rows)))
    w("  characters by number of rows: %s (original 1: 6167, 2: 516, 3: 41, 4: 3)" %
      ", ".join("%d: %d" % (k, hist[k]) for k in sorted(hist)))
    opened = sum(1 for s, a, b in records if level[rows[a]] == 1)
    w("  syllables opening with a level-1 character: %d of %d (original 402 of 410)" % (opened, len(records)))
    codes = [ord(c) for c in rows]
    w("  code texts of five digits %d, of six characters %d (original 4796 and 2538)" % (
        sum(c < 0x8000 for c in codes), sum(c >= 0x8000 for c in codes)))
    w("  lowest code U+%04X, highest U+%04X (original U+4E00, U+9FA0)" % (min(codes), max(codes)))
    sizes = sorted(b - a + 1 for s, a, b in records)
    w("  syllable sizes: 1 to %d, median %d (original 1 to 110, median 14)" % (sizes[-1], sizes[len(sizes) // 2]))
    return "\n".join(out) + "\n"


def traditional_figures(r):
    """The traditional set's figures beside those of the original rows."""
    rows, records, level = r["rows"], r["records"], r["level"]
    out = ["Descriptive figures (built beside the original rows' figures, not binding):"]
    w = out.append
    # Fills of the original rows: first row, last row, level 1, level 2,
    # bopomofo rows, distinct characters (None where not given).
    cuts = [(0, 1009, 467, 535, 8, 996), (1010, 2686, 687, 980, 10, 1663),
            (2687, 4363, None, None, 6, None), (4364, 6040, None, None, 3, None),
            (6041, 7717, None, None, None, 1647), (7718, 9394, None, None, None, 1643),
            (9395, 11072, 673, 997, 8, 1665), (11073, 12750, 684, 989, 5, 1661),
            (12751, 13700, 420, 528, 2, 938)]
    fmt = lambda v: "-" if v is None else str(v)
    w("  (rows 2687-9394 are the original rows themselves)")
    for a, b, l1, l2, bo, dist in cuts:
        part = rows[a:b + 1]
        w("  rows %d-%d: level 1 %d (original %s), level 2 %d (original %s), other %d (original %s), "
          "distinct %d (original %s)" % (
              a, b, sum(level[c] == 1 for c in part), fmt(l1), sum(level[c] == 2 for c in part), fmt(l2),
              sum(level[c] == 3 for c in part), fmt(bo), len(set(part)), fmt(dist)))
    hanzi = [c for c in rows if level[c] != 3]
    w("  distinct characters %d (original 13077), of them Big5 hanzi %d (original 13039)" % (
        len(set(rows)), len(set(hanzi))))
    per = collections.Counter(hanzi)
    w("  hanzi under several syllables %d (original 583)" % sum(1 for n in per.values() if n > 1))
    with_hanzi = [(s, a, b) for s, a, b in records if any(level[c] != 3 for c in rows[a:b + 1])]
    opened = sum(1 for s, a, b in with_hanzi if level[rows[a]] == 1)
    w("  syllables opening with a level-1 hanzi: %d of %d holding hanzi (original 398 of 406)" % (
        opened, len(with_hanzi)))
    codes = [ord(c) for c in rows]
    w("  negative code texts %d, others %d (original 5110 and 8591)" % (
        sum(c >= 0x8000 for c in codes), sum(c < 0x8000 for c in codes)))
    return out


def readings_of_char(r, c):
    return r["cost"][c]


# ------------------------------------------------------------------ C++ output

def emit_cpp(cfg, r):
    lines = []
    w = lines.append
    w("// generated by tools/chartables/build.py, do not edit")
    w("// The %s character set: one UTF-16 code per row, grouped by syllable," % cfg.name)
    w("// and the syllable records whose spans cover the rows.")
    w('#include "tables/CharacterSetData.h"')
    w("")
    w("namespace tables {")
    w("namespace {")
    w("")
    w("constexpr char16_t kRows[%d] = {" % cfg.rows)
    for s, a, b in r["records"]:
        codes = ["0x%04X" % ord(c) for c in r["rows"][a:b + 1]]
        for j in range(0, len(codes), 12):
            w("    " + ", ".join(codes[j:j + 12]) + ",")
    w("};")
    w("")
    w("constexpr SyllableRecord kSyllables[%d] = {" % len(r["records"]))
    for s, a, b in r["records"]:
        w('    {"%s", %d, %d},' % (s, a, b))
    w("};")
    w("")
    w("} // namespace")
    w("")
    w("const CharacterSetData& %s()" % cfg.symbol)
    w("{")
    w("    static constexpr CharacterSetData data{kRows, %d, %d, kSyllables, %d, %d};" % (
        cfg.rows, cfg.char_upper, len(r["records"]), cfg.syllable_upper))
    w("    return data;")
    w("}")
    w("")
    w("} // namespace tables")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("set", choices=sorted(SETS))
    ap.add_argument("--unihan", default="/usr/share/unicode")
    ap.add_argument("--out")
    ap.add_argument("--report")
    args = ap.parse_args()
    cfg = SETS[args.set]
    out = args.out or os.path.join(ROOT, "src", "tables", "%sSet.cpp" % cfg.name.capitalize())
    rep = args.report or os.path.join(cfg.folder, "report.txt")
    r = build(cfg, args.unihan)
    problems = check(cfg, r)
    text = report(cfg, r, problems)
    with open(rep, "w", encoding="utf-8") as f:
        f.write(text)
    sys.stdout.write(text)
    if problems:
        sys.exit("binding rules violated; nothing written to %s" % out)
    with open(out, "w", encoding="utf-8") as f:
        f.write(emit_cpp(cfg, r))


if __name__ == "__main__":
    main()
