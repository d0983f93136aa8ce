#!/usr/bin/env python3
"""Writes the factory store file resources/presets/qzDelayVST.ini from the table below.

Each preset lists the 21 parameter steps in parameter order:
DelayL FactorL FeedbkL XfeedL MixL | DelayR FactorR FeedbkR XfeedR MixR |
DiffTime DiffAmnt LowFreq LowQ HighFreq HighQ Output | UseTempo Tempo Link MuteInpt
Delays are in 0.1 ms; with UseTempo 2 (host) or 1 (manual) they are the values at 120 BPM for the
factors given, so the preset sounds right before the first tempo update as well.
Filter steps: LowFreq s is 20 Hz * 10^((s-1)/100) (0 = off), HighFreq s is 20 Hz * 10^(s/100)
(301 = off); Q in hundredths; Output in 0.1 dB.
"""
import os

CLSID = r"SOFTWARE\Classes\CLSID\{6E2C91A7-0B4F-4D35-8E17-C3A950F4D218}"
BEAT = 5000  # one beat at 120 BPM, in 0.1 ms
FACTORS = [(1, 32), (1, 24), (1, 16), (1, 12), (1, 8), (1, 6), (1, 5), (1, 4), (1, 3), (1, 2),
           (2, 3), (3, 4), (1, 1), (3, 2), (2, 1), (3, 1), (4, 1), (5, 1), (6, 1), (8, 1)]


def synced(row):
    n, d = FACTORS[row]
    return min(40000, int(BEAT * n / d + 0.5))


def preset(name, bank, left, right, diff=(40, 0), low=(0, 100), high=(301, 100), output=0,
           tempo=(0, 1200), link=0, mute=0):
    """left/right: (delay, factor, feedback, crossfeed, mix); delay None means from the factor."""
    def side(s):
        delay, factor, fb, xf, mix = s
        return [synced(factor) if delay is None else delay, factor, fb, xf, mix]
    steps = side(left) + side(right) + [diff[0], diff[1], low[0], low[1], high[0], high[1], output,
                                         tempo[0], tempo[1], link, mute]
    return name, bank, steps


