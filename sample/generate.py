#!/usr/bin/env python3
"""Writes the reports of the sample installation and checks every text of it.

The districts, kinds, institutions, settings, users, form descriptions and control rules
are hand-written texts beside this script; the reports (F<form>.dat.tbl of 2025 and 2026)
are written here from a small model of a region: populations and disease rates for form 12,
staff and beds for form 30, and the district networks for form 47, which are summed from the
institutions' own form 30 reports.  The random numbers come from seeds fixed per year, form
and institution, so the output is the same on every run.

A handful of reports break control rules on purpose (PLANTED below); every other report
satisfies every rule of its year.  Both are checked by evaluating the rules here.

    python3 sample/generate.py          write the reports, then check everything
    python3 sample/generate.py --check  check the texts and that the reports are up to date

Standard library only.
"""

import os
import random
import re
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = "zarechnaya-1"
REPORT_YEARS = (2025, 2026)
NOT_YET_SUBMITTED = {2026: {702, 902}}  # late with all their forms of the working year

# ---------------------------------------------------------------------------------------
# Layouts of the tables the sample ships: field name -> (type, size, places, elements).
# Keys: (name, components, flags) with flags from "dup", "opt", "nocase".

def B():
    return ("BYTE", 0, 0, 1)


def SH(n=1):
    return ("SHORT", 0, 0, n)


def L():
    return ("LONG", 0, 0, 1)


def D(n, p, k=1):
    return ("DECIMAL", n, p, k)


def S(n):
    return ("STRING", n, 0, 1)


LAYOUTS = {
    "otchet": ({"CODREG": B(), "CODUCH": L(), "CODTAB": D(5, 0), "UNICODSTR": SH(), "DATA": D(15, 2, 30)},
               [("KEYCODREG", ["CODREG", "UNICODSTR"], "dup"), ("KEYCODUCH", ["CODUCH", "UNICODSTR"], ""),
                ("KEYCODTAB", ["CODUCH", "CODTAB", "UNICODSTR"], ""), ("KEYCODSTR", ["UNICODSTR"], "dup")]),
    "Otchet2": ({"CODREG": B(), "CODUCH": L(), "CODTAB": D(5, 0), "UNICODSTR": SH(), "DATA": D(15, 2, 30)}, []),
    "Otchet2_": ({"CODREG": B(), "CODUCH": L(), "CODTAB": D(5, 0), "UNICODSTR": SH(), "DATA": D(13, 2, 25)}, []),
    "forma": ({"UNICOD": D(3, 0), "NAME": S(200), "COD": S(10), "TIP": B(), "BLOK": B(), "S": S(100), "VKL": B()},
              [("KEYUNICOD", ["UNICOD"], "opt")]),
    "tabl": ({"UNICODT": L(), "CODFORM": D(3, 0), "CODTABL": D(5, 0), "NAME": S(200), "NAMEL": S(70),
              "SM": D(1, 0), "A": D(3, 0), "TYPE": B()},
             [("KEYUNICODT", ["UNICODT"], "opt nocase"), ("TAB1", ["CODFORM", "CODTABL"], "nocase")]),
    "grafa": ({"CODFORM": D(3, 0), "CODTABL": D(5, 0), "COD": B(), "NAME": S(200), "NAMEL": S(15),
               "TYPEGR": B(), "FORMAT": S(10), "L": B()},
              [("GRA1", ["CODFORM", "CODTABL", "COD"], "")]),
    "stroka": ({"UNICOD": SH(), "CODFORM": D(9, 0), "CODTABL": D(5, 0), "NUMBER": SH(), "CODSTR": S(15),
                "CODMKB": S(100), "NAME": S(200), "NAMEL": S(50), "POL": S(5), "CODNAS": B()},
               [("KEYUNICOD", ["CODFORM", "UNICOD"], "opt nocase"),
                ("STRNUM", ["CODFORM", "CODTABL", "NUMBER"], "opt nocase"),
                ("STR1", ["CODFORM", "CODTABL", "CODSTR"], "nocase")]),
    "boln": ({"UNICOD": L(), "CODREG": D(3, 0), "VID": D(3, 0), "NAZV": S(50), "SEL": B(), "SUBVID": D(3, 0),
              "SYEAR": SH(), "EYEAR": SH(), "IDOLD": L(), "S": S(100)},
             [("KEYUNICOD", ["UNICOD"], "opt nocase"), ("KEYCODREG", ["CODREG"], "dup opt nocase"),
              ("KEYVID", ["VID"], "dup opt nocase"), ("KEYSEL", ["SEL"], "dup opt nocase")]),
    "region1": ({"CODREG": D(3, 0), "NAME": S(30)}, [("KEYCODREG", ["CODREG"], "opt")]),
    "Nabor": ({"ID": L(), "NAME": S(200), "TIP": B(), "IDLPU": ("LONG", 0, 0, 250)}, [("KEYID", ["ID"], "opt nocase")]),
    "Rasres": ({"IDQW": L(), "NN": L(), "YEAR": SH(), "FORMA": D(3, 0), "UNICODSTR": SH(), "GR": B()},
               [("KEYID", ["IDQW"], "dup nocase")]),
    "RasresN": ({"IDQW": L(), "NAME": S(200), "CODFORM": D(3, 0)}, [("KEYID", ["IDQW"], "nocase")]),
    "viduch": ({"CODVID": D(3, 0), "NAMEUCH": S(50)}, [("KEYCODVID", ["CODVID"], "opt nocase")]),
    "user1": ({"NAMEOBL": S(70), "NAMEUSER": S(200), "TIPUSER": B(), "CODREG": D(3, 0), "KODUSER": L(),
               "TEMP": S(200), "OFFICE": S(250), "ADRES": S(200), "S1": S(200), "S2": S(200), "S3": S(200),
               "SS1": S(50), "SS2": S(50), "SS3": S(50)}, []),
    "TovrUser": ({"ID": B(), "FIO": S(50), "PAROL": S(5), "GOST": B()}, []),
    "ContrGr": ({"UNICOD": L(), "CODFORM": D(3, 0), "CODTABL": D(5, 0), "CODSTR": S(5), "UNICODSTR": SH(),
                 "S": B(), "SNAK": B(), "S1": SH(24), "PRIM": S(20)},
                [("KEYUNICOD", ["UNICOD"], "opt"), ("COD", ["CODFORM", "UNICODSTR"], "dup nocase"),
                 ("CODTAB", ["CODFORM", "CODTABL", "UNICODSTR"], "dup nocase")]),
    "ContrStr": ({"UNICOD": D(11, 0), "CODFORM": D(3, 0), "CODGR": B(), "UNICODSTR": SH(), "SNAK": B(),
                  "S1": SH(250)},
                 [("KEYUNICOD", ["UNICOD"], "opt nocase"), ("KEYCODFORM", ["CODFORM", "UNICODSTR"], "dup nocase")]),
    "Pokas": ({"UNICOD": L(), "UNICODP": SH(), "CODFORM": D(3, 0), "CODTABL": D(5, 0), "UNICODSTR": SH(),
               "CODGR": B(), "HISLO": ("REAL", 0, 0, 1), "NUM": B(), "SNAK": B(), "CODGRP": B()},
              [("KEYUN", ["UNICOD"], "opt nocase")]),
    "Sapki": ({"UNICODT": L(), "SS": S(1000)}, [("KEYIDTAB", ["UNICODT"], "")]),
    "ContrTab": ({"UNICOD": D(5, 0), "CODFORM": D(3, 0), "UNICODSTR": SH(), "CODGR": B(), "SNAK": B(),
                  "US1": SH(100), "CODGRS1": ("BYTE", 0, 0, 100)},
                 [("KEYUNICOD", ["UNICOD"], "opt nocase"), ("KEYCODFORM", ["CODFORM", "UNICODSTR"], "dup nocase")]),
}

# The layouts of forma, stroka and otchet in the year folders before 2015 ("table <label> old").
LAYOUTS["forma old"] = ({"UNICOD": D(3, 0), "NAME": S(200)}, [("KEYUNICOD", ["UNICOD"], "opt")])
LAYOUTS["stroka old"] = ({"UNICOD": SH(), "CODFORM": D(9, 0), "CODTABL": D(5, 0), "NUMBER": B(), "CODSTR": S(10),
                          "CODMKB": S(100), "NAME": S(200), "NAMEL": S(30), "POL": S(1), "CODNAS": B()},
                         LAYOUTS["stroka"][1])
LAYOUTS["otchet old"] = ({"CODREG": B(), "CODUCH": L(), "CODTAB": D(5, 0), "UNICODSTR": SH(), "DATA": D(13, 2, 25)},
                         LAYOUTS["otchet"][1])

# The label each shipped file must carry, by its path relative to the sample folder.
INSTALL_FILES = {"BOLN.tbl": "boln", "REGION1.tbl": "region1", "VIDUCH.tbl": "viduch", "NABOR.tbl": "Nabor",
                 "RASRES.tbl": "Rasres", "RASRESN.tbl": "RasresN",
                 "USER1.tbl": "user1", "TOVRUSER.tbl": "TovrUser"}
YEAR_FILES = {"Forma.tbl": "forma", "Tabl.dat.tbl": "tabl", "Grafa.tbl": "grafa", "Stroka.dat.tbl": "stroka",
              "ContrGr.dat.tbl": "ContrGr", "ContrS.dat.tbl": "ContrStr", "ContrT.dat.tbl": "ContrTab"}
OEM_TABLES = {"user1"}  # strings stored in the OEM code page

INT_RANGES = {"BYTE": (0, 255), "SHORT": (-32768, 32767), "LONG": (-2**31, 2**31 - 1)}


class TextError(Exception):
    pass


# ---------------------------------------------------------------------------------------
# Reading and checking one text.

def parse_value(ftype, text, where):
    kind, size, places, _ = ftype
    if kind in INT_RANGES:
        if text == "":
            return 0
        if not re.fullmatch(r"-?\d+", text):
            raise TextError(f"{where}: not an integer: {text!r}")
        v = int(text)
        lo, hi = INT_RANGES[kind]
        if not lo <= v <= hi:
            raise TextError(f"{where}: {v} out of the range of {kind}")
        return v
    if kind == "DECIMAL":
        if text == "":
            return 0
        m = re.fullmatch(r"(-?)(\d+)(?:\.(\d*))?", text)
        if not m:
            raise TextError(f"{where}: not a number: {text!r}")
        frac = (m.group(3) or "").rstrip("0")
        if len(frac) > places:
            raise TextError(f"{where}: {text} has more than {places} decimal places")
        whole = m.group(2).lstrip("0")
        if len(whole) > size - places:
            raise TextError(f"{where}: {text} does not fit DECIMAL({size},{places})")
        v = int(m.group(2)) * 10**places + int((frac + "0" * places)[:places] or 0)
        return -v if m.group(1) else v  # scaled by 10^places
    if kind == "REAL":
        if not re.fullmatch(r"-?\d+(\.\d*)?", text or "0"):
            raise TextError(f"{where}: not a number: {text!r}")
        return float(text or 0)
    if kind == "STRING":
        if "|" in text:
            raise TextError(f"{where}: '|' inside a text")
        if len(text) > size:
            raise TextError(f"{where}: {len(text)} characters, the field holds {size}")
        return text
    raise TextError(f"{where}: unsupported type {kind}")


def read_tbl(path):
    """Returns (label, records); a record maps a field to a value or a list of values."""
    rel = os.path.relpath(path, HERE)
    label = None
    columns = None
    records = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for no, raw in enumerate(lines, 1):
        line = raw.rstrip("\r")
        if not line.strip() or line.startswith("#"):  # a comment starts in the first column
            continue
        where = f"{rel}:{no}"
        if label is None:
            m = re.fullmatch(r"table\s+(\S+(?:\s+old)?)\s*", line)
            if not m:
                raise TextError(f"{where}: expected 'table <label>'")
            label = " ".join(m.group(1).split())
            if label not in LAYOUTS:
                raise TextError(f"{where}: unknown table {label}")
            continue
        fields = LAYOUTS[label][0]
        if columns is None:
            columns = [column_of(fields, c.strip(), where) for c in line.split("|")]
            seen = set()
            for c in columns:
                if c in seen:
                    raise TextError(f"{where}: column {c[0]}{c[1] or ''} named twice")
                seen.add(c)
            continue
        values = [v.strip() for v in line.split("|")]
        if len(values) != len(columns):
            raise TextError(f"{where}: {len(values)} values for {len(columns)} columns")
        records.append(make_record(fields, columns, values, where))
    if columns is None:
        raise TextError(f"{rel}: no column line")
    return label, records


def column_of(fields, name, where):
    up = name.upper()
    if up in fields:
        return (up, None)
    m = re.fullmatch(r"([A-Z0-9_]*[A-Z_])(\d+)", up)
    if m and m.group(1) in fields and fields[m.group(1)][3] > 1:
        n = int(m.group(2))
        if 1 <= n <= fields[m.group(1)][3]:
            return (m.group(1), n)
    raise TextError(f"{where}: unknown field {name!r}")


