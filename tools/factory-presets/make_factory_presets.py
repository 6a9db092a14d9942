#!/usr/bin/env python3
"""Writes the 27 factory presets into resources/presets as ".brevatone" documents.

Each preset is a BrevatoneState tree: PARAM children for the stored parameters, a GESTURES
child with its GESTURE children, and a few root properties. The factory set keeps the shapes
that earlier versions of the plug-in saved (presets from before the drive and ring-mod modules
lack those values, the oldest also lack divide and flanger, and most carry the retired
"uiAdvancedMode" property), because the loader must keep filling such gaps.

Run from the repository root:  python3 tools/factory-presets/make_factory_presets.py
The output is deterministic; the files are committed.
"""

import os
import random
import sys

# ---------------------------------------------------------------------------------------
# Parameters: (id, default, low, high, kind) in the plug-in's layout order.
# kind: "switch", "choice:<count>", "int", "float:<decimals>"

LAYOUT = [
    ("global.enabled", 1, 0, 1, "switch"),
    ("global.dryWet", 100, 0, 100, "float:1"),
    ("global.outputGain", 0, -24, 12, "float:1"),
    ("global.triggerMode", 0, 0, 1, "choice"),
    ("global.gestureLength", 7, 0, 7, "choice"),
    ("global.quantize", 2, 0, 6, "choice"),
    ("global.latch", 0, 0, 1, "switch"),
    ("global.limiter", 1, 0, 1, "switch"),
    ("stutter.trigger", 0, 0, 1, "switch"),
    ("macro.repeat", 50, 0, 100, "float:1"),
    ("macro.repeatDiv", 1, 0, 1, "switch"),
    ("macro.movement", 50, 0, 100, "float:1"),
    ("macro.space", 50, 0, 100, "float:1"),
    ("macro.destroy", 0, 0, 100, "float:1"),
    ("stutter.on", 1, 0, 1, "switch"),
    ("stutter.division", 3, 0, 6, "choice"),
    ("stutter.divisionType", 0, 0, 2, "choice"),
    ("stutter.smoothing", 8, 1, 50, "float:1"),
    ("stutter.reverse", 0, 0, 1, "switch"),
    ("gate.on", 0, 0, 1, "switch"),
    ("gate.division", 4, 0, 6, "choice"),
    ("gate.depth", 100, 0, 100, "float:1"),
    ("gate.attack", 2, 0.1, 50, "float:1"),
    ("gate.release", 30, 1, 200, "float:1"),
    ("gate.pattern", 85, 0, 255, "int"),
    ("filter.on", 0, 0, 1, "switch"),
    ("filter.type", 0, 0, 2, "choice"),
    ("filter.cutoff", 1200, 40, 18000, "float:0"),
    ("filter.resonance", 30, 0, 100, "float:1"),
    ("filter.mod", 2, -4, 4, "float:1"),
    ("pitch.on", 0, 0, 1, "switch"),
    ("pitch.semitones", -12, -24, 24, "float:2"),
    ("pitch.glide", 80, 0, 500, "float:1"),
    ("delay.on", 0, 0, 1, "switch"),
    ("delay.division", 3, 0, 6, "choice"),
    ("delay.feedback", 40, 0, 100, "float:1"),
    ("delay.filterFreq", 4000, 200, 18000, "float:0"),
    ("delay.mix", 35, 0, 100, "float:1"),
    ("delay.pingpong", 1, 0, 1, "switch"),
    ("crush.on", 0, 0, 1, "switch"),
    ("crush.bits", 8, 2, 16, "float:1"),
    ("crush.rate", 4, 1, 50, "float:0"),
    ("crush.mix", 100, 0, 100, "float:1"),
    ("tape.on", 0, 0, 1, "switch"),
    ("tape.curve", 50, 0, 100, "float:1"),
    ("reverb.on", 0, 0, 1, "switch"),
    ("reverb.size", 50, 0, 100, "float:1"),
    ("reverb.damp", 50, 0, 100, "float:1"),
    ("reverb.mix", 30, 0, 100, "float:1"),
    ("divide.on", 0, 0, 1, "switch"),
    ("divide.factor", 0, 0, 2, "choice"),
    ("divide.bars", 0, 0, 2, "choice"),
    ("divide.smoothing", 15, 1, 80, "float:1"),
    ("flanger.on", 0, 0, 1, "switch"),
    ("flanger.rate", 0.25, 0.02, 10, "float:2"),
    ("flanger.depth", 6, 0.5, 15, "float:1"),
    ("flanger.feedback", 30, 0, 100, "float:1"),
    ("flanger.mix", 50, 0, 100, "float:1"),
    ("flanger.stereo", 1, 0, 1, "switch"),
    ("drive.on", 0, 0, 1, "switch"),
    ("drive.amount", 35, 0, 100, "float:1"),
    ("drive.tone", 50, 0, 100, "float:1"),
    ("drive.mix", 100, 0, 100, "float:1"),
    ("ringmod.on", 0, 0, 1, "switch"),
    ("ringmod.freq", 220, 1, 4000, "float:1"),
    ("ringmod.mix", 60, 0, 100, "float:1"),
    ("motion.target", 0, 0, 6, "choice"),
    ("motion.shape", 0, 0, 5, "choice"),
    ("motion.direction", 0, 0, 2, "choice"),
    ("motion.amount", 50, 0, 100, "float:1"),
    ("clock.bpm", 120, 40, 240, "float:2"),
]

PARAM = {row[0]: row for row in LAYOUT}

# The 60 per-gesture values in the order a GESTURE element stores them.
GESTURE_IDS = [
    "stutter.on", "stutter.division", "stutter.divisionType", "stutter.smoothing", "stutter.reverse",
    "gate.on", "gate.division", "gate.depth", "gate.attack", "gate.release", "gate.pattern",
    "filter.on", "filter.type", "filter.cutoff", "filter.resonance", "filter.mod",
    "pitch.on", "pitch.semitones", "pitch.glide",
    "delay.on", "delay.division", "delay.feedback", "delay.filterFreq", "delay.mix", "delay.pingpong",
    "crush.on", "crush.bits", "crush.rate", "crush.mix",
    "tape.on", "tape.curve",
    "reverb.on", "reverb.size", "reverb.damp", "reverb.mix",
    "divide.on", "divide.factor", "divide.bars", "divide.smoothing",
    "flanger.on", "flanger.rate", "flanger.depth", "flanger.feedback", "flanger.mix", "flanger.stereo",
    "drive.on", "drive.amount", "drive.tone", "drive.mix",
    "ringmod.on", "ringmod.freq", "ringmod.mix",
    "motion.target", "motion.shape", "motion.direction", "motion.amount",
    "macro.repeat", "macro.movement", "macro.space", "macro.destroy",
]
assert len(GESTURE_IDS) == 60

GLOBAL_IDS = [row[0] for row in LAYOUT if row[0] not in GESTURE_IDS]

NOTE_NAMES = ["C1", "C#1", "D1", "D#1", "E1", "F1", "F#1", "G1", "G#1", "A1", "A#1", "B1",
              "C2", "C#2", "D2", "D#2"]

# Choice indices, by name, to keep the recipes readable.
DIV = {"1/1": 0, "1/2": 1, "1/4": 2, "1/8": 3, "1/16": 4, "1/32": 5, "1/64": 6}
STRAIGHT, DOTTED, TRIPLET = 0, 1, 2
LOWPASS, HIGHPASS, BANDPASS = 0, 1, 2
LENGTH = {"1/16": 0, "1/8": 1, "1/4": 2, "1/2": 3, "1 Bar": 4, "2 Bars": 5, "4 Bars": 6, "Hold": 7}
QUANT = {"Off": 0, "1/32": 1, "1/16": 2, "1/8": 3, "1/4": 4, "1/2": 5, "1 Bar": 6}
TARGET = {"Off": 0, "Filter Cutoff": 1, "Pitch": 2, "Gate Depth": 3, "Crush Mix": 4, "Delay Mix": 5, "Volume": 6}
SHAPE = {"Line": 0, "Accel": 1, "Decel": 2, "S-Curve": 3, "Impulse": 4, "Random": 5}
DIRECTION = {"Up": 0, "Down": 1, "Up-Down": 2}
FACTOR = {"/2": 0, "/3": 1, "x2": 2}

MODULES = {
    "stutter": ["stutter.on", "stutter.division", "stutter.divisionType", "stutter.smoothing", "stutter.reverse"],
    "gate": ["gate.on", "gate.division", "gate.depth", "gate.attack", "gate.release", "gate.pattern"],
    "filter": ["filter.on", "filter.type", "filter.cutoff", "filter.resonance", "filter.mod"],
    "pitch": ["pitch.on", "pitch.semitones", "pitch.glide"],
    "delay": ["delay.on", "delay.division", "delay.feedback", "delay.filterFreq", "delay.mix", "delay.pingpong"],
    "crush": ["crush.on", "crush.bits", "crush.rate", "crush.mix"],
    "tape": ["tape.on", "tape.curve"],
    "reverb": ["reverb.on", "reverb.size", "reverb.damp", "reverb.mix"],
    "divide": ["divide.on", "divide.factor", "divide.bars", "divide.smoothing"],
    "flanger": ["flanger.on", "flanger.rate", "flanger.depth", "flanger.feedback", "flanger.mix", "flanger.stereo"],
    "drive": ["drive.on", "drive.amount", "drive.tone", "drive.mix"],
    "ringmod": ["ringmod.on", "ringmod.freq", "ringmod.mix"],
}

