#pragma once

/** The IDs of the eleven parameters that belong to no gesture (the other 60 are in the table
    of gesture/GestureRecord.h). The parameter layout lists them with their names and ranges. */
namespace global_parameters
{
    inline constexpr const char* enabled = "global.enabled";
    inline constexpr const char* dryWet = "global.dryWet";
    inline constexpr const char* outputGain = "global.outputGain";
    inline constexpr const char* triggerMode = "global.triggerMode";
    inline constexpr const char* gestureLength = "global.gestureLength";
    inline constexpr const char* quantize = "global.quantize";
    inline constexpr const char* latch = "global.latch";
    inline constexpr const char* limiter = "global.limiter";

    /** "Gesture Trigger": named in the stutter family, yet it belongs to no gesture. */
    inline constexpr const char* gestureTrigger = "stutter.trigger";

    /** "Repeat Div": named in the macro family, yet it belongs to no gesture. */
    inline constexpr const char* repeatDiv = "macro.repeatDiv";

    /** "Clock BPM": the tempo of the processor's own clock. */
    inline constexpr const char* clockBpm = "clock.bpm";
}
