#!/usr/bin/env python3
"""The dictionary build (dev_backend/data/build_dictionaries) on small sources of our own:
one FreeDict dictionary per source form (marked, unmarked, WikDict, a run-together phrase),
a WordNet with exceptions and a hunspell dictionary."""
import csv
import gzip
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "dev_backend", "data", "build_dictionaries")
B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def b64(n):
    digits = ""
    while True:
        digits = B64[n % 64] + digits
        n //= 64
        if n == 0:
            return digits


def write_dictd(directory, name, entries, info="", compress=False):
    """A dictd dictionary: entries are (headword, text); a text of None makes the headword a
    further key of the entry before."""
    data = b""
    index = []
    if info:
        entries = [("00-database-info", info)] + list(entries)
    for head, text in entries:
        if text is None:
            index.append(index[-1].replace(index[-1].split("\t", 1)[0], head, 1))
            continue
        raw = text.encode("utf-8")
        index.append(f"{head}\t{b64(len(data))}\t{b64(len(raw))}\n")
        data += raw
    with open(os.path.join(directory, f"freedict-{name}.index"), "w", encoding="utf-8") as f:
        f.writelines(index)
    if compress:
        with gzip.open(os.path.join(directory, f"freedict-{name}.dict.dz"), "wb") as f:
            f.write(data)
    else:
        with open(os.path.join(directory, f"freedict-{name}.dict"), "wb") as f:
            f.write(data)


# English learned with German translations, marked with parts of speech and genders.
ENG_DEU = [
    ("run", "run /ɹˈʌn/ <v>\nlaufen <v>, rennen <v>\n      \"run for the bus\"  - zum Bus laufen\n"),
    ("run", "run /ɹˈʌn/ <v>\nleiten <v>, führen <v>\n   Synonym: {manage}\n"),
    ("run", "run /ɹˈʌn/ <n>\nLauf <masc>\n"),
    ("house", "house /hˈaʊs/\nHouse-Musik <fem> [mus.]\n"),
    ("house", "house /hˈaʊs/\nHaus <neut>\n"),
    ("house", "house /hˈaʊs/ <v>\nunterbringen <v>\n"),
    ("dog", "dog /dˈɒɡ/\nHund <masc>\n"),
    ("human", "human /hjˈuːmən/ <n>\nder Mensch\n"),     # the translation with its article
    ("air", "air /ˈeə/ <n>\nLuft <fem>, Luft- <fem>\n"),   # a prefix is no translation
    ("water", "water /wˈɔːtə/\nWasser <neut>\n"),
    ("water", "water /wˈɔːtə/ <v>\ngießen <v> [techn.], bewässern <v>\n"),
    # One entry under two keys, the past form's first: it is the written headword's.
    ("went", "go /ɡˈəʊ/ (went /wˈɛnt/ <>) <v>\ngehen <v>\n"),
    ("go", None),
]
# English learned with Spanish translations, without marks; phrases run together.
ENG_SPA = [
    ("water", "water /wɔːtər/\n1. agua\n2. regar\n"),
    ("dog", "dog /dɔg/\nperro\n"),
    ("run", "run /rʌn/\n1. correr\n2. funcionar\n"),
    ("beef", "beef /biːf/\ncarnedevaca\n"),
    ("bookkeeper", "bookkeeper /bʊkkiːpə/\ntenedordelibros\n"),
    ("quark", "quark /kwɑːk/\nxqzvbnmwrt\n"),
    ("zorb", "zorb\nblorf\n"),
    ("around", "around /əraund/\nalrededor de, en torno de\n"),
]
# Spanish learned with English translations, unmarked.
SPA_ENG = [
    ("agua", "agua /ˈaɣwa/\nwater\n"),
    ("perro", "perro /ˈpero/\ndog\n"),
    ("correr", "correr /koˈrer/\nrun\n"),
    ("carne de vaca", "carne de vaca /kˈaɾne ðe βˈaka/\nbeef\n"),
]
# Spanish learned with German translations, marked (tells the parts of speech of Spanish words).
SPA_DEU = [
    ("agua", "agua /ˈaɣwa/ <n, f>\nWasser <n, n>\n"),
    ("regar", "regar /reˈɣar/ <v>\ngießen <v>\n"),
    ("correr", "correr <v>\nlaufen <v>\n"),      # its IPA is in the Spanish-English source only
    ("funcionar", "funcionar <v>\nfunktionieren <v>\n"),
    ("casa", "casa /ˈkasa/ <n, f>\nHaus <n, n>\n"),
]
# Italian learned with Finnish translations, from WikDict: numbered senses with glosses.
ITA_FIN = [
    ("cane", "cane //ˈkaːne// <n>\n1. koira\nanimale domestico\n2. uroskoira, koira 2.\nmaschio del cane\n 3.\naltro\n"),
    ("correre", "correre //ˈkorrere// <v>\n1. juosta\nandare velocemente\n"),
]
WIKDICT_INFO = "Italian-Finnish FreeDict+WikDict dictionary\nVersion: 2022.05.16\n"

