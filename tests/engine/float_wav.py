"""The sample data of the 32-bit float WAV files our renderers write."""
import struct


def data_chunk(file):
    """The file's bytes, where its data chunk's samples start and how many bytes they take."""
    b = open(file, "rb").read()
    assert b[:4] == b"RIFF" and struct.unpack("<H", b[20:22])[0] == 3, file + " is not float"
    i = 12
    while b[i:i + 4] != b"data":
        i += 8 + struct.unpack("<I", b[i + 4:i + 8])[0]
    return b, i + 8, struct.unpack("<I", b[i + 4:i + 8])[0]


def samples(file):
    b, start, n = data_chunk(file)
    return struct.unpack(f"<{n // 4}f", b[start:start + n])


def words(file):
    """The samples as their 32-bit patterns, so that NaNs compare too."""
    b, start, n = data_chunk(file)
    return struct.unpack(f"<{n // 4}I", b[start:start + n])
