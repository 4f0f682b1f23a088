#!/usr/bin/env python3
"""Takes the six accordion recordings out of MuseScore General's sound font.

Reads MuseScore_General_Lite.sf3 (Debian musescore-general-soundfont-small),
finds the bank 0 preset 21 "Accordion", and writes into OUT_DIR, for each of
its zones:
  accordion-<root>.ogg   the zone's Ogg Vorbis stream, as stored in the font
  samples.tsv            root, low, high, rate, frames, loop start and end
                         (frames, and seconds rounded to 5 decimals)
and LICENSE.md, the page about the sound font, its MIT licence and its
acknowledgements, made from the font's own comment chunk.

With --check it decodes each accordion-<root>.flac of FLAC_DIR (through
`flac -d`) and measures its loop on the decoded frames: the loop must lie
within the recording, and the waveform must bend no more sharply across the
seam than it does within the loop (99th percentile). Standard library only.

Usage: accordion_samples.py SF3 OUT_DIR [--check FLAC_DIR]
"""

import os
import struct
import subprocess
import sys
import tempfile
import wave

PRESET_BANK, PRESET_NUMBER = 0, 21
GEN_KEY_RANGE, GEN_INSTRUMENT, GEN_SAMPLE_ID = 43, 41, 53


def chunks(data, start, end):
    """Yields (id, offset of the body, size) of the RIFF chunks in [start, end).

    MuseScore's sf3 writer leaves out the pad byte after a chunk of odd length,
    so a chunk that is not found at the padded offset is looked for at the
    unpadded one.
    """
    pos = start
    while pos + 8 <= end:
        cid = data[pos:pos + 4]
        size = struct.unpack_from('<I', data, pos + 4)[0]
        if pos + 8 + size > end:
            raise ValueError(f'chunk {cid!r} at {pos} runs past its parent')
        yield cid, pos + 8, size
        nxt = pos + 8 + size
        if size % 2 and not is_fourcc(data[nxt:nxt + 4]):
            nxt += 1
        pos = nxt


def is_fourcc(b):
    return len(b) == 4 and all(0x20 <= c < 0x7F for c in b)


def lists(data):
    if data[:4] != b'RIFF' or data[8:12] != b'sfbk':
        raise ValueError('not a SoundFont file')
    riff_end = min(len(data), 8 + struct.unpack_from('<I', data, 4)[0])
    found = {}
    for cid, body, size in chunks(data, 12, riff_end):
        if cid == b'LIST':
            found[data[body:body + 4]] = {c: (b, s) for c, b, s in chunks(data, body + 4, body + size)}
    return found


def records(data, where, fmt):
    body, size = where
    n = struct.calcsize(fmt)
    return [struct.unpack_from(fmt, data, body + i) for i in range(0, size - size % n, n)]


def accordion_zones(data):
    parts = lists(data)
    pdta, sdta = parts[b'pdta'], parts[b'sdta']
    phdr = records(data, pdta[b'phdr'], '<20sHHHIII')
    pbag = records(data, pdta[b'pbag'], '<HH')
    pgen = records(data, pdta[b'pgen'], '<HH')
    inst = records(data, pdta[b'inst'], '<20sH')
    ibag = records(data, pdta[b'ibag'], '<HH')
    igen = records(data, pdta[b'igen'], '<HH')
    shdr = records(data, pdta[b'shdr'], '<20sIIIIIBbHH')
    smpl_body, _ = sdta[b'smpl']

    preset = next(i for i, p in enumerate(phdr[:-1]) if p[1] == PRESET_NUMBER and p[2] == PRESET_BANK)
    instruments = [amount for b in range(phdr[preset][3], phdr[preset + 1][3])
                   for op, amount in pgen[pbag[b][0]:pbag[b + 1][0]] if op == GEN_INSTRUMENT]
    zones = []
    for i in instruments:
        for b in range(inst[i][1], inst[i + 1][1]):
            gens = dict(igen[ibag[b][0]:ibag[b + 1][0]])
            if GEN_SAMPLE_ID not in gens:
                continue  # the global zone
            name, start, end, loop_start, loop_end, rate, root, correction, _, kind = shdr[gens[GEN_SAMPLE_ID]]
            key_range = gens.get(GEN_KEY_RANGE, 127 << 8)
            if not kind & 0x10:
                raise ValueError(f'{name!r} is not Ogg Vorbis')
            zones.append({
                'name': name.split(b'\0')[0].decode('ascii'),
                'root': root, 'low': key_range & 0xFF, 'high': key_range >> 8,
                'rate': rate, 'correction': correction,
                # in sf3 files start and end are byte offsets of the Ogg
                # stream; the loop points count frames of the decoded sample
                'ogg': data[smpl_body + start:smpl_body + end],
                'loop_start': loop_start, 'loop_end': loop_end,
            })
    return sorted(zones, key=lambda z: z['root'])


