#!/usr/bin/env python3
"""Draws the application's short sound effects: a few soft tones each, written as WAV with
Python's wave module and encoded to MP3 with lame (22.05 kHz, mono). Run it in this folder
to make the files anew: ./make_sounds.py"""
import math
import os
import struct
import subprocess
import tempfile
import wave

RATE = 22050

# name: list of (frequency in Hz, seconds); 0 Hz is a rest.
SOUNDS = {
    "negative": [(330, 0.12), (247, 0.22)],
    "positive": [(660, 0.08), (880, 0.16)],
    "success": [(523, 0.1), (659, 0.1), (784, 0.1), (1047, 0.28)],
    "mascot_sound": [(740, 0.07), (988, 0.07), (740, 0.07), (1175, 0.16)],
    "pair_matched": [(784, 0.07), (1175, 0.14)],
    "combo": [(659, 0.07), (784, 0.07), (988, 0.07), (1319, 0.2)],
    "streak": [(392, 0.1), (523, 0.1), (659, 0.1), (784, 0.3)],
    "streak_freeze": [(1568, 0.06), (1319, 0.06), (1047, 0.06), (1319, 0.22)],
    "treat_land_1": [(880, 0.09)],
    "treat_land_2": [(988, 0.09)],
    "treat_land_3": [(1109, 0.09)],
    "reward": [(523, 0.08), (784, 0.08), (1047, 0.08), (1568, 0.24)],
    "purchase": [(1319, 0.06), (0, 0.03), (1760, 0.14)],
    "dog_munch": [(180, 0.05), (0, 0.04), (160, 0.05), (0, 0.04), (200, 0.06)],
    "word_added": [(587, 0.07), (880, 0.13)],
    "select": [(1047, 0.05)],
    "next": [(698, 0.06), (880, 0.1)],
}


def samples(notes):
    out = []
    for freq, seconds in notes:
        n = int(RATE * seconds)
        for i in range(n):
            # A quick rise and a gentle fall keep the tone free of clicks.
            envelope = min(1.0, i / (RATE * 0.005)) * math.exp(-3.0 * i / n)
            value = 0.0 if freq == 0 else math.sin(2 * math.pi * freq * i / RATE) * envelope
            out.append(int(value * 0.6 * 32767))
    out.extend([0] * int(RATE * 0.03))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        for name, notes in SOUNDS.items():
            wav = os.path.join(tmp, name + ".wav")
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(b"".join(struct.pack("<h", s) for s in samples(notes)))
            mp3 = os.path.join(here, name + ".mp3")
            subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--resample", "22.05", wav, mp3], check=True)


if __name__ == "__main__":
    main()
