#!/usr/bin/env python3
"""Builds the accordion's reed recordings from Fluid (R3) GM's "Reed Organ".

The accordion plays every reed of a register as its own voice, so each
recording must hold one reed: a held note of it shows no slow swing of its
level. The "Accordion" presets of the packaged sound fonts hold two reeds
about 16 cents apart (they swing 5-10 dB at 3-8 Hz); the "Reed Organ" preset
of Fluid (R3) GM (bank 0, program 20; Debian fluid-soundfont-gm) holds one
free reed per note, looped over whole periods, and swings not at all.

For each zone of that preset (its left-channel sample; the right one is the
same recording) this writes into OUT_DIR:
  accordion-<root>.wav  the recording from the point where it has reached
                        90 % of its held level (so a note, even transposed
                        down two octaves, speaks within the voice's own 10 ms
                        attack) to its loop end plus a few frames, scaled so
                        that every zone holds the same level (RMS over the
                        loop -16 dBFS), 16 bits at the recording's own rate
  samples.tsv           root, low, high, rate, loop start and end (frames, and
                        seconds rounded to 6 decimals), and the tune: the
                        cents that bring the loop's pitch (its length is a
                        whole number of periods) to the root's
and LICENSE.md, the page about the sound font and its MIT licence.

With --check it decodes each accordion-<root>.flac of FLAC_DIR (through
`flac -d`) and measures it: the loop lies within the recording; the waveform
bends no more sharply across the seam than within the loop; a 3 s hold
(the loop repeated) swings less than 0.5 dB between 2 and 12 Hz; the level
at the loop's end matches the level at its start within 0.5 dB; and the
recording starts at 90 % of its held level or more.

Usage: reed_samples.py SF2 OUT_DIR [--check FLAC_DIR]   (needs numpy)
"""

import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

PRESET_BANK, PRESET_NUMBER = 0, 20
GEN_KEY_RANGE, GEN_INSTRUMENT, GEN_SAMPLE_ID, GEN_ROOT = 43, 41, 53, 58
TARGET_RMS_DB = -16.0
TAIL = 8  # frames kept after the loop end


def chunks(data, start, end):
    pos = start
    while pos + 8 <= end:
        cid = data[pos:pos + 4]
        size = struct.unpack_from('<I', data, pos + 4)[0]
        if pos + 8 + size > end:
            raise ValueError(f'chunk {cid!r} at {pos} runs past its parent')
        yield cid, pos + 8, size
        pos += 8 + size + (size % 2)


def lists(data):
    if data[:4] != b'RIFF' or data[8:12] != b'sfbk':
        raise ValueError('not a SoundFont file')
    riff_end = min(len(data), 8 + struct.unpack_from('<I', data, 4)[0])
    return {data[b:b + 4]: {c: (cb, cs) for c, cb, cs in chunks(data, b + 4, b + s)}
            for cid, b, s in chunks(data, 12, riff_end) if cid == b'LIST'}


def records(data, where, fmt):
    body, size = where
    n = struct.calcsize(fmt)
    return [struct.unpack_from(fmt, data, body + i) for i in range(0, size - size % n, n)]


