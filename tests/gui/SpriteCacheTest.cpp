#include "EditorTestSupport.h"

#include "look/SpriteCache.h"

using namespace editor_testing;

namespace
{
    /** An opaque left half and a transparent right half: flips and offsets move its centroid. */
    juce::Image leftHalfOpaque (int width, int height)
    {
        auto image = makeImage (width, height);
        image.clear ({ 0, 0, width / 2, height }, juce::Colours::white);
        return image;
    }

    /** 1-px vertical stripes, black and white. */
    juce::Image stripes (int width, int height)
    {
        auto image = makeImage (width, height);
        for (int x = 0; x < width; x += 2)
            image.clear ({ x, 0, 1, height }, juce::Colours::white);
        for (int x = 1; x < width; x += 2)
            image.clear ({ x, 0, 1, height }, juce::Colours::black);
        return image;
    }

    /** A smooth opaque picture: colour gradients across and down. */
    juce::Image smoothPicture (int width, int height)
    {
        return paintWith (width, height, [width, height] (juce::Graphics& g)
        {
            g.setGradientFill ({ juce::Colours::orange, 0.0f, 0.0f, juce::Colours::darkblue, (float) width, (float) height, false });
            g.fillAll();
        });
    }

    /** Total alpha (in pixels' worth) and its centroid, in pixel coordinates. */
    struct AlphaMoments
    {
        double sum = 0.0, x = 0.0, y = 0.0;
    };

    AlphaMoments alphaMoments (const juce::Image& image)
    {
        AlphaMoments m;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt (x, y).getAlpha() / 255.0;
                m.sum += a;
                m.x += a * (x + 0.5);
                m.y += a * (y + 0.5);
            }
        }
        m.x /= m.sum;
        m.y /= m.sum;
        return m;
    }

    /** The largest difference of any channel between two images within the area. */
    int maxChannelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int worst = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = a.getPixelAt (x, y).getARGB();
                const auto q = b.getPixelAt (x, y).getARGB();
                for (int shift = 0; shift < 32; shift += 8)
                    worst = std::max (worst, std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)));
            }
        }
        return worst;
    }
}

// Shrunk to a tenth, enlarged, or placed between pixels: the drawn sprite covers the target
// area exactly and sits where the target is.
TEST (SpriteCache, ResampleCoversTheTargetAndKeepsTheSpriteInPlace)
{
    const auto source = leftHalfOpaque (54, 34);
    const juce::Rectangle<float> targets[] {
        { 0.0f, 0.0f, 27.0f, 17.0f },     // half size, whole pixels
        { 3.5f, 2.25f, 27.0f, 17.0f },    // half size between pixels (a switch beside an LED)
        { 0.3f, 0.7f, 5.4f, 3.4f },       // a tenth
        { 1.1f, 0.3f, 90.6f, 61.7f },     // enlarged
        { 0.0625f, 4.0f, 13.83f, 34.0f }, // aspect changed (a fader cap)
    };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.toString());
        const auto drawn = SpriteCache::resample (source, source.getBounds(), target);
        ASSERT_TRUE (drawn.isValid());
        EXPECT_EQ (drawn.getWidth(), (int) std::ceil (target.getRight()));
        EXPECT_EQ (drawn.getHeight(), (int) std::ceil (target.getBottom()));

        const auto m = alphaMoments (drawn);
        EXPECT_NEAR (m.sum, target.getWidth() * target.getHeight() / 2.0, 0.01 * m.sum);
        // (Partly covered edge pixels count at their centres: a few hundredths off.)
        EXPECT_NEAR (m.x, target.getX() + target.getWidth() / 4.0, 0.05);
        EXPECT_NEAR (m.y, target.getCentreY(), 0.05);
    }

    EXPECT_FALSE (SpriteCache::resample ({}, { 0, 0, 4, 4 }, { 0.0f, 0.0f, 2.0f, 2.0f }).isValid());
    EXPECT_FALSE (SpriteCache::resample (source, {}, { 0.0f, 0.0f, 2.0f, 2.0f }).isValid());
    EXPECT_FALSE (SpriteCache::resample (source, source.getBounds(), { 0.0f, 0.0f, 0.0f, 2.0f }).isValid());
}

// The renderer's own 2 x 2 average picks single stripes out of a fine pattern when it
// shrinks it; the copies average everything under each pixel.
TEST (SpriteCache, ShrinkingAveragesFinePatternsInsteadOfAliasing)
{
    const auto source = stripes (100, 6);

    for (const float width : { 10.0f, 7.0f, 13.3f })
    {
        SCOPED_TRACE (width);
        const auto drawn = SpriteCache::resample (source, source.getBounds(), { 0.0f, 0.0f, width, 3.0f });

        for (int x = 0; x < (int) width; ++x)
            EXPECT_NEAR (drawn.getPixelAt (x, 1).getRed(), 127.5, 12.0) << "pixel " << x;
    }
}

