#!/usr/bin/env python3
"""Writes the factory presets and their manifest into resources/presets/.

Standard library only:
    python3 resources/tools/make_presets.py

Every preset is written in the older state form the first releases shipped: the 76
parameters of the original set (matrix slots 1 to 4, no tuning, routing, stereo,
band-drive, equaliser or effect parameters) plus at most five later or retired ones
that the sound needs. Loading goes through the state upgrade, so a few presets keep
the retired "driveEnabled" switch or "stereoMode" without "stereoWidth" on purpose.

Each preset is written as its changes over the defaults, so the table below reads as
a sound designer's notes. Values are in the parameters' own units (Hz, dB, seconds,
semitones, item indexes).
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PRESET_DIR = os.path.join(os.path.dirname(HERE), "presets")

MIDDLE_DOT = "\u00b7"

# --- The parameter set: (id, default, min, max) ------------------------------------
# Full table in layout order; the first releases knew only the ones marked True.
PARAMETERS = [
    ("osc1Wave", 0, 0, 9, True),
    ("osc1DcwDepth", 0.0, 0, 1, True),
    ("osc1DcwAttack", 0.005, 0.001, 4, True),
    ("osc1DcwDecay", 0.5, 0.001, 4, True),
    ("osc1DcwSustain", 0.8, 0, 1, True),
    ("osc1DcwRelease", 0.3, 0.001, 4, True),
    ("osc1Level", 0.0, -60, 6, True),
    ("osc1PulseWidth", 0.5, 0.05, 0.95, True),
    ("osc1Semitone", 0.0, -12, 12, False),
    ("osc1Fine", 0.0, -50, 50, False),
    ("syncOsc1", 0, 0, 1, True),
    ("osc2Wave", 0, 0, 9, True),
    ("osc2DcwDepth", 0.0, 0, 1, True),
    ("osc2DcwAttack", 0.005, 0.001, 4, True),
    ("osc2DcwDecay", 0.5, 0.001, 4, True),
    ("osc2DcwSustain", 0.8, 0, 1, True),
    ("osc2DcwRelease", 0.3, 0.001, 4, True),
    ("osc2Level", -60.0, -60, 6, True),
    ("osc2Detune", 0.0, -100, 100, True),
    ("osc2DetuneHz", 0.0, -20, 20, False),
    ("detuneMode", 0, 0, 1, False),
    ("osc2PhaseOffset", 0.0, -180, 180, True),
    ("osc2PulseWidth", 0.5, 0.05, 0.95, True),
    ("osc2Semitone", 0.0, -12, 12, False),
    ("osc2Fine", 0.0, -50, 50, False),
    ("syncOsc2", 0, 0, 1, True),
    ("oscDrift", 0.0, 0, 1, True),
    ("subMode", 0, 0, 1, True),
    ("subWave", 0, 0, 9, True),
    ("subOctave", 1, 0, 4, True),
    ("subSemitone", 0.0, -12, 12, False),
    ("subFine", 0.0, -50, 50, False),
    ("subDcwDepth", 0.0, 0, 1, True),
    ("subLevel", -90.0, -120, 0, True),
    ("subDriveSend", 1.0, 0, 1, False),
    ("subRouting", 0, 0, 1, False),
    ("noiseLevel", -90.0, -90, 0, True),
    ("noiseColour", 0, 0, 2, False),
    ("noiseRouting", 0.0, 0, 1, False),
    ("mode", 0, 0, 1, True),
    ("driveMix", 1.0, 0, 1, False),
    ("drive", 0.0, 0, 24, True),
    ("velToDrive", 0.0, 0, 1, False),
    ("driveGain", 0.0, -12, 24, True),
    ("driveAutoMakeup", 0, 0, 1, False),
    ("driveMode", 0, 0, 2, True),
    ("drivePosition", 0, 0, 1, False),
    ("feedbackAmount", 0.0, 0, 1, False),
    ("feedbackTone", 2500.0, 80, 12000, False),
    ("feedbackPosition", 0, 0, 1, False),
    ("filterEnabled", 1, 0, 1, True),
    ("filterCutoff", 20000.0, 20, 20000, True),
    ("filterReso", 0.0, 0, 1, True),
    ("filterEnvAmount", 0.0, -48, 48, True),
    ("velToFilterEnv", 0.0, 0, 1, False),
    ("filterModel", 0, 0, 3, True),
    ("phaseMix", 0.5, 0, 1, False),
    ("phaseStereo", 0.0, 0, 1, False),
    ("phaseNotch", 1.0, 0, 1, False),
    ("filterAttack", 0.005, 0.001, 4, True),
    ("filterDecay", 0.5, 0.001, 4, True),
    ("filterSustain", 0.6, 0, 1, True),
    ("filterRelease", 0.3, 0.001, 4, True),
    ("ampAttack", 0.005, 0.001, 4, True),
    ("ampDecay", 0.1, 0.001, 4, True),
    ("ampSustain", 1.0, 0, 1, True),
    ("ampRelease", 0.2, 0.001, 4, True),
    ("glideTime", 0.0, 0, 2, True),
    ("legato", 0, 0, 1, True),
    ("phaseMode", 2, 0, 2, True),
    ("stereoMode", 1, 0, 1, False),
    ("stereoWidth", 0.0, 0, 1, False),
    ("octave", 2, 0, 4, True),
    ("reeseBeat", 0.0, 0, 20, True),
    ("reeseSpread", 0.0, 0, 1, True),
    ("reeseLock", 0, 0, 1, True),
    ("pdMorphAmount", 0.0, 0, 1, True),
    ("monoLowEnabled", 1, 0, 1, False),
    ("monoLowFreq", 120.0, 40, 300, False),
    ("outputGain", -6.0, -60, 6, True),
    ("lfo1Rate", 1.0, 0.05, 20, True),
    ("lfo1Depth", 0.0, 0, 1, True),
    ("lfo1Shape", 0, 0, 3, True),
    ("lfo1Sync", 0, 0, 1, True),
    ("lfoSyncBpm", 120.0, 40, 240, True),
    ("lfo1Phase", 0.0, -180, 180, True),
    ("lfo1Retrig", 0, 0, 1, True),
    ("mbdEnable", 0, 0, 1, False),
    ("mbdMix", 1.0, 0, 1, False),
    ("mbdLowAmount", 0.0, 0, 24, False),
    ("mbdMidAmount", 0.0, 0, 24, False),
    ("mbdHighAmount", 0.0, 0, 24, False),
    ("mbdLowCross", 200.0, 60, 600, False),
    ("mbdHighCross", 2200.0, 800, 8000, False),
    ("mbdLowMode", 0, 0, 3, False),
    ("mbdMidMode", 0, 0, 3, False),
    ("mbdHighMode", 0, 0, 3, False),
    ("modFxEnable", 0, 0, 1, False),
    ("modFxMode", 0, 0, 2, False),
    ("modFxRate", 0.6, 0.05, 8, False),
    ("modFxDepth", 0.5, 0, 1, False),
    ("modFxFeedback", 0.0, 0, 0.95, False),
    ("modFxMix", 0.5, 0, 1, False),
    ("postEqEnable", 0, 0, 1, False),
    ("postEqTilt", 0.0, -12, 12, False),
    ("postEqNotchHz", 800.0, 80, 8000, False),
    ("postEqNotchDepth", 0.0, 0, 1, False),
    ("delayEnable", 0, 0, 1, False),
    ("delayPingPong", 0, 0, 1, False),
    ("delayTimeMs", 250.0, 1, 1500, False),
    ("delayFeedback", 0.4, 0, 0.95, False),
    ("delayTone", 6000.0, 200, 20000, False),
    ("delayMix", 0.3, 0, 1, False),
    ("reverbEnable", 0, 0, 1, False),
    ("reverbPredelayMs", 10.0, 0, 200, False),
    ("reverbBandwidth", 0.7, 0, 1, False),
    ("reverbDecay", 0.6, 0, 0.95, False),
    ("reverbDamping", 0.4, 0, 1, False),
    ("reverbMix", 0.25, 0, 1, False),
    ("crushEnable", 0, 0, 1, False),
    ("crushBits", 12.0, 4, 16, False),
    ("crushRateHz", 22050.0, 100, 96000, False),
    ("crushJitter", 0.0, 0, 1, False),
    ("crushDither", 0, 0, 1, False),
    ("crushMix", 0.5, 0, 1, False),
]
for _slot in range(1, 9):
    _first = _slot == 1
    PARAMETERS += [
        ("mod%dSource" % _slot, 1 if _first else 0, 0, 12, _slot <= 4),
        ("mod%dDest" % _slot, 3 if _first else 0, 0, 34, _slot <= 4),
        ("mod%dAmount" % _slot, 0.5 if _first else 0.0, -1, 1, _slot <= 4),
        ("matrix%dCurve" % _slot, 0, 0, 1, _slot <= 4),
    ]

# Retired parameters that only the state upgrade still reads.
RETIRED = {"driveEnabled": (0, 1)}

DEFAULTS = {p[0]: p[1] for p in PARAMETERS}
RANGES = {p[0]: (p[2], p[3]) for p in PARAMETERS}
RANGES.update(RETIRED)
ORIGINAL_SET = [p[0] for p in PARAMETERS if p[4]]
assert len(PARAMETERS) == 157
assert len(ORIGINAL_SET) == 76

# --- Vocabulary for the table ----------------------------------------------------------
SAW, SQUARE, PULSE, SINEPULSE, HALFSINE, RESSAW, RESTRI, RESTRAP, PWM, RESPULSE = range(10)
LADDER, DIODE, STATE, PHASE = range(4)
SOFT, DIODE_DRIVE, FOLD = range(3)
SINE, TRI, SQR, SAMPLE_HOLD = range(4)
# Modulation sources and destinations, numbered as the matrix numbers them.
VEL, KEY, MODWHEEL, AFTERTOUCH, LFO, DCW1ENV, DCW2ENV, FILTERENV, AMPENV, NOTERANDOM, SMOOTHRANDOM, BEATPHASE = range(1, 13)
(CUTOFF, DRIVE, AMP, OSC1DCW, OSC2DCW, SUBLEVEL, PITCH, OSC1LEVEL, OSC2LEVEL, OSC2DETUNE,
 OSC2DETUNEHZ, OSC2PHASE, SUBDCW, RESONANCE, FILTERENVAMT, DRIFT, LFORATE, LFODEPTH, OUTPUT,
 NOISELEVEL, OSC1PW, OSC2PW, PDMORPH, REESEBEAT, REESESPREAD, PHASEMIX, PHASENOTCH, FEEDBACK) = range(1, 29)
OCT_DOWN2, OCT_DOWN, OCT_0, OCT_UP, OCT_UP2 = range(5)


def semis(n):
    """A pitch offset in semitones as a "pitch" matrix amount (the matrix spans 48)."""
    return round(n / 48.0, 5)


def lfo_sync_rate(division_index):
    """The "lfo1Rate" value whose knob position selects this tempo-sync division."""
    lo, hi = 0.05, 20.0
    g = math.sqrt(lo * hi)
    skew = math.log(0.5) / math.log((g - lo) / (hi - lo))
    position = division_index / 9.0
    return round(lo + (hi - lo) * position ** (1.0 / skew), 4)


def amp(a, d, s, r):
    return {"ampAttack": a, "ampDecay": d, "ampSustain": s, "ampRelease": r}


def fenv(amount, a, d, s, r):
    return {"filterEnvAmount": amount, "filterAttack": a, "filterDecay": d, "filterSustain": s, "filterRelease": r}


def dcw(osc, depth, a, d, s, r):
    p = "osc%dDcw" % osc
    return {p + "Depth": depth, p + "Attack": a, p + "Decay": d, p + "Sustain": s, p + "Release": r}


def filt(cutoff, reso=0.0, model=LADDER):
    return {"filterCutoff": cutoff, "filterReso": reso, "filterModel": model}


def osc2(wave, level, detune=0.0, **extra):
    d = {"osc2Wave": wave, "osc2Level": level, "osc2Detune": detune}
    d.update(extra)
    return d


def sub(level, octave=1, wave=0, mode=0, dcw_depth=0.0):
    return {"subLevel": level, "subOctave": octave, "subWave": wave, "subMode": mode, "subDcwDepth": dcw_depth}


def lfo(rate, depth, shape=SINE, sync=0, retrig=0):
    return {"lfo1Rate": rate, "lfo1Depth": depth, "lfo1Shape": shape, "lfo1Sync": sync, "lfo1Retrig": retrig}


def mod(slot, source, dest, amount, curve=0):
    return {"mod%dSource" % slot: source, "mod%dDest" % slot: dest,
            "mod%dAmount" % slot: amount, "matrix%dCurve" % slot: curve}


def no_vel():
    """Slot 1 freed from its default velocity-to-amp route."""
    return mod(1, 0, 0, 0.0)


def reverb(mix=None, decay=None, damping=None):
    """Reverb on; only the settings given leave their defaults (the old form has room
    for few extra parameters)."""
    out = {"reverbEnable": 1}
    for key, value in (("reverbMix", mix), ("reverbDecay", decay), ("reverbDamping", damping)):
        if value is not None:
            out[key] = value
    return out


def delay(time_ms, feedback=None, mix=None):
    out = {"delayEnable": 1, "delayTimeMs": time_ms}
    for key, value in (("delayFeedback", feedback), ("delayMix", mix)):
        if value is not None:
            out[key] = value
    return out


def merge(*parts, **values):
    out = {}
    for p in parts:
        out.update(p)
    out.update(values)
    return out


# --- The presets -----------------------------------------------------------------------
# (category id, category name, [(display name, file or None, flagship, description, values)])
CATEGORIES = []


def category(cid, name, presets):
    CATEGORIES.append((cid, name, presets))


D = MIDDLE_DOT

category("init", "INIT", [
    ("init clean", None, False,
     "clean start " + D + " one oscillator with its DCW closed to a pure tone, open filter, velocity to amp",
     None),  # written by write_init_clean, exactly as shipped
    ("init shape", None, False,
     "clean start " + D + " osc 1 with its DCW envelope opened, a first phase-distortion shape",
     merge(dcw(1, 0.7, 0.005, 0.6, 0.5, 0.3), amp(0.005, 0.1, 1.0, 0.2))),
    ("init reese", None, False,
     "reese start " + D + " two detuned saws with a slow beat, ready to shape",
     merge(osc2(SAW, 0.0, 14.0), {"reeseBeat": 0.6, "reeseSpread": 0.3, "phaseMode": 0},
           dcw(1, 0.85, 0.005, 0.5, 1.0, 0.3), dcw(2, 0.85, 0.005, 0.5, 1.0, 0.3),
           filt(2400.0, 0.1), {"outputGain": -9.0})),
    ("init sub", None, False,
     "sub start " + D + " sine an octave down under a soft triangle-like saw",
     merge(sub(-6.0, 1), dcw(1, 0.3, 0.005, 0.5, 1.0, 0.3), filt(900.0), {"osc1Level": -8.0})),
])

category("bass-reese", "BASS " + D + " REESE", [
    ("reese classic", None, True,
     "dark reese " + D + " two saws beating against each other, low-pass and sub, stereo spread",
     merge(osc2(SAW, 0.0, 18.0), {"reeseBeat": 1.2, "reeseSpread": 0.55},
           dcw(1, 0.85, 0.005, 1.0, 0.7, 0.3), dcw(2, 0.85, 0.005, 1.0, 0.7, 0.3),
           filt(700.0, 0.15), fenv(10.0, 0.005, 0.4, 0.3, 0.2),
           sub(-9.0, 1), amp(0.003, 0.2, 1.0, 0.12), {"phaseMode": 0, "drive": 4.0, "outputGain": -10.0},
           {"stereoMode": 0})),  # older form: width comes from the upgrade
    ("reese uk modern", None, False,
     "modern reese " + D + " tight beat, driven diode filter, LFO on the detune for motion",
     merge(osc2(SAW, 0.0, 24.0), {"reeseBeat": 2.5, "reeseSpread": 0.4, "reeseLock": 1},
           dcw(1, 0.9, 0.005, 0.8, 0.8, 0.2), dcw(2, 0.9, 0.005, 0.8, 0.8, 0.2),
           filt(900.0, 0.3, DIODE), fenv(14.0, 0.005, 0.3, 0.4, 0.2),
           sub(-8.0, 1), {"drive": 9.0, "driveMode": SOFT, "driveGain": 6.0, "phaseMode": 0, "outputGain": -6.0},
           lfo(0.35, 0.6), mod(2, LFO, OSC2DETUNE, 0.12), mod(3, LFO, CUTOFF, 0.06),
           {"driveEnabled": 1})),  # older form: drive mix comes from the upgrade
    ("formant growl", None, False,
     "vocal growl " + D + " phase filter notch swept by the LFO over a driven resonant-saw reese, clean sine sub",
     merge(osc2(RESSAW, -2.0, 10.0), {"reeseBeat": 0.8, "reeseSpread": 0.3},
           dcw(1, 0.8, 0.005, 0.5, 0.7, 0.2), dcw(2, 0.6, 0.005, 0.5, 0.6, 0.2),
           filt(650.0, 0.6, PHASE), sub(-6.0, 2),
           lfo(lfo_sync_rate(5), 1.0, TRI, sync=1, retrig=1), mod(2, LFO, CUTOFF, 0.35),
           mod(3, LFO, OSC1DCW, 0.3), {"drive": 10.0, "driveMode": FOLD, "driveGain": -6.0, "outputGain": -9.0},
           {"phaseMix": 0.8, "phaseNotch": 1.0, "subRouting": 1})),
])

category("bass-sub", "BASS " + D + " SUB", [
    ("dub glacier", None, True,
     "deep sub " + D + " pure sine weight with a slow glide, round and clean",
     merge(no_vel(), dcw(1, 0.0, 0.005, 0.5, 0.8, 0.3), {"osc1Level": -14.0},
           sub(-3.0, 1), filt(400.0), amp(0.01, 0.3, 1.0, 0.35),
           {"glideTime": 0.08, "legato": 1, "phaseMode": 1, "outputGain": -7.0},
           {"monoLowFreq": 160.0})),
    ("eight oh eight", None, False,
     "boom sub " + D + " sine with a fast pitch drop and long decay, short click from drive",
     merge(dcw(1, 0.0, 0.005, 0.5, 0.8, 0.3), {"osc1Level": -40.0},
           sub(-2.0, 2, mode=0), filt(1200.0), amp(0.001, 1.6, 0.0, 0.4),
           fenv(0.0, 0.001, 0.09, 0.0, 0.05), mod(2, FILTERENV, PITCH, semis(7)),
           {"drive": 6.0, "driveMode": SOFT, "glideTime": 0.04, "legato": 1, "outputGain": -7.0})),
    ("dub melodic round", None, False,
     "round sub " + D + " sine with a soft halfsine overtone for melodic lines",
     merge({"osc1Wave": HALFSINE}, dcw(1, 0.35, 0.005, 0.4, 0.3, 0.3), {"osc1Level": -10.0},
           sub(-4.0, 1), filt(1500.0), fenv(8.0, 0.005, 0.25, 0.0, 0.2), amp(0.005, 0.4, 0.85, 0.25),
           {"glideTime": 0.05, "outputGain": -7.0})),
    ("sub drone", None, False,
     "sub drone " + D + " unison sine sub under a sinepulse octave whose DCW breathes on a slow LFO, long release",
     merge(no_vel(), {"osc1Wave": SINEPULSE, "osc1Level": -12.0, "oscDrift": 0.25},
           dcw(1, 0.45, 0.8, 1.0, 0.6, 2.0), sub(-3.0, 2), filt(1400.0),
           lfo(0.15, 1.0, TRI), mod(2, LFO, OSC1DCW, 0.35),
           amp(0.8, 1.0, 1.0, 2.5), {"outputGain": -10.0})),
])

category("bass-mid", "BASS " + D + " MID", [
    ("rave supersaw", None, False,
     "rave stab " + D + " detuned saws spread wide, bright filter snap",
     merge(osc2(SAW, 0.0, 30.0), {"reeseSpread": 0.8, "oscDrift": 0.3, "phaseMode": 0},
           dcw(1, 0.95, 0.005, 0.6, 0.8, 0.3), dcw(2, 0.95, 0.005, 0.6, 0.8, 0.3),
           filt(1800.0, 0.2), fenv(24.0, 0.003, 0.25, 0.2, 0.2), amp(0.003, 0.3, 0.6, 0.25),
           {"outputGain": -12.0}, {"stereoWidth": 0.7}, reverb(0.18, 0.45))),
    ("garage pluck", None, False,
     "garage pluck " + D + " short square bass with a quick filter envelope",
     merge({"osc1Wave": SQUARE}, dcw(1, 0.8, 0.002, 0.18, 0.0, 0.1),
           filt(500.0, 0.35), fenv(30.0, 0.002, 0.16, 0.0, 0.1), amp(0.002, 0.25, 0.0, 0.1),
           sub(-12.0, 1), {"outputGain": -8.0})),
    ("house filtered pump", None, False,
     "house bass " + D + " filtered saw pumping with a synced LFO on the amp",
     merge(osc2(SAW, -3.0, 7.0), dcw(1, 0.85, 0.005, 0.5, 0.8, 0.2), dcw(2, 0.85, 0.005, 0.5, 0.8, 0.2),
           filt(600.0, 0.4), fenv(18.0, 0.005, 0.2, 0.2, 0.15),
           lfo(lfo_sync_rate(3), 1.0, SINE, sync=1, retrig=1), mod(2, LFO, OUTPUT, 0.3),
           mod(3, LFO, CUTOFF, 0.1), sub(-10.0, 1), {"outputGain": -23.0})),
    ("hoover classic", None, True,
     "hoover " + D + " pulse-width saws with a glide dive, chorus, wide and driven",
     merge({"osc1Wave": PWM, "osc1PulseWidth": 0.3}, osc2(SAW, -1.0, 25.0),
           {"reeseSpread": 0.6, "oscDrift": 0.35},
           dcw(2, 0.9, 0.005, 0.5, 0.8, 0.3), filt(3500.0, 0.15),
           lfo(5.5, 0.5, SINE), mod(2, LFO, OSC1PW, 0.6), mod(3, LFO, PITCH, semis(0.15)),
           {"glideTime": 0.18, "legato": 1, "drive": 6.0, "outputGain": -7.0},
           {"modFxEnable": 1, "modFxMix": 0.45}, {"stereoWidth": 0.6})),
])

category("bass-motion", "BASS " + D + " MOTION", [
    ("wobble lfo", None, True,
     "wobble " + D + " synced LFO sweeping a resonant filter, driven reese body",
     merge(osc2(SAW, 0.0, 12.0), {"reeseBeat": 0.5, "reeseSpread": 0.25},
           dcw(1, 0.9, 0.005, 0.5, 0.9, 0.2), dcw(2, 0.9, 0.005, 0.5, 0.9, 0.2),
           filt(350.0, 0.55), lfo(lfo_sync_rate(5), 1.0, SINE, sync=1, retrig=1),
           mod(2, LFO, CUTOFF, 0.55), mod(3, LFO, OSC1DCW, 0.2), sub(-8.0, 1),
           {"drive": 8.0, "driveGain": -3.0, "outputGain": -6.0})),
    ("clockstep glitch", None, False,
     "stepped bass " + D + " sample and hold (s&h) LFO jumping the cutoff and pitch, random motion",
     merge({"osc1Wave": SQUARE}, dcw(1, 0.7, 0.005, 0.3, 0.5, 0.1), filt(900.0, 0.45, DIODE),
           lfo(lfo_sync_rate(7), 1.0, SAMPLE_HOLD, sync=1), mod(2, LFO, CUTOFF, 0.4),
           mod(3, NOTERANDOM, OSC1DCW, 0.3), mod(4, LFO, PITCH, semis(0.5)),
           amp(0.002, 0.2, 0.7, 0.08), sub(-12.0, 1), {"drive": 5.0, "driveGain": 6.0, "outputGain": -6.0})),
    ("chip sid pulse", None, False,
     "chip bass " + D + " narrow pulse with LFO pulse-width sweep over a square sub, crushed short",
     merge({"osc1Wave": PWM, "osc1PulseWidth": 0.25}, filt(3200.0), sub(-12.0, 1, wave=SQUARE, mode=1),
           lfo(3.0, 0.8, TRI), mod(2, LFO, OSC1PW, 0.5), amp(0.001, 0.2, 0.6, 0.05),
           {"outputGain": -10.0}, {"crushEnable": 1, "crushBits": 8.0, "crushRateHz": 16000.0, "crushMix": 0.8})),
    ("industrial fold", None, False,
     "industrial " + D + " wavefolder drive on a saw, LFO moving the fold, clean sine sub after the filter",
     merge(osc2(SQUARE, -6.0, -7.0), dcw(1, 0.8, 0.005, 0.5, 0.8, 0.2), dcw(2, 0.7, 0.005, 0.5, 0.8, 0.2),
           {"drive": 12.0, "driveMode": FOLD, "driveGain": -9.0, "driveEnabled": 1, "subRouting": 1},
           filt(1400.0, 0.35, STATE), lfo(0.8, 0.7, TRI), mod(2, LFO, DRIVE, 0.3),
           sub(-6.0, 2), {"outputGain": -12.0})),
])

category("bass-resonant", "BASS " + D + " RESONANT", [
    ("acid diode squelch", None, True,
     "acid " + D + " diode filter screaming on a short envelope, accent from velocity and glide",
     merge(no_vel(), {"osc1Wave": SAW}, dcw(1, 0.9, 0.005, 0.3, 0.6, 0.1),
           filt(320.0, 0.82, DIODE), fenv(36.0, 0.003, 0.22, 0.0, 0.1),
           amp(0.002, 0.3, 0.8, 0.08), mod(2, VEL, FILTERENVAMT, 0.25), mod(3, VEL, AMP, 0.3),
           {"glideTime": 0.06, "legato": 1, "drive": 7.0, "driveGain": 5.0, "driveMode": DIODE_DRIVE, "outputGain": -6.0},
           {"velToFilterEnv": 0.4, "driveEnabled": 1})),
    ("acid phase scream", None, False,
     "acid " + D + " phase filter squealing over a square, LFO on the notch, clean sine sub",
     merge({"osc1Wave": SQUARE}, dcw(1, 0.8, 0.005, 0.25, 0.5, 0.1),
           filt(700.0, 0.85, PHASE), fenv(30.0, 0.003, 0.3, 0.1, 0.1),
           lfo(0.5, 0.6, SINE), mod(2, LFO, PHASENOTCH, 0.4), amp(0.002, 0.3, 0.8, 0.1),
           {"glideTime": 0.05, "legato": 1, "drive": 6.0, "outputGain": -11.0},
           sub(-6.0, 2), {"phaseMix": 0.75, "subRouting": 1})),
])

category("leads", "LEADS", [
    ("widescreen lead", None, True,
     "wide lead " + D + " detuned saws spread in stereo, delay and reverb, mod wheel vibrato",
     merge(osc2(SAW, -1.0, 9.0), {"reeseSpread": 0.7, "oscDrift": 0.15},
           dcw(1, 0.85, 0.01, 0.8, 0.7, 0.4), dcw(2, 0.85, 0.01, 0.8, 0.7, 0.4),
           filt(5000.0, 0.15), fenv(12.0, 0.01, 0.5, 0.4, 0.3), amp(0.01, 0.3, 0.9, 0.35),
           lfo(5.2, 0.0), mod(2, LFO, PITCH, semis(0.15)), mod(3, MODWHEEL, LFODEPTH, 1.0),
           {"glideTime": 0.04, "outputGain": -12.0},
           {"stereoWidth": 0.6}, delay(375.0, 0.35), reverb())),
    ("ladder solo", None, False,
     "classic solo " + D + " single saw through a resonant, lightly driven ladder filter with glide",
     merge(dcw(1, 0.9, 0.005, 0.5, 0.8, 0.3), filt(800.0, 0.72),
           fenv(30.0, 0.005, 0.45, 0.3, 0.3), amp(0.005, 0.2, 0.9, 0.25),
           {"glideTime": 0.07, "legato": 1, "drive": 5.0, "outputGain": -9.0})),
    ("sync sweep", None, False,
     "sync lead " + D + " osc 2 hard-synced a fifth up, its pitch and DCW swept by the filter envelope",
     merge(osc2(SAW, 0.0, 0.0, syncOsc2=1), {"osc1Level": -60.0},
           dcw(2, 0.9, 0.005, 0.5, 0.8, 0.3), filt(6000.0, 0.1),
           fenv(0.0, 0.005, 0.8, 0.2, 0.3), mod(2, FILTERENV, OSC2DETUNE, 1.0),
           mod(3, FILTERENV, OSC2DETUNEHZ, 1.0), mod(4, FILTERENV, OSC2DCW, -0.4),
           amp(0.005, 0.3, 0.9, 0.25), {"outputGain": -11.0},
           {"osc2Semitone": 7.0})),
    ("whistle flute", None, False,
     "breathy flute " + D + " near-sine with a touch of noise and slow vibrato",
     merge({"osc1Wave": HALFSINE}, dcw(1, 0.15, 0.05, 0.5, 0.1, 0.3),
           {"noiseLevel": -38.0}, filt(4000.0), amp(0.06, 0.3, 0.9, 0.25),
           lfo(5.0, 1.0), mod(2, LFO, PITCH, semis(0.12)), mod(3, AMPENV, NOISELEVEL, -0.1),
           {"octave": OCT_UP, "glideTime": 0.03, "outputGain": -9.0}, reverb(0.2, 0.55))),
    ("brass lead", None, False,
     "brass " + D + " saw swell with a slow filter attack and slight drift",
     merge(osc2(SAW, -4.0, 6.0), dcw(1, 0.9, 0.06, 0.4, 0.7, 0.3), dcw(2, 0.8, 0.08, 0.4, 0.7, 0.3),
           filt(1200.0, 0.1), fenv(28.0, 0.07, 0.4, 0.5, 0.3), amp(0.04, 0.3, 0.9, 0.25),
           {"oscDrift": 0.1, "outputGain": -15.0}, {"velToFilterEnv": 0.5})),
    ("hoover lead high", None, False,
     "hoover " + D + " high detuned pulse lead with a glide dive and chorus",
     merge({"osc1Wave": PWM, "osc1PulseWidth": 0.35}, osc2(SAW, -2.0, 22.0),
           {"reeseSpread": 0.5}, dcw(2, 0.85, 0.005, 0.5, 0.8, 0.3),
           filt(4500.0, 0.1), lfo(5.0, 0.6), mod(2, LFO, OSC1PW, 0.5),
           {"glideTime": 0.15, "legato": 1, "octave": OCT_UP, "outputGain": -13.0},
           {"modFxEnable": 1, "modFxMix": 0.4})),
    ("pd resonant", None, True,
     "pd resonance " + D + " resonant saw wave with its DCW envelope sweeping the formant",
     merge({"osc1Wave": RESSAW}, dcw(1, 1.0, 0.005, 0.7, 0.35, 0.3),
           filt(9000.0), amp(0.005, 0.3, 0.85, 0.3),
           mod(2, MODWHEEL, OSC1DCW, 0.4), {"glideTime": 0.03, "outputGain": -9.0},
           delay(300.0, 0.3, 0.18))),
    ("acid lead 303", None, False,
     "acid lead " + D + " saw through a resonant diode filter, an octave up, glide",
     merge({"osc1Wave": SAW}, dcw(1, 0.9, 0.005, 0.3, 0.7, 0.1),
           filt(900.0, 0.78, DIODE), fenv(30.0, 0.003, 0.25, 0.15, 0.1),
           amp(0.002, 0.25, 0.85, 0.1), {"octave": OCT_UP, "glideTime": 0.07, "legato": 1,
                                         "drive": 5.0, "driveGain": 1.0, "driveMode": DIODE_DRIVE, "outputGain": -6.0})),
    ("cosmo pd", None, False,
     "cosmic pd " + D + " resonant triangle with morph and slow LFO, delayed",
     merge({"osc1Wave": RESTRI, "pdMorphAmount": 0.3}, dcw(1, 0.8, 0.1, 1.2, 0.5, 0.5),
           filt(7000.0), amp(0.02, 0.5, 0.8, 0.5), lfo(0.3, 0.7, TRI),
           mod(2, LFO, PDMORPH, 0.3), mod(3, LFO, PITCH, semis(0.05)),
           {"glideTime": 0.05, "outputGain": -6.0}, delay(450.0, 0.45, 0.25))),
    ("harmonica pd", None, False,
     "reedy harmonica " + D + " pulse wave breath with aftertouch on the DCW",
     merge({"osc1Wave": PULSE}, dcw(1, 0.55, 0.04, 0.3, 0.45, 0.15),
           {"noiseLevel": -44.0}, filt(3000.0, 0.1, STATE), amp(0.03, 0.2, 0.85, 0.15),
           lfo(5.5, 1.0), mod(2, AFTERTOUCH, OSC1DCW, 0.35), mod(3, LFO, PITCH, semis(0.08)),
           {"outputGain": -9.0})),
    ("chip lead", None, False,
     "chip lead " + D + " square with a hard-synced square a fifth up, fast vibrato, bit-crushed",
     merge({"osc1Wave": SQUARE}, osc2(SQUARE, -3.0, 0.0, syncOsc2=1), {"osc2Semitone": 7.0}, dcw(1, 1.0, 0.005, 0.5, 1.0, 0.05), dcw(2, 1.0, 0.005, 0.5, 1.0, 0.05), filt(8000.0),
           amp(0.001, 0.1, 0.8, 0.05), lfo(7.0, 1.0, TRI), mod(2, LFO, PITCH, semis(0.2)),
           {"octave": OCT_UP, "outputGain": -12.0},
           {"crushEnable": 1, "crushBits": 6.0, "crushRateHz": 11025.0, "crushMix": 0.7})),
    ("theremin glide", None, False,
     "theremin " + D + " pure sine with long glide and wide vibrato, legato",
     merge(no_vel(), dcw(1, 0.0, 0.005, 0.5, 0.8, 0.3), filt(6000.0), amp(0.12, 0.4, 1.0, 0.6),
           lfo(5.8, 1.0), mod(2, LFO, PITCH, semis(0.3)),
           {"glideTime": 0.35, "legato": 1, "octave": OCT_UP, "outputGain": -13.0},
           reverb(0.25, 0.6))),
])

category("plucks", "PLUCKS", [
    ("tine ep", None, True,
     "electric piano " + D + " sine tine with a bright DCW strike, tremolo and reverb",
     merge({"osc1Wave": SINEPULSE}, dcw(1, 0.6, 0.001, 0.35, 0.0, 0.3),
           osc2(HALFSINE, -14.0, 4.0), filt(6000.0), amp(0.002, 0.85, 0.0, 0.5),
           lfo(4.5, 0.4), mod(2, LFO, AMP, 0.15), mod(3, VEL, OSC1DCW, 0.3),
           {"outputGain": -8.0}, reverb(0.2, 0.5))),
    ("ring ep metallic", None, False,
     "metallic ep " + D + " ring-modulated sines a fifth apart, short decay",
     merge({"mode": 1, "osc1Wave": HALFSINE}, osc2(SINEPULSE, 0.0, 0.0),
           dcw(1, 0.3, 0.001, 0.4, 0.0, 0.3), filt(7000.0), amp(0.002, 0.9, 0.0, 0.4),
           {"outputGain": -7.0}, {"osc2Semitone": 7.0}, reverb(0.2, 0.5))),
    ("vibraphone", None, False,
     "mallet " + D + " soft halfsine with tremolo, ringing on through a long release and reverb",
     merge({"osc1Wave": HALFSINE}, dcw(1, 0.2, 0.001, 0.2, 0.0, 0.3), filt(5000.0),
           amp(0.002, 1.0, 0.0, 1.2), lfo(5.5, 0.5), mod(2, LFO, AMP, 0.3),
           {"outputGain": -7.0}, reverb(0.25, 0.6))),
    ("harpsichord", None, False,
     "plucked keys " + D + " bright pulse with a fast decay, short and crisp",
     merge({"osc1Wave": PULSE}, dcw(1, 0.9, 0.001, 0.6, 0.2, 0.2), dcw(2, 0.9, 0.001, 0.4, 0.1, 0.2),
           osc2(PULSE, -8.0, 3.0), filt(7000.0, 0.1), amp(0.001, 0.8, 0.0, 0.25),
           {"octave": OCT_UP, "outputGain": -10.0})),
    ("marimba wood", None, False,
     "wooden mallet " + D + " sine body under an octave sinepulse knock with a very short DCW, short decay",
     merge({"osc1Wave": SINEPULSE}, dcw(1, 0.5, 0.001, 0.05, 0.0, 0.05),
           osc2(HALFSINE, -2.0, 0.0), filt(4000.0), amp(0.001, 0.45, 0.0, 0.2), {"outputGain": -11.0})),
    ("kalimba pd", None, False,
     "thumb piano " + D + " resonant trapezoid pluck with a short bright tine",
     merge({"osc1Wave": RESTRAP}, dcw(1, 0.6, 0.001, 0.12, 0.0, 0.1), filt(5000.0),
           amp(0.001, 0.8, 0.0, 0.3), {"octave": OCT_UP, "outputGain": -8.0}, reverb(0.15, 0.4))),
    ("plucked guitar pd", None, False,
     "plucked string " + D + " resonant saw twang with a falling DCW and filter, a little drive",
     merge({"osc1Wave": RESSAW}, dcw(1, 0.85, 0.001, 0.4, 0.0, 0.2), dcw(2, 0.8, 0.001, 0.3, 0.0, 0.2), osc2(SAW, -10.0, 5.0),
           filt(2500.0, 0.15), fenv(20.0, 0.001, 0.35, 0.0, 0.2), amp(0.001, 0.9, 0.0, 0.3),
           {"drive": 3.0, "outputGain": -9.0})),
    ("synth clav", None, False,
     "funky clav " + D + " short pulse pluck through a resonant state filter",
     merge({"osc1Wave": PULSE}, dcw(1, 0.8, 0.001, 0.15, 0.1, 0.05),
           filt(1600.0, 0.5, STATE), fenv(24.0, 0.001, 0.12, 0.0, 0.05),
           amp(0.001, 0.35, 0.0, 0.08), {"osc1Level": 2.0, "outputGain": -6.0})),
    ("low mallet", "mallet_low.xml", False,
     "low mallet " + D + " round sine knock an octave down with sub, short",
     merge({"osc1Wave": HALFSINE}, dcw(1, 0.4, 0.001, 0.08, 0.0, 0.05), sub(-10.0, 2),
           filt(2500.0), amp(0.001, 0.7, 0.0, 0.25), {"octave": OCT_DOWN, "outputGain": -7.0})),
    ("cosmic bell", "bell_cosmic.xml", True,
     "cosmic bell " + D + " ring-modulated resonant waves with a long shimmering tail",
     merge({"mode": 1, "osc1Wave": RESTRI}, osc2(SINEPULSE, 0.0, 7.0),
           dcw(1, 0.7, 0.001, 1.5, 0.0, 1.5), dcw(2, 0.5, 0.001, 1.0, 0.1, 1.5), filt(9000.0), amp(0.001, 0.6, 0.0, 2.5),
           {"outputGain": -9.0}, {"osc2Semitone": 7.0, "osc2Fine": 12.0},
           reverb(0.2, 0.8))),
])

category("textures", "TEXTURES " + D + " PADS", [
    ("pwm sequencer", None, False,
     "pwm motion " + D + " pulse-width LFO under a soft gated swell, echoes for sequences",
     merge({"osc1Wave": PWM, "osc1PulseWidth": 0.4}, filt(2200.0, 0.3),
           fenv(16.0, 0.002, 0.2, 0.1, 0.1), amp(0.15, 0.3, 0.5, 0.2),
           lfo(0.7, 0.8, TRI), mod(2, LFO, OSC1PW, 0.6), {"outputGain": -7.0},
           delay(250.0, 0.4, 0.2))),
    ("tape warble", None, True,
     "lo-fi pad " + D + " drifting saws with a smooth random pitch warble and crushed tape tone",
     merge(osc2(SAW, -2.0, 8.0), {"oscDrift": 0.4, "reeseSpread": 0.4},
           dcw(1, 0.6, 0.4, 1.0, 0.6, 1.0), dcw(2, 0.6, 0.4, 1.0, 0.6, 1.0),
           filt(2200.0, 0.1), amp(0.4, 1.0, 0.9, 1.2), mod(2, SMOOTHRANDOM, PITCH, semis(0.12)),
           lfo(0.4, 0.5), mod(3, LFO, CUTOFF, 0.03), {"outputGain": -11.0},
           {"crushEnable": 1, "crushBits": 10.0, "crushMix": 0.35},
           reverb(0.3))),
    ("horror ringmod", None, False,
     "dissonant " + D + " ring-modulated waves a tritone apart with slow LFO detune",
     merge({"mode": 1, "osc1Wave": RESSAW}, osc2(SAW, 0.0, 0.0), dcw(1, 0.6, 0.5, 1.0, 0.7, 1.0), dcw(2, 0.5, 0.5, 1.0, 0.6, 1.0),
           filt(3000.0, 0.3), amp(0.6, 1.0, 0.9, 2.0), lfo(0.15, 0.8), mod(2, LFO, OSC2DETUNE, 0.5),
           {"outputGain": -7.0}, {"osc2Semitone": 6.0}, reverb(0.35, 0.8))),
    ("pure drone", None, True,
     "pure drone " + D + " sustained sines slowly beating, wide and endless",
     merge(no_vel(), osc2(SAW, -3.0, 3.0), {"reeseBeat": 0.25, "reeseSpread": 0.6, "oscDrift": 0.1},
           dcw(1, 0.2, 2.0, 2.0, 0.2, 3.0), filt(1800.0), amp(1.5, 1.0, 1.0, 3.5),
           lfo(0.08, 0.6), mod(2, LFO, OSC1DCW, 0.2), {"outputGain": -13.0},
           {"stereoMode": 0}, reverb(0.4, 0.85))),  # older form: width comes from the upgrade
    ("scifi dcw morph", None, False,
     "sci-fi sweep " + D + " DCW and morph swept by a slow LFO through the waves",
     merge({"osc1Wave": RESPULSE}, dcw(1, 0.8, 1.0, 2.0, 0.5, 1.5), filt(8000.0, 0.2),
           amp(0.3, 1.0, 0.9, 1.5), lfo(0.2, 1.0, TRI), mod(2, LFO, PDMORPH, 0.5),
           mod(3, LFO, OSC1DCW, 0.3), {"outputGain": -11.0}, delay(500.0, 0.5, 0.25))),
    ("choir pd", None, False,
     "vocal pad " + D + " resonant triangle formants through a phase filter, detuned, slow attack",
     merge({"osc1Wave": RESTRI}, osc2(RESTRI, -1.0, 10.0), {"reeseSpread": 0.5},
           dcw(1, 0.5, 0.5, 1.0, 0.5, 1.0), dcw(2, 0.5, 0.5, 1.0, 0.5, 1.0),
           filt(900.0, 0.7, PHASE), amp(0.5, 1.0, 1.0, 1.5), lfo(4.8, 1.0),
           mod(2, LFO, PITCH, semis(0.06)), {"outputGain": -10.0},
           {"phaseMix": 0.6}, reverb(0.35, 0.75))),
    ("wide stereo drone", None, False,
     "wide drone " + D + " square with a saw an octave up, spread wide with drift, sustained, long release",
     merge(no_vel(), {"osc1Wave": SQUARE}, osc2(SAW, -3.0, 12.0), {"reeseSpread": 0.9, "oscDrift": 0.3},
           dcw(1, 0.5, 1.0, 2.0, 0.5, 2.0), dcw(2, 0.5, 1.0, 2.0, 0.5, 2.0),
           filt(3200.0, 0.15), amp(1.2, 1.0, 1.0, 3.0), {"outputGain": -12.0},
           {"stereoWidth": 1.0, "osc2Semitone": 12.0}, reverb(0.35, 0.8))),
    ("glass crystal", None, False,
     "glassy pad " + D + " resonant trapezoid an octave up with a shimmering tail",
     merge({"osc1Wave": RESTRAP}, osc2(RESTRI, -6.0, 5.0), dcw(1, 0.6, 0.2, 1.5, 0.4, 1.5),
           filt(10000.0), amp(0.15, 1.5, 0.7, 2.0), {"octave": OCT_UP, "outputGain": -9.0},
           reverb(0.35, 0.8), {"delayEnable": 1, "delayTimeMs": 600.0})),
    ("dark atmosphere", None, False,
     "dark pad " + D + " low filtered saws with brown noise and slow filter motion",
     merge(osc2(SAW, -2.0, 9.0), {"reeseSpread": 0.5}, dcw(1, 0.7, 1.0, 2.0, 0.6, 2.0), dcw(2, 0.7, 1.0, 2.0, 0.6, 2.0),
           {"noiseLevel": -34.0}, filt(500.0, 0.3), amp(1.0, 1.5, 1.0, 3.0),
           lfo(0.1, 0.8), mod(2, LFO, CUTOFF, 0.08), {"octave": OCT_DOWN, "outputGain": -11.0},
           {"noiseColour": 2}, reverb(0.4, 0.85))),
    ("sustained acid pad", "sustain_acid_pad.xml", False,
     "acid pad " + D + " sustained resonant diode sweep on a slow LFO",
     merge(osc2(SAW, -3.0, 7.0), dcw(1, 0.8, 0.3, 1.0, 0.8, 1.0), dcw(2, 0.8, 0.3, 1.0, 0.8, 1.0), filt(600.0, 0.7, DIODE),
           amp(0.3, 1.0, 1.0, 1.5), lfo(0.12, 1.0, TRI), mod(2, LFO, CUTOFF, 0.3),
           {"outputGain": -6.0}, reverb(0.3, 0.7))),
    ("vapor phase pad", None, False,
     "vapor pad " + D + " pd pulse and an octave square through a phaser-like phase filter sweep, chorus",
     merge({"osc1Wave": PULSE}, osc2(SQUARE, -4.0, 8.0), {"reeseSpread": 0.6}, dcw(1, 0.6, 0.6, 1.5, 0.5, 1.5), dcw(2, 0.6, 0.6, 1.5, 0.5, 1.5),
           filt(2600.0, 0.6, PHASE), amp(0.6, 1.0, 1.0, 2.0), lfo(0.15, 1.0),
           mod(2, LFO, CUTOFF, 0.2), {"outputGain": -11.0},
           {"phaseStereo": 0.5, "osc2Semitone": 12.0, "modFxEnable": 1}, reverb(0.3))),
    ("ambient glide", None, False,
     "ambient " + D + " slow glide between a glassy sinepulse and a soft detuned halfsine, long reverb",
     merge(osc2(HALFSINE, -2.0, 6.0), {"osc1Wave": SINEPULSE, "reeseSpread": 0.5},
           dcw(1, 0.35, 0.8, 1.5, 0.25, 2.0), filt(2500.0), amp(0.8, 1.0, 1.0, 2.5),
           {"glideTime": 0.6, "legato": 1, "outputGain": -10.0}, reverb(0.35, 0.8))),
    ("dissonant minor", "dissonant_minor_pad.xml", False,
     "tense pad " + D + " minor-third interval between detuned saws, slow swell",
     merge(osc2(SAW, -2.0, 6.0), dcw(1, 0.6, 0.8, 1.5, 0.5, 2.0), dcw(2, 0.6, 0.8, 1.5, 0.5, 2.0),
           filt(1600.0, 0.2), amp(0.9, 1.0, 1.0, 2.5), {"reeseSpread": 0.4, "outputGain": -11.0},
           {"osc2Semitone": 3.0}, reverb(0.35, 0.8))),
])

category("percussion", "PERCUSSION", [
    ("snare pd", None, True,
     "snare " + D + " pitched body with a fast drop under a white noise burst, short",
     merge({"osc1Wave": HALFSINE}, dcw(1, 0.5, 0.001, 0.05, 0.0, 0.05), {"osc1Level": -1.0},
           {"noiseLevel": -3.0}, filt(7000.0, 0.1, STATE), fenv(-12.0, 0.001, 0.15, 0.0, 0.1),
           amp(0.001, 0.18, 0.0, 0.12), mod(2, FILTERENV, PITCH, semis(5)),
           {"octave": OCT_0, "drive": 5.0, "outputGain": -6.0})),
    ("hihat white", None, False,
     "hi-hat " + D + " white noise through a high resonant filter, very short",
     merge({"osc1Level": -60.0, "noiseLevel": 0.0}, filt(12000.0, 0.35, STATE),
           amp(0.001, 0.1, 0.0, 0.05), mod(2, VEL, AMP, 0.6), {"drive": 4.0, "driveGain": 6.0, "outputGain": -6.0})),
    ("pitched perc", None, False,
     "tuned perc " + D + " resonant triangle knock with a pitch drop and short decay",
     merge({"osc1Wave": RESTRI}, dcw(1, 0.7, 0.001, 0.12, 0.25, 0.05), filt(6000.0),
           fenv(0.0, 0.001, 0.06, 0.0, 0.05), amp(0.001, 0.3, 0.0, 0.1),
           mod(2, FILTERENV, PITCH, semis(12)), {"outputGain": -12.0})),
    ("tom drop", None, False,
     "tom " + D + " round sine body with a long pitch fall and short noise attack",
     merge({"osc1Wave": HALFSINE}, dcw(1, 0.2, 0.001, 0.05, 0.0, 0.05), {"noiseLevel": -24.0},
           filt(3000.0), fenv(0.0, 0.001, 0.25, 0.0, 0.1), amp(0.001, 0.6, 0.0, 0.2),
           mod(2, FILTERENV, PITCH, semis(9)),
           {"octave": OCT_DOWN, "outputGain": -11.0}, {"noiseColour": 1})),
])

category("fx", "FX", [
    ("riser tension", None, False,
     "riser " + D + " noise and saw rising over seconds in pitch and cutoff",
     merge(no_vel(), {"noiseLevel": -14.0}, osc2(SAW, -6.0, 20.0), {"reeseSpread": 0.6},
           dcw(1, 0.9, 3.0, 1.0, 1.0, 1.0), dcw(2, 0.9, 3.0, 1.0, 1.0, 1.0),
           filt(300.0, 0.4), fenv(48.0, 4.0, 0.1, 1.0, 1.0), amp(2.0, 1.0, 1.0, 1.0),
           mod(2, FILTERENV, PITCH, semis(12)), mod(3, FILTERENV, LFORATE, 0.4),
           lfo(2.0, 0.3), mod(4, LFO, CUTOFF, 0.05), {"outputGain": -17.0}, reverb(0.3, 0.8))),
    ("down sweep", None, False,
     "down sweep " + D + " saw falling two octaves with a closing filter",
     merge(no_vel(), dcw(1, 0.9, 0.005, 2.0, 0.0, 0.5), filt(6000.0, 0.4),
           fenv(-40.0, 0.005, 1.8, 0.0, 0.5), amp(0.005, 2.0, 0.0, 0.6),
           mod(2, FILTERENV, PITCH, semis(-24)), {"outputGain": -10.0},
           delay(300.0, 0.45, 0.25))),
    ("ringmod clang", None, False,
     "metallic clang " + D + " ring modulation at an odd interval, random detune per hit, ringing decay",
     merge({"mode": 1, "osc1Wave": SQUARE}, osc2(RESTRI, 0.0, 37.0),
           dcw(1, 0.7, 0.001, 0.3, 0.0, 0.3), dcw(2, 0.6, 0.001, 0.5, 0.2, 0.3), filt(8000.0, 0.2), amp(0.001, 1.0, 0.0, 0.6),
           mod(2, NOTERANDOM, OSC2DETUNE, 0.35), {"outputGain": -9.0}, {"osc2Semitone": 11.0}, reverb(0.25, 0.6))),
    ("bass impact", None, True,
     "impact " + D + " huge sub boom with a noise hit, pitch dive and a reverb tail",
     merge(no_vel(), {"osc1Wave": HALFSINE, "osc1Level": -6.0}, dcw(1, 0.3, 0.001, 0.1, 0.0, 0.1),
           sub(-2.0, 1), {"noiseLevel": -12.0}, filt(2500.0), fenv(-30.0, 0.001, 0.5, 0.0, 0.5),
           amp(0.001, 2.5, 0.0, 1.5), mod(2, FILTERENV, PITCH, semis(24)),
           {"octave": OCT_DOWN, "drive": 8.0, "outputGain": -8.0},
           reverb(0.35, 0.8))),
    ("wind atmosphere", "wind_atmos.xml", False,
     "wind " + D + " pink noise through a swept resonant filter, random gusts",
     merge(no_vel(), {"osc1Level": -60.0, "noiseLevel": 0.0}, filt(1400.0, 0.4, STATE),
           amp(1.2, 1.0, 1.0, 2.5), lfo(0.12, 1.0), mod(2, LFO, CUTOFF, 0.25),
           mod(3, SMOOTHRANDOM, CUTOFF, 0.15), mod(4, SMOOTHRANDOM, AMP, 0.3),
           {"driveGain": 12.0, "outputGain": -6.0}, {"noiseColour": 1}, reverb(0.3, 0.8))),
    ("glitch chaos", None, False,
     "glitch " + D + " s&h LFO on pitch and filter with random per-note DCW, bit-crushed",
     merge({"osc1Wave": RESPULSE}, dcw(1, 0.8, 0.001, 0.2, 0.4, 0.1), filt(3000.0, 0.5, DIODE),
           lfo(lfo_sync_rate(8), 1.0, SAMPLE_HOLD, sync=1), mod(2, LFO, PITCH, semis(6)),
           mod(3, LFO, CUTOFF, 0.3), mod(4, NOTERANDOM, OSC1DCW, 0.5), amp(0.001, 0.2, 0.6, 0.1),
           {"outputGain": -11.0},
           {"crushEnable": 1, "crushBits": 6.0, "crushRateHz": 8000.0, "crushJitter": 0.4, "crushMix": 0.8})),
    ("laser zap", None, False,
     "laser " + D + " fast pitch dive on a hard-synced saw through a resonant filter, very short",
     merge({"osc1Wave": SQUARE, "osc1Level": -60.0}, osc2(SAW, 0.0, 0.0, syncOsc2=1), {"osc2Semitone": 5.0}, dcw(2, 0.9, 0.001, 0.2, 0.3, 0.05), dcw(1, 0.9, 0.001, 0.15, 0.0, 0.05), filt(5000.0, 0.5),
           fenv(0.0, 0.001, 0.18, 0.0, 0.05), amp(0.001, 0.25, 0.0, 0.08),
           mod(2, FILTERENV, PITCH, semis(36)), mod(3, FILTERENV, OSC2DETUNE, 1.0), {"octave": OCT_UP, "outputGain": -11.0},
           delay(180.0, 0.35, 0.2))),
    ("whoosh transition", None, False,
     "whoosh " + D + " noise swell with a filter sweep up and down, wide stereo",
     merge(no_vel(), {"osc1Level": -60.0, "noiseLevel": 0.0}, filt(400.0, 0.45, STATE),
           fenv(40.0, 1.2, 1.5, 0.0, 1.0), amp(1.0, 1.5, 0.0, 1.0),
           lfo(0.5, 0.5), mod(2, LFO, CUTOFF, 0.06), {"driveGain": 12.0, "outputGain": -6.0},
           {"stereoMode": 0}, reverb(0.35, 0.8))),  # older form: width comes from the upgrade
])


# --- Writing ---------------------------------------------------------------------------
def format_value(v):
    if isinstance(v, bool):
        v = int(v)
    v = float(v)
    if v == int(v) and abs(v) < 1e15:
        return "%.1f" % v
    return repr(v)


def file_name_for(display_name, explicit):
    return explicit if explicit else display_name.replace(" ", "_") + ".xml"


def preset_xml(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<PARAMS>"]
    for pid, value in values:
        lines.append('  <PARAM id="%s" value="%s"/>' % (pid, format_value(value)))
    lines.append("</PARAMS>")
    return "\n".join(lines) + "\n"


def init_clean_values():
    """The initial preset: every original parameter at its default, with the three
    values the first release shipped (its osc 2 level sits below today's range and is
    limited to -60 when applied)."""
    values = [(pid, DEFAULTS[pid]) for pid in ORIGINAL_SET]
    shipped = {"ampRelease": 0.18, "mod1Amount": 0.4, "osc2Level": -90.0}
    return [(pid, shipped.get(pid, v)) for pid, v in values]


def preset_values(name, changes):
    unknown = [k for k in changes if k not in RANGES]
    assert not unknown, "%s: unknown ids %s" % (name, unknown)
    for k, v in changes.items():
        lo, hi = RANGES[k]
        assert lo <= v <= hi, "%s: %s = %s outside %s .. %s" % (name, k, v, lo, hi)
    values = [(pid, changes.get(pid, DEFAULTS[pid])) for pid in ORIGINAL_SET]
    # Later and retired parameters follow in table order, as the old writer appended them.
    later = [pid for pid in DEFAULTS if pid not in ORIGINAL_SET and pid in changes]
    later += [pid for pid in RETIRED if pid in changes]
    values += [(pid, changes[pid]) for pid in later]
    assert 76 <= len(values) <= 81, "%s: %d parameters" % (name, len(values))
    return values


def xml_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def manifest_xml():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", '<presetManifest version="1">']
    for cid, cname, presets in CATEGORIES:
        lines.append('  <category id="%s" name="%s" displayCount="%d">'
                     % (cid, xml_escape(cname), len(presets)))
        for name, explicit, flagship, description, _ in presets:
            lines.append('    <preset xml="%s" displayName="%s" flagship="%s">'
                         % (file_name_for(name, explicit), xml_escape(name), "true" if flagship else "false"))
            lines.append("      <description>%s</description>" % xml_escape(description))
            lines.append("    </preset>")
        lines.append("  </category>")
    lines.append("</presetManifest>")
    return "\n".join(lines) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    os.makedirs(PRESET_DIR, exist_ok=True)
    names = []
    for _, _, presets in CATEGORIES:
        for name, explicit, _, description, changes in presets:
            assert (" " + MIDDLE_DOT + " ") in description, name
            file_name = file_name_for(name, explicit)
            names.append(file_name)
            values = init_clean_values() if changes is None else preset_values(name, changes)
            write(os.path.join(PRESET_DIR, file_name), preset_xml(values))
    assert len(names) == 68 and len(set(names)) == 68
    write(os.path.join(PRESET_DIR, "manifest.xml"), manifest_xml())
    print("wrote %d presets and manifest.xml to %s" % (len(names), PRESET_DIR))


if __name__ == "__main__":
    main()
