#!/usr/bin/python3
"""Packs the browser game's files into the one data file its page loads.

    pack_files.py OUTPUT NAME=FILE...

FILE is kept under the name NAME (its path in the game's file system); unpack_files.js
rebuilds every file byte for byte. A 16-bit PCM WAV file keeps its bytes before and after the
samples as they are and its samples coded as Shorten and FLAC code theirs: per block of samples
the best of the fixed polynomial predictors of orders 0 to 4, and the residuals in Rice codes.
A stereo file whose two channels are equal in every frame is coded once; other stereo files as
left and right minus left. Any other file (pictures, music, the font, a WAV file of another format or with a broken
header) is kept as it is.

The packed file, all numbers little-endian:
    "SFFILES1", u32 file count, then per file:
    u16 name length, name (UTF-8), u8 kind, u32 length of the whole file, then by kind
      0 (kept):  the file's bytes;
      1 (coded): u8 channels (1 or 2), u8 channels equal (0 or 1), u32 frames,
                 u32 head length, head, u32 tail length, tail,
                 then per coded channel: u32 length, Rice-coded blocks.
    A coded channel is a bit stream, most significant bit first, of blocks of BLOCK samples
    (the last one shorter): 3 bits predictor order, 5 bits Rice parameter k, then per sample
    the residual r folded to u = 2r (r >= 0) or -2r - 1, as u >> k zero bits, a one bit and the
    low k bits of u. Predictors start each channel from a history of zeros.
"""
import os
import struct
import sys

MAGIC = b"SFFILES1"
BLOCK = 1024
MAX_ORDER = 4
MAX_K = 24


def parse_wav(data):
    """(channels, head length, sample bytes) of a 16-bit PCM WAV file, or None."""
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    pos = 12
    channels = None
    while pos + 8 <= len(data):
        tag = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        body = pos + 8
        if tag == b"fmt " and size >= 16 and body + 16 <= len(data):
            tag_format, channels, _, _, align, bits = struct.unpack_from("<HHIIHH", data, body)
            if tag_format != 1 or bits != 16 or channels not in (1, 2) or align != 2 * channels:
                return None
        elif tag == b"data":
            if channels is None or body + size > len(data) or size % (2 * channels):
                return None
            return channels, body, size
        pos = body + size + (size & 1)
    return None


def residuals(samples, order):
    """The fixed predictor's residuals of the given order, the history before the first sample
    being zeros."""
    padded = [0] * MAX_ORDER + samples
    n = MAX_ORDER
    if order == 0:
        return samples
    if order == 1:
        return [padded[i] - padded[i - 1] for i in range(n, len(padded))]
    if order == 2:
        return [padded[i] - 2 * padded[i - 1] + padded[i - 2] for i in range(n, len(padded))]
    if order == 3:
        return [padded[i] - 3 * padded[i - 1] + 3 * padded[i - 2] - padded[i - 3]
                for i in range(n, len(padded))]
    return [padded[i] - 4 * padded[i - 1] + 6 * padded[i - 2] - 4 * padded[i - 3] + padded[i - 4]
            for i in range(n, len(padded))]


def rice_bits(folded, k):
    return sum(u >> k for u in folded) + len(folded) * (k + 1)


def code_channel(samples):
    """The Rice-coded blocks of one channel's samples."""
    folded_by_order = [[2 * r if r >= 0 else -2 * r - 1 for r in residuals(samples, order)]
                       for order in range(MAX_ORDER + 1)]
    bits = []
    for start in range(0, len(samples), BLOCK):
        best = None
        for order in range(MAX_ORDER + 1):
            folded = folded_by_order[order][start:start + BLOCK]
            mean = sum(folded) / len(folded)
            # The best k lies next to log2 of the mean; the exact cost decides among them.
            guess = max(0, min(MAX_K, int(mean).bit_length() - 1))
            for k in range(max(0, guess - 1), min(MAX_K, guess + 2) + 1):
                cost = rice_bits(folded, k)
                if best is None or cost < best[0]:
                    best = (cost, order, k, folded)
        _, order, k, folded = best
        bits.append(format(order, "03b") + format(k, "05b"))
        if k:
            bits.extend("0" * (u >> k) + "1" + format(u & ((1 << k) - 1), "0%db" % k)
                        for u in folded)
        else:
            bits.extend("0" * u + "1" for u in folded)
    stream = "".join(bits)
    stream += "0" * (-len(stream) % 8)
    return int(stream, 2).to_bytes(len(stream) // 8, "big") if stream else b""


def pack_file(name, data):
    out = bytearray(struct.pack("<H", len(name)) + name)
    wav = parse_wav(data)
    if wav is None:
        return out + struct.pack("<BI", 0, len(data)) + data
    channels, head, size = wav
    count = size // 2
    values = list(struct.unpack_from("<%dh" % count, data, head))
    tail = data[head + size:]
    if channels == 1:
        coded, equal = [values], 0
    elif values[0::2] == values[1::2]:
        coded, equal = [values[0::2]], 1
    else:
        left = values[0::2]
        coded, equal = [left, [r - l for l, r in zip(left, values[1::2])]], 0
    out += struct.pack("<BIBBI", 1, len(data), channels, equal, count // channels)
    out += struct.pack("<I", head) + data[:head] + struct.pack("<I", len(tail)) + tail
    for channel in coded:
        stream = code_channel(channel)
        out += struct.pack("<I", len(stream)) + stream
    return out


def main(argv):
    if len(argv) < 1 or any("=" not in entry for entry in argv[1:]):
        sys.exit("usage: pack_files.py OUTPUT NAME=FILE...")
    output, entries = argv[0], [entry.split("=", 1) for entry in argv[1:]]
    packed = bytearray(MAGIC + struct.pack("<I", len(entries)))
    for name, path in entries:
        with open(path, "rb") as f:
            data = f.read()
        packed += pack_file(name.encode(), data)
    temporary = output + ".tmp"
    with open(temporary, "wb") as f:
        f.write(packed)
    os.replace(temporary, output)


if __name__ == "__main__":
    main(sys.argv[1:])
