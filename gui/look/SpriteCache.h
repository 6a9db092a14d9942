#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/** Pre-scaled copies of the look-and-feel's sprite images, one per drawn size.

    JUCE's software renderer scales an image with a 2 x 2 average per destination pixel:
    shrunk to a tenth, a 256-px sprite aliases, and the work is repeated at every paint.
    Here each sprite is resampled once per drawn size with an area-averaging filter, its
    position inside the first pixel included, and then copied to the screen pixel for
    pixel. A copy is rebuilt only when the drawn size or position within a pixel changes,
    or when its source image is replaced (a new tint).

    Message thread only. */
class SpriteCache
{
public:
    SpriteCache();

    //==============================================================================
    /** The area of the source stretched over the rectangle dest (in pixels, fractional
        edges allowed) of a new, otherwise transparent ARGB image of ceil (dest.right) x
        ceil (dest.bottom) pixels. Each pixel holds the mean of the source under the part
        of it that dest covers, weighted by area (enlarging: the two nearest source pixels
        blended linearly), times that part: edges are anti-aliased. An invalid source or an
        empty area gives a null image. */
    static juce::Image resample (const juce::Image& source, juce::Rectangle<int> sourceArea,
                                 juce::Rectangle<float> dest);

    /** The source as a nine-slice face over dest, in an image as resample makes: cut into
        3 x 3 cells at sourceInset pixels from its edges (at most half its size), with
        corners of destInset pixels (at most half of dest), edges and middle stretched.
        Neighbouring cells share their edge pixels exactly, so no seam shows. */
    static juce::Image renderNineSlice (const juce::Image& source, juce::Rectangle<float> dest,
                                        int sourceInset, float destInset);

    //==============================================================================
    /** Draws the image into the target as Graphics::drawImage does (the placement fits it
        into the target), with opacity 1, from a copy made for the physical pixels it takes. */
    void drawImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target,
                    juce::RectanglePlacement placement);

    /** Draws the image as a nine-slice face (renderNineSlice) into dest, likewise. */
    void drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                        int sourceInset, float destInset);

    /** Drops every copy made from this source (before the source is replaced). */
    void forget (const juce::Image& source);

    /** Number of copies held. */
    int size() const noexcept { return (int) entries.size(); }

private:
    /** A drawn rectangle in sixteenths of a physical pixel: where the copy goes (a whole
        pixel), where the rectangle starts inside it, and its size. */
    struct Placement
    {
        int originX, originY;
        int phaseX, phaseY, width, height;

        juce::Rectangle<float> inCopy() const noexcept;
    };

    struct Entry
    {
        juce::Image source; // held, so its pixel data cannot be freed and reused while cached
        int phaseX, phaseY, width, height, sourceInset, destInset;
        juce::Image copy;
        std::uint64_t lastUse;
    };

    static Placement place (juce::Rectangle<float> target, float scale) noexcept;

    const juce::Image& find (const juce::Image& source, const Placement& p, int sourceInset, int destInset);

    static void blit (juce::Graphics& g, const juce::Image& copy, const Placement& p, float scale);

    /** Enough for every sprite of the editor at one or two window sizes; the least
        recently drawn copy goes first. */
    static constexpr size_t maxEntries = 160;

    /** Marks a plain scaled copy in Entry::sourceInset (a nine-slice inset is never negative). */
    static constexpr int notNineSlice = -1;

    std::vector<Entry> entries;
    std::uint64_t useCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpriteCache)
};