def reed_zones(data):
    parts = lists(data)
    pdta, sdta = parts[b'pdta'], parts[b'sdta']
    phdr = records(data, pdta[b'phdr'], '<20sHHHIII')
    pbag = records(data, pdta[b'pbag'], '<HH')
    pgen = records(data, pdta[b'pgen'], '<HH')
    inst = records(data, pdta[b'inst'], '<20sH')
    ibag = records(data, pdta[b'ibag'], '<HH')
    igen = records(data, pdta[b'igen'], '<HH')
    shdr = records(data, pdta[b'shdr'], '<20sIIIIIBbHH')
    smpl = sdta[b'smpl'][0]
    preset = next(i for i, p in enumerate(phdr[:-1]) if p[1] == PRESET_NUMBER and p[2] == PRESET_BANK)
    instruments = [amount for b in range(phdr[preset][3], phdr[preset + 1][3])
                   for op, amount in pgen[pbag[b][0]:pbag[b + 1][0]] if op == GEN_INSTRUMENT]
    zones = {}
    for i in instruments:
        for b in range(inst[i][1], inst[i + 1][1]):
            gens = dict(igen[ibag[b][0]:ibag[b + 1][0]])
            if GEN_SAMPLE_ID not in gens:
                continue
            name, start, end, loop_start, loop_end, rate, root, correction, _, kind = shdr[gens[GEN_SAMPLE_ID]]
            if kind & 0x10 or kind == 2:  # compressed, or the right channel
                continue
            key_range = gens.get(GEN_KEY_RANGE, 127 << 8)
            root = gens.get(GEN_ROOT, root)
            if correction:
                raise ValueError(f'{name!r} carries a pitch correction')
            pcm = np.frombuffer(data, '<i2', end - start, smpl + 2 * start).astype(np.float64) / 32768
            zones[root] = {'root': root, 'low': key_range & 0xFF, 'high': key_range >> 8, 'rate': rate,
                           'pcm': pcm, 'loop_start': loop_start - start, 'loop_end': loop_end - start}
    return [zones[r] for r in sorted(zones)]


def period(z):
    return z['rate'] / (440 * 2 ** ((z['root'] - 69) / 12))


def running_rms(x, width):
    width = max(1, int(round(width)))
    c = np.concatenate(([0.0], np.cumsum(x * x)))
    return np.sqrt((c[width:] - c[:-width]) / width)  # [i] covers x[i:i + width]


def build(z):
    x, ls, le = z['pcm'], z['loop_start'], z['loop_end']
    held = np.sqrt(np.mean(x[ls:le] ** 2))
    width = 2 * period(z)
    level = running_rms(x, width)
    first = int(np.argmax(level >= 0.9 * held))
    # Start on the upward zero crossing at or before that point, so the cut
    # adds no step of its own.
    start = first
    while start > 0 and not (x[start - 1] < 0 <= x[start]):
        start -= 1
    y = x[start:min(len(x), le + TAIL)] * (10 ** (TARGET_RMS_DB / 20) / held)
    pcm = np.clip(np.round(y * 32768), -32768, 32767).astype('<i2')
    return pcm, ls - start, le - start


def write_wav(path, rate, pcm):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def decode_flac(path):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'x.wav')
        subprocess.run(['flac', '-s', '-d', '-f', '-o', wav, path], check=True)
        with wave.open(wav) as w:
            return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), '<i2').astype(np.float64) / 32768


