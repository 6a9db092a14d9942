#include "BenchSupport.h"

#include "state/SafeXml.h"

using namespace bench_support;

namespace
{
    /** A state nested `depth` levels deep: our root, one parameter, then a chain of elements. */
    juce::MemoryBlock nestedState (int depth)
    {
        juce::MemoryOutputStream xml;
        xml << "<BrevatoneState><PARAM id=\"filter.cutoff\" value=\"500\"/>";
        for (int i = 1; i < depth; ++i)
            xml << "<X>";
        for (int i = 1; i < depth; ++i)
            xml << "</X>";
        xml << "</BrevatoneState>";

        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getDataSize() + 1);
        out << xml.getMemoryBlock();
        out.writeByte (0);
        out.flush();
        return blob;
    }
}

// Restoring a state of our own (as the processor saves it) and refusing deeply nested ones,
// which are turned away before JUCE's parser sees them (it took 0.86 s for 10 000 levels).
static void BM_RestoreOwnState (benchmark::State& state)
{
    auto processor = makeProcessor (512);
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    for (auto _ : state)
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
}
BENCHMARK (BM_RestoreOwnState)->Unit (benchmark::kMicrosecond);

static void BM_RefuseNestedState (benchmark::State& state)
{
    auto processor = makeProcessor (512);
    const auto blob = nestedState ((int) state.range (0));

    for (auto _ : state)
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
}
BENCHMARK (BM_RefuseNestedState)->Arg (maxXmlNesting + 1)->Arg (10000)->Arg (1000000)->Unit (benchmark::kMicrosecond);