TEST (SpriteCache, NineSliceKeepsTheCornersAndLeavesNoSeams)
{
    // Every pixel distinct: the corners must come out pixel for pixel.
    auto source = makeImage (64, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 4), (juce::uint8) (y * 6), (juce::uint8) 90));

    const auto face = SpriteCache::renderNineSlice (source, { 0.0f, 0.0f, 100.0f, 60.0f }, 28, 20.0f);
    ASSERT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 100, 60));

    // The inset is limited to half the source height: 20, so corners of 20 are copied 1:1.
    for (int y = 0; y < 20; y += 3)
    {
        for (int x = 0; x < 20; x += 3)
        {
            EXPECT_TRUE (pixelIs (face, x, y, source.getPixelAt (x, y), 0));
            EXPECT_TRUE (pixelIs (face, 80 + x, 40 + y, source.getPixelAt (44 + x, 20 + y), 0));
        }
    }

    // A solid source gives a solid face, whatever fractions the cell edges fall on.
    const auto solid = paintWith (256, 96, [] (juce::Graphics& g) { g.fillAll (juce::Colours::white); });
    const juce::Rectangle<float> dests[] { { 0.3f, 0.6f, 47.7f, 23.2f }, { 0.0f, 0.0f, 98.0f, 38.0f },
                                           { 0.55f, 0.1f, 20.9f, 9.3f }, { 2.0f, 1.5f, 31.25f, 44.4f } };
    for (const auto& dest : dests)
    {
        SCOPED_TRACE (dest.toString());
        const auto solidFace = SpriteCache::renderNineSlice (solid, dest, 28, 14.0f);
        const auto inside = dest.getSmallestIntegerContainer().reduced (1);
        EXPECT_EQ (countPixels (solidFace, inside, [] (juce::Colour c) { return c.getAlpha() < 255; }), 0);
        EXPECT_NEAR (alphaMoments (solidFace).sum, dest.getWidth() * dest.getHeight(), 0.01 * dest.getWidth() * dest.getHeight());
    }
}

// The copy drawn from the cache is the one a cold cache makes, and both match the picture
// resampled directly for that spot, also under a scaled context.
TEST (SpriteCache, CachedDrawingMatchesAnUncachedResample)
{
    const auto source = smoothPicture (120, 80);
    const juce::Rectangle<float> target (3.3f, 5.7f, 21.4f, 13.2f);
    SpriteCache cache;

    const auto draw = [&] (SpriteCache& c, float scale)
    {
        return paintWith (juce::roundToInt (40 * scale), juce::roundToInt (30 * scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            c.drawImage (g, source, target, juce::RectanglePlacement::stretchToFit);
        });
    };

    for (const float scale : { 1.0f, 1.37f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto cold = draw (cache, scale);
        const auto warm = draw (cache, scale);
        EXPECT_TRUE (imagesEqual (cold, warm));

        SpriteCache fresh;
        EXPECT_TRUE (imagesEqual (warm, draw (fresh, scale)));

        const auto physical = target * scale;
        auto direct = makeImage (cold.getWidth(), cold.getHeight());
        juce::Graphics (direct).drawImageAt (SpriteCache::resample (source, source.getBounds(), physical), 0, 0);
        // Inside the edges (where the alpha follows the edge position to a sixteenth of a pixel).
        EXPECT_LE (maxChannelDifference (warm, direct, physical.toNearestInt().reduced (1)), 3);
    }

    EXPECT_EQ (cache.size(), 3); // one copy per drawn size

    // The same size half a pixel further on is another copy, not the one above moved.
    const auto shiftedDraw = [&] (SpriteCache& c)
    {
        return paintWith (40, 30, [&] (juce::Graphics& g)
        {
            c.drawImage (g, source, target.translated (0.5f, 0.25f), juce::RectanglePlacement::stretchToFit);
        });
    };
    SpriteCache fresh;
    EXPECT_TRUE (imagesEqual (shiftedDraw (cache), shiftedDraw (fresh)));
    EXPECT_EQ (cache.size(), 4);

    cache.forget (source);
    EXPECT_EQ (cache.size(), 0);
}

TEST (SpriteCache, HoldsABoundedNumberOfCopies)
{
    const auto source = smoothPicture (64, 64);
    SpriteCache cache;
    auto canvas = makeImage (80, 80);
    juce::Graphics g (canvas);

    for (int size = 1; size <= 400; ++size)
        cache.drawImage (g, source, { 0.0f, 0.0f, 10.0f + (float) size / 8.0f, 10.0f }, juce::RectanglePlacement::stretchToFit);

    EXPECT_LT (cache.size(), 400);
}