WORDNET = {
    "index.noun": [
        "dog n 2 0 2 2 00000001 00000002",
        "house n 1 0 1 1 00000003",
        "water n 1 0 1 1 00000004",
        "run n 1 0 1 1 00000005",
        "beef n 1 0 1 1 00000006",
        "bookkeeper n 1 0 1 1 00000007",
    ],
    "data.noun": [
        "00000001 05 n 02 dog 0 domestic_dog 0 000 | a member of the genus Canis; \"the dog barked all night\"",
        "00000002 18 n 01 dog 1 000 | informal term for a man; \"you lucky dog\"",
        "00000003 06 n 01 house 0 000 | a dwelling that serves as living quarters",
        "00000004 27 n 01 water 0 000 | binary compound that occurs as a clear colorless liquid",
        "00000005 04 n 01 run 0 000 | a score in baseball",
        "00000006 13 n 01 beef 0 000 | meat from an adult domestic bovine",
        "00000007 18 n 01 bookkeeper 0 000 | someone who records the accounts of a business",
    ],
    "index.verb": [
        "run v 2 0 2 2 00000011 00000012",
        "house v 1 0 1 1 00000013",
        "water v 1 0 1 1 00000014",
        "walk v 1 0 1 1 00000015",
    ],
    "data.verb": [
        "00000011 38 v 02 run 0 scat 0 001 ! 00000015 v 0101 | move fast by using one's feet; \"Don't run--you'll be out of breath\"",
        "00000012 41 v 02 run 1 manage 0 000 | be in charge of; \"She runs the shop\"",
        "00000013 35 v 01 house 0 000 | contain or cover",
        "00000014 35 v 01 water 0 000 | supply with water, as with channels or ditches",
        "00000015 38 v 01 walk 0 001 ! 00000011 v 0101 | use one's feet to advance",
    ],
    "index.adj": [],
    "data.adj": [],
    "index.adv": [
        "around r 1 0 1 1 00000021",
    ],
    "data.adv": [
        "00000021 02 r 01 around 0 000 | in the area or vicinity",
    ],
    "verb.exc": ["ran run", "running run"],
    "noun.exc": ["mice mouse"],
    "adj.exc": [],
    "adv.exc": [],
    "cntlist.rev": [
        "dog%1:05:00:: 1 42", "dog%1:18:00:: 2 1", "house%1:06:00:: 1 30", "water%1:27:00:: 1 50",
        "run%2:38:00:: 1 40", "run%2:41:00:: 2 20", "run%1:04:00:: 1 2", "house%2:35:00:: 1 3",
        "water%2:35:00:: 1 5", "beef%1:13:00:: 1 3", "around%4:02:00:: 1 30",
    ],
}