def make_record(fields, columns, values, where):
    rec = {}
    for name, ft in fields.items():
        rec[name] = [0] * ft[3] if ft[3] > 1 else ("" if ft[0] == "STRING" else 0)
    for (name, elem), text in zip(columns, values):
        ft = fields[name]
        w = f"{where}: {name}{elem or ''}"
        if ft[3] > 1 and elem is None:
            parts = [p.strip() for p in text.split(";")] if text else []
            if len(parts) > ft[3]:
                raise TextError(f"{w}: {len(parts)} elements, the field has {ft[3]}")
            for i, p in enumerate(parts):
                rec[name][i] = parse_value(ft, p, w)
        elif ft[3] > 1:
            rec[name][elem - 1] = parse_value(ft, text, w)
        else:
            rec[name] = parse_value(ft, text, w)
    return rec


def check_table(label, records, rel, errors):
    fields, keys = LAYOUTS[label]
    codec = "cp866" if label in OEM_TABLES else "cp1251"
    for i, rec in enumerate(records):
        for name, ft in fields.items():
            if ft[0] == "STRING":
                try:
                    rec[name].encode(codec)
                except UnicodeEncodeError:
                    errors.append(f"{rel}: record {i + 1}: {name} is not representable in {codec}")
    for kname, comps, flags in keys:
        if "dup" in flags:
            continue
        seen = {}
        for i, rec in enumerate(records):
            vals = [rec[c] for c in comps]
            if "opt" in flags and all(v in (0, "") for v in vals):
                continue
            k = tuple(v.casefold() if isinstance(v, str) and "nocase" in flags else v for v in vals)
            if k in seen:
                errors.append(f"{rel}: records {seen[k] + 1} and {i + 1} share the unique key {kname} {k}")
            seen.setdefault(k, i)


def load(rel, errors, expect=None):
    path = os.path.join(HERE, rel)
    label, recs = read_tbl(path)
    if expect and label != expect:
        errors.append(f"{rel}: table {label}, expected {expect}")
    check_table(label, recs, rel, errors)
    return recs


# ---------------------------------------------------------------------------------------
# The sample as read from its texts.

class Year:
    """Form descriptions and rules of one year folder."""

    def __init__(self, year, errors):
        self.year = year
        d = str(year)
        self.forms = {r["UNICOD"]: r for r in load(f"{d}/Forma.tbl", errors, "forma")}
        self.tables = defaultdict(list)  # form -> [tabl record] in table-code order
        for r in load(f"{d}/Tabl.dat.tbl", errors, "tabl"):
            self.tables[r["CODFORM"]].append(r)
        for f in self.tables:
            self.tables[f].sort(key=lambda r: r["CODTABL"])
        self.grafa = defaultdict(list)
        for r in load(f"{d}/Grafa.tbl", errors, "grafa"):
            self.grafa[(r["CODFORM"], r["CODTABL"])].append(r)
        self.rows = {}  # (form, unicod) -> stroka record
        self.rows_of = defaultdict(list)  # (form, table) -> [stroka] by NUMBER
        for r in load(f"{d}/Stroka.dat.tbl", errors, "stroka"):
            self.rows[(r["CODFORM"], r["UNICOD"])] = r
            self.rows_of[(r["CODFORM"], r["CODTABL"])].append(r)
        for k in self.rows_of:
            self.rows_of[k].sort(key=lambda r: r["NUMBER"])
        self.colrules = load(f"{d}/ContrGr.dat.tbl", errors, "ContrGr")
        self.rowrules = load(f"{d}/ContrS.dat.tbl", errors, "ContrStr")
        self.tabrules = load(f"{d}/ContrT.dat.tbl", errors, "ContrTab")

    def table(self, form, codtabl):
        for t in self.tables.get(form, []):
            if t["CODTABL"] == codtabl:
                return t
        return None

    def unicod(self, form, codtabl, codstr):
        """Row id of a row code, or None when the year's table has no such row."""
        for r in self.rows_of.get((form, codtabl), []):
            if r["CODSTR"] == codstr:
                return r["UNICOD"]
        return None

    def codes(self, form, codtabl):
        return [r["CODSTR"] for r in self.rows_of.get((form, codtabl), [])]


class Sample:
    def __init__(self, errors):
        self.boln = {r["UNICOD"]: r for r in load("BOLN.tbl", errors, "boln")}
        self.region = {r["CODREG"]: r for r in load("REGION1.tbl", errors, "region1")}
        self.kinds = {r["CODVID"]: r for r in load("VIDUCH.tbl", errors, "viduch")}
        self.user = load("USER1.tbl", errors, "user1")
        self.users = load("TOVRUSER.tbl", errors, "TovrUser")
        self.sets = load("NABOR.tbl", errors, "Nabor")
        self.slices = {r["IDQW"]: r for r in load("RASRESN.tbl", errors, "RasresN")}
        self.slice_cells = load("RASRES.tbl", errors, "Rasres")
        self.years = {}
        for name in sorted(os.listdir(HERE)):
            if re.fullmatch(r"(199|20)\d+", name) and len(name) == 4 and os.path.isdir(os.path.join(HERE, name)) \
                    and int(name) not in OLD_YEARS + RULE_YEARS:
                self.years[int(name)] = Year(int(name), errors)

    def open_in(self, code, year):
        b = self.boln[code]
        return not (b["SYEAR"] and year < b["SYEAR"]) and not (b["EYEAR"] and year > b["EYEAR"])

    def category(self, code):
        return self.boln[code]["S"][:2].strip()

    def parent(self, code):
        p = self.boln[code]["S"][2:7].strip()
        return int(p) if p else 0


# ---------------------------------------------------------------------------------------
# Small helpers of the model.  Values are kept in hundredths (the stored places).

def rnd(rng, x):
    """An integer near x whose mean is x, so that small expected counts stay honest."""
    if x <= 0:
        return 0
    base = int(x)
    return base + (1 if rng.random() < x - base else 0)


def noise(rng, spread):
    return rng.uniform(1 - spread, 1 + spread)


