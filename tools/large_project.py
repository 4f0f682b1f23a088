#!/usr/bin/env python3
"""Writes a large, valid .accproj for measuring how much memory reading costs.

    tools/large_project.py PLIVORA OUT.accproj [NOTES]   (NOTES: 220000)

The editor lets a project grow past what an import may bring in, so a file
like this one can only come from long editing; it is built here from a small
arranged piece that `plivora convert` makes from a generated MIDI file, whose
arranged notes are repeated, bar after bar, until there are NOTES of them.
Every note keeps its hand, button and finger and has a fingering; a note in
four carries articulations and a written accidental, and three in four stand
for a written note (an ornament's origin), so that the text has the weight of
a worked-on score: about 280 bytes a note, 61 MB of project.json at 220,000
notes. Then measure, for example:

    /usr/bin/time -v PLIVORA check OUT.accproj
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zipfile


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, bytes) in order of tick."""
    data = b""
    last = 0
    for tick, message in events:
        data += var_len(tick - last) + message
        last = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def seed_midi(bars):
    """Eight bars' worth of a melody in eighths over a bass and chords."""
    melody, bass = [], []
    roots = [48, 53, 55, 50, 57, 52]
    for bar in range(bars):
        start = bar * 1920
        for k in range(8):
            pitch = 67 + (bar * 5 + k * 3) % 14
            melody.append((start + k * 240, start + k * 240 + 240, pitch))
        root = roots[bar % len(roots)]
        for beat in range(4):
            t = start + beat * 480
            if beat % 2 == 0:
                bass.append((t, t + 480, root - 12))
            else:
                for interval in (0, 4, 7):
                    bass.append((t, t + 240, root + interval))

    def events(notes, channel):
        out = []
        for on, off, pitch in notes:
            out.append((on, 1, bytes([0x90 | channel, pitch, 80])))
            out.append((off, 0, bytes([0x80 | channel, pitch, 0])))
        out.sort(key=lambda e: (e[0], e[1]))
        return [(t, m) for t, _, m in out]

    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, 480)
    return header + track(events(melody, 0)) + track(events(bass, 1))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    plivora, out = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 220000
    with tempfile.TemporaryDirectory() as tmp:
        mid = os.path.join(tmp, "seed.mid")
        seed = os.path.join(tmp, "seed.accproj")
        with open(mid, "wb") as f:
            f.write(seed_midi(64))
        subprocess.run([plivora, "convert", mid, seed], check=True)
        with zipfile.ZipFile(seed) as z:
            manifest = z.read("manifest.json")
            instrument = z.read("instrument.json")
            project = json.loads(z.read("project.json"))
    notes = project["notes"]
    span = max(n["tick"] + n["dur"] for n in notes)
    bar = 4 * project["ppq"]
    span = (span + bar - 1) // bar * bar
    grown = []
    while len(grown) < count:
        shift = (len(grown) // len(notes)) * span
        for n in notes:
            if len(grown) == count:
                break
            k = len(grown)
            copy = dict(n, id=k + 1, tick=n["tick"] + shift, fingering=1 + k % 5)
            if k % 4 == 0:
                copy["articulations"] = ["staccato", "accent"]
                copy["alter"] = 0
            if k % 4 != 3:
                # Three notes in four stand for a written note they share, as
                # the notes of an ornament do.
                group = k // 4
                copy["origin"] = {"group": f"g{group}", "fifths": 0,
                                  "written": {"tick": copy["tick"], "dur": copy["dur"], "pitch": copy["pitch"]},
                                  "ornament": {"kind": "trill", "startUpper": False}}
            grown.append(copy)
    project["notes"] = grown
    project["issues"] = []
    data = json.dumps(project, ensure_ascii=False, separators=(",", ":")).encode()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("manifest.json", manifest)
        z.writestr("instrument.json", instrument)
        z.writestr("project.json", data)
    print(f"{out}: {count} notes, project.json {len(data) / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
