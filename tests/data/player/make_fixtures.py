#!/usr/bin/env python3
# Writes the golden player files of the dialogs tests from the documented layouts:
#   new_profile.dat       a new profile: version 2, every byte 0 but the fourth flag (offset 1,176)
#   kept_bytes.dat        a profile whose reserved and padding bytes are not zero
#   scores_latin.dat      the default high-score table with the Latin names
#   scores_cyrillic.dat   the same with the Cyrillic names
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PROFILE_SIZE = 5273
RECORD_OFFSET = 5
RECORD_SIZE = 28

new_profile = bytearray(PROFILE_SIZE)
new_profile[0] = 2
new_profile[1176] = 1

kept = bytearray(PROFILE_SIZE)
kept[0] = 2
kept[1:5] = b'\x11\x22\x33\x44'                       # reserved word
for n in range(41):
    at = RECORD_OFFSET + RECORD_SIZE * n
    struct.pack_into('<iiIIIIB', kept, at, n % 3, 1000 * n, n, 2 * n, 3 * n, 60000 + n, n & 1)
    kept[at + 25:at + 28] = bytes([0xA0 + n % 16, 0xB0, 0xC0 + n % 7])  # padding
struct.pack_into('<I', kept, 1153, 7)
struct.pack_into('<IIII', kept, 1157, 1, 2, 3, 4)
kept[1173:1177] = b'\x01\x00\x01\x05'
for i in range(4096):
    kept[1177 + i] = (i * 37 + 11) & 0xFF               # reserved tail

LATIN = ['OLIVER', 'EMMA', 'LUCAS', 'SOPHIA', 'HENRY', 'CLARA', 'THEO', 'MAYA', 'FELIX', 'NORA']
CYRILLIC = ['АННА', 'БОРИС', 'ВЕРА', 'ГЛЕБ', 'ДАРЬЯ', 'ЕГОР', 'ЗОЯ', 'ИГОРЬ', 'КИРА', 'ЛЕВ']
BASE = [271200, 268800, 266500, 263900, 261400, 258700, 256600, 250000, 240000, 230000]


def scores(names):
    data = bytearray(1 + 172 * 10)
    data[0] = 2
    for k, name in enumerate(names):
        at = 1 + 172 * k
        units = name.encode('utf-16-le')
        data[at:at + len(units)] = units
        struct.pack_into('<iIB', data, at + 32, BASE[k] * 7 // 10, 40, 1)
    return data


for name, data in [('new_profile.dat', new_profile), ('kept_bytes.dat', kept),
                   ('scores_latin.dat', scores(LATIN)), ('scores_cyrillic.dat', scores(CYRILLIC))]:
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)