# Parameter sets of the saved versions (clock.bpm was never stored in a preset).
ALL_PARAMS = [row[0] for row in LAYOUT if row[0] != "clock.bpm"]
PARAMS_70 = ALL_PARAMS
PARAMS_63 = [p for p in ALL_PARAMS if p not in MODULES["drive"] + MODULES["ringmod"]]
PARAMS_62 = [p for p in PARAMS_63 if p != "flanger.stereo"]
PARAMS_53 = [p for p in PARAMS_63 if p not in MODULES["divide"] + MODULES["flanger"]]
assert (len(PARAMS_70), len(PARAMS_63), len(PARAMS_62), len(PARAMS_53)) == (70, 63, 62, 53)

NO_DRIVE_RING = set(MODULES["drive"] + MODULES["ringmod"])
NO_LATE_MODULES = NO_DRIVE_RING | set(MODULES["divide"] + MODULES["flanger"])


# ---------------------------------------------------------------------------------------
# Recipes. A gesture is written as keyword overrides of the defaults, with module shortcuts:
#   stutter=("1/16", STRAIGHT), gate=(division, pattern, depth, attack, release), ...
# Anything left out keeps its default.

def gesture(name=None, colour=None, **kw):
    values = {pid: PARAM[pid][1] for pid in GESTURE_IDS}
    short = {
        "stutter": lambda d, t=STRAIGHT, smooth=8, rev=0: {
            "stutter.on": 1, "stutter.division": DIV[d], "stutter.divisionType": t,
            "stutter.smoothing": smooth, "stutter.reverse": rev},
        "gate": lambda d, pattern=85, depth=100, attack=2, release=30: {
            "gate.on": 1, "gate.division": DIV[d], "gate.pattern": pattern, "gate.depth": depth,
            "gate.attack": attack, "gate.release": release},
        "filter": lambda ftype, cutoff, res=30, mod=2: {
            "filter.on": 1, "filter.type": ftype, "filter.cutoff": cutoff, "filter.resonance": res,
            "filter.mod": mod},
        "pitch": lambda semis, glide=80: {"pitch.on": 1, "pitch.semitones": semis, "pitch.glide": glide},
        "delay": lambda d, fb=40, tone=4000, mix=35, pingpong=1: {
            "delay.on": 1, "delay.division": DIV[d], "delay.feedback": fb, "delay.filterFreq": tone,
            "delay.mix": mix, "delay.pingpong": pingpong},
        "crush": lambda bits, rate=4, mix=100: {"crush.on": 1, "crush.bits": bits, "crush.rate": rate,
                                                "crush.mix": mix},
        "tape": lambda curve=50: {"tape.on": 1, "tape.curve": curve},
        "reverb": lambda size=50, damp=50, mix=30: {"reverb.on": 1, "reverb.size": size, "reverb.damp": damp,
                                                    "reverb.mix": mix},
        "divide": lambda factor="/2", bars=0, smooth=15: {"divide.on": 1, "divide.factor": FACTOR[factor],
                                                          "divide.bars": bars, "divide.smoothing": smooth},
        "flanger": lambda rate=0.25, depth=6, fb=30, mix=50, stereo=1: {
            "flanger.on": 1, "flanger.rate": rate, "flanger.depth": depth, "flanger.feedback": fb,
            "flanger.mix": mix, "flanger.stereo": stereo},
        "drive": lambda amount=35, tone=50, mix=100: {"drive.on": 1, "drive.amount": amount, "drive.tone": tone,
                                                      "drive.mix": mix},
        "ringmod": lambda freq=220, mix=60: {"ringmod.on": 1, "ringmod.freq": freq, "ringmod.mix": mix},
        "motion": lambda target, shape="Line", direction="Up", amount=50: {
            "motion.target": TARGET[target], "motion.shape": SHAPE[shape],
            "motion.direction": DIRECTION[direction], "motion.amount": amount},
        "macros": lambda repeat=50, movement=50, space=50, destroy=0: {
            "macro.repeat": repeat, "macro.movement": movement, "macro.space": space, "macro.destroy": destroy},
    }
    for key, arg in kw.items():
        if key == "nostutter":
            values["stutter.on"] = 0
        elif key in short:
            args = arg if isinstance(arg, tuple) else (arg,)
            if isinstance(arg, dict):
                values.update(short[key](**arg))
            else:
                values.update(short[key](*args))
        else:
            raise KeyError(key)
    return {"name": name, "colour": colour, "values": values}


def named(gestures, names, colours):
    for g, n, c in zip(gestures, names, colours):
        g["name"], g["colour"] = n, c
    return gestures


# ---------------------------------------------------------------------------------------
# Writing

def format_value(pid, value):
    kind = PARAM[pid][4]
    low, high = PARAM[pid][2], PARAM[pid][3]
    assert low <= value <= high, (pid, value)
    if kind in ("switch", "choice", "int"):
        assert float(value).is_integer(), (pid, value)
        return str(int(value))
    decimals = int(kind.split(":")[1])
    text = ("%." + str(decimals) + "f") % value
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def escape(text):
    return (text.replace("&", "&amp;").replace("\"", "&quot;").replace("<", "&lt;").replace(">", "&gt;"))


def write_preset(folder, preset):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', ""]
    root_attrs = " ".join('%s="%s"' % (k, escape(str(v))) for k, v in preset["root"])
    lines.append("<BrevatoneState %s>" % root_attrs)

    first = preset["gestures"][0]["values"]
    for pid in preset["params"]:
        value = preset["globals"].get(pid, PARAM[pid][1]) if pid in GLOBAL_IDS else first[pid]
        lines.append('  <PARAM id="%s" value="%s"/>' % (pid, format_value(pid, value)))

    lines.append('  <GESTURES selectedGesture="0">')
    for index, g in enumerate(preset["gestures"]):
        attrs = []
        if preset["named"](index):
            attrs.append('name="%s"' % escape(g["name"] or NOTE_NAMES[index % 16]))
            attrs.append('colour="%d"' % (g["colour"] if g["colour"] is not None else index % 16))
        omitted = preset["omit"](index, g)
        for pid in GESTURE_IDS:
            if pid in omitted:
                continue
            attrs.append('%s="%s"' % (pid.replace(".", "_"), format_value(pid, g["values"][pid])))
        lines.append("    <GESTURE %s/>" % " ".join(attrs))
    lines.append("  </GESTURES>")
    lines.append("</BrevatoneState>")

    path = os.path.join(folder, preset["name"] + ".brevatone")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def uses(g, module):
    return g["values"][MODULES[module][0]] > 0.5


def omit_late_modules_unless_used(modules):
    """Gestures saved by older versions lack the values of later modules; a gesture that was
    edited since carries them (only when it switches such a module on)."""
    def omit(index, g):
        missing = set()
        for m in modules:
            if not uses(g, m):
                missing |= set(MODULES[m])
        return missing
    return omit


def twelve(name, category, params, gestures, globals_=None, named_=False, extra_root=(), legacy=True,
           omit=None):
    assert len(gestures) == 12, name
    root = [("presetCategory", category)]
    if legacy:
        root.append(("uiAdvancedMode", 1))
    root.extend(extra_root)
    if omit is None:
        late = ["drive", "ringmod"] if params is not PARAMS_53 else ["drive", "ringmod", "divide", "flanger"]
        omit = omit_late_modules_unless_used(late)
    return {"name": name, "root": root, "params": params, "gestures": gestures, "globals": globals_ or {},
            "named": (lambda i: True) if named_ else (lambda i: False), "omit": omit}


# ---------------------------------------------------------------------------------------
# The presets. Twelve-pad presets fill pads 0..11 of the first bank; the loader fills the
# rest with defaults.

def detune_drop():
    return [
        gesture(stutter=("1/8",), pitch=(-1, 150), motion=("Pitch", "Accel", "Down", 40)),
        gesture(stutter=("1/16",), pitch=(-2, 200), motion=("Pitch", "Accel", "Down", 60)),
        gesture(stutter=("1/8", TRIPLET), pitch=(-5, 250), filter=(LOWPASS, 3000, 25, -1)),
        gesture(stutter=("1/4",), pitch=(-7, 300), motion=("Pitch", "S-Curve", "Down", 70)),
        gesture(stutter=("1/16", STRAIGHT, 4), pitch=(-12, 400), tape=(60,)),
        gesture(stutter=("1/32",), pitch=(-12, 120), motion=("Pitch", "Line", "Down", 80),
                filter=(LOWPASS, 6000, 35, -2)),
        gesture(stutter=("1/8",), pitch=(0.5, 60), motion=("Pitch", "Accel", "Up", 55), macros=(70, 60, 40, 0)),
        gesture(stutter=("1/16", TRIPLET), pitch=(3, 180), motion=("Pitch", "Accel", "Up", 65)),
        gesture(stutter=("1/8", DOTTED), pitch=(-3, 90), delay=("1/8", 45, 3500, 30)),
        gesture(stutter=("1/4", STRAIGHT, 12), pitch=(-24, 500), reverb=(60, 55, 25)),
        gesture(stutter=("1/16",), pitch=(7, 220), motion=("Pitch", "Accel", "Up", 90), macros=(85, 70, 30, 10)),
        gesture(stutter=("1/32",), pitch=(12, 300), motion=("Pitch", "Accel", "Up", 100),
                filter=(HIGHPASS, 300, 40, 2)),
    ]