def swing_db(x, rate, low=2.0, high=12.0):
    """Peak-to-peak of the level (dB, power smoothed below 15 Hz) within the
    2-12 Hz band, leaving out 0.2 s at either end."""
    spectrum = np.fft.rfft(x * x)
    spectrum[np.fft.rfftfreq(len(x), 1 / rate) > 15] = 0
    level = 10 * np.log10(np.maximum(np.fft.irfft(spectrum, len(x)), 1e-12))
    step = max(1, rate // 1000)
    level = level[::step]
    band = np.fft.rfft(level - level.mean())
    f = np.fft.rfftfreq(len(level), step / rate)
    band[(f < low) | (f > high)] = 0
    b = np.fft.irfft(band, len(level))
    m = int(0.2 * rate / step)
    return float(np.ptp(b[m:-m]))


def check(z, x, rate):
    ls, le = z['loop_start'], z['loop_end']
    problems = []
    if rate != z['rate'] or not 0 <= ls < le <= len(x):
        return ['the loop lies outside the recording']
    bend = lambda y, i: abs(y[i] - 2 * y[i - 1] + y[i - 2])
    seam = np.concatenate((x[le - 3:le], x[ls:ls + 3]))
    at_seam = max(bend(seam, i) for i in range(2, len(seam)))
    inside = max(bend(x, i) for i in range(ls + 2, le))
    if at_seam > inside + 1e-9:
        problems.append(f'bends {at_seam:.4f} across the seam, at most {inside:.4f} within the loop')
    hold = np.concatenate((x[:le], np.tile(x[ls:le], int(3 * rate / (le - ls)) + 1)))
    swing = swing_db(hold[:3 * rate], rate)
    if swing > 0.5:
        problems.append(f'a held note swings {swing:.2f} dB')
    width = int(round(2 * period(z)))
    held = np.sqrt(np.mean(x[ls:le] ** 2))
    step = 20 * np.log10(running_rms(hold[le - width:le + width], width)[[0, -1]] / held)
    if abs(step[0] - step[1]) > 0.5:
        problems.append(f'the level steps {step[1] - step[0]:.2f} dB at the seam')
    first = running_rms(x[:width], width)[0]
    if first < 0.9 * held * 0.97:  # a little room for the 16-bit rounding
        problems.append(f'it starts at {first / held:.0%} of its held level')
    return problems or None, swing


def license_page():
    return '''# Accordion samples

The reed tones that Plivora plays (roots F♯3, C4, F♯4, C5, F♯5, C6, F♯6 and C7;
MIDI 54, 60, 66, 72, 78, 84, 90 and 96) are the recordings of the "Reed Organ"
preset (bank 0, program 20) of the Fluid (R3) GM SoundFont, version 3, as
packaged by Debian in fluid-soundfont-gm (FluidR3_GM.sf2). Each holds one free
reed. tools/reed_samples.py takes the left-channel sample of each zone, starts
it where it has reached 90 % of its held level, scales every zone to the same
held level and keeps the font's own loop; the files are stored as FLAC.

## Authors and acknowledgements

```
Fluid (R3) GM SoundFont (MIT):

Copyright (c) 2000-2002, 2008 Frank Wen <getfrank@gmail.com>

Fluid was constructed in part from samples found in the public
domain that I [Frank Wen] edited/cleaned/remixed/programmed and
largely from recordings of my own and in conjunction with the
people below who helped along the way: Suren M. Seron,
Scott Hanan, Steve Aupperle, Chris Gillman, Alex Taubr,
Chris Prola, Andrew Klenk, Winfried Hubbe, Dylan, Tim, Gort,
Uros Katic, Ethan Winer (http://www.ethanwiner.com)
```

## MIT License

Permission is hereby granted, free of charge, to any person
obtaining a copy of this software and associated documentation
files (the "Software"), to deal in the Software without
restriction, including without limitation the rights to use,
copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the
Software is furnished to do so, subject to the following
conditions:

The above copyright notice and this permission notice shall be
included in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES
OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT
HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR
OTHER DEALINGS IN THE SOFTWARE.
'''


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != '--check'):
        print(__doc__, file=sys.stderr)
        return 2
    data = open(argv[1], 'rb').read()
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    zones = reed_zones(data)
    rows = ['root\tlow\thigh\trate\tloop_start\tloop_end\tloop_start_s\tloop_end_s\ttune']
    for z in zones:
        pcm, ls, le = build(z)
        write_wav(os.path.join(out, f"accordion-{z['root']}.wav"), z['rate'], pcm)
        z['loop_start'], z['loop_end'] = ls, le
        periods = round((le - ls) / period(z))
        tune = -1200 * np.log2(periods * z['rate'] / (le - ls) / (z['rate'] / period(z)))
        rows.append('\t'.join(str(v) for v in (
            z['root'], z['low'], z['high'], z['rate'], ls, le, f'{ls / z["rate"]:.6f}', f'{le / z["rate"]:.6f}', f'{tune:.2f}')))
    with open(os.path.join(out, 'samples.tsv'), 'w') as f:
        f.write('\n'.join(rows) + '\n')
    with open(os.path.join(out, 'LICENSE.md'), 'w', encoding='utf-8') as f:
        f.write(license_page())
    print('\n'.join(rows))

    if len(argv) == 5:
        status = 0
        for z in zones:
            rate, x = decode_flac(os.path.join(argv[4], f"accordion-{z['root']}.flac"))
            result = check(z, x, rate)
            problems, swing = result if isinstance(result, tuple) else (result, float('nan'))
            status |= bool(problems)
            print(f"{'BAD' if problems else 'ok':5} accordion-{z['root']}.flac: {len(x)} frames at {rate} Hz; "
                  f"loop {z['loop_start']}-{z['loop_end']}; held swing {swing:.2f} dB"
                  + (': ' + '; '.join(problems) if problems else ''))
        return status
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
