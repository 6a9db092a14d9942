#include "midi/MidiLearn.h"

namespace midi_learn
{
    const char* const learnableParameterIds[numLearnableParameters] = { "macro.repeat", "macro.movement",
                                                                        "macro.space",  "macro.destroy",
                                                                        "ringmod.freq", "pitch.semitones",
                                                                        "delay.mix",    "filter.cutoff" };

    const char* const learnTargetNames[numMappedTargets] = { "REPEAT",    "MOVEMENT", "SPACE",     "DESTROY",
                                                             "RING FREQ", "PITCH",    "DELAY D-W", "FILTER CUT",
                                                             "BANK 1",    "BANK 2",   "BANK 3",    "BANK 4" };
}