def fill_factory():
    gestures = [
        gesture(stutter=("1/8",)),
        gesture(stutter=("1/16",)),
        gesture(stutter=("1/32",)),
        gesture(stutter=("1/16", TRIPLET)),
        gesture(stutter=("1/8", TRIPLET), gate=("1/16", 0b11101110, 90, 1, 25)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 400, 35, 2), motion=("Filter Cutoff", "Accel", "Up", 70)),
        gesture(stutter=("1/32",), pitch=(12, 40), motion=("Pitch", "Accel", "Up", 50)),
        gesture(stutter=("1/8", STRAIGHT, 6, 1)),
        gesture(stutter=("1/16",), gate=("1/32", 0b10101111, 100, 1, 12)),
        gesture(stutter=("1/64",), filter=(BANDPASS, 1800, 45, 1.5)),
        gesture(stutter=("1/16", DOTTED), delay=("1/16", 35, 5000, 25)),
        gesture(stutter=("1/32", TRIPLET), crush=(10, 2, 60), motion=("Volume", "Accel", "Up", 60)),
    ]
    return named(gestures,
                 ["Roll 8", "Roll 16", "Roll 32", "Trip 16", "Trip Gate", "Lift Fill", "Pitch Roll", "Back 8",
                  "Gate Roll", "Buzz 64", "Echo 16", "Crush Ramp"],
                 [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11])


def first_pulse():
    gestures = [
        gesture(stutter=("1/4",)),
        gesture(stutter=("1/8",)),
        gesture(stutter=("1/16",)),
        gesture(stutter=("1/32",)),
        gesture(stutter=("1/8",), gate=("1/16", 85, 100, 2, 30)),
        gesture(stutter=("1/8",), filter=(LOWPASS, 900, 35, 2), motion=("Filter Cutoff", "Line", "Up", 60)),
        gesture(stutter=("1/8",), pitch=(-12, 80)),
        gesture(stutter=("1/8",), delay=("1/8", 40, 4000, 35)),
        gesture(stutter=("1/8",), crush=(8, 4, 70)),
        gesture(stutter=("1/4",), tape=(50,)),
        gesture(stutter=("1/4",), reverb=(65, 50, 35)),
        gesture(stutter=("1/8", STRAIGHT, 8, 1)),
    ]
    return named(gestures,
                 ["Quarter", "Eighth", "Sixteenth", "Thirty2", "Gate", "Filter", "Octave", "Echo", "Crush",
                  "Tape", "Verb", "Reverse"],
                 list(range(12)))


def formant_twist():
    return [
        gesture(stutter=("1/32", STRAIGHT, 3), filter=(BANDPASS, 900, 60, 1.5), motion=("Filter Cutoff", "S-Curve", "Up-Down", 60)),
        gesture(stutter=("1/16", STRAIGHT, 4), pitch=(5, 30), filter=(BANDPASS, 1400, 55, 1)),
        gesture(stutter=("1/32", TRIPLET, 2), pitch=(7, 20)),
        gesture(stutter=("1/64", STRAIGHT, 2), filter=(BANDPASS, 2200, 65, -1), macros=(60, 70, 30, 0)),
        gesture(stutter=("1/16",), pitch=(-5, 40), filter=(BANDPASS, 700, 50, 2),
                motion=("Filter Cutoff", "Random", "Up", 50)),
        gesture(stutter=("1/32", STRAIGHT, 3, 1), pitch=(12, 10)),
        gesture(stutter=("1/16", TRIPLET, 4), pitch=(-7, 60), gate=("1/32", 0b11011011, 80, 1, 15)),
        gesture(stutter=("1/8",), filter=(BANDPASS, 500, 70, 3), motion=("Filter Cutoff", "Line", "Up", 80)),
        gesture(stutter=("1/32",), pitch=(3, 15), crush=(12, 2, 40)),
        gesture(stutter=("1/16", STRAIGHT, 2), pitch=(-12, 25), filter=(BANDPASS, 1100, 45, 1)),
        gesture(stutter=("1/64", TRIPLET, 1), filter=(BANDPASS, 3000, 60, -2), motion=("Filter Cutoff", "Impulse", "Down", 70)),
        gesture(stutter=("1/16",), pitch=(0.5, 200), motion=("Pitch", "Random", "Up-Down", 40), reverb=(35, 60, 15)),
    ]


def freefall():
    return [
        gesture(stutter=("1/4",), tape=(40,)),
        gesture(stutter=("1/2",), tape=(70,), reverb=(70, 55, 30)),
        gesture(stutter=("1/8",), pitch=(-12, 400), motion=("Pitch", "Accel", "Down", 60)),
        gesture(stutter=("1/4",), filter=(LOWPASS, 8000, 30, -3), motion=("Filter Cutoff", "Decel", "Down", 80)),
        gesture(stutter=("1/1", STRAIGHT, 20), tape=(85,), motion=("Volume", "Accel", "Down", 70)),
        gesture(stutter=("1/4",), pitch=(-24, 500), reverb=(80, 60, 40)),
        gesture(stutter=("1/8",), delay=("1/4", 60, 2500, 40), filter=(LOWPASS, 3000, 20, -2)),
        gesture(stutter=("1/2", STRAIGHT, 15, 1), reverb=(75, 50, 35)),
        gesture(stutter=("1/16",), tape=(30,), filter=(LOWPASS, 5000, 40, -2)),
        gesture(stutter=("1/4", TRIPLET), pitch=(-5, 300), delay=("1/8", 50, 3000, 30)),
        gesture(stutter=("1/2",), motion=("Volume", "S-Curve", "Down", 90), reverb=(90, 45, 45)),
        gesture(stutter=("1/1",), tape=(60,), pitch=(-12, 500), filter=(LOWPASS, 2500, 25, -3)),
    ]


def gentle_motion():
    gestures = [
        gesture(stutter=("1/4", STRAIGHT, 20), filter=(LOWPASS, 2500, 20, 1), motion=("Filter Cutoff", "S-Curve", "Up-Down", 30)),
        gesture(stutter=("1/2", STRAIGHT, 25), delay=("1/4", 30, 3000, 20)),
        gesture(stutter=("1/4", STRAIGHT, 15), reverb=(45, 60, 18)),
        gesture(stutter=("1/8", STRAIGHT, 12), gate=("1/8", 0b11101110, 40, 10, 80)),
        gesture(stutter=("1/4", DOTTED, 18), filter=(LOWPASS, 4000, 15, 1), delay=("1/8", 25, 3500, 15)),
        gesture(stutter=("1/2", STRAIGHT, 30), motion=("Volume", "S-Curve", "Up-Down", 25)),
        gesture(stutter=("1/4", STRAIGHT, 20), pitch=(12, 300), reverb=(55, 55, 15)),
        gesture(stutter=("1/8", TRIPLET, 14), filter=(HIGHPASS, 250, 20, 1)),
        gesture(stutter=("1/4", STRAIGHT, 22), gate=("1/16", 0b10111011, 30, 8, 60)),
        gesture(stutter=("1/2", STRAIGHT, 25), tape=(20,)),
        gesture(stutter=("1/4", STRAIGHT, 18), delay=("1/8", 35, 2800, 22), motion=("Delay Mix", "Line", "Up", 40)),
        gesture(stutter=("1/1", STRAIGHT, 35), reverb=(65, 65, 25), filter=(LOWPASS, 3000, 10, 0.5)),
    ]
    for g in gestures:
        g["values"].update({"macro.repeat": 40, "macro.movement": 35, "macro.space": 45, "macro.destroy": 0})
    return named(gestures,
                 ["Drift", "Float", "Halo", "Breathe", "Soft Echo", "Swell", "Shimmer", "Airy", "Ripple",
                  "Sag", "Trail", "Haze"],
                 [9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14])


def gravel_pit():
    return [
        gesture(stutter=("1/16",), crush=(6, 6, 100)),
        gesture(stutter=("1/8",), crush=(4, 12, 90), drive=(60, 40, 100)),
        gesture(stutter=("1/32",), crush=(3, 20, 100)),
        gesture(stutter=("1/16", TRIPLET), crush=(5, 8, 80), gate=("1/32", 0b11011101, 100, 0.5, 10)),
        gesture(stutter=("1/8",), drive=(80, 30, 100), filter=(LOWPASS, 1500, 55, 1)),
        gesture(stutter=("1/16",), crush=(8, 30, 100), motion=("Crush Mix", "Line", "Up", 80)),
        gesture(stutter=("1/64",), crush=(2, 10, 70)),
        gesture(stutter=("1/8", STRAIGHT, 3, 1), crush=(6, 4, 100), drive=(50, 60, 80)),
        gesture(stutter=("1/16",), crush=(4, 16, 100), pitch=(-12, 20)),
        gesture(stutter=("1/32", TRIPLET), crush=(5, 25, 100), filter=(HIGHPASS, 800, 40, 1)),
        gesture(stutter=("1/8",), crush=(7, 40, 100), tape=(40,), macros=(50, 50, 20, 60)),
        gesture(stutter=("1/16",), crush=(3, 50, 100), drive=(95, 25, 100), macros=(60, 60, 10, 80)),
    ]