def comment(data):
    body, size = lists(data)[b'INFO'][b'ICMT']
    return data[body:body + size].split(b'\0')[0].decode('utf-8').strip()


def license_page(data):
    text = comment(data)
    head, _, rest = text.partition('Permission is hereby granted')
    return (
        '# Accordion samples\n\n'
        'The six accordion tones that Plivora plays (roots C4, F♯4, C5, F♯5, C6 and F♯6;\n'
        'MIDI 60, 66, 72, 78, 84 and 90) are the recordings of the "Accordion" preset of\n'
        'the MuseScore General sound font (MuseScore_General_Lite.sf3, version 0.2.1,\n'
        'as packaged by Debian in musescore-general-soundfont-small), decoded from Ogg\n'
        'Vorbis and stored as FLAC without other changes. MuseScore General takes its\n'
        'accordion from Fluid (R3) Mono GM, which is based on the Fluid (R3) GM\n'
        'SoundFont by Frank Wen.\n\n'
        '## Authors and acknowledgements\n\n'
        '```\n' + head.strip() + '\n```\n\n'
        '## MIT License\n\n'
        'Permission is hereby granted' + rest.rstrip() + '\n')


def decode_flac(path):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'x.wav')
        subprocess.run(['flac', '-s', '-d', '-f', '-o', wav, path], check=True)
        with wave.open(wav) as w:
            frames = w.readframes(w.getnframes())
            return w.getframerate(), list(struct.unpack(f'<{len(frames) // 2}h', frames))


def curvature(y, i):
    return abs(y[i] - 2 * y[i - 1] + y[i - 2])


def measure_loop(x, start, end):
    """The sharpest bend of the waveform across the loop seam (the frames just
    before the loop end followed by those from the loop start on) and, for
    comparison, the 95th and 99th percentiles of its bends within the loop. A
    seam that bends no more than the tone itself does not click."""
    seam = x[end - 3:end] + x[start:start + 3]
    at_seam = max(curvature(seam, i) for i in range(2, len(seam)))
    inside = sorted(curvature(x, i) for i in range(start + 2, end))
    return at_seam, inside[int(0.95 * (len(inside) - 1))], inside[int(0.99 * (len(inside) - 1))]


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != '--check'):
        print(__doc__, file=sys.stderr)
        return 2
    data = open(argv[1], 'rb').read()
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    zones = accordion_zones(data)
    rows = ['root\tlow\thigh\trate\tloop_start\tloop_end\tloop_start_s\tloop_end_s']
    for z in zones:
        with open(os.path.join(out, f"accordion-{z['root']}.ogg"), 'wb') as f:
            f.write(z['ogg'])
        rows.append('\t'.join(str(v) for v in (
            z['root'], z['low'], z['high'], z['rate'], z['loop_start'], z['loop_end'],
            f"{z['loop_start'] / z['rate']:.5f}", f"{z['loop_end'] / z['rate']:.5f}")))
    with open(os.path.join(out, 'samples.tsv'), 'w') as f:
        f.write('\n'.join(rows) + '\n')
    with open(os.path.join(out, 'LICENSE.md'), 'w', encoding='utf-8') as f:
        f.write(license_page(data))
    print('\n'.join(rows))

    if len(argv) == 5:
        status = 0
        for z in zones:
            rate, x = decode_flac(os.path.join(argv[4], f"accordion-{z['root']}.flac"))
            at_seam, p95, p99 = measure_loop(x, z['loop_start'], z['loop_end'])
            ok = rate == z['rate'] and z['loop_end'] < len(x) and at_seam <= p99
            status |= not ok
            print(f"{'ok' if ok else 'BAD':5} accordion-{z['root']}.flac: {len(x)} frames at {rate} Hz "
                  f"({len(x) / rate:.5f} s); loop {z['loop_start'] / rate:.5f}-{z['loop_end'] / rate:.5f} s; "
                  f"bend across the seam {at_seam} (within the loop: 95 % up to {p95}, 99 % up to {p99})")
        return status
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
