#!/usr/bin/env python3
"""How much of an arrangement survives its written score.

For each input file: the arrangement (plivora convert IN x.accproj), its
MusicXML (plivora convert IN x.musicxml), read back by our importer
(plivora convert x.musicxml back.accproj) and, when mscore3 is installed, by
MuseScore 3 (one run of mscore3 -j writing back.mid and back.musicxml from
x.musicxml). Prints per file:
- coverage: the share of the arrangement's (onset, pitch class) events found
  in the read-back score with an onset within a thirty-second; for MuseScore
  twice: in the MIDI it plays, and in its own score (the notes it read, as it
  writes them out again in MusicXML; a chord with an arpeggio sign is rolled
  upwards a sixty-fourth a note, as our importer plays it). Its MIDI plays both staves of the part
  on one channel and drops a note struck while the same pitch still sounds
  (a unison of the two hands), so the MIDI figure is the lower one;
- length: the share of the arrangement's notes written no more than a
  thirty-second shorter than they sound (ties included), through our importer.

Usage: tools/written_score_coverage.py PLIVORA FILE...
A measuring tool, not a test: MuseScore's answer is not ours to depend on.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
from bisect import bisect_left

PPQ = 960
TOLERANCE = PPQ // 8


def project_notes(path):
    with zipfile.ZipFile(path) as z:
        doc = json.loads(z.read("project.json"))
    notes = []
    for n in doc.get("notes", []):
        if n.get("skipped") or n.get("ghost"):
            continue
        notes.append((int(n["tick"]), int(n["dur"]), int(n["pitch"])))
    return notes


def read_varlen(data, pos):
    value = 0
    while True:
        b = data[pos]
        pos += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, pos


def midi_notes(path):
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        raise ValueError("not a MIDI file")
    _, ntracks, division = struct.unpack(">HHH", data[8:14])
    pos = 14
    notes = []
    for _ in range(ntracks):
        length = struct.unpack(">I", data[pos + 4 : pos + 8])[0]
        track = data[pos + 8 : pos + 8 + length]
        pos += 8 + length
        tick, i, status, open_notes = 0, 0, 0, {}
        while i < len(track):
            delta, i = read_varlen(track, i)
            tick += delta
            b = track[i]
            if b & 0x80:
                status = b
                i += 1
            if status == 0xFF:
                i += 1
                size, i = read_varlen(track, i)
                i += size
                continue
            if status in (0xF0, 0xF7):
                size, i = read_varlen(track, i)
                i += size
                continue
            kind = status & 0xF0
            width = 1 if kind in (0xC0, 0xD0) else 2
            args = track[i : i + width]
            i += width
            key = (status & 0x0F, args[0]) if width == 2 else None
            if kind == 0x90 and args[1] > 0:
                open_notes.setdefault(key, []).append(tick)
            elif kind in (0x80, 0x90) and open_notes.get(key):
                start = open_notes[key].pop(0)
                scale = PPQ / division
                notes.append((round(start * scale), round((tick - start) * scale), args[0]))
    return notes


STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def musicxml_notes(path):
    """The struck notes of a partwise MusicXML file as (tick, dur, pitch):
    graces at their place with no length, tied continuations left out, the
    notes of an arpeggiated chord a sixty-fourth apart from the lowest up."""
    import xml.etree.ElementTree as ET

    notes = []
    for part in ET.parse(path).getroot().iter("part"):
        time, last_start, scale, roll = 0.0, 0.0, 1.0, 0
        for measure in part.iter("measure"):
            for el in measure:
                if el.tag == "attributes" and el.find("divisions") is not None:
                    scale = PPQ / float(el.find("divisions").text)
                elif el.tag == "backup":
                    time -= float(el.find("duration").text) * scale
                elif el.tag == "forward":
                    time += float(el.find("duration").text) * scale
                elif el.tag == "note":
                    d = el.find("duration")
                    dur = float(d.text) * scale if d is not None else 0.0
                    chord = el.find("chord") is not None
                    start = last_start if chord else time
                    rolled = el.find("notations/arpeggiate") is not None
                    roll = roll + 1 if chord and rolled else 0
                    start_played = start + roll * PPQ / 16
                    p = el.find("pitch")
                    tied_in = any(t.get("type") == "stop" for t in el.findall("tie"))
                    if p is not None and not tied_in:
                        alter = p.find("alter")
                        pitch = 12 * (int(p.find("octave").text) + 1) + STEPS[p.find("step").text]
                        pitch += round(float(alter.text)) if alter is not None else 0
                        notes.append((round(start_played), round(dur), pitch))
                    if not chord:
                        last_start = start
                        time = start + dur
    return notes


def index_by_class(notes):
    by_class = {}
    for tick, dur, pitch in notes:
        by_class.setdefault(pitch % 12, []).append((tick, dur))
    for lst in by_class.values():
        lst.sort()
    return by_class


def near(by_class, tick, pitch):
    lst = by_class.get(pitch % 12, [])
    i = bisect_left(lst, (tick - TOLERANCE, -1))
    while i < len(lst) and lst[i][0] <= tick + TOLERANCE:
        yield lst[i]
        i += 1


def coverage(arranged, back):
    events = {(t, p % 12) for t, _, p in arranged}
    by_class = index_by_class(back)
    found = sum(1 for t, p in events if any(True for _ in near(by_class, t, p)))
    return found / max(1, len(events)), len(events)


def lengths(arranged, back):
    by_class = index_by_class(back)
    good = 0
    for tick, dur, pitch in arranged:
        best = max((d for _, d in near(by_class, tick, pitch)), default=0)
        if best >= dur - TOLERANCE:
            good += 1
    return good / max(1, len(arranged))


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def measure(plivora, path, work):
    base = os.path.join(work, "x")
    run([plivora, "convert", path, base + ".accproj"])
    run([plivora, "convert", path, base + ".musicxml"])
    run([plivora, "convert", base + ".musicxml", base + "-back.accproj"])
    arranged = project_notes(base + ".accproj")
    ours = project_notes(base + "-back.accproj")
    row = {"file": os.path.basename(path), "notes": len(arranged)}
    row["ours"], row["events"] = coverage(arranged, ours)
    row["length"] = lengths(arranged, ours)
    if shutil.which("mscore3"):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        job = [{"in": base + ".musicxml", "out": [base + "-back.mid", base + "-back.musicxml"]}]
        with open(base + "-job.json", "w") as f:
            json.dump(job, f)
        run(["mscore3", "-j", base + "-job.json"], env=env, timeout=1800)
        row["mscore"] = coverage(arranged, midi_notes(base + "-back.mid"))[0]
        row["mscore_score"] = coverage(arranged, musicxml_notes(base + "-back.musicxml"))[0]
    return row


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    plivora = sys.argv[1]
    print("| file | notes | events | ours | MuseScore 3 score | MuseScore 3 MIDI | length |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for path in sys.argv[2:]:
        with tempfile.TemporaryDirectory() as work:
            try:
                r = measure(plivora, path, work)
            except Exception as e:  # a file that fails is reported, not fatal
                print(f"| {os.path.basename(path)} | failed: {e} |")
                continue
        ms = f"{100 * r['mscore']:.1f} %" if "mscore" in r else "-"
        score = f"{100 * r['mscore_score']:.1f} %" if "mscore_score" in r else "-"
        print(
            f"| {r['file']} | {r['notes']} | {r['events']} | {100 * r['ours']:.1f} % | {score} | {ms} | "
            f"{100 * r['length']:.1f} % |",
            flush=True,
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