def half_light():
    return [
        gesture(stutter=("1/2", STRAIGHT, 25), reverb=(80, 70, 40), filter=(LOWPASS, 1800, 20, 1)),
        gesture(stutter=("1/4", STRAIGHT, 20), delay=("1/4", 55, 2200, 35), reverb=(70, 70, 30)),
        gesture(stutter=("1/1", STRAIGHT, 40), reverb=(95, 60, 55)),
        gesture(stutter=("1/4", DOTTED, 18), flanger=(0.08, 8, 40, 40), reverb=(60, 60, 30)),
        gesture(stutter=("1/2", STRAIGHT, 30), pitch=(12, 400), reverb=(85, 50, 45)),
        gesture(stutter=("1/4", STRAIGHT, 22), filter=(LOWPASS, 900, 35, 2), motion=("Filter Cutoff", "S-Curve", "Up", 60)),
        gesture(stutter=("1/8", TRIPLET, 15), delay=("1/8", 65, 1800, 40), reverb=(75, 65, 30)),
        gesture(stutter=("1/2", STRAIGHT, 30, 1), reverb=(90, 55, 50)),
        gesture(stutter=("1/4", STRAIGHT, 20), pitch=(-12, 350), filter=(LOWPASS, 1200, 25, 1)),
        gesture(stutter=("1/1", STRAIGHT, 45), divide=("/2", 0, 40), reverb=(70, 70, 35)),
        gesture(stutter=("1/2", STRAIGHT, 28), tape=(25,), delay=("1/2", 50, 1500, 30)),
        gesture(stutter=("1/4", STRAIGHT, 25), motion=("Volume", "S-Curve", "Up-Down", 50), reverb=(80, 60, 40)),
    ]


def micro_cuts():
    return [
        gesture(stutter=("1/32", STRAIGHT, 1.5)),
        gesture(stutter=("1/64", STRAIGHT, 1)),
        gesture(stutter=("1/32", TRIPLET, 1.5)),
        gesture(stutter=("1/16", STRAIGHT, 1), gate=("1/32", 0b10110110, 100, 0.3, 5)),
        gesture(stutter=("1/64", TRIPLET, 1), filter=(HIGHPASS, 1200, 30, 1)),
        gesture(stutter=("1/32", STRAIGHT, 1, 1)),
        gesture(stutter=("1/32", DOTTED, 2), gate=("1/64", 0b11001100, 100, 0.2, 3)),
        gesture(stutter=("1/64", STRAIGHT, 1), crush=(10, 3, 50)),
        gesture(stutter=("1/16", TRIPLET, 2), gate=("1/32", 0b01111110, 90, 0.5, 8)),
        gesture(stutter=("1/32", STRAIGHT, 1.5), pitch=(12, 5)),
        gesture(stutter=("1/64", STRAIGHT, 1), motion=("Volume", "Impulse", "Up", 70)),
        gesture(stutter=("1/32", STRAIGHT, 1), filter=(BANDPASS, 2500, 50, -1), motion=("Filter Cutoff", "Random", "Up", 60)),
    ]


def night_console():
    return [
        gesture(stutter=("1/8", DOTTED), delay=("1/8", 65, 2500, 45), filter=(LOWPASS, 2200, 35, 1)),
        gesture(stutter=("1/4",), delay=("1/4", 70, 1800, 50), reverb=(65, 60, 25)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 500, 45, 2), motion=("Filter Cutoff", "Line", "Up", 60)),
        gesture(stutter=("1/8",), delay=("1/16", 55, 3000, 35), motion=("Delay Mix", "Accel", "Up", 70)),
        gesture(stutter=("1/4", STRAIGHT, 12), tape=(55,), delay=("1/4", 60, 2000, 35)),
        gesture(stutter=("1/8", TRIPLET), filter=(LOWPASS, 700, 55, 3), motion=("Filter Cutoff", "S-Curve", "Up-Down", 70)),
        gesture(stutter=("1/2",), reverb=(85, 65, 40), delay=("1/2", 50, 1500, 30)),
        gesture(stutter=("1/16",), gate=("1/16", 0b10101101, 85, 2, 40), delay=("1/8", 45, 2800, 30)),
        gesture(stutter=("1/8",), pitch=(-12, 150), delay=("1/8", 60, 2000, 40)),
        gesture(stutter=("1/4", STRAIGHT, 10, 1), reverb=(70, 55, 35)),
        gesture(stutter=("1/8", DOTTED), crush=(10, 3, 40), delay=("1/8", 70, 1600, 45)),
        gesture(stutter=("1/16",), delay=("1/32", 80, 2200, 40), motion=("Delay Mix", "Decel", "Down", 60)),
    ]


def ping_pong_alley():
    return [
        gesture(stutter=("1/8",), delay=("1/8", 50, 4000, 45)),
        gesture(stutter=("1/16",), delay=("1/16", 55, 5000, 40)),
        gesture(stutter=("1/8", DOTTED), delay=("1/8", 60, 3500, 50)),
        gesture(stutter=("1/4",), delay=("1/4", 65, 3000, 50), motion=("Delay Mix", "Line", "Up", 70)),
        gesture(stutter=("1/16", TRIPLET), delay=("1/16", 45, 6000, 35)),
        gesture(stutter=("1/8",), delay=("1/32", 70, 4500, 40), filter=(HIGHPASS, 600, 30, 2)),
        gesture(stutter=("1/4", STRAIGHT, 10), delay=("1/8", 75, 2500, 55), reverb=(60, 50, 20)),
        gesture(stutter=("1/8",), delay=("1/4", 55, 3000, 45), pitch=(12, 100)),
        gesture(stutter=("1/2",), delay=("1/2", 60, 2000, 50), motion=("Delay Mix", "S-Curve", "Up", 80)),
        gesture(stutter=("1/16",), delay=("1/8", 80, 3500, 50), motion=("Volume", "Accel", "Down", 60)),
        gesture(stutter=("1/8", STRAIGHT, 8, 1), delay=("1/8", 60, 4000, 45)),
        gesture(stutter=("1/4",), delay=("1/16", 85, 3000, 45), filter=(LOWPASS, 2500, 30, -1)),
    ]


def quantum_divide():
    return [
        gesture(stutter=("1/8",), divide=("/2", 0, 15)),
        gesture(stutter=("1/16",), divide=("x2", 0, 10)),
        gesture(stutter=("1/8", TRIPLET), divide=("/3", 0, 15)),
        gesture(stutter=("1/4",), divide=("/2", 1, 20), filter=(HIGHPASS, 300, 35, 2), motion=("Filter Cutoff", "Accel", "Up", 70)),
        gesture(stutter=("1/16",), divide=("x2", 1, 10), pitch=(12, 200), motion=("Pitch", "Accel", "Up", 50)),
        gesture(stutter=("1/32",), divide=("x2", 0, 8)),
        gesture(stutter=("1/8",), divide=("/3", 1, 25), gate=("1/16", 0b11101101, 80, 1, 20)),
        gesture(stutter=("1/4",), divide=("/2", 2, 30), reverb=(55, 50, 20)),
        gesture(stutter=("1/16", TRIPLET), divide=("x2", 0, 12), filter=(BANDPASS, 1500, 45, 2), motion=("Filter Cutoff", "Line", "Up", 60)),
        gesture(stutter=("1/8",), divide=("/2", 0, 15), motion=("Volume", "Accel", "Up", 70)),
        gesture(stutter=("1/32",), divide=("x2", 1, 6), pitch=(7, 150), motion=("Pitch", "Accel", "Up", 60)),
        gesture(stutter=("1/64",), divide=("x2", 2, 5), filter=(HIGHPASS, 200, 40, 3), motion=("Filter Cutoff", "Accel", "Up", 90)),
    ]


def reverse_tide():
    return [
        gesture(stutter=("1/4", STRAIGHT, 15, 1)),
        gesture(stutter=("1/2", STRAIGHT, 20, 1), reverb=(75, 55, 35)),
        gesture(stutter=("1/8", STRAIGHT, 10, 1), delay=("1/8", 50, 3500, 35)),
        gesture(stutter=("1/1", STRAIGHT, 30, 1), reverb=(85, 50, 40), motion=("Volume", "Accel", "Up", 80)),
        gesture(stutter=("1/4", DOTTED, 12, 1), filter=(LOWPASS, 1500, 30, 2), motion=("Filter Cutoff", "Accel", "Up", 70)),
        gesture(stutter=("1/16", STRAIGHT, 6, 1), pitch=(-12, 200)),
        gesture(stutter=("1/2", STRAIGHT, 25, 1), tape=(45,)),
        gesture(stutter=("1/8", TRIPLET, 8, 1), delay=("1/4", 60, 2500, 40), reverb=(60, 60, 25)),
        gesture(stutter=("1/4", STRAIGHT, 15, 1), flanger=(0.15, 7, 45, 45)),
        gesture(stutter=("1/2", STRAIGHT, 20, 1), pitch=(12, 350), reverb=(70, 50, 30)),
        gesture(stutter=("1/1", STRAIGHT, 35, 1), delay=("1/2", 55, 2000, 40), motion=("Delay Mix", "Line", "Up", 70)),
        gesture(stutter=("1/4", STRAIGHT, 18, 1), motion=("Volume", "S-Curve", "Down", 70), reverb=(80, 55, 40)),
    ]


