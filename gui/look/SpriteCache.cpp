/*
 * Makes pre-scaled copies of sprite images with an area-weighted filter and caches them by drawn
 * size and sub-pixel position. drawImage and drawNineSlice turn the target into a Placement in
 * sixteenths of a physical pixel. find then looks the copy up by source image, phase, size and
 * insets; on a miss it builds the copy through resample or renderNineSlice, first dropping the
 * least recently used entry when full. blit draws the copy at a whole physical pixel. FloatCanvas
 * sums premultiplied channels in floats, so nine-slice cells meeting at a fractional edge add up
 * without a seam.
 */
#include "SpriteCache.h"

#include <algorithm>
#include <cmath>

namespace
{
    /** Positions are kept in sixteenths of a pixel: finer than anything visible, coarse
        enough that a control drawn at the same place twice finds its copy again. */
    constexpr int subpixels = 16;

    int roundToSubpixels (float pixels) noexcept
    {
        // Rounds half up, also below zero: 2.53 px gives 40.98, floored to 40; -0.03125 px gives
        // -0.5 + 0.5 = 0.
        return (int) std::floor (pixels * (float) subpixels + 0.5f);
    }

    int floorDiv (int value, int divisor) noexcept
    {
        // Rounds toward minus infinity, so a phase taken against it stays in [0, 16): floorDiv(-3,
        // 16) is -1, where plain division gives 0.
        return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
    }

    /** The source pixels behind each output pixel along one axis: output pixel
        firstOut + i takes count[i] source pixels from first[i] on, weighted by
        weights[offset[i] + k]. The weights of a pixel sum to the part of it covered. */
    struct AxisWeights
    {
        int firstOut = 0;
        // One entry per output pixel from firstOut on; first holds absolute source indices, with
        // sourceStart already added.
        std::vector<int> first, count, offset;
        std::vector<float> weights;
    };

    /** Source pixels [sourceStart, sourceStart + sourceSize) stretched over the output span
        [destStart, destStart + destSize), clipped to output pixels [0, outSize). */
    AxisWeights makeAxisWeights (int sourceStart, int sourceSize, double destStart, double destSize, int outSize)
    {
        AxisWeights axis;
        const double destEnd = destStart + destSize;
        axis.firstOut = juce::jmax (0, (int) std::floor (destStart));
        // The output range is clipped to the canvas, so pixels outside [0, outSize) get no entry
        // and are never written.
        const int endOut = juce::jmin (outSize, (int) std::ceil (destEnd));
        // Source pixels per output pixel: a 256-px source drawn over 25.6 px gives step 10,
        // shrinking; drawn over 512 px it gives 0.5, enlarging.
        const double step = (double) sourceSize / destSize;

        for (int i = axis.firstOut; i < endOut; ++i)
        {
            const double a = juce::jmax ((double) i, destStart);
            const double b = juce::jmin ((double) i + 1.0, destEnd);
            // The part of output pixel i inside dest: with dest from 2.25 to 5.75, pixel 2 gets
            // 0.75, pixels 3 and 4 get 1 and pixel 5 gets 0.75.
            const double coverage = juce::jmax (0.0, b - a);

            axis.offset.push_back ((int) axis.weights.size());

            if (step >= 1.0)
            {
                // Shrinking: every source pixel under [a, b) counts by the length it covers.
                const double lo = (a - destStart) * step;
                // Dividing each overlap by step makes a fully covered output pixel's weights sum
                // to 1: with step 10, ten source pixels weigh 0.1 each.
                const double hi = juce::jmin ((double) sourceSize, (b - destStart) * step);
                const int first = juce::jlimit (0, sourceSize - 1, (int) std::floor (lo));
                // last is kept at or after first, so even a sliver of coverage reads one source
                // pixel.
                const int last = juce::jlimit (first, sourceSize - 1, (int) std::ceil (hi) - 1);

                for (int j = first; j <= last; ++j)
                    axis.weights.push_back ((float) (juce::jmax (0.0, juce::jmin (hi, j + 1.0) - juce::jmax (lo, (double) j)) / step));

                axis.first.push_back (sourceStart + first);
                axis.count.push_back (last - first + 1);
            }
            else
            {
                // Enlarging: the two source pixels nearest to the middle of [a, b), blended.
                const double centre = juce::jlimit (0.0, (double) (sourceSize - 1),
                                                    ((a + b) / 2.0 - destStart) * step - 0.5);
                const int first = (int) centre;
                const double fraction = centre - first;

                axis.first.push_back (sourceStart + first);

                // At the last source pixel, or when the centre falls exactly on a pixel, a single
                // weight is used.
                if (first + 1 < sourceSize && fraction > 0.0)
                {
                    axis.weights.push_back ((float) ((1.0 - fraction) * coverage));
                    axis.weights.push_back ((float) (fraction * coverage));
                    axis.count.push_back (2);
                }
                else
                {
                    axis.weights.push_back ((float) coverage);
                    axis.count.push_back (1);
                }
            }
        }

        return axis;
    }