SPANISH_AFF = """SET UTF-8
SFX S Y 2
SFX S 0 s [aeiou]
SFX S 0 es [^aeiou]
SFX R Y 2
SFX R er ió er
SFX R er iendo er
"""
SPANISH_DIC = """8
perro/S
agua/S
carne/S
vaca/S
de
tenedor/S
libro/S
correr/R
"""

ISO_CODES = {"639-3": [
    {"alpha_3": "eng", "alpha_2": "en"}, {"alpha_3": "deu", "alpha_2": "de"},
    {"alpha_3": "spa", "alpha_2": "es"}, {"alpha_3": "ita", "alpha_2": "it"},
    {"alpha_3": "fin", "alpha_2": "fi"}, {"alpha_3": "rom"}]}


def make_sources(root, eng_deu=ENG_DEU):
    dictd = os.path.join(root, "dictd")
    wordnet = os.path.join(root, "wordnet")
    hunspell = os.path.join(root, "hunspell")
    for d in (dictd, wordnet, hunspell):
        os.makedirs(d, exist_ok=True)
    write_dictd(dictd, "eng-deu", eng_deu, compress=True)
    write_dictd(dictd, "eng-spa", ENG_SPA)
    write_dictd(dictd, "spa-eng", SPA_ENG)
    write_dictd(dictd, "spa-deu", SPA_DEU)
    write_dictd(dictd, "ita-fin", ITA_FIN, info=WIKDICT_INFO)
    write_dictd(dictd, "eng-rom", [("dog", "dog\njukel\n")])
    for name, lines in WORDNET.items():
        with open(os.path.join(wordnet, name), "w", encoding="utf-8") as f:
            f.write("  1 licence text of the fixture\n" if name.startswith(("index", "data")) else "")
            f.writelines(line + "  \n" for line in lines)
    with open(os.path.join(hunspell, "es_ES.aff"), "w", encoding="utf-8") as f:
        f.write(SPANISH_AFF)
    with open(os.path.join(hunspell, "es_ES.dic"), "w", encoding="utf-8") as f:
        f.write(SPANISH_DIC)
    with open(os.path.join(root, "iso.json"), "w", encoding="utf-8") as f:
        json.dump(ISO_CODES, f)
    seeds = os.path.join(root, "seeds")
    os.makedirs(seeds, exist_ok=True)
    with open(os.path.join(seeds, "en.csv"), "w", encoding="utf-8") as f:
        f.write("key,text,notes\nhouse_noun,house,\ndog_noun,dog,\ndont_worry_mwe,don't worry,\n")
    with open(os.path.join(seeds, "es.csv"), "w", encoding="utf-8") as f:
        f.write("key,translation,example\ndont_worry_mwe,no te preocupes,No te preocupes.\n")
    return root


def run_build(root, out, *extra):
    command = [sys.executable, SCRIPT, "--out", out, "--dictd", os.path.join(root, "dictd"),
               "--wordnet", os.path.join(root, "wordnet"), "--hunspell", os.path.join(root, "hunspell"),
               "--iso-codes", os.path.join(root, "iso.json"), "--seeds", os.path.join(root, "seeds"),
               *extra]
    done = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError(f"build failed: {done.stdout}\n{done.stderr}")
    return done.stdout