def riser_console():
    return [
        gesture(stutter=("1/8",), filter=(HIGHPASS, 150, 35, 3), motion=("Filter Cutoff", "Accel", "Up", 80)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 200, 45, 3), motion=("Filter Cutoff", "Accel", "Up", 90)),
        gesture(stutter=("1/8",), pitch=(12, 300), motion=("Pitch", "Accel", "Up", 70)),
        gesture(stutter=("1/16", TRIPLET), pitch=(7, 250), motion=("Pitch", "Line", "Up", 60), filter=(HIGHPASS, 300, 30, 2)),
        gesture(stutter=("1/4",), motion=("Volume", "Accel", "Up", 90), reverb=(70, 50, 30)),
        gesture(stutter=("1/32",), filter=(BANDPASS, 800, 55, 3), motion=("Filter Cutoff", "Accel", "Up", 80)),
        gesture(stutter=("1/8",), delay=("1/16", 60, 5000, 35), motion=("Delay Mix", "Accel", "Up", 80)),
        gesture(stutter=("1/16",), gate=("1/32", 0b11111111, 70, 1, 10), motion=("Gate Depth", "Accel", "Up", 80)),
        gesture(stutter=("1/8",), reverb=(80, 40, 30), motion=("Volume", "Accel", "Up", 70), filter=(HIGHPASS, 400, 30, 2)),
        gesture(stutter=("1/16",), pitch=(12, 150), motion=("Pitch", "Accel", "Up", 100), filter=(HIGHPASS, 250, 35, 3)),
        gesture(stutter=("1/32",), crush=(9, 4, 40), motion=("Crush Mix", "Accel", "Up", 80)),
        gesture(stutter=("1/64",), filter=(HIGHPASS, 100, 50, 4), motion=("Filter Cutoff", "Accel", "Up", 100),
                reverb=(70, 40, 25)),
    ]


def slow_bloom():
    gestures = [
        gesture(stutter=("1/2", STRAIGHT, 30), reverb=(70, 65, 30), motion=("Volume", "Decel", "Up", 40)),
        gesture(stutter=("1/4", STRAIGHT, 25), filter=(LOWPASS, 600, 20, 2), motion=("Filter Cutoff", "Decel", "Up", 60)),
        gesture(stutter=("1/1", STRAIGHT, 40), reverb=(80, 70, 35)),
        gesture(stutter=("1/4", STRAIGHT, 20), delay=("1/4", 40, 2500, 25), motion=("Delay Mix", "Decel", "Up", 50)),
        gesture(stutter=("1/2", STRAIGHT, 30), pitch=(12, 450), reverb=(75, 60, 25)),
        gesture(stutter=("1/4", DOTTED, 22), flanger=(0.05, 5, 25, 30), filter=(LOWPASS, 3000, 15, 1)),
        gesture(stutter=("1/2", STRAIGHT, 35), filter=(LOWPASS, 400, 25, 3), motion=("Filter Cutoff", "S-Curve", "Up", 70)),
        gesture(stutter=("1/4", STRAIGHT, 25), gate=("1/8", 0b11111011, 30, 15, 100), reverb=(60, 60, 20)),
        gesture(stutter=("1/1", STRAIGHT, 45), motion=("Volume", "Decel", "Up", 60), delay=("1/2", 35, 2000, 20)),
        gesture(stutter=("1/2", STRAIGHT, 28), tape=(15,), reverb=(65, 70, 25)),
        gesture(stutter=("1/4", STRAIGHT, 20), filter=(BANDPASS, 700, 25, 2), motion=("Filter Cutoff", "Decel", "Up", 50)),
        gesture(stutter=("1/2", STRAIGHT, 32), reverb=(90, 75, 40), motion=("Volume", "S-Curve", "Up", 50)),
    ]
    for g in gestures:
        g["values"].update({"macro.movement": 40, "macro.space": 60})
    return gestures


def snare_roll():
    return [
        gesture(stutter=("1/8",)),
        gesture(stutter=("1/16",)),
        gesture(stutter=("1/32",)),
        gesture(stutter=("1/64",)),
        gesture(stutter=("1/16", TRIPLET)),
        gesture(stutter=("1/32", TRIPLET)),
        gesture(stutter=("1/16",), motion=("Volume", "Accel", "Up", 80)),
        gesture(stutter=("1/32",), pitch=(12, 250), motion=("Pitch", "Accel", "Up", 60)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 300, 30, 3), motion=("Filter Cutoff", "Accel", "Up", 80)),
        gesture(stutter=("1/32",), gate=("1/64", 0b11111111, 60, 0.5, 8), motion=("Gate Depth", "Accel", "Up", 70)),
        gesture(stutter=("1/16", DOTTED), reverb=(55, 50, 25)),
        gesture(stutter=("1/64",), delay=("1/32", 50, 6000, 25), motion=("Volume", "Accel", "Up", 90)),
    ]


def stage_ready():
    return [
        gesture(stutter=("1/8",)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 400, 30, 2), motion=("Filter Cutoff", "Accel", "Up", 60)),
        gesture(stutter=("1/4",), filter=(LOWPASS, 900, 40, 2), motion=("Filter Cutoff", "S-Curve", "Up", 60)),
        gesture(stutter=("1/32",)),
        gesture(stutter=("1/8",), gate=("1/16", 0b10110101, 100, 2, 30)),
        gesture(stutter=("1/8", DOTTED), delay=("1/8", 50, 3500, 40)),
        gesture(stutter=("1/4",), pitch=(-12, 120)),
        gesture(stutter=("1/2",), tape=(50,)),
        gesture(stutter=("1/4", STRAIGHT, 15), reverb=(75, 55, 35)),
        gesture(stutter=("1/16", TRIPLET), crush=(8, 6, 70)),
        gesture(stutter=("1/8", STRAIGHT, 8, 1), delay=("1/4", 45, 3000, 30)),
        gesture(stutter=("1/16",), motion=("Volume", "Accel", "Up", 80), filter=(HIGHPASS, 200, 35, 3)),
    ]


def static_bloom():
    return [
        gesture(stutter=("1/32", STRAIGHT, 3), crush=(10, 4, 60), reverb=(60, 50, 25)),
        gesture(stutter=("1/16", STRAIGHT, 4), crush=(8, 8, 50), pitch=(12, 30)),
        gesture(stutter=("1/64", STRAIGHT, 2), crush=(12, 2, 40), reverb=(70, 55, 30)),
        gesture(stutter=("1/32", TRIPLET, 3), filter=(BANDPASS, 1600, 50, 1), crush=(9, 6, 50)),
        gesture(stutter=("1/16", STRAIGHT, 5), pitch=(7, 40), reverb=(75, 50, 35), motion=("Crush Mix", "Line", "Down", 50),
                crush=(7, 10, 80)),
        gesture(stutter=("1/32", STRAIGHT, 2, 1), crush=(11, 3, 50)),
        gesture(stutter=("1/16", TRIPLET, 4), gate=("1/32", 0b10011011, 90, 0.5, 12), reverb=(55, 60, 20)),
        gesture(stutter=("1/32", STRAIGHT, 3), pitch=(-5, 25), crush=(10, 5, 55)),
        gesture(stutter=("1/64", TRIPLET, 1.5), filter=(HIGHPASS, 900, 40, 2), reverb=(80, 45, 35)),
        gesture(stutter=("1/16", STRAIGHT, 6), crush=(6, 12, 70), motion=("Crush Mix", "S-Curve", "Up-Down", 60)),
        gesture(stutter=("1/32",), pitch=(12, 10), reverb=(85, 55, 40)),
        gesture(stutter=("1/16", STRAIGHT, 4), crush=(9, 15, 60), delay=("1/16", 45, 5000, 25)),
    ]


def tape_sick():
    return [
        gesture(stutter=("1/4",), tape=(50,)),
        gesture(stutter=("1/2", STRAIGHT, 15), tape=(75,), filter=(LOWPASS, 2500, 20, -1)),
        gesture(stutter=("1/8",), flanger=(0.6, 3, 10, 35), pitch=(-0.3, 400)),
        gesture(stutter=("1/4",), tape=(30,), crush=(11, 2, 40)),
        gesture(stutter=("1/1", STRAIGHT, 25), tape=(90,), reverb=(60, 65, 25)),
        gesture(stutter=("1/8", DOTTED), flanger=(1.2, 2, 5, 40), filter=(LOWPASS, 3500, 25, 0)),
        gesture(stutter=("1/4",), pitch=(-1, 300), motion=("Pitch", "Random", "Up-Down", 40), flanger=(0.4, 4, 15, 30)),
        gesture(stutter=("1/2",), tape=(60,), delay=("1/4", 55, 1800, 35)),
        gesture(stutter=("1/16",), tape=(20,), crush=(10, 3, 50), filter=(LOWPASS, 4000, 30, -1)),
        gesture(stutter=("1/4", STRAIGHT, 12, 1), tape=(45,)),
        gesture(stutter=("1/8",), filter=(LOWPASS, 1800, 30, -2), motion=("Volume", "Random", "Up", 40), tape=(35,)),
        gesture(stutter=("1/2",), tape=(100,), pitch=(-12, 500), reverb=(70, 70, 30)),
    ]


