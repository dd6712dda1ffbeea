#!/usr/bin/env python3
"""Writes languages.json, the language catalogue of the development backend.

The names come from Debian's iso-codes package: the English name from the ISO 639-3
table and the native name from the same table's translation into the language itself.
Each language is checked against the voices of espeak-ng, which speaks it. A language's
audio groups are the locales of voices.json that speak it (written by make_voices.py, run
that first): a base language gets every locale of its language, a regional variant the
locale of its own region, or none when voices.json has none, and then inherits its parent's.
A language with no locale at all stops the script. Run once after changing the list below;
the output is kept in the repository.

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
# language of a code -> language of the voice locales that speak it, where they differ
VOICE_LANGUAGE = {"zh": "cmn"}


def audio_groups(code, parent, locales):
    """The voice locales of a code, in the order of voices.json."""
    if parent:
        return [code] if code in locales else []
    language = VOICE_LANGUAGE.get(code, code)
    return [locale for locale in locales if locale.split("-")[0] == language]


def main():
    table = {row.get("alpha_2"): row for row in json.load(open(ISO))["639-3"] if row.get("alpha_2")}
    voices = subprocess.run(["espeak-ng", "--voices"], capture_output=True, text=True, check=True).stdout
    known = {line.split()[1] for line in voices.splitlines()[1:] if line.split()}
    locales = []
    for voice in json.load(open(os.path.join(HERE, "voices.json"), encoding="utf-8"))["voices"]:
        if voice["locale"] not in locales:
            locales.append(voice["locale"])
    out = []
    for code, (voice, locale, parent) in LANGUAGES.items():
        base = code.split("-")[0]
        row = table[base]
        if voice not in known:
            sys.exit(f"espeak-ng has no voice {voice} for {code}")
        groups = audio_groups(code, parent, locales)
        if not groups and not (parent and audio_groups(parent, None, locales)):
            sys.exit(f"voices.json has no voice for {code}")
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
            "audio_groups": groups,
            "espeak": voice,
        })
    with open(os.path.join(HERE, "languages.json"), "w", encoding="utf-8") as f:
        json.dump(out, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
