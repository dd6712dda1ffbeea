#!/usr/bin/env python3
"""Writes voices.json: the voice catalogue of the development backend.

Voice ids are "<locale>-<Family>-<letter>" over the accent locales that the voice choice
screen groups, in the families Standard, Wavenet, Neural2, Journey, Studio, News, Polyglot
and Casual. Each voice has a gender and the espeak-ng voice and variant that speak it on
this machine. Every espeak-ng voice is checked against `espeak-ng --voices`. Run once after
changing the tables below; the output is committed.
"""
import json
import pathlib
import subprocess
import sys

# locale of the catalogue -> espeak-ng voice that speaks it here
LOCALES = {
    "af-ZA": "af", "am-ET": "am", "ar-XA": "ar", "bg-BG": "bg", "bn-IN": "bn", "en-IN": "en-gb",
    "gu-IN": "gu", "hi-IN": "hi", "kn-IN": "kn", "ml-IN": "ml", "mr-IN": "mr", "pa-IN": "pa",
    "ta-IN": "ta", "te-IN": "te", "ur-IN": "ur", "ca-ES": "ca", "es-ES": "es", "eu-ES": "eu",
    "gl-ES": "pt", "cmn-CN": "cmn", "cmn-TW": "cmn", "cs-CZ": "cs", "da-DK": "da", "de-DE": "de",
    "el-GR": "el", "en-AU": "en-gb", "en-GB": "en-gb", "en-US": "en-us", "es-US": "es-419",
    "et-EE": "et", "fi-FI": "fi", "fil-PH": "id", "fil-ph": "id", "fr-CA": "fr-fr", "fr-FR": "fr-fr",
    "he-IL": "he", "hu-HU": "hu", "id-ID": "id", "is-IS": "is", "it-IT": "it", "ja-JP": "ja",
    "ko-KR": "ko", "lt-LT": "lt", "lv-LV": "lv", "ms-MY": "ms", "nb-NO": "nb", "nl-BE": "nl",
    "nl-NL": "nl", "pl-PL": "pl", "pt-BR": "pt-br", "pt-PT": "pt", "ro-RO": "ro", "ru-RU": "ru",
    "sk-SK": "sk", "sr-RS": "sr", "sv-SE": "sv", "th-TH": "th", "tr-TR": "tr", "uk-UA": "uk",
    "vi-VN": "vi", "yue-HK": "yue",
}

# Where a language has several locales, the one whose first voice is the default.
PREFERRED = {"en": "en-US", "es": "es-ES", "fr": "fr-FR", "pt": "pt-BR", "cmn": "cmn-CN", "nl": "nl-NL",
             "fil": "fil-PH"}

# Families every locale has, and the extra voices of some locales.
COMMON = [("Standard", "ABCD"), ("Wavenet", "ABCD")]
NEURAL2 = ["ar-XA", "cmn-CN", "da-DK", "de-DE", "en-AU", "en-GB", "en-IN", "en-US", "es-ES", "es-US",
           "fil-PH", "fr-CA", "fr-FR", "he-IL", "hi-IN", "it-IT", "ja-JP", "ko-KR", "pl-PL", "pt-BR",
           "pt-PT", "th-TH", "vi-VN", "cs-CZ", "nl-NL", "sv-SE", "tr-TR", "ru-RU", "uk-UA", "id-ID",
           "ms-MY", "nb-NO", "fi-FI", "el-GR", "hu-HU", "ro-RO", "sk-SK", "bg-BG", "ca-ES", "cmn-TW"]
EXTRA = {
    "en-US": [("Journey", "DF"), ("Studio", "OQ"), ("News", "KLN"), ("Polyglot", "1"), ("Casual", "K")],
    "en-GB": [("News", "GHIJKLM"), ("Studio", "BC")],
}
EXPECTED = 586


def main():
    voices_out = subprocess.run(["espeak-ng", "--voices"], capture_output=True, text=True, check=True).stdout
    known = {line.split()[1] for line in voices_out.splitlines()[1:] if line.split()}
    voices = []
    for locale, espeak in LOCALES.items():
        if espeak not in known:
            sys.exit(f"espeak-ng has no voice {espeak} for {locale}")
        families = list(COMMON)
        if locale in NEURAL2:
            families.append(("Neural2", "AB"))
        families += EXTRA.get(locale, [])
        n = 0
        for family, letters in families:
            for letter in letters:
                female = n % 2 == 0
                voices.append({
                    "name": f"{locale}-{family}-{letter}",
                    "locale": locale,
                    "ssml_gender": "FEMALE" if female else "MALE",
                    "espeak": espeak,
                    "variant": f"f{n // 2 % 4 + 1}" if female else f"m{n // 2 % 4 + 1}",
                    "is_free": family == "Standard",
                })
                n += 1
    if len(voices) != EXPECTED:
        sys.exit(f"{len(voices)} voices, expected {EXPECTED}")
    # One voice a line, so that a change reads as a change of lines.
    lines = [json.dumps(v, ensure_ascii=False) for v in voices]
    text = ('{"preferred_locales": ' + json.dumps(PREFERRED) + ',\n "voices": [\n  ' + ",\n  ".join(lines) + "\n ]}\n")
    json.loads(text)
    path = pathlib.Path(__file__).with_name("voices.json")
    path.write_text(text, encoding="utf-8")
    print(f"wrote {len(voices)} voices of {len(LOCALES)} locales to {path}")


if __name__ == "__main__":
    main()