    /** Premultiplied ARGB in floats, summed over the cells drawn into it. */
    struct FloatCanvas
    {
        // Four floats per pixel, in the order alpha, red, green, blue, all starting at zero.
        FloatCanvas (int w, int h) : width (w), height (h), pixels ((size_t) w * (size_t) h * 4, 0.0f) {}

        /** Adds the area of the source stretched over dest. */
        void add (const juce::Image::BitmapData& source, juce::Rectangle<int> sourceArea, juce::Rectangle<float> dest)
        {
            // Skips empty cells, as a zero inset or an inset of half the source makes some
            // nine-slice cells zero-sized.
            if (sourceArea.isEmpty() || dest.getWidth() <= 0.0f || dest.getHeight() <= 0.0f)
                return;

            const auto across = makeAxisWeights (sourceArea.getX(), sourceArea.getWidth(),
                                                 dest.getX(), dest.getWidth(), width);
            const auto down = makeAxisWeights (sourceArea.getY(), sourceArea.getHeight(),
                                               dest.getY(), dest.getHeight(), height);
            const auto columns = across.first.size();

            // Pass 1: the source rows this cell reads, resampled across.
            const int rowStart = sourceArea.getY();
            const auto rowFloats = columns * 4;
            // The filter is separable: pass 1 holds every source row of the area resampled to the
            // output columns, and pass 2 combines those rows downwards.
            std::vector<float> rows ((size_t) sourceArea.getHeight() * rowFloats);

            for (int y = 0; y < sourceArea.getHeight(); ++y)
            {
                auto* out = rows.data() + (size_t) y * rowFloats;

                for (size_t x = 0; x < columns; ++x, out += 4)
                {
                    const float* w = across.weights.data() + across.offset[x];

                    for (int k = 0; k < across.count[x]; ++k)
                    {
                        // Reading the pixel as PixelARGB relies on the callers converting the
                        // source to ARGB first; the channels stay premultiplied.
                        const auto* p = reinterpret_cast<const juce::PixelARGB*> (source.getPixelPointer (across.first[x] + k, rowStart + y));
                        out[0] += w[k] * (float) p->getAlpha();
                        out[1] += w[k] * (float) p->getRed();
                        out[2] += w[k] * (float) p->getGreen();
                        out[3] += w[k] * (float) p->getBlue();
                    }
                }
            }

            // Pass 2: down, added into the canvas.
            for (size_t y = 0; y < down.first.size(); ++y)
            {
                const float* w = down.weights.data() + down.offset[y];
                // Points at output row firstOut + y, column across.firstOut; the clipping in
                // makeAxisWeights keeps the columns inside the canvas width.
                auto* out = pixels.data() + ((size_t) (down.firstOut + (int) y) * (size_t) width + (size_t) across.firstOut) * 4;

                for (int k = 0; k < down.count[y]; ++k)
                {
                    // down.first holds absolute source rows, so rowStart is subtracted to index
                    // into the rows buffer.
                    const float* in = rows.data() + (size_t) (down.first[y] - rowStart + k) * rowFloats;

                    for (size_t i = 0; i < rowFloats; ++i)
                        out[i] += w[k] * in[i];
                }
            }
        }

