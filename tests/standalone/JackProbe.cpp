// Plays a test signal into a JACK client's inputs and measures how far that client's output
// departs from it, phase by phase.
//
//   quorvane_jack_probe CLIENT
//
// Two JACK clients of our own: a source that plays deterministic white noise into CLIENT:in_1
// and CLIENT:in_2, and a sink that receives the same noise (dry) and CLIENT:out_1 and
// CLIENT:out_2 (wet). Being in one chain, source -> CLIENT -> sink, all three run in the same
// JACK cycle, so dry and wet line up sample for sample. Noise, because anything replayed from
// the past (a stutter, a delay) or changed in level or tone no longer matches it.
//
// Every line read from standard input starts a new phase named by that line; "report" prints,
// for every phase, the JACK cycles it lasted, how many of them changed the signal (wet departs
// from dry by more than a tenth of the dry level, rms over the cycle), and the dry level; then
// the program ends. It prints "ready" once connected. Counting cycles rather than summing
// energy keeps one late cycle (the graph reordered as ports connect) from weighing much.

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int maxPhases = 16;
    constexpr float noiseLevel = 0.1f;

    struct Phase
    {
        // Written by the sink's process thread, read by the main thread for the report.
        std::atomic<int> cycles { 0 }, changedCycles { 0 };
        std::atomic<double> frames { 0.0 }, dryEnergy { 0.0 };
    };

    struct Probe
    {
        jack_client_t* source = nullptr;
        jack_client_t* sink = nullptr;
        jack_port_t* sourceOut = nullptr;
        jack_port_t* dryIn = nullptr;
        std::array<jack_port_t*, 2> wetIn {};

        // Source process thread only.
        std::uint32_t noiseState = 0x12345678u;

        // Main thread writes, sink process thread reads.
        std::atomic<int> currentPhase { 0 };
        std::array<Phase, maxPhases> phases;
    };

    float nextNoise (std::uint32_t& state) noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return noiseLevel * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }

    int playNoise (jack_nframes_t numFrames, void* arg)
    {
        auto& probe = *static_cast<Probe*> (arg);
        auto* out = static_cast<float*> (jack_port_get_buffer (probe.sourceOut, numFrames));
        for (jack_nframes_t i = 0; i < numFrames; ++i)
            out[i] = nextNoise (probe.noiseState);
        return 0;
    }

    int measure (jack_nframes_t numFrames, void* arg)
    {
        auto& probe = *static_cast<Probe*> (arg);
        const auto* dry = static_cast<const float*> (jack_port_get_buffer (probe.dryIn, numFrames));
        double dryEnergy = 0.0, differenceEnergy = 0.0;
        for (auto* port : probe.wetIn)
        {
            const auto* wet = static_cast<const float*> (jack_port_get_buffer (port, numFrames));
            for (jack_nframes_t i = 0; i < numFrames; ++i)
            {
                dryEnergy += (double) dry[i] * dry[i];
                const double difference = (double) wet[i] - dry[i];
                differenceEnergy += difference * difference;
            }
        }
        auto& phase = probe.phases[(size_t) probe.currentPhase.load()];
        phase.cycles.store (phase.cycles.load() + 1);
        if (differenceEnergy > 0.01 * dryEnergy)
            phase.changedCycles.store (phase.changedCycles.load() + 1);
        phase.frames.store (phase.frames.load() + numFrames);
        phase.dryEnergy.store (phase.dryEnergy.load() + dryEnergy);
        return 0;
    }

    jack_client_t* openClient (const char* name)
    {
        jack_status_t status {};
        auto* client = jack_client_open (name, JackNoStartServer, &status);
        if (client == nullptr)
            std::cerr << "cannot open the JACK client " << name << " (status " << (int) status << ")\n";
        return client;
    }

    bool waitForPort (jack_client_t* client, const std::string& name)
    {
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            if (jack_port_by_name (client, name.c_str()) != nullptr)
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
        std::cerr << "no JACK port " << name << " after 30 s\n";
        return false;
    }

    bool connect (jack_client_t* client, const std::string& from, const std::string& to)
    {
        const int error = jack_connect (client, from.c_str(), to.c_str());
        if (error != 0 && error != EEXIST)
        {
            std::cerr << "cannot connect " << from << " to " << to << "\n";
            return false;
        }
        return true;
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: quorvane_jack_probe CLIENT\n";
        return 2;
    }
    const std::string target = argv[1];

    Probe probe;
    probe.source = openClient ("quorvane-probe-source");
    probe.sink = openClient ("quorvane-probe-sink");
    if (probe.source == nullptr || probe.sink == nullptr)
        return 1;

    probe.sourceOut = jack_port_register (probe.source, "noise", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    probe.dryIn = jack_port_register (probe.sink, "dry", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    probe.wetIn[0] = jack_port_register (probe.sink, "wet_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    probe.wetIn[1] = jack_port_register (probe.sink, "wet_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (probe.source, playNoise, &probe);
    jack_set_process_callback (probe.sink, measure, &probe);
    if (jack_activate (probe.source) != 0 || jack_activate (probe.sink) != 0)
        return 1;

    const std::string noise = "quorvane-probe-source:noise";
    for (const auto* port : { ":in_1", ":in_2", ":out_1", ":out_2" })
        if (! waitForPort (probe.sink, target + port))
            return 1;
    if (! (connect (probe.sink, noise, target + ":in_1") && connect (probe.sink, noise, target + ":in_2")
           && connect (probe.sink, noise, "quorvane-probe-sink:dry")
           && connect (probe.sink, target + ":out_1", "quorvane-probe-sink:wet_1")
           && connect (probe.sink, target + ":out_2", "quorvane-probe-sink:wet_2")))
        return 1;

    std::vector<std::string> names { "start" };
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline (std::cin, line) && line != "report";)
    {
        if ((int) names.size() == maxPhases)
            break;
        probe.currentPhase.store ((int) names.size());
        names.push_back (line);
    }

    jack_deactivate (probe.sink);
    jack_deactivate (probe.source);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto& phase = probe.phases[i];
        const double frames = phase.frames.load();
        std::printf ("%s cycles %d changed %d dry_rms %.4f\n", names[i].c_str(), phase.cycles.load(),
                     phase.changedCycles.load(),
                     frames > 0.0 ? std::sqrt (phase.dryEnergy.load() / (2.0 * frames)) : 0.0);
    }
    jack_client_close (probe.sink);
    jack_client_close (probe.source);
    return 0;
}
