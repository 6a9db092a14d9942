// Runs a reader thread (as the waveform display does on the message thread) against
// repeated prepare and write calls (as the audio side makes them), built with
// ThreadSanitizer: a read of rows that a prepare frees, or any other unordered access,
// makes the sanitizer fail the run. It also checks that every value read is either 0 or
// exactly the sample written at that position.

#include "capture/CaptureBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
    float valueAt (int channel, std::uint64_t position)
    {
        return 1.0f + (float) (position % 4096) + 0.5f * (float) channel;
    }

    bool plausible (float value, int row, int numRows, std::uint64_t position)
    {
        // A channel beyond the rows reads the last row, and the row count changes between prepares.
        return value == 0.0f || value == valueAt (std::min (row, numRows - 1), position)
               || value == valueAt (0, position) || value == valueAt (1, position);
    }
}

int main()
{
    CaptureBuffer capture;
    capture.prepare (2, 4800);

    std::atomic<bool> finished { false };
    std::atomic<int> readerPasses { 0 };
    std::atomic<long> wrongValues { 0 };
    std::atomic<long> samplesRead { 0 };

    // The display: reads the most recent fifth of the capacity, sample by sample and in bulk.
    std::thread reader (
        [&]
        {
            std::vector<float> window;
            while (! finished.load())
            {
                const auto total = capture.totalWritten.load (std::memory_order_acquire);
                const int cap = capture.capacity.load();
                const auto span = std::min<std::uint64_t> ((std::uint64_t) cap / 5, total);
                const auto first = total - span;

                for (std::uint64_t p = first; p < total; ++p)
                    for (int ch = 0; ch < 2; ++ch)
                        if (! plausible (capture.getSample (ch, p), ch, 2, p))
                            wrongValues.fetch_add (1);

                window.resize ((size_t) span + 16);
                capture.readSamples (1, first, window.data(), (int) window.size());
                for (size_t i = 0; i < window.size(); ++i)
                    if (! plausible (window[i], 1, 2, first + i))
                        wrongValues.fetch_add (1);

                samplesRead.fetch_add ((long) (span * 3));
                readerPasses.fetch_add (1);
            }
        });

    // The audio side: prepares with changing sizes and writes blocks in between. Between two
    // reader passes it writes at most a quarter of the capacity, so the reader's window is
    // never overwritten while it reads (as the display's 2.4 s window is not in practice).
    const int capacities[] = { 4800, 2400, 9600, 1000, 4800, 3000 };
    std::vector<std::vector<float>> block (2, std::vector<float> (256));
    const float* channels[] = { block[0].data(), block[1].data() };
    int seenPasses = 0, prepares = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

    for (int iteration = 0; iteration < 400 && std::chrono::steady_clock::now() < deadline; ++iteration)
    {
        while (readerPasses.load() == seenPasses && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        seenPasses = readerPasses.load();

        if (iteration % 2 == 0)
        {
            const int numRows = 1 + (iteration / 2) % 2;
            capture.prepare (numRows, capacities[(iteration / 2) % 6]);
            ++prepares;
        }

        const int cap = capture.capacity.load();
        int budget = cap / 4;
        while (budget > 0)
        {
            const int n = std::min (budget, 1 + (iteration * 37 + budget) % 256);
            const auto start = capture.totalWritten.load();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block[(size_t) ch][(size_t) i] = valueAt (ch, start + (std::uint64_t) i);
            capture.write (channels, 2, n);
            budget -= n;
        }
    }

    finished.store (true);
    reader.join();

    const bool ok = wrongValues.load() == 0 && prepares > 50 && samplesRead.load() > 0;
    std::printf ("capture buffer race check: %d prepares, %ld samples read, %ld wrong values\n", prepares,
                 samplesRead.load(), wrongValues.load());
    std::printf ("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