        juce::Image toImage() const
        {
            juce::Image result (juce::Image::ARGB, width, height, true);
            const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
            const float* in = pixels.data();

            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x, in += 4)
                {
                    // Premultiplied: no colour channel may exceed the alpha.
                    const auto alpha = toByte (in[0]);
                    reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))
                        ->setARGB (alpha, juce::jmin (alpha, toByte (in[1])), juce::jmin (alpha, toByte (in[2])),
                                   juce::jmin (alpha, toByte (in[3])));
                }
            }

            return result;
        }

        static juce::uint8 toByte (float value) noexcept
        {
            // Rounds and clamps, since summed float weights can overshoot 255 or fall slightly
            // below zero.
            return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value));
        }

        int width, height;
        std::vector<float> pixels;
    };

    juce::Rectangle<int> imageSizeFor (juce::Rectangle<float> dest) noexcept
    {
        // The image starts at 0,0 so that the sub-pixel offset of dest is part of the copy: dest
        // at x 0.25, 10 wide, gives an image 11 px wide.
        return { 0, 0, (int) std::ceil (dest.getRight()), (int) std::ceil (dest.getBottom()) };
    }

    bool isDrawable (const juce::Image& source, juce::Rectangle<float> dest) noexcept
    {
        // A negative origin is rejected; place always gives phases from 0 to 15, so copies built
        // through find pass this check.
        return source.isValid() && dest.getX() >= 0.0f && dest.getY() >= 0.0f
            && dest.getWidth() > 0.0f && dest.getHeight() > 0.0f;
    }
}

//==============================================================================
SpriteCache::SpriteCache()
{
    // find never lets the size exceed maxEntries, so push_back never reallocates.
    entries.reserve (maxEntries);
}

juce::Image SpriteCache::resample (const juce::Image& source, juce::Rectangle<int> sourceArea,
                                   juce::Rectangle<float> dest)
{
    // Clips the requested area to the image, so an area reaching past it reads only existing
    // pixels.
    sourceArea = sourceArea.getIntersection (source.getBounds());

    if (! isDrawable (source, dest) || sourceArea.isEmpty())
        return {};

    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
    const auto size = imageSizeFor (dest);

    FloatCanvas canvas (size.getWidth(), size.getHeight());
    canvas.add (in, sourceArea, dest);
    return canvas.toImage();
}

juce::Image SpriteCache::renderNineSlice (const juce::Image& source, juce::Rectangle<float> dest,
                                          int sourceInset, float destInset)
{
    if (! isDrawable (source, dest))
        return {};

    const int w = source.getWidth();
    const int h = source.getHeight();
    // Both insets are clamped to half of their own side: a 64-px source with sourceInset 40 is cut
    // at 32, leaving an empty middle cell that add skips.
    const int t = juce::jlimit (0, juce::jmin (w / 2, h / 2), sourceInset);
    const float d = juce::jlimit (0.0f, juce::jmin (dest.getWidth(), dest.getHeight()) / 2.0f, destInset);

    const int sourceX[] { 0, t, w - t, w };
    const int sourceY[] { 0, t, h - t, h };
    // The cells use these same float edges on both sides of each cut, so the coverage of a shared
    // pixel is split exactly between them.
    const float destX[] { dest.getX(), dest.getX() + d, dest.getRight() - d, dest.getRight() };
    const float destY[] { dest.getY(), dest.getY() + d, dest.getBottom() - d, dest.getBottom() };

    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
    const auto size = imageSizeFor (dest);

    // The cells tile dest exactly; each adds its share of the pixels it partly covers.
    FloatCanvas canvas (size.getWidth(), size.getHeight());

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            canvas.add (in,
                        { sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column], sourceY[row + 1] - sourceY[row] },
                        { destX[column], destY[row], destX[column + 1] - destX[column], destY[row + 1] - destY[row] });

    return canvas.toImage();
}

//==============================================================================
void SpriteCache::drawImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target,
                             juce::RectanglePlacement placement)
{
    if (! image.isValid() || target.isEmpty())
        return;

    // The ratio of physical to logical pixels, for example 2 on a high-density display; copies are
    // made at this resolution.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The placement fits the image's aspect into the target first, and the placed rectangle is
    // then turned into physical sub-pixels.
    const auto p = place (placement.appliedTo (image.getBounds().toFloat(), target), scale);

    // A target that rounds to zero sixteenths is not drawn at all.
    if (p.width > 0 && p.height > 0)
        blit (g, find (image, p, notNineSlice, 0), p, scale);
}

