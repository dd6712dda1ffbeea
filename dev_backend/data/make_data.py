#!/usr/bin/env python3
"""Writes languages.json, the language catalogue of the development backend.

The names come from Debian's iso-codes package: the English name from the ISO 639-3
table and the native name from the same table's translation into the language itself.
Each language is checked against the voices of espeak-ng, which speaks it. Run once after
changing the list below; the output is kept in the repository.

    python3 dev_backend/data/make_data.py
"""
import gettext
import json
import os
import re
import subprocess
import sys

ISO = "/usr/share/iso-codes/json/iso_639-3.json"
HERE = os.path.dirname(os.path.abspath(__file__))

# code offered by the application -> (espeak-ng voice, locale of the native name, parent)
LANGUAGES = {
    "en": ("en-us", "en", None),
    "en-GB": ("en-gb", "en", "en"),
    "es": ("es", "es", None),
    "fr": ("fr-fr", "fr", None),
    "de": ("de", "de", None),
    "it": ("it", "it", None),
    "pt": ("pt-br", "pt", None),
    "nl": ("nl", "nl", None),
    "pl": ("pl", "pl", None),
    "sv": ("sv", "sv", None),
    "da": ("da", "da", None),
    "fi": ("fi", "fi", None),
    "cs": ("cs", "cs", None),
    "uk": ("uk", "uk", None),
    "ru": ("ru", "ru", None),
    "tr": ("tr", "tr", None),
    "el": ("el", "el", None),
    "hu": ("hu", "hu", None),
    "ro": ("ro", "ro", None),
    "ar": ("ar", "ar", None),
    "he": ("he", "he", None),
    "ja": ("ja", "ja", None),
    "ko": ("ko", "ko", None),
    "zh": ("cmn", "zh_CN", None),
    "hi": ("hi", "hi", None),
    "id": ("id", "id", None),
    "vi": ("vi", "vi", None),
}
RTL = {"ar", "he", "fa", "ur"}


def main():
    table = {row.get("alpha_2"): row for row in json.load(open(ISO))["639-3"] if row.get("alpha_2")}
    voices = subprocess.run(["espeak-ng", "--voices"], capture_output=True, text=True, check=True).stdout
    known = {line.split()[1] for line in voices.splitlines()[1:] if line.split()}
    out = []
    for code, (voice, locale, parent) in LANGUAGES.items():
        base = code.split("-")[0]
        row = table[base]
        if voice not in known:
            sys.exit(f"espeak-ng has no voice {voice} for {code}")
        english = row["name"]
        try:
            native = gettext.translation("iso_639-3", localedir="/usr/share/locale", languages=[locale]).gettext(english)
        except OSError:
            native = english
        # "Modern Greek (1453-)" -> "Modern Greek"
        english = re.sub(r" \(.*\)$", "", english)
        native = re.sub(r" \(.*\)$", "", native)
        if code == "en-GB":
            english = native = "English (United Kingdom)"
        out.append({
            "code": code,
            "name": english,
            "native_name": native,
            "rtl": base in RTL,
            "parent_code": parent,
            "audio_groups": [],
            "espeak": voice,
        })
    with open(os.path.join(HERE, "languages.json"), "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
