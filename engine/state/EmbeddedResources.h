#pragma once

/** The files compiled into the program: 21 PNG images, 5 TrueType fonts and the 27 factory
    presets. Each has a name made from its file name ("chakra-petch-500.ttf" is
    "chakrapetch500_ttf", "Wide Flange.brevatone" is "Wide_Flange_brevatone").

    Everything here is constant from start-up and may be used from any thread. */
namespace EmbeddedResources
{
    /** Number of embedded files. */
    constexpr int numResources = 53;

    /** The names in table order: the images, four fonts, the factory presets, the italic font. */
    extern const char* const* const resourceNames;

    /** The original file names, in the same order as resourceNames. */
    extern const char* const* const resourceFileNames;

    /** The bytes of the named resource and their count; nullptr and 0 for a null, empty or
        unknown name. The look-up goes by a hash of the name. */
    const char* findResource (const char* name, int& size) noexcept;

    /** The file name the named resource was made from, or nullptr when the name is unknown. */
    const char* resourceFileName (const char* name) noexcept;
}