void SpriteCache::drawNineSlice (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> dest,
                                 int sourceInset, float destInset)
{
    if (! image.isValid() || dest.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto p = place (dest, scale);
    // The inset is clamped in logical pixels, then scaled to physical sixteenths, which is the
    // unit the cache key stores.
    const auto inset = juce::jmax (0.0f, juce::jmin (destInset, dest.getWidth() / 2.0f, dest.getHeight() / 2.0f));

    if (p.width > 0 && p.height > 0)
        blit (g, find (image, p, juce::jmax (0, sourceInset), roundToSubpixels (inset * scale)), p, scale);
}

void SpriteCache::forget (const juce::Image& source)
{
    // Image equality compares the shared pixel data, so every copy of this source is removed
    // whatever its size or inset.
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&source] (const Entry& e) { return e.source == source; }),
                   entries.end());
}

//==============================================================================
juce::Rectangle<float> SpriteCache::Placement::inCopy() const noexcept
{
    // Back to pixels inside the copy: phase 8 and width 200 give x 0.5 and width 12.5.
    return { (float) phaseX / subpixels, (float) phaseY / subpixels, (float) width / subpixels, (float) height / subpixels };
}

SpriteCache::Placement SpriteCache::place (juce::Rectangle<float> target, float scale) noexcept
{
    // Each edge is rounded on its own rather than the size, so two targets sharing an edge round
    // it the same way. Example: x 10.3 at scale 1.5 gives 247 sixteenths, origin 15 and phase 7.
    const int left = roundToSubpixels (target.getX() * scale);
    const int top = roundToSubpixels (target.getY() * scale);
    const int right = roundToSubpixels (target.getRight() * scale);
    const int bottom = roundToSubpixels (target.getBottom() * scale);

    Placement p;
    p.originX = floorDiv (left, subpixels);
    p.originY = floorDiv (top, subpixels);
    p.phaseX = left - p.originX * subpixels;
    p.phaseY = top - p.originY * subpixels;
    p.width = right - left;
    p.height = bottom - top;
    return p;
}

const juce::Image& SpriteCache::find (const juce::Image& source, const Placement& p, int sourceInset, int destInset)
{
    // Counts every lookup, hits included; lastUse stores this counter, so the smallest value marks
    // the least recently drawn copy.
    ++useCounter;

    for (auto& e : entries)
    {
        // The origin is not part of the key, so one copy serves the same size and phase at any
        // whole-pixel position.
        if (e.source == source && e.phaseX == p.phaseX && e.phaseY == p.phaseY && e.width == p.width
            && e.height == p.height && e.sourceInset == sourceInset && e.destInset == destInset)
        {
            e.lastUse = useCounter;
            return e.copy;
        }
    }

    // Evicts before adding, so the vector never grows past maxEntries.
    if (entries.size() >= maxEntries)
        entries.erase (std::min_element (entries.begin(), entries.end(),
                                         [] (const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; }));

    // notNineSlice chooses a plain scaled copy of the whole source; otherwise the nine-slice
    // inset, stored in sixteenths, is turned back into pixels.
    auto copy = sourceInset == notNineSlice
                  ? resample (source, source.getBounds(), p.inCopy())
                  : renderNineSlice (source, p.inCopy(), sourceInset, (float) destInset / subpixels);

    entries.push_back ({ source, p.phaseX, p.phaseY, p.width, p.height, sourceInset, destInset, std::move (copy), useCounter });
    // The reference stays valid only until the next find, because erasing or adding entries moves
    // the elements.
    return entries.back().copy;
}

void SpriteCache::blit (juce::Graphics& g, const juce::Image& copy, const Placement& p, float scale)
{
    // The copy is made for physical pixels: with the context's scale undone, the renderer
    // sees a whole-pixel translation and copies the pixels without resampling. Low quality
    // makes it round a translation that is not quite whole instead of blending neighbours.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The origin is in physical pixels; scaling by 1 / scale cancels the context's scale, so the
    // copy lands on a whole physical pixel.
    g.drawImageTransformed (copy, juce::AffineTransform::translation ((float) p.originX, (float) p.originY)
                                      .scaled (1.0f / scale));
}