def velvet_chop():
    gestures = [
        gesture(stutter=("1/8", STRAIGHT, 15), gate=("1/8", 0b10101010, 60, 12, 90)),
        gesture(stutter=("1/4", STRAIGHT, 20), gate=("1/16", 0b11011011, 50, 10, 70)),
        gesture(stutter=("1/8", STRAIGHT, 12), gate=("1/16", 85, 45, 8, 60), filter=(LOWPASS, 3500, 15, 1)),
        gesture(stutter=("1/4", TRIPLET, 18), gate=("1/8", 0b11101110, 55, 15, 100)),
        gesture(stutter=("1/8", STRAIGHT, 14), gate=("1/16", 0b10111101, 40, 6, 50), reverb=(45, 65, 15)),
        gesture(stutter=("1/2", STRAIGHT, 25), gate=("1/8", 0b11001100, 50, 20, 120)),
        gesture(stutter=("1/8", DOTTED, 15), gate=("1/16", 0b10110110, 55, 10, 80), delay=("1/8", 25, 3000, 15)),
        gesture(stutter=("1/4", STRAIGHT, 20), gate=("1/32", 0b11111110, 35, 5, 40), filter=(LOWPASS, 2500, 15, 1)),
        gesture(stutter=("1/8", STRAIGHT, 16), gate=("1/8", 0b10011001, 60, 14, 110), motion=("Gate Depth", "S-Curve", "Up-Down", 40)),
        gesture(stutter=("1/4", STRAIGHT, 22), gate=("1/16", 0b11101011, 45, 9, 75), reverb=(50, 60, 15)),
        gesture(stutter=("1/8", TRIPLET, 14), gate=("1/16", 0b10101101, 50, 10, 65)),
        gesture(stutter=("1/4", STRAIGHT, 20), gate=("1/8", 0b11110000, 55, 18, 150), filter=(LOWPASS, 1800, 20, 1)),
    ]
    for g in gestures:
        g["values"].update({"macro.repeat": 45, "macro.movement": 40, "macro.space": 40})
    return gestures


def wide_flange():
    return [
        gesture(stutter=("1/4", STRAIGHT, 15), flanger=(0.1, 8, 50, 60)),
        gesture(stutter=("1/2", STRAIGHT, 20), flanger=(0.05, 12, 60, 55), reverb=(70, 55, 30)),
        gesture(stutter=("1/8",), flanger=(0.5, 5, 40, 50)),
        gesture(stutter=("1/4", DOTTED, 18), flanger=(0.2, 10, 70, 60), delay=("1/4", 45, 3000, 30)),
        gesture(stutter=("1/1", STRAIGHT, 35), flanger=(0.03, 14, 55, 65), reverb=(85, 60, 40)),
        gesture(stutter=("1/8", TRIPLET), flanger=(1.5, 3, 30, 45)),
        gesture(stutter=("1/4", STRAIGHT, 20), flanger=(0.15, 9, 80, 50), filter=(LOWPASS, 4000, 20, 1)),
        gesture(stutter=("1/2", STRAIGHT, 25), flanger=(0.08, 11, 45, 55), pitch=(12, 400)),
        gesture(stutter=("1/4", STRAIGHT, 15, 1), flanger=(0.25, 7, 50, 55), reverb=(65, 50, 25)),
        gesture(stutter=("1/8",), flanger=(3.0, 2, 20, 40), motion=("Volume", "S-Curve", "Up-Down", 30)),
        gesture(stutter=("1/2", STRAIGHT, 30), flanger=(0.04, 15, 65, 70), delay=("1/2", 50, 2500, 30)),
        gesture(stutter=("1/4", STRAIGHT, 18), flanger=(0.3, 6, 35, 50), reverb=(75, 60, 35)),
    ]


def concrete_break():
    return [
        gesture(stutter=("1/16",), drive=(40, 55, 80)),
        gesture(stutter=("1/8",), gate=("1/16", 0b10110110, 100, 1, 20)),
        gesture(stutter=("1/16", STRAIGHT, 4, 1)),
        gesture(stutter=("1/32",), crush=(9, 4, 50)),
        gesture(stutter=("1/8", TRIPLET), divide=("/2", 0, 12)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 600, 40, 2), motion=("Filter Cutoff", "Accel", "Up", 60)),
        gesture(stutter=("1/8",), tape=(35,)),
        gesture(stutter=("1/16", DOTTED), drive=(55, 45, 70), gate=("1/32", 0b11011010, 100, 0.5, 15)),
        gesture(stutter=("1/32", TRIPLET)),
        gesture(stutter=("1/8",), pitch=(-12, 30), crush=(10, 3, 40)),
        gesture(stutter=("1/16",), divide=("x2", 0, 8), delay=("1/16", 35, 5000, 20)),
        gesture(stutter=("1/4", STRAIGHT, 6, 1), drive=(65, 40, 90), tape=(50,)),
    ]


def maelricpreset1():
    gestures = [
        gesture(stutter=("1/8",)),
        gesture(stutter=("1/16",)),
        gesture(stutter=("1/32",)),
        gesture(stutter=("1/4",), filter=(LOWPASS, 1000, 40, 2), motion=("Filter Cutoff", "Line", "Up", 60)),
        gesture(stutter=("1/8",), gate=("1/16", 0b10101101, 100, 2, 25)),
        gesture(stutter=("1/8", DOTTED), delay=("1/8", 55, 3500, 40)),
        gesture(stutter=("1/16",), pitch=(12, 150), motion=("Pitch", "Accel", "Up", 50)),
        gesture(stutter=("1/4",), tape=(55,)),
        gesture(stutter=("1/8",), divide=("/2", 0, 15)),
        gesture(stutter=("1/4", STRAIGHT, 15), reverb=(75, 55, 35)),
        gesture(stutter=("1/16", TRIPLET), crush=(7, 8, 70)),
        gesture(stutter=("1/16",), filter=(HIGHPASS, 250, 35, 3), motion=("Filter Cutoff", "Accel", "Up", 85)),
    ]
    return named(gestures,
                 ["Chop 8", "Chop 16", "Chop 32", "Open Up", "Gate", "Dot Echo", "Rise", "Brake", "Half",
                  "Space", "Grit", "Lift"],
                 [0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9])


# --- 64-gesture presets --------------------------------------------------------------

