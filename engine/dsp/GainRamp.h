#pragma once

/** A gain that the voice sets once per stretch (or per piece of one) and that moves to each new
    value in a straight line over the next stretch processed, instead of stepping at its first
    sample: a gain that follows the motion curve would otherwise buzz at the block rate. */
class GainRamp
{
public:
    /** The gain over one stretch: sample k (from 0) takes start + step * (k + 1). */
    struct Line
    {
        float start, step;

        float at (int k) const noexcept { return start + step * (float) (k + 1); }
    };

    GainRamp() = default;
    explicit GainRamp (float value) noexcept : from (value), to (value) {}

    /** Takes a value at once (a new gesture starts at its own value, not from an older one). */
    void jumpTo (float value) noexcept { from = to = value; }

    /** Sets the value that the last sample of the next stretch processed reaches. */
    void rampTo (float value) noexcept { to = value; }

    /** The line over a stretch of numSamples from the value reached last; the stretch then
        ends at the new value. While the gain stands still the step is 0 and every sample
        takes the value itself. */
    Line next (int numSamples) noexcept
    {
        if (numSamples <= 0)
            return { from, 0.0f };

        const Line line { from, (to - from) / (float) numSamples };
        from = to;
        return line;
    }

    /** The value the gain moves to (or stands at). */
    float getTarget() const noexcept { return to; }

private:
    float from = 1.0f, to = 1.0f;
};
