#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_HOST_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QUORVANE_HOST_UNDER_ADDRESS_SANITIZER)
// The leak check at exit walks every thread's dynamic TLS; clang 14's LeakSanitizer reads a bogus
// entry there once the plug-in's module (which holds thread-local data of JUCE's) is unloaded,
// and crashes after the tests have passed. Heap blocks reachable only through TLS are not ours.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

// With its editor open, the plug-in's JUCE opens the X11 libraries at run time; the dynamic
// loader's own lists for them (allocated inside dlopen) are reported once the plug-in's module
// is unloaded at exit. They belong to the loader, not to the plug-in or the host.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dl_map_object_deps\n";
}
#endif

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