def amgate_divisions():
    """Four banks of rhythmic gates: plain, filtered, echoed, crushed."""
    patterns = [0b01010101, 0b10101010, 0b00110011, 0b11001100, 0b01110111, 0b10001000, 0b11011011,
                0b10110110, 0b11101110, 0b10010010, 0b11110000, 0b10111101, 0b01101101, 0b11111110,
                0b10100101, 0b11011101]
    divisions = ["1/8", "1/16", "1/16", "1/32", "1/16", "1/8", "1/16", "1/32",
                 "1/16", "1/8", "1/16", "1/32", "1/16", "1/64", "1/32", "1/16"]
    names = ["Pulse", "Offbeat", "Pairs", "Flip", "Triplet", "Sparse", "Skip", "Clave",
             "Gallop", "Tresillo", "Half", "Swing", "Shuffle", "Buzz", "Broken", "Drive"]
    gestures = []
    for bank in range(4):
        for pad in range(16):
            d = divisions[pad]
            depth = 100 - (pad % 4) * 8
            attack = [0.5, 1, 2, 4][pad % 4]
            release = [15, 25, 40, 60][(pad // 4) % 4]
            kw = {"gate": (d, patterns[pad], depth, attack, release)}
            if pad in (3, 7, 13):
                kw["stutter"] = ("1/16",)
            else:
                kw["nostutter"] = True
            if bank == 1:
                kw["filter"] = (LOWPASS if pad % 2 == 0 else BANDPASS, 800 + 150 * pad, 40, 2)
                kw["motion"] = ("Filter Cutoff", ["Line", "S-Curve", "Accel", "Random"][pad % 4], "Up", 60)
            elif bank == 2:
                kw["delay"] = (["1/8", "1/16", "1/4", "1/8"][pad % 4], 45 + pad, 3500, 30)
                kw["motion"] = ("Gate Depth", "Line", ["Up", "Down", "Up-Down"][pad % 3], 50)
            elif bank == 3:
                kw["crush"] = (6 + pad % 5, 2 + pad, 60)
                if pad % 4 == 3:
                    kw["drive"] = (45, 50, 80)
            g = gesture(**kw)
            g["name"] = names[pad] if bank == 0 else ["Filt ", "Echo ", "Grit "][bank - 1] + names[pad]
            g["colour"] = (pad + bank * 4) % 16
            gestures.append(g)
    return gestures


def random_gesture(rng, intensity, allow_late=True):
    """A gesture with a few modules on, in ranges that suit the intensity (0..2)."""
    divisions = [["1/4", "1/8", "1/16"], ["1/8", "1/16", "1/32"], ["1/16", "1/32", "1/64"]][intensity]
    kw = {"stutter": (rng.choice(divisions), rng.choice([STRAIGHT, STRAIGHT, DOTTED, TRIPLET]),
                      round(rng.uniform(1.5, 12), 1), 1 if rng.random() < 0.25 else 0)}
    pool = ["gate", "filter", "pitch", "delay", "crush", "tape", "reverb"]
    if allow_late:
        pool += ["divide", "flanger", "drive", "ringmod"]
    for module in rng.sample(pool, 2 + intensity):
        if module == "gate":
            kw["gate"] = (rng.choice(["1/16", "1/32"]), rng.randrange(1, 256), 100, 0.5, round(rng.uniform(5, 40), 1))
        elif module == "filter":
            kw["filter"] = (rng.choice([LOWPASS, HIGHPASS, BANDPASS]), rng.choice([300, 600, 1200, 2400, 4800]),
                            rng.choice([30, 50, 70]), rng.choice([-3, -2, 2, 3, 4]))
        elif module == "pitch":
            kw["pitch"] = (rng.choice([-24, -12, -7, -5, 5, 7, 12, 19]), rng.choice([10, 50, 150, 400]))
        elif module == "delay":
            kw["delay"] = (rng.choice(["1/8", "1/16", "1/32"]), rng.choice([40, 60, 80]), 3000, 40)
        elif module == "crush":
            kw["crush"] = (rng.choice([3, 4, 6, 8]), rng.choice([4, 10, 20, 35]), 100)
        elif module == "tape":
            kw["tape"] = (rng.choice([30, 60, 90]),)
        elif module == "reverb":
            kw["reverb"] = (rng.choice([50, 80]), 50, rng.choice([25, 40]))
        elif module == "divide":
            kw["divide"] = (rng.choice(["/2", "/3", "x2"]), rng.randrange(3), 10)
        elif module == "flanger":
            kw["flanger"] = (rng.choice([0.3, 1.5, 5.0]), rng.choice([3, 8, 12]), rng.choice([50, 80]), 55)
        elif module == "drive":
            kw["drive"] = (rng.choice([50, 70, 90]), rng.choice([30, 60]), 100)
        elif module == "ringmod":
            kw["ringmod"] = (rng.choice([60, 180, 440, 1200, 2500]), rng.choice([40, 70]))
    kw["motion"] = (rng.choice(["Filter Cutoff", "Pitch", "Gate Depth", "Crush Mix", "Delay Mix", "Volume"]),
                    rng.choice(list(SHAPE)), rng.choice(list(DIRECTION)), rng.choice([40, 70, 100]))
    kw["macros"] = (rng.choice([40, 60, 80]), rng.choice([50, 70, 90]), rng.choice([20, 40]),
                    [10, 40, 70][intensity])
    return gesture(**kw)


def chaos_engine():
    rng = random.Random(1312)
    gestures = []
    # Ten gestures from an older save keep only the modules of that time.
    old = {2, 5, 11, 17, 22, 30, 37, 44, 51, 60}
    for index in range(64):
        g = random_gesture(rng, 1 + (index // 16 >= 2), allow_late=index not in old)
        g["name"] = "Chaos %d" % (index + 1)
        g["colour"] = rng.randrange(16)
        gestures.append(g)
    return gestures, old


def cloud_chamber():
    rng = random.Random(2024)
    gestures = []
    for index in range(64):
        bank, pad = divmod(index, 16)
        kw = {"stutter": (rng.choice(["1/1", "1/2", "1/4"]), STRAIGHT, round(rng.uniform(20, 50), 1),
                          1 if pad % 5 == 4 else 0),
              "reverb": (rng.choice([70, 80, 90, 100]), rng.choice([40, 60, 75]), rng.choice([35, 45, 55]))}
        if bank == 0:
            kw["filter"] = (LOWPASS, rng.choice([800, 1500, 2500]), 20, 1)
        elif bank == 1:
            kw["pitch"] = (rng.choice([12, 7, -12, 19]), rng.choice([300, 450, 500]))
        elif bank == 2:
            kw["delay"] = (rng.choice(["1/4", "1/2", "1/8"]), rng.choice([55, 65, 75]), 2000, 35)
            kw["flanger"] = (rng.choice([0.03, 0.05, 0.1]), rng.choice([8, 12, 15]), 50, 40)
        else:
            kw["divide"] = ("/2", rng.randrange(3), 60)
            kw["motion"] = ("Volume", "S-Curve", "Up-Down", 40)
        if bank != 3:
            kw["motion"] = (rng.choice(["Filter Cutoff", "Volume", "Delay Mix"]), rng.choice(["S-Curve", "Decel", "Line"]),
                            rng.choice(["Up", "Up-Down"]), rng.choice([30, 50]))
        kw["macros"] = (30, 40, rng.choice([70, 85]), 0)
        g = gesture(**kw)
        g["name"] = ["Mist", "Nimbus", "Vapour", "Drift"][bank] + " " + str(pad + 1)
        g["colour"] = 9 + bank
        gestures.append(g)
    # The last twelve pads of the last bank were saved without names and colours; four of
    # them also lack the drive and ring-mod values.
    unnamed = set(range(52, 64))
    no_drive = {52, 55, 58, 61}
    return gestures, unnamed, no_drive


def maelric_vostrel():
    """The default set: stutters, filter and pitch, space, destruction."""
    banks = [
        [gesture(stutter=("1/4",)), gesture(stutter=("1/8",)), gesture(stutter=("1/16",)), gesture(stutter=("1/32",)),
         gesture(stutter=("1/8", DOTTED)), gesture(stutter=("1/8", TRIPLET)), gesture(stutter=("1/16", TRIPLET)),
         gesture(stutter=("1/64",)), gesture(stutter=("1/4", STRAIGHT, 10, 1)), gesture(stutter=("1/8", STRAIGHT, 8, 1)),
         gesture(stutter=("1/16",), gate=("1/32", 0b10110110, 100, 1, 15)),
         gesture(stutter=("1/8",), gate=("1/16", 85, 100, 2, 30)),
         gesture(stutter=("1/16",), motion=("Volume", "Accel", "Up", 80)),
         gesture(stutter=("1/32",), motion=("Volume", "Accel", "Down", 70)),
         gesture(stutter=("1/2", STRAIGHT, 20)), gesture(stutter=("1/1", STRAIGHT, 30))],
        [gesture(stutter=("1/8",), filter=(LOWPASS, 800, 40, 2), motion=("Filter Cutoff", "Line", "Up", 70)),
         gesture(stutter=("1/16",), filter=(HIGHPASS, 300, 40, 3), motion=("Filter Cutoff", "Accel", "Up", 80)),
         gesture(stutter=("1/8",), filter=(BANDPASS, 1200, 55, 2), motion=("Filter Cutoff", "S-Curve", "Up-Down", 60)),
         gesture(stutter=("1/4",), filter=(LOWPASS, 6000, 30, -3), motion=("Filter Cutoff", "Decel", "Down", 70)),
         gesture(stutter=("1/8",), pitch=(-12, 80)), gesture(stutter=("1/8",), pitch=(12, 80)),
         gesture(stutter=("1/16",), pitch=(7, 120), motion=("Pitch", "Accel", "Up", 50)),
         gesture(stutter=("1/4",), pitch=(-5, 300), motion=("Pitch", "Line", "Down", 60)),
         gesture(stutter=("1/16",), filter=(BANDPASS, 2000, 65, 1), motion=("Filter Cutoff", "Random", "Up", 60)),
         gesture(stutter=("1/8", TRIPLET), pitch=(-7, 60), filter=(LOWPASS, 2000, 35, 1)),
         gesture(stutter=("1/32",), pitch=(12, 200), motion=("Pitch", "Accel", "Up", 90)),
         gesture(stutter=("1/4",), pitch=(-24, 500), motion=("Pitch", "S-Curve", "Down", 50)),
         gesture(stutter=("1/8",), divide=("/2", 0, 15)), gesture(stutter=("1/8",), divide=("x2", 0, 10)),
         gesture(stutter=("1/8", TRIPLET), divide=("/3", 0, 15)),
         gesture(stutter=("1/16",), ringmod=(440, 50), filter=(HIGHPASS, 500, 30, 1))],
        [gesture(stutter=("1/8",), delay=("1/8", 50, 4000, 40)), gesture(stutter=("1/8", DOTTED), delay=("1/8", 60, 3000, 45)),
         gesture(stutter=("1/4",), reverb=(75, 55, 35)), gesture(stutter=("1/2", STRAIGHT, 20), reverb=(90, 60, 50)),
         gesture(stutter=("1/4",), delay=("1/4", 65, 2500, 45), reverb=(65, 55, 25)),
         gesture(stutter=("1/16",), delay=("1/16", 70, 5000, 35), motion=("Delay Mix", "Accel", "Up", 70)),
         gesture(stutter=("1/4", STRAIGHT, 15), flanger=(0.1, 8, 50, 55)),
         gesture(stutter=("1/8",), flanger=(0.5, 5, 40, 50), delay=("1/8", 45, 3500, 30)),
         gesture(stutter=("1/2",), pitch=(12, 400), reverb=(85, 50, 45)),
         gesture(stutter=("1/4", STRAIGHT, 12, 1), reverb=(80, 55, 40)),
         gesture(stutter=("1/2",), tape=(50,), reverb=(70, 60, 30)), gesture(stutter=("1/4",), tape=(70,)),
         gesture(stutter=("1/8",), delay=("1/4", 75, 2000, 50), filter=(LOWPASS, 2000, 30, 1)),
         gesture(stutter=("1/1", STRAIGHT, 35), reverb=(100, 70, 55)),
         gesture(stutter=("1/4",), motion=("Volume", "S-Curve", "Up-Down", 60), delay=("1/8", 55, 3000, 35)),
         gesture(stutter=("1/8", DOTTED, 15), flanger=(0.05, 12, 60, 60), reverb=(70, 60, 30))],
        [gesture(stutter=("1/16",), crush=(6, 8, 100)), gesture(stutter=("1/8",), crush=(4, 20, 90)),
         gesture(stutter=("1/16",), drive=(70, 45, 100)), gesture(stutter=("1/8",), drive=(90, 30, 100), crush=(8, 4, 50)),
         gesture(stutter=("1/32",), ringmod=(180, 70)), gesture(stutter=("1/16",), ringmod=(1200, 60), crush=(6, 6, 60)),
         gesture(stutter=("1/8",), crush=(3, 30, 100), motion=("Crush Mix", "Line", "Up", 80)),
         gesture(stutter=("1/16", TRIPLET), drive=(60, 60, 100), gate=("1/32", 0b11011011, 100, 0.5, 10)),
         gesture(stutter=("1/32",), crush=(5, 12, 100), pitch=(-12, 20)),
         gesture(stutter=("1/64",), ringmod=(2500, 60), drive=(50, 70, 80)),
         gesture(stutter=("1/8",), tape=(80,), crush=(7, 6, 70)),
         gesture(stutter=("1/16",), drive=(85, 35, 100), filter=(LOWPASS, 1500, 60, 2)),
         gesture(stutter=("1/32", TRIPLET), crush=(4, 25, 100), ringmod=(90, 50)),
         gesture(stutter=("1/16",), drive=(100, 20, 100), crush=(2, 40, 100), macros=(60, 60, 10, 80)),
         gesture(stutter=("1/8", STRAIGHT, 4, 1), ringmod=(60, 70), drive=(60, 50, 90)),
         gesture(stutter=("1/64",), crush=(3, 50, 100), motion=("Volume", "Random", "Up", 70), macros=(80, 80, 10, 90))],
    ]
    names = [
        ["Quarter", "Eighth", "Sixteen", "Thirty2", "Dotted", "Triplet", "Trip 16", "Buzz", "Back 4", "Back 8",
         "Gate 32", "Gate 16", "Swell", "Fade", "Half", "Whole"],
        ["Sweep", "Lift", "Wah", "Close", "Oct Dn", "Oct Up", "Fifth", "Sag", "Vowel", "Minor", "Rocket", "Abyss",
         "Half", "Double", "Third", "Ring"],
        ["Echo", "Dot Echo", "Room", "Hall", "Dub", "Spray", "Jet", "Jet Echo", "Shimmer", "Rev Verb", "Tape Verb",
         "Brake", "Dark Dub", "Cloud", "Pulse", "Swirl"],
        ["Crush", "Bits", "Drive", "Burn", "Ring", "Metal", "Decimate", "Crunch", "Grind", "Alarm", "Wreck", "Fuzz",
         "Shred", "Ruin", "Siren", "Melt"],
    ]
    gestures = []
    for bank in range(4):
        for pad in range(16):
            g = banks[bank][pad]
            g["name"] = names[bank][pad]
            g["colour"] = [0, 4, 9, 13][bank] + pad % 3
            gestures.append(g)
    return gestures


def sixty_four(name, gestures, root, named_=lambda i: True, omit=lambda i, g: set()):
    assert len(gestures) == 64, name
    return {"name": name, "root": root, "params": PARAMS_70, "gestures": gestures, "globals": {},
            "named": named_, "omit": omit}


def build_presets():
    presets = []

    presets.append(sixty_four("Amgate Divisions", amgate_divisions(),
                              [("presetCategory", ""), ("currentPresetName", "Amgate Divisions"),
                               ("macroCC0", -1), ("macroCC1", -1), ("macroCC2", -1), ("macroCC3", -1)]))
    presets[-1]["globals"] = {"global.quantize": QUANT["1/16"]}

    chaos, old = chaos_engine()
    presets.append(sixty_four("Chaos Engine", chaos, [("presetCategory", ""), ("uiAdvancedMode", 1)],
                              omit=lambda i, g: NO_LATE_MODULES if i in old else set()))
    presets[-1]["globals"] = {"global.outputGain": -3, "global.gestureLength": LENGTH["1 Bar"]}

    cloud, unnamed, no_drive = cloud_chamber()
    presets.append(sixty_four("Cloud Chamber", cloud, [("presetCategory", ""), ("uiAdvancedMode", 1)],
                              named_=lambda i: i not in unnamed,
                              omit=lambda i, g: NO_DRIVE_RING if i in no_drive else set()))
    presets[-1]["globals"] = {"global.dryWet": 70, "global.quantize": QUANT["1/4"], "global.gestureLength": LENGTH["2 Bars"]}

    presets.append(twelve("Concrete Break", "", PARAMS_70, concrete_break(), omit=lambda i, g: set(),
                          globals_={"global.quantize": QUANT["1/16"]}))
    presets.append(twelve("Detune Drop", "Build Ups", PARAMS_62, detune_drop(),
                          globals_={"global.gestureLength": LENGTH["2 Bars"], "global.quantize": QUANT["1 Bar"]}))
    presets.append(twelve("Fill Factory", "Drum Fills", PARAMS_53, fill_factory(), named_=True,
                          globals_={"global.gestureLength": LENGTH["1 Bar"], "global.quantize": QUANT["1/4"]}))
    presets.append(twelve("First Pulse", "Live Performance", PARAMS_53, first_pulse(), named_=True))
    presets.append(twelve("Formant Twist", "Vocal Glitch", PARAMS_62, formant_twist(),
                          globals_={"global.quantize": QUANT["1/16"]}))
    presets.append(twelve("Freefall", "Breakdowns", PARAMS_62, freefall(),
                          globals_={"global.gestureLength": LENGTH["2 Bars"], "global.quantize": QUANT["1 Bar"]}))
    presets.append(twelve("Gentle Motion", "Subtle Movement", PARAMS_53, gentle_motion(), named_=True,
                          globals_={"global.dryWet": 60, "global.quantize": QUANT["1/4"]}))
    presets.append(twelve("Gravel Pit", "Destruction", PARAMS_62, gravel_pit(),
                          globals_={"global.outputGain": -4}))
    presets.append(twelve("Half Light", "Ambient", PARAMS_62, half_light(),
                          globals_={"global.dryWet": 65, "global.gestureLength": LENGTH["2 Bars"],
                                    "global.quantize": QUANT["1/2"]}))
    presets.append(twelve("Micro Cuts", "Drum Fills", PARAMS_62, micro_cuts(),
                          globals_={"global.gestureLength": LENGTH["1/4"], "global.quantize": QUANT["1/16"]}))
    presets.append(twelve("Night Console", "Live Performance", PARAMS_62, night_console(),
                          globals_={"global.latch": 1}))
    presets.append(twelve("Ping Pong Alley", "Transitions", PARAMS_62, ping_pong_alley(),
                          globals_={"global.gestureLength": LENGTH["1 Bar"], "global.quantize": QUANT["1/4"]}))
    presets.append(twelve("Quantum Divide", "Build Ups", PARAMS_62, quantum_divide(),
                          globals_={"global.gestureLength": LENGTH["2 Bars"], "global.quantize": QUANT["1 Bar"]}))
    presets.append(twelve("Reverse Tide", "Transitions", PARAMS_62, reverse_tide(),
                          globals_={"global.gestureLength": LENGTH["1 Bar"], "global.quantize": QUANT["1/2"]}))
    presets.append(twelve("Riser Console", "Build Ups", PARAMS_62, riser_console(),
                          globals_={"global.gestureLength": LENGTH["4 Bars"], "global.quantize": QUANT["1 Bar"]}))
    presets.append(twelve("Slow Bloom", "Subtle Movement", PARAMS_62, slow_bloom(),
                          globals_={"global.dryWet": 55, "global.gestureLength": LENGTH["2 Bars"],
                                    "global.quantize": QUANT["1/2"]}))
    presets.append(twelve("Snare Roll", "Drum Fills", PARAMS_62, snare_roll(),
                          globals_={"global.gestureLength": LENGTH["1 Bar"], "global.quantize": QUANT["1/4"]}))
    presets.append(twelve("Stage Ready", "Live Performance", PARAMS_62, stage_ready()))
    presets.append(twelve("Static Bloom", "Vocal Glitch", PARAMS_62, static_bloom(),
                          globals_={"global.dryWet": 80, "global.quantize": QUANT["1/8"]}))

    presets.append(sixty_four("Maelric Vostrel", maelric_vostrel(),
                              [("presetCategory", ""), ("currentPresetName", "Maelric Vostrel"),
                               ("macroCC0", -1), ("macroCC1", -1), ("macroCC2", -1), ("macroCC3", -1),
                               ("uiTheme", 1), ("generateIntensity", 0), ("uiActiveBank", 0),
                               ("uiHeight", 670), ("uiLiteHeight", 747)]))

    pad_keys = [("padKey%d" % i, ord(c)) for i, c in enumerate("1234QWERASDF")]
    presets.append(twelve("Maelricpreset1", "Live Performance", PARAMS_63, maelricpreset1(), named_=True,
                          extra_root=pad_keys))
    presets.append(twelve("Tape Sick", "Breakdowns", PARAMS_62, tape_sick(),
                          globals_={"global.gestureLength": LENGTH["1 Bar"], "global.quantize": QUANT["1/4"]}))
    presets.append(twelve("Velvet Chop", "Subtle Movement", PARAMS_62, velvet_chop(),
                          globals_={"global.dryWet": 70, "global.quantize": QUANT["1/8"]}))
    presets.append(twelve("Wide Flange", "Ambient", PARAMS_62, wide_flange(),
                          globals_={"global.dryWet": 75, "global.gestureLength": LENGTH["2 Bars"],
                                    "global.quantize": QUANT["1/2"]}))
    return presets


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    folder = os.path.join(root, "resources", "presets")
    os.makedirs(folder, exist_ok=True)
    presets = build_presets()
    assert len(presets) == 27
    for preset in presets:
        write_preset(folder, preset)
        print(preset["name"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