class Built:
    """One build of the fixture, shared by the tests of a class."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.root = make_sources(os.path.join(cls.tmp.name, "src"))
        cls.out = os.path.join(cls.tmp.name, "out")
        cls.output = run_build(cls.root, cls.out)
        cls.db = sqlite3.connect(os.path.join(cls.out, "dictionary.sqlite"))

    @classmethod
    def tearDownClass(cls):
        cls.db.close()
        cls.tmp.cleanup()

    def lexemes(self, learn, native, lemma):
        """[(pos, prefix, [senses' lexeme_translations], [sense bodies])] in rank order."""
        result = []
        for lid, pos, prefix in self.db.execute(
                "SELECT id, pos_code, prefix FROM lexemes WHERE learn=? AND native=? AND lemma_fold=? ORDER BY rank",
                (learn, native, lemma.lower())):
            bodies = [json.loads(b) for (b,) in self.db.execute(
                "SELECT body FROM senses WHERE lexeme_id=? ORDER BY rank", (lid,))]
            result.append((pos, prefix, [b["lexeme_translations"] for b in bodies], bodies))
        return result


class DictionaryBuildEntriesTest(Built, unittest.TestCase):
    def test_ends_with_the_figures_and_serves_each_pair_both_ways(self):
        last = self.output.strip().splitlines()[-1]
        self.assertRegex(last, r"^pairs=\d+ seconds=\d+\.\d megabytes=\d+\.\d$")
        pairs = {(l, n): (s, i) for l, n, s, i in self.db.execute(
            "SELECT learn, native, source, inverted FROM pairs")}
        self.assertEqual(pairs[("en", "de")], ("dict-freedict-eng-deu", 0))
        self.assertEqual(pairs[("de", "en")], ("dict-freedict-eng-deu", 1))
        self.assertEqual(pairs[("es", "en")], ("dict-freedict-spa-eng", 0))
        self.assertEqual(pairs[("fi", "it")], ("dict-freedict-ita-fin", 1))
        # "rom" is Romany, which the catalogue does not hold.
        self.assertFalse([p for p in pairs if "ro" in p])
        self.assertEqual(int(last.split()[0].split("=")[1]), len(pairs))

    def test_senses_by_part_of_speech_each_with_its_own_translations(self):
        cases = [
            # learn, native, lemma, [(pos, [translations of each sense])] in rank order
            ("en", "de", "run", [("verb", [["laufen", "rennen"], ["leiten", "führen"]]), ("noun", [["Lauf"]])]),
            ("en", "de", "water", [("noun", [["Wasser"]]), ("verb", [["bewässern", "gießen"]])]),
            ("en", "es", "water", [("noun", [["agua"]]), ("verb", [["regar"]])]),
            ("en", "es", "run", [("verb", [["correr"], ["funcionar"]])]),
            ("en", "es", "around", [("adv", [["alrededor de", "en torno de"]])]),
            # The more common translation first: koira is in two senses.
            ("it", "fi", "cane", [("noun", [["koira"], ["koira", "uroskoira"]])]),
            # Haus is in more dictionaries than House-Musik, which the source lists first.
            ("en", "de", "house", [("noun", [["Haus"], ["House-Musik"]]), ("verb", [["unterbringen"]])]),
            ("de", "en", "Hund", [("noun", [["dog"]])]),
            ("en", "de", "go", [("verb", [["gehen"]])]),
            ("en", "de", "went", []),
        ]
        for learn, native, lemma, expected in cases:
            with self.subTest(pair=(learn, native), lemma=lemma):
                got = [(pos, translations) for pos, _, translations, _ in self.lexemes(learn, native, lemma)]
                self.assertEqual(got, expected)

    def test_a_group_whose_part_of_speech_cannot_be_told_never_leads(self):
        lexemes = self.lexemes("en", "es", "zorb")
        self.assertEqual([(pos, t) for pos, _, t, _ in lexemes], [("", [["blorf"]])])

    def test_spaces_of_run_together_phrases(self):
        cases = [
            ("beef", [["carne de vaca"]]),        # the reverse dictionary's headword
            ("bookkeeper", [["tenedor de libros"]]),  # split into hunspell's words
            ("quark", []),                         # neither: left out
        ]
        for lemma, expected in cases:
            with self.subTest(lemma=lemma):
                got = [t for _, _, translations, _ in self.lexemes("en", "es", lemma) for t in translations]
                self.assertEqual(got, expected)
        folds = {f for (f,) in self.db.execute("SELECT translation_fold FROM reverse_index")}
        self.assertIn("carne de vaca", folds)
        self.assertNotIn("carnedevaca", folds)

    def test_english_details_from_wordnet_and_source_examples(self):
        (pos, _, _, bodies), *_ = self.lexemes("en", "de", "run")
        self.assertEqual(pos, "verb")
        first, second = bodies
        self.assertNotIn("frequency", first)   # the row's column holds it
        self.assertEqual(first["text"], "move fast by using one's feet")
        self.assertEqual(first["examples"][0]["text"], "run for the bus")
        self.assertEqual(first["examples"][0]["translation"], "zum Bus laufen")
        self.assertIn("scat", first["synonyms"])
        self.assertEqual(first["antonyms"], ["walk"])
        self.assertEqual(first["transcriptions"], {"simple_ipa": "ɹˈʌn"})
        # The sense the source ties to "manage" gets WordNet's sense of that word.
        self.assertEqual(second["text"], "be in charge of")
        (f1,), (f2,) = self.db.execute(
            "SELECT s.frequency FROM senses s JOIN lexemes l ON l.id=s.lexeme_id "
            "WHERE l.learn='en' AND l.native='de' AND l.lemma='run' AND l.pos_code='verb' ORDER BY s.rank")
        self.assertGreater(f1, f2)
        topics = [t for (t,) in self.db.execute(
            "SELECT s.topic FROM senses s JOIN lexemes l ON l.id = s.lexeme_id "
            "WHERE l.learn='en' AND l.native='de' AND l.lemma='dog'")]
        self.assertEqual(topics, ["noun.animal"])

    def test_other_learned_languages_never_get_english_definitions(self):
        cases = [
            ("it", "fi", "cane", "animale domestico"),   # the WikDict gloss
            ("de", "en", "Hund", ""),
            ("es", "en", "agua", ""),
        ]
        for learn, native, lemma, definition in cases:
            with self.subTest(pair=(learn, native), lemma=lemma):
                bodies = self.lexemes(learn, native, lemma)[0][3]
                self.assertEqual(bodies[0].get("text", ""), definition)
        kinds = {(k, lang) for k, lang in self.db.execute("SELECT kind, lang FROM texts")}
        self.assertIn(("definition", "it"), kinds)
        for sense_id, text, lang in self.db.execute(
                "SELECT t.sense_id, t.text, t.lang FROM texts t WHERE t.kind='definition'"):
            learn, = self.db.execute(
                "SELECT l.learn FROM senses s JOIN lexemes l ON l.id=s.lexeme_id WHERE s.id=?",
                (sense_id,)).fetchone()
            self.assertEqual(lang, learn)

    def test_a_transcription_per_headword(self):
        def ipa(learn, native, lemma):
            return self.lexemes(learn, native, lemma)[0][3][0].get("transcriptions", {}).get("simple_ipa")
        # The source's own; else another pair's source's for the same headword.
        self.assertEqual(ipa("es", "en", "correr"), "koˈrer")
        self.assertEqual(ipa("es", "de", "correr"), "koˈrer")
        if shutil.which("espeak-ng") is None:
            self.skipTest("espeak-ng is not installed")
        # Else the speech synthesiser's, in the headword's own language (German "Hund" ends
        # in a voiceless t; English would say "hʌnd").
        self.assertEqual(ipa("de", "en", "Hund"), "hˈʊnt")
        self.assertEqual(ipa("de", "es", "Wasser"), ipa("de", "en", "Wasser"))

    def test_articles_of_nouns_with_a_known_gender(self):
        cases = [("de", "en", "Haus", "das"), ("de", "en", "Hund", "der"),
                 ("es", "en", "agua", "la"), ("es", "en", "perro", None)]
        cases.append(("de", "en", "Mensch", "der"))   # written "der Mensch" by its source
        for learn, native, lemma, prefix in cases:
            with self.subTest(lemma=lemma):
                self.assertEqual(self.lexemes(learn, native, lemma)[0][1], prefix)
        self.assertEqual(self.lexemes("de", "en", "der Mensch"), [])

    def test_other_languages_take_the_topic_of_the_english_word_they_mean(self):
        topic = "SELECT s.topic FROM senses s JOIN lexemes l ON l.id = s.lexeme_id WHERE l.learn=? AND l.native=? AND l.lemma=? AND s.rank=0"
        # Through its own English translation, and through the English words another pair gives it.
        for learn, native, lemma, expected in [("de", "en", "Hund", "noun.animal"), ("es", "en", "agua", "noun.substance"),
                                               ("es", "de", "agua", "noun.substance")]:
            with self.subTest(pair=(learn, native), lemma=lemma):
                self.assertEqual(self.db.execute(topic, (learn, native, lemma)).fetchone(), (expected,))

    def test_technical_translations_come_last(self):
        translations = self.lexemes("en", "de", "water")[1][2][0]
        self.assertEqual(translations[-1], "gießen")

    def test_levels_and_frequencies_follow_use(self):
        rows = list(self.db.execute(
            "SELECT l.lemma, s.level, s.frequency FROM senses s JOIN lexemes l ON l.id=s.lexeme_id "
            "WHERE l.learn='en' AND l.native='de' AND s.rank=0 AND l.rank=0 ORDER BY s.frequency DESC"))
        # WordNet's tagged counts: run (verb) 60, water 50, dog 43, house 30.
        self.assertEqual([lemma for lemma, _, _ in rows][:4], ["run", "water", "dog", "house"])
        frequencies = [f for _, _, f in rows]
        self.assertEqual(frequencies, sorted(frequencies, reverse=True))
        self.assertTrue(all(level in ("A0", "A1", "A2", "B1", "B2", "C1") for _, level, _ in rows))
        # The words learners are offered spread from the easiest level to the hardest.
        self.assertEqual(rows[0][1], "A0")
        self.assertEqual(max(level for _, level, _ in rows), "C1")

    def test_reverse_index_holds_each_member(self):
        cases = [("en", "es", "en torno de", "around"), ("en", "de", "rennen", "run"),
                 ("de", "en", "dog", "Hund")]
        for learn, native, member, lemma in cases:
            with self.subTest(member=member):
                lemmas = {l for (l,) in self.db.execute(
                    "SELECT l.lemma FROM reverse_index r JOIN senses s ON s.id=r.sense_id "
                    "JOIN lexemes l ON l.id=s.lexeme_id WHERE r.learn=? AND r.native=? AND r.translation_fold=?",
                    (learn, native, member.lower()))}
                self.assertEqual(lemmas, {lemma})
        self.assertEqual(self.lexemes("en", "de", "air")[0][2], [["Luft"]])
        self.assertEqual(self.db.execute("SELECT COUNT(*) FROM reverse_index WHERE translation_fold LIKE '%-'").fetchone(), (0,))

    def test_inflected_forms(self):
        cases = [
            ("en", "ran", "run"), ("en", "running", "run"), ("en", "dogs", "dog"),
            ("en", "houses", "house"), ("es", "perros", "perro"), ("es", "corrió", "correr"),
            ("es", "aguas", "agua"),
        ]
        for lang, form, lemma in cases:
            with self.subTest(form=form):
                found = {l for (l,) in self.db.execute(
                    "SELECT lemma_fold FROM forms WHERE lang=? AND form_fold=?", (lang, form))}
                self.assertIn(lemma, found)
        self.assertFalse(list(self.db.execute("SELECT * FROM forms WHERE form_fold = lemma_fold")))

    def test_word_dictionaries(self):
        directory = os.path.join(self.out, "word_dictionaries")
        with open(os.path.join(directory, "en.csv"), encoding="utf-8") as f:
            english = list(csv.reader(f))
        self.assertEqual(english[0], ["key", "text", "notes"])
        keys = [row[0] for row in english[1:]]
        self.assertIn("house_noun", keys)
        self.assertIn("run_verb", keys)
        self.assertIn("dog_noun", keys)
        # Every key of the shipped seeds, also one the sources lack, first and in their order.
        self.assertEqual(keys[:3], ["house_noun", "dog_noun", "dont_worry_mwe"])
        with open(os.path.join(directory, "de.csv"), encoding="utf-8") as f:
            german = {row[0]: row[1:] for row in list(csv.reader(f))[1:]}
        self.assertEqual(german["house_noun"][0], "Haus")
        self.assertEqual(german["run_verb"][0], "laufen")
        with open(os.path.join(directory, "es.csv"), encoding="utf-8") as f:
            spanish = {row[0]: row[1:] for row in list(csv.reader(f))[1:]}
        self.assertEqual(spanish["water_noun"][0], "agua")
        self.assertEqual(spanish["dont_worry_mwe"], ["no te preocupes", "No te preocupes."])

    def test_meta(self):
        meta = dict(self.db.execute("SELECT key, value FROM meta"))
        self.assertEqual(meta["schema_version"], "1")
        sources = {s["package"]: s["licence"] for s in json.loads(meta["sources"])}
        self.assertEqual(sources["dict-freedict-eng-deu"], "GPL-2.0-or-later")
        self.assertEqual(sources["dict-freedict-ita-fin"], "CC-BY-SA-3.0")
        self.assertIn("wordnet-base", sources)


class DictionaryBuildIdsTest(unittest.TestCase):
    def ids(self, db_path):
        with sqlite3.connect(db_path) as db:
            return {
                "lexemes": dict(((l, n, lemma, p), i) for i, l, n, lemma, p in db.execute(
                    "SELECT id, learn, native, lemma, pos_code FROM lexemes")),
                "senses": {r[0]: r[1] for r in db.execute(
                    "SELECT s.id, l.lemma || '|' || l.pos_code || '|' || l.learn || l.native || '|' || "
                    "json_extract(s.body, '$.lexeme_translations') FROM senses s JOIN lexemes l ON l.id=s.lexeme_id")},
                "texts": {r[0]: r[1] for r in db.execute("SELECT id, text FROM texts")},
            }

    def test_ids_are_equal_over_two_builds_and_follow_what_they_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = make_sources(os.path.join(tmp, "src"))
            run_build(root, os.path.join(tmp, "one"))
            # The second build's sources hold one more entry, ahead of the others.
            extra = [("cat", "cat /kˈat/\nKatze <fem>\n")] + ENG_DEU
            root2 = make_sources(os.path.join(tmp, "src2"), eng_deu=extra)
            run_build(root2, os.path.join(tmp, "two"))
            one = self.ids(os.path.join(tmp, "one", "dictionary.sqlite"))
            two = self.ids(os.path.join(tmp, "two", "dictionary.sqlite"))
        for table in ("lexemes", "senses", "texts"):
            with self.subTest(table=table):
                if table == "lexemes":
                    for key, value in one[table].items():
                        self.assertEqual(two[table][key], value, key)
                else:
                    for key, value in one[table].items():
                        self.assertEqual(two[table].get(key), value)
        every = list(one["lexemes"].values()) + list(one["senses"]) + list(one["texts"])
        self.assertEqual(len(every), len(set(every)))
        self.assertTrue(all(1785 < i < 2 ** 53 for i in every))


class DictionaryBuildUpToDateTest(unittest.TestCase):
    def test_builds_only_when_missing_or_older_than_its_sources(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = make_sources(os.path.join(tmp, "src"))
            out = os.path.join(tmp, "out")
            target = os.path.join(out, "dictionary.sqlite")
            run_build(root, out)
            built = os.stat(target).st_mtime_ns
            again = run_build(root, out)
            self.assertEqual(os.stat(target).st_mtime_ns, built)
            self.assertRegex(again.strip().splitlines()[-1], r"^pairs=\d+ seconds=")
            # A newer source: built again.
            later = time.time() + 5
            os.utime(os.path.join(root, "dictd", "freedict-spa-eng.index"), (later, later))
            run_build(root, out)
            self.assertNotEqual(os.stat(target).st_mtime_ns, built)


if __name__ == "__main__":
    unittest.main()