HOST = (2, 1200)
PRESETS = [
    preset("[1] Full Reset", "", (5000, 12, 40, 10, 30), (5000, 12, 40, 10, 30), tempo=HOST, link=1),

    preset("Rockabilly Slap", "Slapback and Doubling", (1100, 12, 12, 0, 35), (1150, 12, 12, 0, 35),
           high=(240, 100)),
    preset("Vocal Doubler", "Slapback and Doubling", (180, 12, 0, 0, 40), (260, 12, 0, 0, 40),
           diff=(20, 15), low=(61, 100), high=(270, 100), output=-10),
    preset("Wide Stereo Double", "Slapback and Doubling", (120, 12, 5, 0, 45), (310, 12, 5, 0, 45),
           high=(260, 100), output=-10),
    preset("Tight Room Slap", "Slapback and Doubling", (650, 12, 15, 10, 30), (820, 12, 15, 10, 30),
           diff=(60, 35), high=(230, 100)),
    preset("Guitar Thickener", "Slapback and Doubling", (240, 12, 0, 0, 50), (370, 12, 0, 0, 50),
           low=(89, 100), output=-15),

    preset("Quarter Note Echo", "Rhythmic (Tempo)", (None, 12, 35, 0, 30), (None, 12, 35, 0, 30),
           high=(260, 100), tempo=HOST, link=1),
    preset("Dotted Eighth Lead", "Rhythmic (Tempo)", (None, 11, 40, 0, 35), (None, 11, 40, 0, 35),
           high=(250, 100), tempo=HOST, link=1),
    preset("Eighth and Dotted Eighth", "Rhythmic (Tempo)", (None, 9, 35, 0, 30), (None, 11, 35, 0, 30),
           high=(255, 100), tempo=HOST),
    preset("Triplet Shuffle", "Rhythmic (Tempo)", (None, 10, 30, 0, 30), (None, 8, 30, 0, 30),
           high=(250, 100), tempo=HOST),
    preset("Sixteenth Stutter", "Rhythmic (Tempo)", (None, 7, 55, 0, 30), (None, 7, 55, 0, 30),
           low=(89, 100), high=(240, 100), tempo=HOST, link=1),
    preset("Half Note Swell", "Rhythmic (Tempo)", (None, 14, 50, 0, 25), (None, 14, 50, 0, 25),
           diff=(60, 40), high=(230, 100), tempo=HOST, link=1),

    preset("Classic Ping-Pong", "Ping-Pong", (None, 9, 0, 55, 40), (None, 12, 0, 55, 40),
           high=(250, 100), tempo=HOST),
    preset("Wide Bounce", "Ping-Pong", (None, 11, 20, 50, 35), (None, 9, 20, 50, 35),
           high=(245, 100), tempo=HOST),
    preset("Cross-Feed Cascade", "Ping-Pong", (3330, 12, 10, 60, 35), (4440, 12, 10, 60, 35),
           high=(250, 100)),
    preset("Ping-Pong Send", "Ping-Pong", (None, 9, 30, 45, 100), (None, 12, 30, 45, 100),
           high=(250, 100), tempo=HOST, mute=1),

    preset("Dub Siren Echo", "Dub and Tape", (None, 11, 75, 10, 40), (None, 11, 75, 10, 40),
           low=(119, 100), high=(200, 110), tempo=HOST, link=1),
    preset("Tape Space Echo", "Dub and Tape", (2800, 12, 60, 5, 35), (2850, 12, 60, 5, 35),
           diff=(30, 15), low=(89, 100), high=(218, 90)),
    preset("Endless Dub Loop", "Dub and Tape", (None, 12, 92, 5, 40), (None, 12, 92, 5, 40),
           low=(141, 100), high=(188, 100), output=-20, tempo=HOST, link=1),
    preset("Warm Analog Repeats", "Dub and Tape", (3500, 12, 50, 10, 30), (3600, 12, 50, 10, 30),
           low=(61, 100), high=(230, 70)),

    preset("Shimmer Wash", "Ambient and Diffuse", (4200, 12, 65, 20, 45), (5300, 12, 65, 20, 45),
           diff=(100, 85), low=(89, 100), high=(260, 100), output=-20),
    preset("Cloud Echoes", "Ambient and Diffuse", (900, 12, 70, 15, 40), (1270, 12, 70, 15, 40),
           diff=(70, 100), low=(100, 100), high=(240, 100), output=-20),
    preset("Diffuse Pad Echo", "Ambient and Diffuse", (None, 14, 55, 10, 35), (None, 15, 55, 10, 35),
           diff=(85, 70), high=(230, 100), tempo=HOST),
    preset("Infinite Hall", "Ambient and Diffuse", (6100, 12, 80, 10, 50), (7900, 12, 80, 10, 50),
           diff=(100, 100), low=(119, 100), high=(230, 100), output=-30),

    preset("Telephone Echo", "Lo-Fi and Filtered", (2200, 12, 40, 0, 40), (2200, 12, 40, 0, 40),
           low=(119, 130), high=(222, 130)),
    preset("AM Radio Repeats", "Lo-Fi and Filtered", (None, 11, 50, 5, 40), (None, 11, 50, 5, 40),
           low=(141, 110), high=(200, 110), tempo=HOST, link=1),
    preset("Dark Tunnel", "Lo-Fi and Filtered", (3000, 12, 60, 10, 35), (4000, 12, 60, 10, 35),
           high=(170, 100)),
    preset("Thin Bright Echo", "Lo-Fi and Filtered", (2600, 12, 35, 0, 30), (3100, 12, 35, 0, 30),
           low=(171, 100)),
]

RANGES = [(1, 40000), (0, 19), (0, 100), (0, 100), (0, 100)] * 2 + [
    (1, 100), (0, 100), (0, 301), (30, 130), (1, 301), (30, 130), (-361, 60), (0, 2), (50, 9999),
    (0, 1), (0, 1)]


def data_line(steps):
    return ("%d,%d,%d,%d,%d, %d,%d,%d,%d,%d, %d,%d,%d,%d,%d,%d,%d, %d,%d,%d,%d" % tuple(steps))


def main():
    # A "&" would turn into a menu accelerator in the Presets menu.
    assert not any("&" in name + bank for name, bank, _ in PRESETS)
    lines = ["[Plug-in]", "PluginName=qz:Delay", "CLSID=" + CLSID, "DefaultPreset=1"]
    for n, (name, bank, steps) in enumerate(PRESETS, 1):
        assert len(steps) == 21, name
        for value, (lo, hi) in zip(steps, RANGES):
            assert lo <= value <= hi, (name, steps)
        lines += ["", "[Preset%d]" % n, "Version=3", "Name=" + name, "Bank=" + bank,
                  "Data=" + data_line(steps)]
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "resources", "presets", "qzDelayVST.ini")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d presets to %s" % (len(PRESETS), os.path.normpath(path)))


if __name__ == "__main__":
    main()
