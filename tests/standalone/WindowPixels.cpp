// Reads what the screen shows of a window, for the standalone program's checks.
//
//   quorvane_window_pixels WINDOW X Y WIDTH HEIGHT [X Y WIDTH HEIGHT ...]
//
// For every rectangle, given in the window's own coordinates, prints one line: the mean red,
// green and blue (0..255) and the standard deviation of the brightness. The pixels are read
// from the root window, so whatever covers the window (another window, a dialog) is what
// gets measured, as a user would see it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    int channel (unsigned long pixel, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long maximum = mask >> shift;
        return (int) (((pixel & mask) >> shift) * 255 / maximum);
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 6 || (argc - 2) % 4 != 0)
    {
        std::fprintf (stderr, "usage: quorvane_window_pixels WINDOW X Y WIDTH HEIGHT [X Y WIDTH HEIGHT ...]\n");
        return 2;
    }
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the display\n");
        return 1;
    }
    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);
    const auto root = DefaultRootWindow (display);
    XWindowAttributes rootAttributes;
    XGetWindowAttributes (display, root, &rootAttributes);

    int status = 0;
    for (int arg = 2; arg + 3 < argc; arg += 4)
    {
        const int x = std::atoi (argv[arg]), y = std::atoi (argv[arg + 1]);
        const int width = std::atoi (argv[arg + 2]), height = std::atoi (argv[arg + 3]);
        int rootX = 0, rootY = 0;
        Window child;
        if (width <= 0 || height <= 0 || ! XTranslateCoordinates (display, window, root, x, y, &rootX, &rootY, &child)
            || rootX < 0 || rootY < 0 || rootX + width > rootAttributes.width || rootY + height > rootAttributes.height)
        {
            std::fprintf (stderr, "rectangle %d %d %d %d is not on the screen\n", x, y, width, height);
            status = 1;
            continue;
        }
        auto* image = XGetImage (display, root, rootX, rootY, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            std::fprintf (stderr, "cannot read the screen\n");
            status = 1;
            continue;
        }
        double sum[3] = {}, brightness = 0.0, brightnessSquared = 0.0;
        for (int py = 0; py < height; ++py)
        {
            for (int px = 0; px < width; ++px)
            {
                const auto pixel = XGetPixel (image, px, py);
                const int rgb[3] = { channel (pixel, image->red_mask), channel (pixel, image->green_mask),
                                     channel (pixel, image->blue_mask) };
                const double level = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
                for (int c = 0; c < 3; ++c)
                    sum[c] += rgb[c];
                brightness += level;
                brightnessSquared += level * level;
            }
        }
        XDestroyImage (image);
        const double count = (double) width * height;
        const double meanBrightness = brightness / count;
        std::printf ("%.1f %.1f %.1f %.1f\n", sum[0] / count, sum[1] / count, sum[2] / count,
                     std::sqrt (std::max (0.0, brightnessSquared / count - meanBrightness * meanBrightness)));
    }
    XCloseDisplay (display);
    return status;
}