def quarters(x):
    """Hundredths rounded down to a quarter of a position."""
    return int(x // 25) * 25


def vadd(a, b):
    return [x + y for x, y in zip(a, b)]


def vsum(vectors, n):
    out = [0] * n
    for v in vectors:
        out = vadd(out, v)
    return out


def rng_for(*parts):
    return random.Random("-".join(str(p) for p in (SEED,) + parts))


# ---------------------------------------------------------------------------------------
# Who reports which form, and the institutions' sizes.

KIND_CRB, KIND_UCH, KIND_GOR, KIND_POL, KIND_DET, KIND_DISP, KIND_FAP, KIND_AMB = range(1, 9)


def reporters(sample, form, year, late=False):
    """The institutions that report the form; with `late` also those whose reports are late."""
    out = []
    for code, b in sorted(sample.boln.items()):
        if not sample.open_in(code, year) or b["SEL"] == 3 or not late and code in NOT_YET_SUBMITTED.get(year, ()):
            continue
        kind = b["VID"]
        if form == 12:
            ok = code < 7000 and kind in (KIND_CRB, KIND_UCH, KIND_GOR, KIND_POL, KIND_AMB) \
                or kind == KIND_DET and sample.category(code) != "2"
        elif form == 30:
            ok = True
        elif form in NASEL_FORMS:
            ok = code < 7000 and kind in (KIND_CRB, KIND_UCH, KIND_GOR, KIND_POL) \
                or kind == KIND_DET and form != 123 and sample.category(code) != "2"
        else:
            ok = kind == KIND_CRB or code in (5001, 6001)
        if ok:
            out.append(code)
    return out


class Profile:
    """What stays of an institution from year to year: population served, beds, staff scale."""

    POP = {KIND_CRB: (14000, 32000), KIND_UCH: (2500, 6000), KIND_GOR: (35000, 70000),
           KIND_POL: (25000, 55000), KIND_DET: (14000, 30000), KIND_AMB: (1500, 3500)}
    BEDS = {KIND_CRB: (90, 220), KIND_UCH: (10, 25), KIND_GOR: (200, 300), KIND_DET: (100, 180)}

    def __init__(self, sample, code):
        rng = rng_for("inst", code)
        b = sample.boln[code]
        self.code, self.kind, self.sel, self.name = code, b["VID"], b["SEL"], b["NAZV"]
        lo, hi = self.POP.get(self.kind, (0, 0))
        self.population = rng.randint(lo, hi) if hi else 0
        if self.kind == KIND_DET:  # children only; adolescents are a fifth of them
            self.groups = {1000: self.population, 2000: self.population // 5, 3000: 0}
        else:
            ch, ad = rng.uniform(0.15, 0.19), rng.uniform(0.035, 0.045)
            p = self.population
            self.groups = {1000: int(p * ch), 2000: int(p * ad), 3000: p - int(p * ch) - int(p * ad)}
        self.beds = self._beds(rng, sample)
        self.rural = {2: (0.85, 0.95), 3: (0.85, 0.95)}.get(self.sel) or (
            (0.45, 0.65) if self.kind in (KIND_CRB, KIND_UCH) else
            (0.3, 0.4) if sample.category(code) == "2" else (0.08, 0.2))
        self.rural = rng.uniform(*self.rural)
        self.staff_scale = rng.uniform(0.85, 1.2)
        self.capacity = rng.randint(*{KIND_CRB: (250, 450), KIND_UCH: (40, 80), KIND_GOR: (150, 300),
                                      KIND_POL: (400, 700), KIND_DET: (100, 250), KIND_DISP: (50, 150),
                                      KIND_FAP: (5, 15), KIND_AMB: (25, 60)}[self.kind])

    def _beds(self, rng, sample):
        if self.kind == KIND_DISP:
            lo, hi = {"противотуберкулезный": (40, 70), "онкологический": (120, 200),
                      "кожно-венерологический": (30, 50), "психоневрологический": (150, 250)}[dispensary_type(self.name)]
            return rng.randint(lo, hi)
        if self.kind == KIND_DET and sample.category(self.code) == "2":
            return rng.randint(250, 300)
        lo, hi = self.BEDS.get(self.kind, (0, 0))
        return rng.randint(lo, hi) if hi else 0


def dispensary_type(name):
    low = name.lower()
    for t in ("противотуберкулезный", "онкологический", "кожно-венерологический", "психоневрологический"):
        if t in low:
            return t
    raise ValueError(f"unknown kind of dispensary: {name}")


# ---------------------------------------------------------------------------------------
# Form 12: cases by disease class and age group.
# Per class: rates per 1000 of the children, adolescents and adults; the share of first
# diagnosed cases (f), taken under dispensary observation (d), under observation at the year's
# end (e), children 0-4 (a), found at a preventive examination (p, share of f) and at a
# dispensarisation (x, adults); sub-rows give their shares of the class per age group.

F12 = {
    "2.0": dict(rate=(75, 45, 25), f=.92, d=.03, e=.04, a=.45, p=.05,
                subs={"2.1": (.35, .25, .30), "2.2": (.002, .001, .0005), "2.3": (.01, .04, .12)}),
    "3.0": dict(rate=(8, 10, 45), f=.35, d=.3, e=.55, a=.3, p=.2,
                subs={"3.1": (.05, .06, .55), "3.2": (.8, .75, .4)}),
    "4.0": dict(rate=(20, 18, 8), f=.5, d=.2, e=.3, a=.4, p=.3, subs={"4.1": (.85, .85, .8)}),
    "5.0": dict(rate=(35, 70, 75), f=.3, d=.25, e=.5, a=.2, p=.35,
                subs={"5.1": (.3, .35, .3), "5.2": (.03, .04, .45), "5.3": (.4, .35, .2)}),
    "6.0": dict(rate=(10, 20, 6), f=.2, d=.3, e=.6, a=.3, p=.3, subs={}),
    "7.0": dict(rate=(70, 90, 40), f=.35, d=.2, e=.35, a=.4, p=.2, subs={"7.1": (.03, .03, .05), "7.2": (.04, .03, .01)}),
    "8.0": dict(rate=(130, 220, 75), f=.4, d=.15, e=.3, a=.15, p=.6, subs={"8.1": (.45, .6, .25), "8.2": (.003, .003, .35)}),
    "9.0": dict(rate=(50, 35, 30), f=.7, d=.03, e=.05, a=.5, p=.2, subs={"9.1": (.05, .05, .08)}),
    "10.0": dict(rate=(10, 25, 290), f=.2, d=.3, e=.6, a=.2, p=.3,
                 subs={"10.1": (.02, .01, .001), "10.2": (.15, .35, .45), "10.3": (None, None, .2),
                       "10.4": (None, None, .15)}),
    "11.0": dict(rate=(1400, 1000, 250), f=.93, d=.005, e=.01, a=.45, p=.02,
                 subs={"11.1": (.8, .75, .6), "11.2": (.02, .02, .06), "11.3": (.015, .025, .04),
                       "11.4": (.03, .03, .04)}),
    "12.0": dict(rate=(100, 120, 110), f=.5, d=.1, e=.2, a=.3, p=.25, subs={"12.1": (.003, .02, .07), "12.2": (.15, .3, .25)}),
    "13.0": dict(rate=(80, 90, 50), f=.7, d=.05, e=.08, a=.4, p=.15, subs={"13.1": (.3, .15, .06)}),
    "14.0": dict(rate=(60, 150, 130), f=.4, d=.15, e=.25, a=.1, p=.5, subs={"14.1": (.2, .3, .02)}),
    "15.0": dict(rate=(40, 60, 110), f=.5, d=.1, e=.2, a=.3, p=.3, subs={"15.1": (.1, .08, .12)}),
    "16.0": dict(rate=(15, 6, 25), f=.95, d=.6, e=.1, a=1.0, p=.0, subs={}),
    "17.0": dict(rate=(30, 15, 3), f=.3, d=.4, e=.7, a=.5, p=.3, subs={}),
    "18.0": dict(rate=(20, 15, 8), f=.85, d=.01, e=.02, a=.4, p=.1, subs={}),
    "19.0": dict(rate=(180, 160, 85), f=1.0, d=.01, e=.01, a=.25, p=.0, subs={}),
}
AGE = {1000: 0, 2000: 1, 3000: 2}
F12_PERSONS = {1000: 1001, 2000: 2001, 3000: 3001}


def f12_leaf(rng, table, mu, m):
    """One consistent vector of a table's columns for mu expected cases."""
    t = rnd(rng, mu * noise(rng, 0.15))
    first = min(t, rnd(rng, t * m["f"] * noise(rng, 0.08)))
    taken = min(t, rnd(rng, t * m["d"] * noise(rng, 0.2)))
    first_taken = min(first, taken, rnd(rng, first * min(1.0, m["d"] * 1.3)))
    prof = min(first, rnd(rng, first * m["p"] * noise(rng, 0.3)))
    end = min(t, rnd(rng, t * m["e"] * noise(rng, 0.15)))
    if table == 1000:
        age04 = min(t, rnd(rng, t * m["a"] * noise(rng, 0.15)))
        first04 = min(first, age04, rnd(rng, first * m["a"]))
        return [t, age04, taken, first, first04, first_taken, prof, end]
    if table == 2000:
        return [t, taken, first, first_taken, prof, end]
    disp = min(first - prof, rnd(rng, first * m["p"] * 0.8))
    return [t, taken, first, first_taken, prof, disp, end]


def report_f12(y, prof, year):
    """{unicod: (table, [hundredths])} of one institution."""
    rng = rng_for(year, 12, prof.code)
    rep = {}
    drift = rng_for("pop", year, prof.code).uniform(0.985, 1.005) if year > REPORT_YEARS[0] else 1.0
    for table in (1000, 2000, 3000):
        pop = prof.groups[table] * drift
        if not pop or not y.table(12, table):
            continue
        n = y.table(12, table)["A"]
        codes = y.codes(12, table)
        classes = []
        for code in codes:
            if not code.endswith(".0") or code == "1.0":
                continue
            m = F12[code]
            mu = pop / 1000 * m["rate"][AGE[table]]
            subs = [c for c in codes if c.split(".")[0] == code.split(".")[0] and c != code]
            parts = []
            rest = 1.0
            for sc in subs:
                share = m["subs"][sc][AGE[table]]
                rest -= share
                v = f12_leaf(rng, table, mu * share, m)
                rep[y.unicod(12, table, sc)] = (table, v)
                parts.append(v)
            assert rest >= 0, code
            parts.append(f12_leaf(rng, table, mu * rest, m))
            cls = vsum(parts, n)
            rep[y.unicod(12, table, code)] = (table, cls)
            classes.append(cls)
        total = vsum(classes, n)
        rep[y.unicod(12, table, "1.0")] = (table, total)
        ptab = F12_PERSONS[table]
        if y.table(12, ptab):
            t, first, end = total[0], total[3 if table == 1000 else 2], total[-1]
            persons = min(t, rnd(rng, t * rng.uniform(0.55, 0.7)))
            first_persons = min(rnd(rng, persons * rng.uniform(0.78, 0.92)), rnd(rng, first * 0.85))
            end_persons = min(persons, rnd(rng, end * rng.uniform(0.75, 0.9)))
            rep[y.unicod(12, ptab, "1")] = (ptab, [persons, first_persons, end_persons])
    return hundredths(rep)


def hundredths(rep):
    return {u: (t, [x * 100 for x in v]) for u, (t, v) in rep.items() if any(v)}


# ---------------------------------------------------------------------------------------
# Form 30, table 1100: staff positions.  Per kind: row -> (positions, where): "A" outpatient,
# "S" inpatient, "M" both.  Groups are summed: 2 doctors, 25 nurses and the like, 27 nurses.

DOCTORS = [str(i) for i in range(3, 25)]
NURSES = ["28", "29", "30", "31"]
STAFF_CRB = {"3": (6, "M"), "4": (5, "S"), "5": (1.5, "A"), "6": (2, "M"), "7": (2.5, "M"), "8": (4, "M"),
             "9": (1.5, "A"), "10": (2, "M"), "11": (2.5, "M"), "12": (8, "S"), "13": (10, "A"), "14": (2, "A"),
             "15": (3, "M"), "16": (4, "A"), "17": (9, "S"), "18": (14, "A"), "19": (3.5, "M"), "20": (1.5, "M"),
             "21": (1.5, "A"), "22": (6, "M"), "23": (1.5, "A"), "24": (3, "A"),
             "26": (12, "M"), "28": (20, "A"), "29": (60, "S"), "30": (8, "M"), "31": (6, "S"), "32": (15, "M"),
             "33": (8, "M"), "34": (5, "M"), "35": (40, "M"), "36": (2, "M"), "37": (80, "M")}
STAFF = {
    KIND_CRB: (STAFF_CRB, 1.0),
    KIND_GOR: ({k: (v * (0 if k in ("13", "18", "28") else 1.4), "S" if w == "M" else w)
                for k, (v, w) in STAFF_CRB.items()}, 1.0),
    KIND_UCH: ({"17": (1, "M"), "12": (.5, "M"), "24": (1, "A"), "26": (.5, "M"), "28": (1, "A"), "29": (4, "S"),
                "30": (1, "M"), "32": (1, "A"), "33": (.5, "M"), "35": (5, "M"), "37": (6, "M")}, 1.0),
    KIND_POL: ({k: (v, "A") for k, (v, w) in STAFF_CRB.items()
                if k not in ("4", "12", "29", "31", "21")}, 1.4),
    KIND_DET: ({"4": (5, "S"), "6": (3, "M"), "8": (3, "M"), "10": (2.5, "M"), "11": (2, "M"), "12": (25, "S"),
                "13": (18, "A"), "15": (3, "M"), "19": (3, "M"), "22": (5, "S"), "23": (1.5, "A"),
                "28": (25, "A"), "29": (70, "S"), "30": (8, "M"), "31": (5, "S"), "33": (8, "M"), "34": (4, "M"),
                "35": (45, "M"), "36": (2, "M"), "37": (70, "M")}, 1.0),
    KIND_FAP: ({"26": (.5, "A"), "32": (1.25, "A"), "35": (.5, "A")}, 1.0),
    KIND_AMB: ({"24": (1.5, "A"), "28": (2, "A"), "30": (.5, "A"), "35": (1, "A"), "37": (1.5, "A")}, 1.0),
}
STAFF_DISP = {"противотуберкулезный": {"21": (6, "M"), "15": (2, "M"), "17": (1, "S")},
              "онкологический": {"9": (14, "M"), "4": (4, "S"), "15": (3, "M"), "22": (4, "S")},
              "кожно-венерологический": {"5": (10, "M")},
              "психоневрологический": {"14": (14, "M"), "17": (1, "S"), "8": (1, "A")}}
DISP_COMMON = {"28": (2, "A"), "29": (20, "S"), "30": (3, "M"), "33": (3, "M"), "35": (15, "M"), "36": (1, "M"),
               "37": (25, "M")}


def staff_plan(prof):
    if prof.kind == KIND_DISP:
        plan = dict(DISP_COMMON, **STAFF_DISP[dispensary_type(prof.name)])
        scale = prof.beds / 100
    else:
        plan, base = STAFF[prof.kind]
        scale = base
        if prof.kind in (KIND_CRB, KIND_GOR, KIND_DET):
            scale = prof.beds / 150
        if prof.kind == KIND_POL:
            scale = 0.35 if prof.code > 7000 else prof.population / 40000
    return plan, scale * prof.staff_scale


def staff_leaf(rng, positions, where):
    """Positions in hundredths by outpatient, inpatient and other units, then occupied and persons."""
    planned = quarters(positions * 100)
    if planned == 0:
        return [0] * 9
    amb_share, stac_share = {"A": (1.0, 0.0), "S": (0.0, 0.95), "M": (0.45, 0.45)}[where]
    amb = quarters(planned * amb_share)
    stac = quarters(planned * stac_share)
    other = planned - amb - stac
    occ = [quarters(part * rng.uniform(0.78, 1.0)) for part in (amb, stac, other)]
    persons = [0 if o == 0 else max(1, int(o / 100 / rng.uniform(1.05, 1.5))) for o in occ]
    return [planned, amb, stac, sum(occ), occ[0], occ[1], sum(persons) * 100, persons[0] * 100, persons[1] * 100]


def staff_rows(rng, prof):
    plan, scale = staff_plan(prof)
    rest = "A" if all(w == "A" for _, w in plan.values()) else "M"  # the unnamed rest of a group
    rows = {}
    for code, (positions, where) in sorted(plan.items(), key=lambda kv: int(kv[0])):
        rows[code] = staff_leaf(rng, max(positions * scale * noise(rng, 0.2), 0.25 if positions else 0), where)
    doctors = [rows.get(c, [0] * 9) for c in DOCTORS]
    if any(any(v) for v in doctors):
        doctors.append(staff_leaf(rng, sum(v[0] for v in doctors) / 100 * 0.08, rest))
    rows["2"] = vsum(doctors, 9)
    nurses = [rows.get(c, [0] * 9) for c in NURSES]
    if any(any(v) for v in nurses):
        nurses.append(staff_leaf(rng, sum(v[0] for v in nurses) / 100 * 0.25, rest))
    rows["27"] = vsum(nurses, 9)
    rows["25"] = vsum([rows.get(c, [0] * 9) for c in ("26", "27", "32", "33", "34")], 9)
    rows["1"] = vsum([rows.get(c, [0] * 9) for c in ("2", "25", "35", "36", "37")], 9)
    return rows


# ---------------------------------------------------------------------------------------
# Form 30, table 3100: beds by profile.  Per kind: profile -> (share of the beds, share for
# children).  Per profile: admissions per bed, deaths per admission, days a bed is used.

BEDS_OF = {
    KIND_CRB: {"6": (.24, 0), "9": (.14, .1), "26": (.12, 1), "15": (.07, 0), "16": (.06, 0), "18": (.07, .4),
               "19": (.08, 0), "4": (.06, 0), "11": (.05, .1), "27": (.03, .2), "28": (.02, 0), "29": (.04, 0),
               "17": (.02, 0)},
    KIND_UCH: {"6": (.6, 0), "26": (.2, 1), "29": (.2, 0)},
    KIND_GOR: {"6": (.16, 0), "4": (.1, 0), "3": (.05, 0), "8": (.04, 0), "7": (.03, 0), "5": (.02, 0),
               "2": (.01, 0), "9": (.12, 0), "10": (.04, 0), "11": (.08, .05), "12": (.03, 0), "13": (.05, 0),
               "15": (.06, 0), "16": (.05, 0), "19": (.09, 0), "22": (.03, 0), "23": (.03, 0), "27": (.03, 0),
               "28": (.02, 0), "14": (.02, 0)},
    KIND_DET: {"26": (.45, 1), "18": (.15, 1), "9": (.1, 1), "19": (.08, 1), "23": (.05, 1), "27": (.05, 1),
               "11": (.07, 1), "22": (.05, 1)},
}
BEDS_DISP = {"противотуберкулезный": {"25": (1.0, .05)},
             "онкологический": {"14": (.85, 0), "27": (.05, 0), "28": (.1, 0)},
             "кожно-венерологический": {"24": (1.0, .1)},
             "психоневрологический": {"20": (.8, .05), "21": (.2, 0)}}
USE_OF = {"4": (32, .03, 320), "6": (30, .015, 320), "9": (38, .006, 300), "10": (28, .02, 310),
          "11": (30, .004, 300), "14": (25, .02, 320), "15": (45, .0005, 290), "16": (40, .0001, 280),
          "17": (35, 0, 290), "18": (40, .002, 280), "19": (28, .03, 320), "20": (8, .002, 340),
          "21": (14, .002, 330), "22": (50, 0, 280), "23": (45, .0005, 290), "24": (14, 0, 300),
          "25": (4, .03, 340), "26": (38, .0005, 290), "27": (60, .12, 330), "28": (10, .45, 335),
          "29": (10, .1, 330)}


def bed_rows(rng, prof, codes):
    shares = BEDS_DISP[dispensary_type(prof.name)] if prof.kind == KIND_DISP else BEDS_OF.get(prof.kind, {})
    rows = {}
    for code in codes:
        if code not in shares:
            continue
        share, children = shares[code]
        beds = max(1, round(prof.beds * share * noise(rng, 0.1)))
        turnover, mortality, days = USE_OF.get(code, (30, .008, 310))
        child = round(beds * children)
        avg = max(50, round(beds * rng.uniform(0.93, 1.02) * 2) * 50)  # hundredths, to half a bed
        adm = rnd(rng, avg / 100 * turnover * noise(rng, 0.1))
        deaths = rnd(rng, adm * mortality * noise(rng, 0.2))
        out = max(0, adm - deaths - round(adm * rng.uniform(-0.01, 0.02)))
        rural = min(adm, round(adm * prof.rural))
        bed_days = round(avg / 100 * days * noise(rng, 0.04))
        rows[code] = [beds * 100, child * 100, (beds - child) * 100, avg, adm * 100, rural * 100, out * 100,
                      deaths * 100, bed_days * 100]
    if rows:
        rows["1"] = vsum(rows.values(), 9)
    return rows


def report_f30(y, prof, year):
    rng = rng_for(year, 30, prof.code)
    rep = {}
    for code, v in staff_rows(rng, prof).items():
        if any(v):
            rep[y.unicod(30, 1100, code)] = (1100, v)
    if prof.beds and y.table(30, 3100):
        for code, v in bed_rows(rng, prof, y.codes(30, 3100)).items():
            u = y.unicod(30, 3100, code)
            if u is not None and any(v):
                rep[u] = (3100, v)
    assert None not in rep
    return rep


# ---------------------------------------------------------------------------------------
# Form 47: the network of a district (or city) and its beds, summed from the form 30 reports.

NET_ROW = {KIND_CRB: "3", KIND_UCH: "5", KIND_GOR: "6", KIND_DET: "7", KIND_POL: "15", KIND_AMB: "18",
           KIND_FAP: "19"}
DISP_ROW = {"противотуберкулезный": "10", "онкологический": "11", "психоневрологический": "12",
            "кожно-венерологический": "13"}


# Years whose table 47/2000 had its columns 4 and 5 the other way round; the next year's
# "IzmGraf.txt" in that year's folder maps them back for the deviation.
MOVED_BED_COLUMNS = {2025}

# Stored reports of the whole region (20000, district 250) and of all its districts (20001,
# district 251): the region's own form 47 of these years, the sums of the districts'
# reports, so that a consolidation of the whole file counts them once more.
REGION_REPORTS = {(2026, 47)}


SPECIAL = {20000: {"CODREG": 250, "NAZV": "Заречная область"},
           20001: {"CODREG": 251, "NAZV": "Районы области"}}


def region_reports(sample, reports):
    whole, districts = {}, {}
    for code, rep in reports.items():
        if code in SPECIAL:
            continue
        for u, (t, v) in rep.items():
            for target, keep in ((whole, True), (districts, sample.boln[code]["CODREG"] < 100)):
                if keep:
                    old = target.get(u, (t, [0] * len(v)))[1]
                    target[u] = (t, vadd(old, v))
    return {20000: whole, 20001: districts}


def report_f47(y, sample, prof, year, f30):
    rng = rng_for(year, 47, prof.code)
    district = sample.boln[prof.code]["CODREG"]
    members = [c for c, b in sorted(sample.boln.items())
               if b["CODREG"] == district and c < 7000 and sample.open_in(c, year)]
    net = defaultdict(lambda: [0] * 6)
    beds = defaultdict(lambda: [0] * 5)
    for c in members:
        p = Profile(sample, c)
        rural = p.sel >= 2
        row = DISP_ROW[dispensary_type(p.name)] if p.kind == KIND_DISP else NET_ROW[p.kind]
        rep = f30.get(c, {})
        total = sum(v[0] for u, (t, v) in rep.items() if t == 3100 and y.rows[(30, u)]["CODSTR"] == "1") // 100
        cap = p.capacity
        net[row] = vadd(net[row], [1, rural, total, total if rural else 0, cap, cap if rural else 0])
        for u, (t, v) in rep.items():
            if t == 3100:
                code = y.rows[(30, u)]["CODSTR"]
                cols = [v[0], v[0] if rural else 0, v[1], v[3], v[8]]
                if year in MOVED_BED_COLUMNS:  # that year's table had "для детей" before "в селе"
                    cols[1], cols[2] = cols[2], cols[1]
                beds[code] = vadd(beds[code], cols)
    rural_centre = sample.boln[prof.code]["SEL"] >= 2
    net["20"] = [1, int(rural_centre), 0, 0, 0, 0]
    if district >= 100:
        net["21"] = [1, 0, 0, 0, 0, 0]
    hospitals = sum(net[r][0] for r in ("3", "5", "6", "7")) + rng.randint(0, 1)
    net["22"] = [hospitals, min(hospitals, net["5"][0] + int(rural_centre)), 0, 0, 0, 0]
    net["2"] = vsum([net[r] for r in ("3", "4", "5", "6", "7", "8")], 6)
    net["9"] = vsum([net[r] for r in ("10", "11", "12", "13")], 6)
    net["14"] = vsum([net[r] for r in ("15", "16", "17", "18", "19")], 6)
    net["1"] = vsum([net[r] for r in ("2", "9", "14", "20")], 6)
    rep = {}
    for code, v in net.items():
        if any(v):
            rep[y.unicod(47, 1000, code)] = (1000, [x * 100 for x in v])
    for code, v in beds.items():
        if any(v):
            rep[y.unicod(47, 2000, code)] = (2000, v)
    assert None not in rep
    return rep


# ---------------------------------------------------------------------------------------
# Reports that break rules on purpose, so that the controls have something to find.

def cell(y, rep, form, table, code, col):
    """(unicod, position) of an absolute column of a row of the report."""
    u = y.unicod(form, table, code)
    return u, col - y.table(form, table)["SM"] - 1


def bump(y, rep, form, table, code, col, delta):
    u, p = cell(y, rep, form, table, code, col)
    rep[u][1][p] += delta


def set_cell(y, rep, form, table, code, col, value):
    u, p = cell(y, rep, form, table, code, col)
    rep[u][1][p] = value


def get_cell(y, rep, form, table, code, col):
    u, p = cell(y, rep, form, table, code, col)
    return rep[u][1][p]


PLANTED = [
    # year, form, institution, what the control should find, change
    (2025, 12, 5003, "row 11.1 of table 3000 exceeds its class 11.0 in column 4",
     lambda y, r: set_cell(y, r, 12, 3000, "11.1", 4, get_cell(y, r, 12, 3000, "11.0", 4))),
    (2025, 30, 102, "beds of the therapeutic profile (3100/6) are not children plus adults",
     lambda y, r: bump(y, r, 30, 3100, "6", 3, 200)),
    (2026, 12, 301, "first diagnosed intestinal infections of children exceed all of them (1000/2.1)",
     lambda y, r: set_cell(y, r, 12, 1000, "2.1", 7, get_cell(y, r, 12, 1000, "2.1", 4) + 300)),
    (2026, 12, 601, "more persons in table 1001 than cases in row 1.0 of table 1000",
     lambda y, r: set_cell(y, r, 12, 1001, "1", 1, get_cell(y, r, 12, 1000, "1.0", 4) + 1500)),
    (2026, 30, 5001, "occupied positions in total (1100/1) are not the sum of the staff groups",
     lambda y, r: bump(y, r, 30, 1100, "1", 6, -50)),
    (2026, 30, 402, "tuberculosis beds without average beds (3100/25)",
     lambda y, r: set_cell(y, r, 30, 3100, "25", 6, 0)),
    (2026, 47, 1001, "beds of the network (1000/1) differ from the beds by profile (2000/1)",
     lambda y, r: bump(y, r, 47, 1000, "1", 5, 500)),
    (2025, 30, 203, "as many physicians' positions as positions in all (1100/2, column 3)",
     lambda y, r: set_cell(y, r, 30, 1100, "2", 3, get_cell(y, r, 30, 1100, "1", 3))),
    (2025, 47, 401, "beds at a feldsher-midwife post (1000/19, column 5)",
     lambda y, r: set_cell(y, r, 47, 1000, "19", 5, 200)),
    (2026, 12, 802, "as many persons aged 15-17 as their cases (2001/1, column 1)",
     lambda y, r: set_cell(y, r, 12, 2001, "1", 1, get_cell(y, r, 12, 2000, "1.0", 4))),
]


# ---------------------------------------------------------------------------------------
# The intra-form control: row rules, inter-table rules and column rules over one report.
# A report is {unicod: (table, [hundredths by position])}.  Rule data that does not fit the
# form is a fault of the sample (collected by check_rules), so it is only skipped here.

def holds(code, target, total):
    return {1: target == total, 2: target > total, 3: target >= total, 4: target < total,
            5: target <= total, 6: target != 0 or total == 0, 7: target == 0 and total == 0}.get(code, True)


def value(rep, u, p):
    row = rep.get(u)
    return row[1][p - 1] if row and p <= len(row[1]) else 0


def control(y, form, rep):
    found = []
    for r in y.rowrules:
        if r["CODFORM"] != form or (form, r["UNICODSTR"]) not in y.rows:
            continue
        t = y.table(form, y.rows[(form, r["UNICODSTR"])]["CODTABL"])
        cols = [r["CODGR"] - t["SM"]] if r["CODGR"] else range(1, t["A"] + 1)
        for p in cols:
            if not 1 <= p <= t["A"]:
                continue
            total = sum((1 if s > 0 else -1) * value(rep, abs(s), p) for s in terms(r["S1"]))
            if not holds(r["SNAK"], value(rep, r["UNICODSTR"], p), total):
                found.append(f"row rule {r['UNICOD']} column {p + t['SM']}")
    for r in y.tabrules:
        if r["CODFORM"] != form or (form, r["UNICODSTR"]) not in y.rows:
            continue
        t = y.table(form, y.rows[(form, r["UNICODSTR"])]["CODTABL"])
        total = 0
        for s, c in zip(terms(r["US1"]), r["CODGRS1"]):
            tt = y.table(form, rep[abs(s)][0] if abs(s) in rep else y.rows[(form, abs(s))]["CODTABL"])
            total += (1 if s > 0 else -1) * value(rep, abs(s), c - tt["SM"])
        if r["CODGR"] - t["SM"] >= 1 and not holds(r["SNAK"], value(rep, r["UNICODSTR"], r["CODGR"] - t["SM"]), total):
            found.append(f"inter-table rule {r['UNICOD']}")
    for u in sorted(rep):
        table, vals = rep[u]
        t = y.table(form, table)
        for r in y.colrules:
            if r["CODFORM"] != form or r["CODTABL"] != table or r["UNICODSTR"] not in (0, u):
                continue
            total = sum((1 if s > 0 else -1) * value(rep, u, abs(s) - t["SM"]) for s in terms(r["S1"]))
            if r["SNAK"] != 7 and not holds(r["SNAK"], value(rep, u, r["S"] - t["SM"]), total):
                found.append(f"column rule {r['UNICOD']} row {y.rows[(form, u)]['CODSTR']}")
    return found


def terms(values):
    out = []
    for v in values:
        if v == 0:
            break
        out.append(v)
    return out


# ---------------------------------------------------------------------------------------
# Checks of the hand-written texts against each other.

def check_install(sample, errors):
    for code, b in sample.boln.items():
        w = f"BOLN.tbl: institution {code}"
        if b["CODREG"] not in sample.region:
            errors.append(f"{w}: unknown district {b['CODREG']}")
        if b["VID"] not in sample.kinds:
            errors.append(f"{w}: unknown kind {b['VID']}")
        if b["SEL"] not in (1, 2, 3):
            errors.append(f"{w}: SEL {b['SEL']}")
        if code in (998, 999, 20000, 20001) or code <= 0:
            errors.append(f"{w}: reserved code")
        if code > 7000 and code - 7000 not in sample.boln:
            errors.append(f"{w}: no institution {code - 7000} to count it under")
        if b["IDOLD"] and b["IDOLD"] not in sample.boln:
            errors.append(f"{w}: unknown previous code {b['IDOLD']}")
        if b["IDOLD"] and not b["SYEAR"]:
            errors.append(f"{w}: a previous code without a first year")
        if sample.parent(code) and sample.parent(code) not in sample.boln:
            errors.append(f"{w}: unknown parent {sample.parent(code)}")
        if b["SYEAR"] and b["EYEAR"] and b["EYEAR"] < b["SYEAR"]:
            errors.append(f"{w}: closes before it opens")
    for n in sample.sets:
        members = terms(n["IDLPU"])
        if n["TIP"] != 0 or not members or any(c not in sample.boln for c in members):
            errors.append(f"NABOR.tbl: set {n['ID']}: type not 0, no members, or a member not in BOLN.TBL")
    positions = defaultdict(list)
    for c in sample.slice_cells:
        w = f"RASRES.tbl: slice {c['IDQW']} cell {c['NN']}"
        positions[c["IDQW"]].append(c["NN"])
        y = sample.years.get(c["YEAR"])
        row = y.rows.get((c["FORMA"], c["UNICODSTR"])) if y else None
        t = y.table(c["FORMA"], row["CODTABL"]) if row else None
        if c["IDQW"] not in sample.slices:
            errors.append(f"{w}: no header in RASRESN.tbl")
        if not t or not 1 <= c["GR"] <= t["A"]:
            errors.append(f"{w}: no such row and column in {c['YEAR']}")
    for n, nn in positions.items():
        if nn != list(range(1, len(nn) + 1)):
            errors.append(f"RASRES.tbl: slice {n}: positions not 1, 2, ... in order")
    for code in sample.region:
        if not (1 <= code < 100 or 100 <= code < 200):
            errors.append(f"REGION1.tbl: code {code} is neither a district nor a city")
    if len(sample.user) != 1:
        errors.append("USER1.tbl: the settings table holds exactly one record")
    elif not sample.user[0]["TEMP"].endswith("\\"):
        errors.append("USER1.tbl: TEMP must end with a backslash")
    elif not 1 <= sample.user[0]["KODUSER"] <= 9999 or sample.user[0]["KODUSER"] == 5738:
        # The region's code names its exchange files in four digits; 5738 was the privileged one.
        errors.append("USER1.tbl: KODUSER must be 1..9999 and not 5738")
    ids = [u["ID"] for u in sample.users]
    if len(set(ids)) != len(ids) or 0 in ids:
        errors.append("TOVRUSER.tbl: user numbers must be distinct and above 0")


def check_year(y, errors):
    d = str(y.year)
    for form in y.tables:
        if form not in y.forms:
            errors.append(f"{d}/Tabl.dat.tbl: tables of the unknown form {form}")
    for form, tables in y.tables.items():
        for t in tables:
            w = f"{d}: table {form}/{t['CODTABL']}"
            if not 0 <= t["SM"] <= 4 or not 1 <= t["A"] <= 30:
                errors.append(f"{w}: SM {t['SM']} A {t['A']}")
            cols = sorted(y.grafa.get((form, t["CODTABL"]), []), key=lambda g: g["COD"])
            if [g["COD"] for g in cols] != list(range(1, t["SM"] + t["A"] + 1)):
                errors.append(f"{w}: columns {[g['COD'] for g in cols]}, expected 1..{t['SM'] + t['A']}")
            for g in cols:
                descriptive = g["COD"] <= t["SM"]
                if descriptive != (g["TYPEGR"] in (1, 2, 3, 4)) or (not descriptive and g["TYPEGR"]):
                    errors.append(f"{w}: column {g['COD']} has TYPEGR {g['TYPEGR']}")
                if not g["L"] or not g["FORMAT"] or g["NAMEL"].startswith("*"):
                    errors.append(f"{w}: column {g['COD']} lacks a width or picture, or its short name starts with *")
            rows = y.rows_of.get((form, t["CODTABL"]), [])
            if not rows or [r["NUMBER"] for r in rows] != list(range(1, len(rows) + 1)) or len(rows) > 255:
                errors.append(f"{w}: row numbers {[r['NUMBER'] for r in rows]}")
    for key in y.grafa:
        if not y.table(*key):
            errors.append(f"{d}/Grafa.tbl: columns of the unknown table {key}")
    for (form, table), rows in y.rows_of.items():
        if not y.table(form, table):
            errors.append(f"{d}/Stroka.dat.tbl: rows of the unknown table {form}/{table}")
        for r in rows:
            if r["UNICOD"] <= 0 or len(r["CODSTR"]) > 9 or len(r["CODMKB"]) > 29:
                errors.append(f"{d}/Stroka.dat.tbl: row {form}/{r['UNICOD']}: id, code or ICD text too long")
    check_rules(y, errors)


def check_rules(y, errors):
    d = str(y.year)

    def row(form, u, w):
        if (form, u) not in y.rows:
            errors.append(f"{w}: no row {u} in form {form}")
            return None
        return y.table(form, y.rows[(form, u)]["CODTABL"])

    for r in y.colrules:
        w = f"{d}/ContrGr.dat.tbl: rule {r['UNICOD']}"
        t = y.table(r["CODFORM"], r["CODTABL"])
        if not t:
            errors.append(f"{w}: no table {r['CODTABL']}")
            continue
        if r["UNICODSTR"]:
            rt = row(r["CODFORM"], r["UNICODSTR"], w)
            if rt and (rt["CODTABL"] != r["CODTABL"] or y.rows[(r["CODFORM"], r["UNICODSTR"])]["CODSTR"] != r["CODSTR"]):
                errors.append(f"{w}: its row is not row {r['CODSTR']} of table {r['CODTABL']}")
        for c in [r["S"]] + [abs(s) for s in terms(r["S1"])]:
            if not t["SM"] < c <= t["SM"] + t["A"]:
                errors.append(f"{w}: column {c} outside the data columns of {r['CODTABL']}")
        if not 1 <= r["SNAK"] <= 6 or not terms(r["S1"]):
            errors.append(f"{w}: comparison {r['SNAK']} or no terms")
    for r in y.rowrules:
        w = f"{d}/ContrS.dat.tbl: rule {r['UNICOD']}"
        t = row(r["CODFORM"], r["UNICODSTR"], w)
        for s in terms(r["S1"]):
            tt = row(r["CODFORM"], abs(s), w)
            if t and tt and tt["CODTABL"] != t["CODTABL"]:
                errors.append(f"{w}: term row {s} is in another table")
        if t and r["CODGR"] and not t["SM"] < r["CODGR"] <= t["SM"] + t["A"]:
            errors.append(f"{w}: column {r['CODGR']} outside the table")
        if not 1 <= r["SNAK"] <= 7 or not terms(r["S1"]):
            errors.append(f"{w}: comparison {r['SNAK']} or no terms")
    for r in y.tabrules:
        w = f"{d}/ContrT.dat.tbl: rule {r['UNICOD']}"
        t = row(r["CODFORM"], r["UNICODSTR"], w)
        if t and not t["SM"] < r["CODGR"] <= t["SM"] + t["A"]:
            errors.append(f"{w}: target column {r['CODGR']} outside the table")
        for k, s in enumerate(terms(r["US1"])):
            tt = row(r["CODFORM"], abs(s), w)
            c = r["CODGRS1"][k]
            if tt and not tt["SM"] < c <= tt["SM"] + tt["A"]:
                errors.append(f"{w}: term column {c} outside the table of row {s}")
        if not 1 <= r["SNAK"] <= 6 or not terms(r["US1"]):
            errors.append(f"{w}: comparison {r['SNAK']} or no terms")


def check_years_agree(sample, errors):
    """A row keeps its id from year to year, so that reports of two years compare."""
    ids = {}
    for year, y in sorted(sample.years.items()):
        for (form, u), r in y.rows.items():
            key = (form, r["CODTABL"], r["CODSTR"])
            if ids.setdefault(key, u) != u:
                errors.append(f"{year}/Stroka.dat.tbl: row {key} has id {u}, earlier {ids[key]}")


def check_report(sample, y, form, rel, recs, errors):
    for rec in recs:
        w = f"{rel}: institution {rec['CODUCH']} row {rec['UNICODSTR']}"
        b = sample.boln.get(rec["CODUCH"]) or SPECIAL.get(rec["CODUCH"])
        if rec["CODUCH"] in SPECIAL:
            if b["CODREG"] != rec["CODREG"]:
                errors.append(f"{w}: district {rec['CODREG']}, expected {b['CODREG']}")
        elif not b or not sample.open_in(rec["CODUCH"], y.year):
            errors.append(f"{w}: not an institution reporting in {y.year}")
        elif b["CODREG"] != rec["CODREG"]:
            errors.append(f"{w}: district {rec['CODREG']}, the institution's is {b['CODREG']}")
        r = y.rows.get((form, rec["UNICODSTR"]))
        if not r or r["CODTABL"] != rec["CODTAB"]:
            errors.append(f"{w}: no such row in table {rec['CODTAB']}")
            continue
        a = y.table(form, rec["CODTAB"])["A"]
        if any(rec["DATA"][a:]) or not any(rec["DATA"][:a]):
            errors.append(f"{w}: values beyond the table's {a} columns, or an empty row")


# ---------------------------------------------------------------------------------------
# Writing the reports.

def fmt(v):
    s = f"{abs(v) // 100}" + (f".{abs(v) % 100:02d}".rstrip("0") if v % 100 else "")
    return "-" + s if v < 0 else s


def report_text(sample, y, form, reports, notes, label="otchet", title=None, district=None):
    """The reports as a table text; `district` gives the district of an institution that is in
    no list (the exchange files may name one)."""
    width = max(t["A"] for t in y.tables[form])
    order = {t["CODTABL"]: i for i, t in enumerate(y.tables[form])}
    lines = [title or f"# Reports of form {form} for {y.year}, written by generate.py; do not edit by hand.",
             "# Reports that break control rules on purpose:"]
    lines += [f"#   {code}: {what}" for code, what in notes] or ["#   none"]
    lines += [f"table {label}", "|".join(["CODREG", "CODUCH", "CODTAB", "UNICODSTR"] + [f"DATA{i}" for i in range(1, width + 1)])]
    for code in sorted(reports):
        b = sample.boln.get(code) or SPECIAL.get(code) or {"NAZV": "(not in the list of institutions)", "CODREG": district}
        lines.append(f"# {code} {b['NAZV']}")
        rep = reports[code]
        for u in sorted(rep, key=lambda u: (order[rep[u][0]], y.rows[(form, u)]["NUMBER"])):
            table, vals = rep[u]
            vals = [fmt(v) if v else "" for v in vals] + [""] * (width - len(vals))
            lines.append("|".join([str(b["CODREG"]), str(code), str(table), str(u)] + vals))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------------------
# The incoming exchange folder: what district 1 (Береговой) sent the region for 2026, one
# file of each kind the import tells apart.

EXCHANGE_FOLDER = "obmen"
EXCHANGE_DISTRICT = 1
UNKNOWN_INSTITUTION = 199  # in no list: its report arrives all the same


def exchange_files(sample, built):
    """[(path relative to the sample, text)]"""
    import copy
    year = REPORT_YEARS[-1]
    y = sample.years[year]
    digit = year % 10
    d = EXCHANGE_DISTRICT

    def of_district(form, source_year=year):
        reports = built[(source_year, form)][0]
        return {c: copy.deepcopy(r) for c, r in reports.items() if sample.boln[c]["CODREG"] == d}

    def title(name, what):
        return f"# {name}: {what}; written by generate.py, do not edit by hand."

    out = []
    f12 = of_district(12)
    first = min(f12)
    bump(y, f12[first], 12, 1000, "1.0", 4, 700)  # a corrected total that no longer adds up
    if not control(y, 12, f12[first]):
        raise TextError("the changed report of the exchange folder breaks no rule")
    name = f"R{d:03d}{digit}012.dat"
    out.append((name, report_text(sample, y, 12, f12, [(first, "all cases (1000/1.0, column 4) raised by 7")],
                                  "Otchet2", title(name, f"form 12 of district {d}"))))
    name = f"R{d:03d}{digit}030.dat"
    out.append((name, report_text(sample, y, 30, of_district(30), [], "Otchet2",
                                  title(name, f"form 30 of district {d}"))))
    old_year = REPORT_YEARS[0]
    name = f"R{d:03d}{old_year % 10 - 1}047.dat"
    out.append((name, report_text(sample, sample.years[old_year], 47, of_district(47, old_year), [], "Otchet2_",
                                  title(name, "form 47 in the exchange layout of the years before 2015"))))
    name = f"R{d:03d}{digit}047.dat"
    out.append((name, report_text(sample, y, 47, {}, [], "Otchet2", title(name, "an empty file"))))
    name = f"U{UNKNOWN_INSTITUTION:03d}{digit}012.dat"
    stranger = {UNKNOWN_INSTITUTION: copy.deepcopy(f12[max(f12)])}
    out.append((name, report_text(sample, y, 12, stranger, [], "Otchet2",
                                  title(name, f"an institution that is in no list, district {d}"), d)))
    out = [(f"{EXCHANGE_FOLDER}/{n}.tbl", t) for n, t in out]
    # A file damaged on its way: no table file at all.
    out.append((f"{EXCHANGE_FOLDER}/R{d:03d}{digit - 1}030.dat",
                "Файл повреждён при пересылке: это не файл обмена.\n"))
    return out


def build_reports(sample):
    """{(year, form): ({institution: report}, [(institution, note)], {institution: findings})}"""
    out = {}
    for year in sorted(set(REPORT_YEARS) | set(POKAZ_YEARS)):
        y = sample.years[year]
        profiles = {}
        f30 = {}
        # Before the report years only the age groups, which the population-health indicators read.
        for form in (12, 30, 47) + NASEL_FORMS if year in REPORT_YEARS else NASEL_FORMS:
            if form not in y.forms:
                continue
            reports = {}
            for code in reporters(sample, form, year):
                prof = profiles.setdefault(code, Profile(sample, code))
                if form == 12:
                    reports[code] = report_f12(y, prof, year)
                elif form == 30:
                    reports[code] = report_f30(y, prof, year)
                elif form in NASEL_FORMS:
                    reports[code] = report_nasel(y, prof, year, form)
                else:
                    reports[code] = report_f47(y, sample, prof, year, f30)
            if form == 30:
                f30 = {c: {u: (t, list(v)) for u, (t, v) in r.items()} for c, r in reports.items()}
            if (year, form) in REGION_REPORTS:  # the region sums what its districts sent in whole
                reports.update(region_reports(sample, reports))
            notes = []
            for (py, pf, code, what, change) in PLANTED:
                if (py, pf) == (year, form):
                    change(y, reports[code])
                    notes.append((code, what))
            out[(year, form)] = (reports, notes)
    return out


# ---------------------------------------------------------------------------------------
# Indicators: the definitions (hand-written texts beside this script) are checked against the
# forms of the years they are valid in; the population (pseudo-form 999, row 1: all, children
# 0-14, adolescents 15-17, adults) is written here from the same model as the reports, one
# record per district under its central hospital (the cities under their first hospital).

POPULATION_FORM = 999
POPULATION_COLUMNS = 4
INDICATOR_CONDITIONS = {0, 1, 2, 3, 11, 12, 13}


def population_by_district(sample, year):
    """{district: [all, children, adolescents, adults]} of row 1."""
    by_district = defaultdict(lambda: [0] * POPULATION_COLUMNS)
    for code in reporters(sample, 12, year, late=True):  # people live where a report is late all the same
        prof = Profile(sample, code)
        if prof.kind == KIND_DET:  # children's hospitals serve the children counted already
            continue
        drift = rng_for("pop", year, code).uniform(0.985, 1.005) if year != REPORT_YEARS[0] else 1.0
        g = {t: int(prof.groups[t] * drift) for t in (1000, 2000, 3000)}
        v = by_district[sample.boln[code]["CODREG"]]
        for i, n in enumerate([g[1000] + g[2000] + g[3000], g[1000], g[2000], g[3000]]):
            v[i] += n
    return dict(by_district)


def population_text(sample, year):
    by_district = population_by_district(sample, year)
    lines = [f"# Population of {year} (pseudo-form 999), written by generate.py; do not edit by hand.",
             "# Row 1: DATA1 all, DATA2 children 0-14, DATA3 adolescents 15-17, DATA4 adults, DATA9 women",
             "# 15-49.  Row 2: the mean of the year, DATA1 to DATA4 (the population-health indicators).",
             "table otchet", "CODREG|CODUCH|CODTAB|UNICODSTR|" + "|".join(f"DATA{i}" for i in range(1, 10))]
    mean = []
    for district in sorted(by_district):
        head = min(c for c, b in sample.boln.items() if b["CODREG"] == district and c < 7000)
        v = by_district[district]
        rng = rng_for("pop2", year, district)
        women = int(v[3] * rng.uniform(0.42, 0.46))
        lines.append("|".join(map(str, [district, head, 1, 1] + v + ["", "", "", "", women])))
        if (year, district) not in POPULATION_WITHOUT_MEAN:
            m = [int(x * rng.uniform(0.995, 1.005)) for x in v[1:]]
            mean.append("|".join(map(str, [district, head, 1, 2, sum(m)] + m + [""] * 5)))
    return "\n".join(lines + mean) + "\n"


def check_indicators(sample, errors):
    cat = {r["UNICODT"]: r for r in load("TablP.dat.tbl", errors, "tabl")}
    cols = defaultdict(list)
    for r in load("GrafaP.dat.tbl", errors, "grafa"):
        cols[r["CODTABL"]].append(r)
    terms = defaultdict(list)
    for r in load("POKAS.tbl", errors, "Pokas"):
        terms[r["UNICODP"]].append(r)
    load("SapkiP.tps.tbl", errors, "Sapki")
    for i, t in cat.items():
        w = f"TablP.dat.tbl: indicator {i}"
        first, last = int(t["NAMEL"][0:4] or 0), int(t["NAMEL"][5:9] or 0)
        cont = int(t["NAMEL"][29:34] or 0)
        if not 1 <= i <= 32767 or not 1 <= t["A"] <= 80 or t["TYPE"] not in (0, 1, 2) or first > last:
            errors.append(f"{w}: id, column count, type or years out of range")
        if cont and cont not in cat:
            errors.append(f"{w}: continuation {cont} is not in the catalogue")
        if sorted(c["COD"] for c in cols[i]) != list(range(1, t["A"] + 1)) or \
                any(c["CODFORM"] != t["CODFORM"] for c in cols[i]):
            errors.append(f"{w}: GrafaP.dat.tbl must hold its columns 1..{t['A']} under its form")
        if not any(r["NUM"] == 0 for r in terms[i]):
            errors.append(f"{w}: no data term")
        years = [y for y in sample.years.values() if first <= y.year <= last]
        for r in terms[i]:
            check_indicator_record(t, r, years, w, errors)
        mds = os.path.join(HERE, "MdsMdv", f"{i}.MDS.oem")
        mdv = os.path.join(HERE, "MdsMdv", f"{i}.MDV.oem")
        if (t["SM"] in (7, 8)) != os.path.exists(mds) or (t["SM"] in (7, 8, 9)) != os.path.exists(mdv):
            errors.append(f"{w}: SM {t['SM']} and the MdsMdv files do not agree")
        if os.path.exists(mdv):
            check_mdv(t, mdv, years, errors)
    for i in set(terms) | set(cols):
        if i not in cat:
            errors.append(f"POKAS.tbl / GrafaP.dat.tbl: records of the unknown indicator {i}")


def check_indicator_record(t, r, years, w, errors):
    a = t["A"]
    if r["NUM"]:
        v_col = r["CODFORM"] in (11, 12, 13)
        if r["CODFORM"] not in INDICATOR_CONDITIONS or not 1 <= r["CODGRP"] <= a or r["CODGR"] > a or \
                (v_col and not 1 <= r["UNICODSTR"] <= a):
            errors.append(f"{w}: step {r['UNICOD']} names a column or condition out of range")
        return
    if not 1 <= r["CODGRP"] <= a:
        errors.append(f"{w}: term {r['UNICOD']} goes into column {r['CODGRP']}")
    if r["CODFORM"] == POPULATION_FORM:
        if r["UNICODSTR"] != 1 or not (1 <= r["CODGR"] <= POPULATION_COLUMNS or r["CODGR"] == 99):
            errors.append(f"{w}: population term {r['UNICOD']} reads row 1, columns 1-{POPULATION_COLUMNS} or 99")
        return
    for y in years:
        tab = y.table(r["CODFORM"], r["CODTABL"])
        if not tab or not 1 <= r["CODGR"] <= tab["A"]:
            errors.append(f"{w}: term {r['UNICOD']} reads no data column of a table of {y.year}")
        elif r["UNICODSTR"] and y.rows.get((r["CODFORM"], r["UNICODSTR"]), {}).get("CODTABL") != r["CODTABL"]:
            errors.append(f"{w}: term {r['UNICOD']} reads row {r['UNICODSTR']}, not one of its table in {y.year}")


def check_mdv(t, path, years, errors):
    rel = os.path.relpath(path, HERE)
    form = 0
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f.read().split("\n"), 1):
            if not line[0:5].strip():
                break
            form = int(line[5:9]) if line[5:9].strip() else form
            row = int(line[10:15])
            pairs = [(int(line[7 * i + 8:7 * i + 11]), int(line[7 * i + 11:7 * i + 14]))
                     for i in range(1, 81) if line[7 * i + 8:7 * i + 12].strip()]
            for y in years:
                r = y.rows.get((form, row))
                tab = r and y.table(form, r["CODTABL"])
                if not tab or any(not 1 <= s <= tab["A"] or not 1 <= c <= t["A"] for s, c in pairs):
                    errors.append(f"{rel}:{no}: row {row} of form {form} or a column is not there in {y.year}")



# ---------------------------------------------------------------------------------------
# Forms 121, 122 and 123: the age groups of the population (children, adolescents, adults),
# from which forms 128 and 129 are derived.  Table 1000 the population served, 2000 the
# preventive examinations, 3000 the dispensary observation; each in the form's own columns,
# with the city and village split and the disabled where forms 128 and 129 take them from.

NASEL_FORMS = (121, 122, 123)
NASEL_GROUP = {121: 1000, 122: 2000, 123: 3000}  # the Profile group of each form
# Injuries of children and of adolescents a year per person (table 4000, row 84), which the
# population-health indicators 82 and 81 count.
NASEL_INJURIES = {121: (0.08, 0.12), 122: (0.1, 0.14)}


def nasel_columns(rng, form, n):
    """n people split into the columns of the form."""
    def part(x, lo, hi):
        return min(x, rnd(rng, x * rng.uniform(lo, hi)))
    boys = part(n, 0.49, 0.53)
    city = part(n, 0.5, 0.8)
    disabled = part(n, 0.01, 0.03)
    if form == 121:
        under1 = part(n, 0.05, 0.08)
        age1_4 = part(n - under1, 0.25, 0.3)
        return [n, boys, n - boys, under1, city, n - city, age1_4, n - under1 - age1_4, disabled]
    if form == 122:
        students = part(n, 0.7, 0.85)
        working = part(n - students, 0.3, 0.6)
        return [n, boys, n - boys, city, n - city, students, working, n - students - working, part(n, 0.3, 0.36),
                disabled]
    working_age = part(n, 0.6, 0.7)
    return [n, boys, city, n - city, working_age, n - working_age, part(n, 0.5, 0.6), disabled]


def report_nasel(y, prof, year, form):
    rng = rng_for(year, form, prof.code)
    drift = rng_for("pop", year, prof.code).uniform(0.985, 1.005) if year != REPORT_YEARS[0] else 1.0
    people = int(prof.groups[NASEL_GROUP[form]] * drift)
    if not people:
        return {}
    attached = rnd(rng, people * rng.uniform(0.9, 1.0))
    examined = rnd(rng, attached * rng.uniform(0.6, 0.85))
    found = rnd(rng, examined * rng.uniform(0.1, 0.2))
    observed = rnd(rng, attached * rng.uniform(0.1, 0.3))
    taken = rnd(rng, observed * rng.uniform(0.1, 0.2))
    rep = {}
    for table, code, n in ((1000, "1", people), (1000, "2", attached), (2000, "1", examined), (2000, "2", found),
                           (3000, "1", observed), (3000, "2", taken)):
        rep[y.unicod(form, table, code)] = (table, nasel_columns(rng, form, n))
    if form in NASEL_INJURIES:  # its own seed, so that the other rows stay as they were
        rng = rng_for("injuries", year, form, prof.code)
        rep[y.unicod(form, 4000, "1")] = (4000, nasel_columns(rng, form, rnd(rng, people * rng.uniform(*NASEL_INJURIES[form]))))
    return hundredths(rep)


# The report file the repair mends: records it deletes (no institution, a row form 123 does
# not have) and one whose table code is missing and whose district is not its institution's.

def repair_defects(sample, year, form):
    if (year, form) != (2025, 123):
        return []
    child = min(c for c, b in sample.boln.items() if b["VID"] == KIND_DET)
    district = sample.boln[child]["CODREG"]
    other = min(d for d in sample.region if d != district)
    return [(0, 0, 3000, 21, [1500]), (district, child, 3000, 99, [700]), (other, child, 0, 21, [300, 200])]


def defects_text(defects, width):
    if not defects:
        return ""
    lines = ["# Planted for the repair of the form's data (Настройки, Восстановление ключей, Исправление базы):",
             "# a record without an institution, a record of row 99 that the form does not have, and a",
             "# record without its table code whose district is not its institution's."]
    for r, c, t, u, vals in defects:
        cells = [fmt(v * 100) for v in vals] + [""] * (width - len(vals))
        lines.append("|".join(map(str, [r, c, t, u] + cells)))
    return "\n".join(lines) + "\n"


# A year folder of 2013 in the layouts before 2015, for the converter: forms 12 and 30 with the
# tables and columns of 2024 and the reports of the model.

OLD_YEARS = (2013,)
OLD_FROM = 2024


def old_year_texts(sample, year):
    y = sample.years[OLD_FROM]
    d = str(OLD_FROM)
    head = f"# Written by generate.py from {d}/ in the layouts of the year folders before 2015; do not edit.\n"
    texts = {}
    forma = [head + "table forma old", "UNICOD|NAME"]
    forma += [f"{f}|{y.forms[f]['NAME']}" for f in sorted(y.forms)]
    texts["Forma.tbl"] = "\n".join(forma) + "\n"
    fields = ["UNICOD", "CODFORM", "CODTABL", "NUMBER", "CODSTR", "CODMKB", "NAMEL", "POL", "NAME"]
    stroka = [head + "table stroka old", "|".join(fields)]
    for (f, u), r in sorted(y.rows.items()):
        stroka.append("|".join(str(r[k]) for k in fields))
    texts["Stroka.dat.tbl"] = "\n".join(stroka) + "\n"
    for name in ("Tabl.dat.tbl", "Grafa.tbl"):
        with open(os.path.join(HERE, d, name), encoding="utf-8") as f:
            texts[name] = head + "".join(l for l in f.readlines() if not l.startswith("# "))
    profiles = {}
    for form, make in ((12, report_f12), (30, report_f30)):
        reports = {c: make(y, profiles.setdefault(c, Profile(sample, c)), year) for c in reporters(sample, form, year)}
        text = report_text(sample, y, form, reports, []).replace(f"for {OLD_FROM}", f"for {year}")
        texts[f"F{form:04d}.dat.tbl"] = text.replace("\ntable otchet\n", "\ntable otchet old\n")
    return texts


def write_year_texts(year, texts, labels, hand_written, check_only, errors):
    """Writes (or checks) the texts of a year folder; any other file but the hand-written ones is stray."""
    os.makedirs(os.path.join(HERE, str(year)), exist_ok=True)
    for name, text in sorted(texts.items()):
        write_or_check(f"{year}/{name}", text, check_only, errors)
    for name, label in labels:
        load(f"{year}/{name}", errors, label)
    stray = set(os.listdir(os.path.join(HERE, str(year)))) - set(texts) - set(hand_written)
    errors += [f"{year}/{n}: a file that generate.py does not write" for n in sorted(stray)]


def write_old_years(sample, check_only, errors):
    for year in OLD_YEARS:
        write_year_texts(year, old_year_texts(sample, year),
                         (("Forma.tbl", "forma old"), ("Stroka.dat.tbl", "stroka old"),
                          ("F0012.dat.tbl", "otchet old"), ("F0030.dat.tbl", "otchet old")), (), check_only, errors)


# Year folders of 2015 and 2016 for the inter-form controls of those years: forms 30 and 47
# with the tables, rows and columns of 2025 and the reports of the model. The rule files beside
# them are hand-written: the old rule set (ContrMF.tps) of 2016 and the new one of both years,
# whose previous-year terms of 2015 find no folder of 2014.

RULE_YEARS = (2015, 2016)
RULE_FROM = 2025
RULE_FORMS = (30, 47)
RULE_TEXTS = ("SpisMFname.tps.tbl", "ContrMF.tps.tbl", "ContrMF17.tps.tbl")
RULE_PLANTED = {2016: (201, "beds of the network of district 2 (47/2000/1) 3 above those of form 30")}


def of_forms(rel, column, head):
    """The lines of a description text of RULE_FROM whose `column` is one of RULE_FORMS."""
    with open(os.path.join(HERE, rel), encoding="utf-8") as f:
        lines = [l for l in f.read().splitlines() if not l.startswith("#") and l.strip()]
    at = [c.strip() for c in lines[1].split("|")].index(column)
    keep = [l for l in lines[2:] if int(l.split("|")[at]) in RULE_FORMS]
    return head + "\n".join(lines[:2] + keep) + "\n"


def rule_year_texts(sample, year):
    y = sample.years[RULE_FROM]
    d = str(RULE_FROM)
    head = f"# Written by generate.py from the forms 30 and 47 of {d}/; do not edit.\n"
    texts = {"Forma.tbl": of_forms(f"{d}/Forma.tbl", "UNICOD", head)}
    for name in ("Tabl.dat.tbl", "Grafa.tbl", "Stroka.dat.tbl"):
        texts[name] = of_forms(f"{d}/{name}", "CODFORM", head)
    profiles = {}
    f30 = {c: report_f30(y, profiles.setdefault(c, Profile(sample, c)), year) for c in reporters(sample, 30, year)}
    f47 = {c: report_f47(y, sample, profiles.setdefault(c, Profile(sample, c)), year, f30)
           for c in reporters(sample, 47, year)}
    notes = []
    if year in RULE_PLANTED:
        code, what = RULE_PLANTED[year]
        bump(y, f47[code], 47, 2000, "1", 3, 300)
        notes.append((code, what))
    for form, reports in ((30, f30), (47, f47)):
        text = report_text(sample, y, form, reports, notes if form == 47 else [])
        texts[f"F{form:04d}.dat.tbl"] = text.replace(f"for {RULE_FROM}", f"for {year}")
    return texts


def write_rule_years(sample, check_only, errors):
    for year in RULE_YEARS:
        write_year_texts(year, rule_year_texts(sample, year),
                         (("Forma.tbl", "forma"), ("Stroka.dat.tbl", "stroka"), ("F0030.dat.tbl", "otchet"),
                          ("F0047.dat.tbl", "otchet")), RULE_TEXTS, check_only, errors)


# The invoicing program's DBF files under "import": a 30-column dBase IV file of form 12 for
# 2025 with a deleted record, a row the form does not have and a value with a decimal comma;
# a 25-column dBase III file of form 30 for 2026; and "data.dbf" (the working year) of form 12.

def dbf_bytes(version, columns, records):
    fields = [("FORMA", 10), ("NUMBSTR", 10)] + [(f"COL{i}", 12) for i in range(1, columns + 1)]
    length = 1 + sum(n for _, n in fields)
    header = bytearray(32)
    header[0] = version
    header[1:4] = bytes([125, 1, 15])
    header[4:8] = len(records).to_bytes(4, "little")
    header[8:10] = (32 + 32 * len(fields) + 1).to_bytes(2, "little")
    header[10:12] = length.to_bytes(2, "little")
    header[29] = 0xC9
    for name, size in fields:
        d = bytearray(32)
        d[:len(name)] = name.encode("ascii")
        d[11] = ord("C")
        d[16] = size
        header += d
    header += b"\r"
    for deleted, values in records:
        header += b"*" if deleted else b" "
        for i, (_, size) in enumerate(fields):
            header += (values[i] if i < len(values) else "").encode("ascii")[:size].ljust(size)
    return bytes(header + b"\x1a")


def dbf_rows(y, form, report, columns):
    rows = []
    for u in sorted(report, key=lambda u: y.rows[(form, u)]["NUMBER"] + 1000 * report[u][0]):
        vals = [fmt(v) if v else "" for v in report[u][1][:columns]]
        rows.append((False, [str(form), str(u)] + vals))
    return rows


def write_dbf_files(sample, check_only, errors):
    crb = min(c for c, b in sample.boln.items() if b["VID"] == KIND_CRB)
    prof = Profile(sample, crb)
    y25, y26 = sample.years[2025], sample.years[2026]
    f12 = dbf_rows(y25, 12, report_f12(y25, prof, 2025), 30)
    f12 = f12[:3] + [(True, f12[3][1])] + f12[4:] + [(False, ["12", "999", "5"]), (False, ["12", f12[1][1][1], "12,5"])]
    files = {"otchet2025.dbf": dbf_bytes(0x04, 30, f12[:1] + f12[2:]),
             "f30_2026.dbf": dbf_bytes(0x03, 25, dbf_rows(y26, 30, report_f30(y26, prof, 2026), 25)),
             "data.dbf": dbf_bytes(0x03, 25, dbf_rows(y26, 12, report_f12(y26, prof, 2026), 25))}
    folder = os.path.join(HERE, "import")
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(files.items()):
        path = os.path.join(folder, name)
        if check_only:
            with open(path, "rb") as f:
                if f.read() != data:
                    errors.append(f"import/{name} is not what generate.py writes; run it")
        else:
            with open(path, "wb") as f:
                f.write(data)
    stray = set(os.listdir(folder)) - set(files)
    errors += [f"import/{n}: a file that generate.py does not write" for n in sorted(stray)]


# ---------------------------------------------------------------------------------------
# Population-health indicators ("Комплексные показатели"), three years in a row: the base values
# of pseudo-form 900 by territory (each district and city, 250 the region, 251 its districts)
# and the source forms whose cells the program computes most of the indicators from.  The
# sources are reported by the central hospitals and the first hospital of each city, scaled by
# their district's population.  Сосновский район (9) has no mean population in 2025, so its
# rates over that denominator keep their base values there (or are 0 where the program always
# computes them).  Forms 121 to 123 are those of the age groups above, reported from 2024 on.

POKAZ_YEARS = (2024, 2025, 2026)
POKAZ_FORM = 900
POPULATION_WITHOUT_MEAN = {(2025, 9)}
POKAZ_SOURCES = (304, 124, 303, 32, 13, 302, 17, 57, 40, 305, 306)
# A typical value of each indicator that keeps a base value (one decimal); the program always
# computes 35, 37 to 40, 78 to 91 and 95, and row 34 is the population.
POKAZ_TYPICAL = {1: 9.8, 2: 14.1, 3: -4.3, 4: 5.6, 5: 560.0, 6: 71.2, 7: 1380.0, 8: 760.0, 9: 52.0,
                 10: 41.0, 36: 75.0, 43: 320.0, 44: 29.0, 45: 11.0, 46: 1.2, 47: 20.5, 41: 7.8, 42: 8.4,
                 60: 62.0, 61: 85.0, 62: 80.0, 63: 70.0, 75: 92.0, 76: 91.0, 77: 90.0, 48: 420.0, 52: 230.0,
                 56: 2.0, 51: 98000.0, 55: 51000.0, 59: 490.0, 50: 99000.0, 54: 49000.0, 58: 350.0,
                 49: 97000.0, 53: 47000.0, 57: 650.0, 64: 82.0, 65: 90.0, 66: 35.0, 67: 5.5, 72: 0.5,
                 73: 7.0, 74: 5.0, 68: 150.0, 69: 80.0, 70: 20.0, 71: 45.0}


def pokaz_cells(form, pop, rng):
    """{row: {column: count}} of one report of a source form for a district of `pop` people."""
    def n(x):
        return rnd(rng, x * noise(rng, 0.08))

    def part(x, lo, hi):
        return int(round(x * rng.uniform(lo, hi)))

    if form == 304:  # row 175 the hospital: beds, mean beds, admitted, discharged, deaths, bed-days
        beds, admitted = n(pop * 0.0075), n(pop * 0.2)
        mean_beds = part(beds, 0.96, 1.0)
        return {175: {1: beds, 2: mean_beds, 3: admitted, 7: part(admitted, 0.96, 0.98),
                      9: part(admitted, 0.009, 0.012), 10: part(admitted, 0.010, 0.014), 12: part(mean_beds, 300, 340)}}
    if form == 303:  # the outpatient departments: visits, examinations, vaccinations
        rows = {268: {1: n(pop * 6.5), 5: n(pop * 0.4), 6: n(pop * 0.5)}, 355: {2: n(pop * 0.3)},
                356: {1: n(pop * 0.9)}, 389: {1: n(pop * 0.25)}}
        for row, share in zip((368, 369, 370, 371), (0.6, 0.17, 0.04, 0.8)):
            planned = n(pop * share)
            rows[row] = {1: planned, 2: part(planned, 0.55, 0.95)}
        rows[380] = {c: n(pop * s) for c, s in ((1, 0.02), (2, 0.005), (3, 0.05))}
        rows[384] = {c: part(v, 0.85, 0.98) for c, v in rows[380].items()}
        return rows
    births = pop * 0.0105
    if form == 32:  # pregnancies and deliveries; row 78 the births that 68 to 71 divide by
        registered, early, late = n(births * 1.15), n(births * 0.6), n(births * 0.4)
        delivered = early + late
        return {78: {1: n(births * 0.5), 3: n(births * 0.3), 5: n(births * 0.2)}, 31: {1: n(births)},
                34: {1: n(births * 0.005)}, 56: {1: n(births * 0.007)}, 13: {1: n(births * 0.015)},
                15: {1: n(births * 0.008)}, 23: {1: n(births * 0.01)},
                77: {1: registered, 2: part(registered, 0.75, 0.9), 4: early, 5: part(delivered, 0.85, 0.95), 6: late},
                76: {1: part(delivered, 0.3, 0.4)}, 2: {1: part(delivered, 0.04, 0.07)}}
    if form == 13:
        return {1: {1: n(births * 0.45)}}
    if form == 302:  # positions and persons: doctors (row 1), nurses (row 233)
        doctors, nurses = n(pop * 0.003), n(pop * 0.008)
        return {1: {1: doctors, 5: part(doctors, 0.7, 0.95)}, 233: {1: nurses, 5: part(nurses, 0.75, 0.97)}}
    if form == 17:
        return {1: {1: n(pop * 0.0032)}, 94: {1: n(pop * 0.0085)}}
    if form == 57:  # injuries of adults (row 1) and of children (row 2): all (21), at work (12)
        adults, children = n(pop * 0.05), n(pop * 0.03)
        return {1: {21: adults, 12: part(adults, 0.6, 0.75)}, 2: {21: children, 12: part(children, 0.5, 0.7)}}
    if form == 40:
        return {7: {1: n(pop * 0.28)}}
    if form == 305:
        sent = n(pop * 0.2)
        return {5: {1: sent}, 6: {1: part(sent, 0.3, 0.5)}}
    if form == 306:
        day, home, rehab = n(pop * 0.08), n(pop * 0.06), n(pop * 0.08)
        return {26: {1: day}, 94: {3: part(day, 0.3, 0.5)}, 48: {1: home}, 49: {1: part(home, 0.4, 0.6)},
                54: {1: rehab}, 55: {1: part(rehab, 0.2, 0.4)}}
    if form == 124:  # malignant neoplasms: found, found early, deaths
        found = n(pop * 0.0042)
        return {1: {1: found, 2: part(found, 0.5, 0.6), 3: n(pop * 0.002)}}
    raise ValueError(f"no source form {form}")


def otchet_lines(title, records):
    """A report-data text: records (CODREG, CODUCH, CODTAB, UNICODSTR, {column: hundredths})."""
    width = max([max(cells) for *_, cells in records] + [1])
    lines = [f"# {title}, written by generate.py; do not edit by hand.", "table otchet",
             "|".join(["CODREG", "CODUCH", "CODTAB", "UNICODSTR"] + [f"DATA{i}" for i in range(1, width + 1)])]
    for reg, code, table, row, cells in records:
        lines.append("|".join([str(reg), str(code), str(table), str(row)] +
                              [fmt(cells[c]) if cells.get(c) else "" for c in range(1, width + 1)]))
    return "\n".join(lines) + "\n"


def pokaz_source_text(sample, y, form):
    population = population_by_district(sample, y.year)
    records = []
    for code in reporters(sample, form, y.year):
        reg = sample.boln[code]["CODREG"]
        cells = pokaz_cells(form, population[reg][0], rng_for("pokaz", y.year, form, code))
        for row in sorted(cells):
            if any(cells[row].values()):  # a row of zeros is not stored
                table = y.rows[(form, row)]["CODTABL"] if (form, row) in y.rows else 0
                records.append((reg, code, table, row, {c: v * 100 for c, v in cells[row].items()}))
    return otchet_lines(f"Reports of form {form} for {y.year} (population-health indicators)", records)


def pokaz_base_text(sample, year, y):
    territories = [(reg, min(c for c, b in sample.boln.items() if b["CODREG"] == reg and c < 7000))
                   for reg in sorted(sample.region)] + [(250, 20000), (251, 20001)]
    rows = [u for (form, u), r in sorted(y.rows.items()) if form == POKAZ_FORM and u in POKAZ_TYPICAL]
    records = []
    for reg, code in territories:
        rng = rng_for("pokaz900", year, reg)
        for u in rows:
            value = round(POKAZ_TYPICAL[u] * rng.uniform(0.9, 1.1), 1)
            records.append((reg, code, 1, u, {1: int(round(value * 100))}))
    return otchet_lines(f"Base values of the population-health indicators for {year}", records)


def write_pokaz(sample, check_only, errors):
    """Writes the population, the base values and the source forms; returns (year, form) written."""
    written = set()
    for year in POKAZ_YEARS:
        y = sample.years[year]
        if not any(form == POKAZ_FORM for form, _ in y.rows):
            errors.append(f"{year}/Stroka.dat.tbl: no rows of form {POKAZ_FORM}")
        texts = {POPULATION_FORM: population_text(sample, year), POKAZ_FORM: pokaz_base_text(sample, year, y)}
        texts.update({form: pokaz_source_text(sample, y, form) for form in POKAZ_SOURCES})
        for form, text in texts.items():
            rel = f"{year}/F{form:04d}.dat.tbl"
            write_or_check(rel, text, check_only, errors)
            recs = load(rel, errors, "otchet")
            if form not in y.forms:
                errors.append(f"{year}/Forma.tbl: no form {form}, whose reports the indicators read")
            elif form != POKAZ_FORM:  # the base values are kept by territory, not by institution
                check_report(sample, y, form, rel, recs, errors)
            written.add((year, form))
    return written


# ---------------------------------------------------------------------------------------

# ---------------------------------------------------------------------------------------
# The word-processor output: the federal row codes of the forms (strdbf), the column map
# GR_WORD.txt, and the blank documents of the forms in DOC<year> with their list blanki.txt.
# A document is a small RTF text under the name "<form>.doc", which word processors open as
# they open a Word document.  Here the documents only show the blank form: filling them from
# test.txt is the documents' own work (their macros), which these do not carry.

LAYOUTS["strdbf"] = ({"CODFORM": D(3, 0), "CODTABL": D(5, 0), "CODSTR": D(3, 0), "NUMBER": SH(), "NAME": S(200)},
                     [("KEYFORMTABNUM", ["CODFORM", "CODTABL", "NUMBER"], "nocase")])
WORD_FORMS = (47, 12, 30)  # the order of blanki.txt
# Form 12's table 2000 is written under the federal table 2000, whose columns 4..9 are the
# local columns 4, 6, 7, 8, 9 and 10; the federal form has no column for local column 5.
GR_WORD_MAPS = {(12, 2000): (2000, [4, 6, 7, 8, 9, 10])}
UNNAMED_BLANK = 121  # a blank document that blanki.txt does not name
NOTE_DOCUMENT = "spravka.doc"  # not a form's blank: not listed


def strdbf_text(y):
    """Federal row codes: every row of the word forms by its position; the tables of persons
    (one row, its columns the federal rows) by column."""
    lines = [f"# Federal row codes of {y.year}, written by generate.py; do not edit by hand.",
             "table strdbf", "CODFORM|CODTABL|NUMBER|CODSTR|NAME"]
    for form in sorted(WORD_FORMS):
        for t in y.tables[form]:
            rows = y.rows_of[(form, t["CODTABL"])]
            if len(rows) == 1:
                cols = [g for g in y.grafa[(form, t["CODTABL"])] if g["COD"] > t["SM"]]
                for g in sorted(cols, key=lambda g: g["COD"]):
                    n = g["COD"] - t["SM"]
                    lines.append(f"{form}|{t['CODTABL']}|{n}|{n}|{g['NAME'][:200]}")
                continue
            for r in rows:
                lines.append(f"{form}|{t['CODTABL']}|{r['NUMBER']}|{r['NUMBER']}|{r['NAME'][:200]}")
    return "\n".join(lines) + "\n"


def gr_word_text(y):
    lines = []
    for (form, table), (field_table, columns) in sorted(GR_WORD_MAPS.items()):
        lines.append(f"*{form:04d} {table:05d}{field_table:5d}")
        lines += [f"{i:02d} {c:03d}" for i, c in enumerate(columns, 1)]
        lines.append("**")
    return "\n".join(lines) + "\n"


def rtf_text(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("".join(f"\\'{b:02x}" for b in ch.encode("cp1251")))
    return "".join(out)


def blank_document(y, form):
    """The form's title and its first table as an empty grid: row codes and names, the
    column numbers above the value cells."""
    f = y.forms[form]
    t = y.tables[form][0]
    cols = sorted(y.grafa[(form, t["CODTABL"])], key=lambda g: g["COD"])
    data = [g for g in cols if g["COD"] > t["SM"]]
    widths = [700, 3600] + [max(400, 5600 // max(1, len(data)))] * len(data)
    cells = "".join(f"\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx{sum(widths[:i + 1])}"
                    for i in range(len(widths)))

    def row(texts, bold=False):
        b = "\\b " if bold else ""
        return (f"\\trowd\\trgaph60{cells}\n" +
                "".join(f"\\pard\\intbl\\plain\\fs16 {{{b}{rtf_text(x)}}}\\cell " for x in texts) + "\\row\n")

    parts = ["{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n",
             "\\paperw11906\\paperh16838\\margl1134\\margr850\\margt1134\\margb1134\n",
             f"\\pard\\qc\\b\\fs28 {rtf_text('Форма N ' + f['COD'].strip())}\\b0\\par\n",
             f"\\pard\\qc\\fs22 {rtf_text(f['NAME'])}\\par\n",
             f"\\pard\\qc\\fs20 {rtf_text('за ______ год')}\\par\\par\n",
             f"\\pard\\fs20{{\\b {rtf_text('Таблица ' + str(t['CODTABL']) + '. ' + t['NAME'])}}}\\par\n",
             row(["№ строки", "Наименование"] + [str(g["COD"]) for g in data], True)]
    parts += [row([r["CODSTR"], r["NAMEL"]] + [""] * len(data)) for r in y.rows_of[(form, t["CODTABL"])][:12]]
    parts.append(f"\\pard\\plain\\par\\fs18 {rtf_text('Остальные таблицы формы - на следующих листах бланка.')}\\par\n}}\n")
    return "".join(parts)


def blanki_text(y):
    return "\n".join(f"{str(form) + '.doc':<8}Форма N {y.forms[form]['COD'].strip()} {y.forms[form]['NAME']}"[:158]
                     for form in WORD_FORMS) + "\n"


def note_document():
    return ("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n\\pard\\fs22 " +
            rtf_text("Справка к бланкам годовых форм: бланки открываются копией, сохраняйте их под другим именем.") +
            "\\par\n}\n")


def write_word_files(sample, check_only, errors):
    for year in REPORT_YEARS:
        y = sample.years[year]
        for (form, table), (_, columns) in GR_WORD_MAPS.items():
            t = y.table(form, table)
            if not t or t["A"] != len(columns) or not all(1 <= c <= 30 for c in columns):
                errors.append(f"{year}: GR_WORD.txt maps table {form}/{table}, which has other columns")
        rel = f"{year}/strdbf.tps.tbl"
        write_or_check(rel, strdbf_text(y), check_only, errors)
        load(rel, errors, "strdbf")
        write_or_check(f"{year}/GR_WORD.txt.utf8", gr_word_text(y), check_only, errors)
        folder = f"DOC{year}"
        os.makedirs(os.path.join(HERE, folder), exist_ok=True)
        for form in WORD_FORMS + (UNNAMED_BLANK,):
            write_or_check(f"{folder}/{form}.doc", blank_document(y, form), check_only, errors)
        write_or_check(f"{folder}/{NOTE_DOCUMENT}", note_document(), check_only, errors)
        write_or_check(f"{folder}/blanki.txt.utf8", blanki_text(y), check_only, errors)


def main():
    try:
        return run("--check" in sys.argv[1:])
    except (TextError, OSError) as e:
        print(f"generate.py: {e}", file=sys.stderr)
        return 1


def run(check_only):
    errors = []
    sample = Sample(errors)
    check_install(sample, errors)
    for y in sample.years.values():
        check_year(y, errors)
    check_years_agree(sample, errors)
    if errors:
        return fail(errors)
    built = build_reports(sample)
    for (year, form), (reports, notes) in sorted(built.items()):
        y = sample.years[year]
        planted = {c for c, _ in notes}
        for code, rep in sorted(reports.items()):
            found = control(y, form, rep)
            if found and code not in planted:
                errors.append(f"{year} form {form}: the report of {code} breaks {', '.join(found)}")
            if not found and code in planted:
                errors.append(f"{year} form {form}: the report of {code} was meant to break a rule")
        notes = [(c, w + " (" + ", ".join(control(y, form, reports[c])) + ")") for c, w in notes]
        rel = f"{year}/F{form:04d}.dat.tbl"
        defects = repair_defects(sample, year, form)
        write_or_check(rel, report_text(sample, y, form, reports, notes) +
                       defects_text(defects, max(t["A"] for t in y.tables[form])), check_only, errors)
        recs = load(rel, errors, "otchet")
        check_report(sample, y, form, rel, recs[:len(recs) - len(defects)], errors)
    check_indicators(sample, errors)
    write_old_years(sample, check_only, errors)
    write_rule_years(sample, check_only, errors)
    write_dbf_files(sample, check_only, errors)
    write_word_files(sample, check_only, errors)
    os.makedirs(os.path.join(HERE, EXCHANGE_FOLDER), exist_ok=True)
    for rel, text in exchange_files(sample, built):
        write_or_check(rel, text, check_only, errors)
        if rel.endswith(".tbl"):
            load(rel, errors)
    written = set(built) | write_pokaz(sample, check_only, errors)
    stray = [f"{d}/{n}" for d in map(str, sample.years) for n in os.listdir(os.path.join(HERE, d))
             if re.fullmatch(r"F\d{4}\.dat\.tbl", n) and (int(d), int(n[1:5])) not in written]
    errors += [f"{s}: a report file that generate.py does not write" for s in stray]
    if errors:
        return fail(errors)
    size = sum(os.path.getsize(os.path.join(dp, n)) for dp, _, ns in os.walk(HERE) for n in ns if n.endswith(".tbl"))
    print(f"sample: {sum(len(r) for r, _ in built.values())} reports in {len(built)} files, "
          f"{size / 1e6:.1f} MB of texts, all checked")
    return 0


def write_or_check(rel, text, check_only, errors):
    path = os.path.join(HERE, rel)
    if check_only:
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                errors.append(f"{rel} is not what generate.py writes; run it")
    else:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def fail(errors):
    for e in errors[:200]:
        print(e, file=sys.stderr)
    print(f"generate.py: {len(errors)} problem(s)", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
