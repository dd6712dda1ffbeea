#!/usr/bin/env python3
"""Writes dictionary_en-US_es-ES.json, the dictionary of the development backend.

English headwords with their Spanish translations and a transcription come from Debian's
FreeDict English-Spanish dictionary (dict-freedict-eng-spa); parts of speech, senses,
definitions, examples, synonyms and antonyms come from WordNet (wordnet-base). The words
kept are those both know, the most used first (WordNet's tagged-sense counts). Install the
two packages with `scripts/setup --data`, run once, and keep the output in the repository:

    python3 dev_backend/data/make_dictionary.py
"""
import gzip
import json
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
FREEDICT = "/usr/share/dictd/freedict-eng-spa"
WORDNET = "/usr/share/wordnet"
OUT = os.path.join(HERE, "dictionary_en-US_es-ES.json")
ENTRIES = 300
LEXEMES_PER_WORD = 3
SENSES_PER_LEXEME = 3

# Words the desktop's first screens and the tests look up, kept whatever their rank.
ALWAYS = ["dog", "cat", "house", "water", "book", "eat", "beautiful", "friend", "school", "apple"]
POS = {"noun": "noun", "verb": "verb", "adj": "adj", "adv": "adv"}
B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def b64(text):
    n = 0
    for c in text:
        n = n * 64 + B64.index(c)
    return n


def freedict():
    """headword -> (transcription, [translations]) for single lower-case words.

    The index lists a headword once per entry that starts with it: its own entry and those
    of phrases made from it ("water colour", "book keeper", "apple juice"), whose converted
    heads lost every word but the first and whose translations lost their spaces. A phrase
    entry shows in its transcription: it is the whole phrase's, run together, or a later
    stress-marked one. The headword's own entry is the one with the shortest unmarked
    transcription (the first of those on a tie); its translations are kept as written.
    """
    data = gzip.open(FREEDICT + ".dict.dz").read()
    candidates = {}
    for line in open(FREEDICT + ".index", encoding="utf-8"):
        word, offset, length = line.rstrip("\n").split("\t")
        if not re.fullmatch(r"[a-z]{2,}", word):
            continue
        body = data[b64(offset):b64(offset) + b64(length)].decode("utf-8").split("\n")
        head = re.match(r"(\S+)\s+/([^/]*)/", body[0])
        if not head or head.group(1) != word:
            continue
        translations = []
        for t in body[1:]:
            t = re.sub(r"^\d+\.\s*", "", t).strip()
            if t and t not in translations:
                translations.append(t)
        if translations:
            candidates.setdefault(word, []).append((head.group(2), translations))
    out = {}
    for word, entries in candidates.items():
        unmarked = [e for e in entries if "\u02c8" not in e[0]] or entries
        out[word] = min(unmarked, key=lambda e: len(e[0]))
    return out


def wordnet_synsets(pos):
    """offset -> (words, gloss, antonym offsets by word)."""
    synsets = {}
    for line in open(os.path.join(WORDNET, "data." + pos), encoding="utf-8"):
        if line.startswith("  "):
            continue
        fields, _, gloss = line.partition(" | ")
        parts = fields.split()
        offset, count = parts[0], int(parts[3], 16)
        words = [parts[4 + 2 * i].replace("_", " ") for i in range(count)]
        words = [re.sub(r"\(.*\)$", "", w) for w in words]
        rest = parts[4 + 2 * count:]
        pointers = int(rest[0])
        antonyms = {}
        for i in range(pointers):
            symbol, target, _, source_target = rest[1 + 4 * i:5 + 4 * i]
            if symbol == "!":
                source = int(source_target[:2], 16)
                antonyms.setdefault(source, []).append((target, int(source_target[2:], 16)))
        synsets[offset] = (words, gloss.strip(), antonyms)
    return synsets


def wordnet_index(pos):
    """lemma -> (tagged sense count, [synset offsets])."""
    index = {}
    for line in open(os.path.join(WORDNET, "index." + pos), encoding="utf-8"):
        if line.startswith("  "):
            continue
        parts = line.split()
        lemma, count, pointers = parts[0], int(parts[2]), int(parts[3])
        tagged = int(parts[5 + pointers])
        index[lemma] = (tagged, parts[6 + pointers:6 + pointers + count])
    return index


def split_gloss(gloss):
    """The definition and the quoted examples of a WordNet gloss."""
    examples = re.findall(r'"([^"]+)"', gloss)
    definition = re.sub(r'"[^"]*"', "", gloss).strip(" ;")
    definition = definition.split(";")[0].strip()
    return definition, [e.strip() for e in examples if e.strip()]


def main():
    words = freedict()
    wordnet = {}
    for pos in ("noun", "verb", "adj", "adv"):
        wordnet[pos] = (wordnet_index(pos), wordnet_synsets(pos))
    ranked = []
    for word, (ipa, translations) in words.items():
        tagged = sum(wordnet[p][0][word][0] for p in wordnet if word in wordnet[p][0])
        if tagged > 0:
            ranked.append((-tagged, word))
    ranked.sort()
    entries = []
    lexeme_id = sense_id = example_id = 0
    chosen = [w for w in ALWAYS if w in words]
    chosen += [w for _, w in ranked if w not in chosen][:ENTRIES - len(chosen)]
    for word in chosen:
        ipa, translations = words[word]
        lexemes = []
        by_use = sorted(
            (p for p in wordnet if word in wordnet[p][0]), key=lambda p: -wordnet[p][0][word][0])
        for pos in by_use[:LEXEMES_PER_WORD]:
            index, synsets = wordnet[pos]
            tagged, offsets = index[word]
            senses = []
            for rank, offset in enumerate(offsets[:SENSES_PER_LEXEME]):
                synonyms, gloss, antonym_pointers = synsets[offset]
                definition, examples = split_gloss(gloss)
                position = next((i + 1 for i, w in enumerate(synonyms) if w.lower() == word), 0)
                antonyms = []
                for target, target_word in antonym_pointers.get(position, []):
                    antonyms.append(synsets[target][0][target_word - 1])
                sense_id += 1
                sense_examples = []
                for e in examples[:2]:
                    example_id += 1
                    sense_examples.append({"id": example_id, "text": e})
                senses.append({
                    "id": sense_id,
                    "text": definition,
                    "transcriptions": {"simple_ipa": ipa},
                    "examples": sense_examples,
                    "lexeme_translations": translations,
                    "synonyms": [w for w in synonyms if w.lower() != word][:5],
                    "antonyms": antonyms[:5],
                    "frequency": round(max(tagged, 1) / (rank + 1), 2),
                })
            lexeme_id += 1
            lexemes.append({"id": lexeme_id, "lemma": word, "pos_code": POS[pos], "senses": senses})
        entries.append({"lemma": word, "lexemes": lexemes})
    entries.sort(key=lambda e: e["lemma"])
    with open(OUT, "w", encoding="utf-8") as f:
        # One entry a line, so that a change shows as a change of its entries.
        head = {"language_code": "en-US", "translation_language_code": "es-ES",
                "sources": "FreeDict English-Spanish (GPL-2.0-or-later); WordNet 3.0 (WordNet licence)"}
        f.write(json.dumps(head, ensure_ascii=False)[:-1] + ', "entries": [\n')
        f.write(",\n".join(json.dumps(e, ensure_ascii=False) for e in entries))
        f.write("\n]}\n")
    print(f"{len(entries)} entries, {lexeme_id} lexemes, {sense_id} senses -> {OUT}")


if __name__ == "__main__":
    main()
