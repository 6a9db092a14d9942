/*
 * Looks up resources compiled in by the generated binary-data code. findResource returns a
 * resource's bytes and size by name, and resourceFileName maps a name to its source file name
 * through two parallel arrays whose length the static_assert ties to numResources.
 */
#include "EmbeddedResources.h"

#include <QuorvaneBinaryData.h>

#include <cstring>

namespace EmbeddedResources
{
    static_assert (QuorvaneBinaryData::namedResourceListSize == numResources,
                   "the resource list in cmake/QuorvaneResources.cmake changed size");

    const char* const* const resourceNames = QuorvaneBinaryData::namedResourceList;
    const char* const* const resourceFileNames = QuorvaneBinaryData::originalFilenames;

    const char* findResource (const char* name, int& size) noexcept
    {
        // Zeroed first so a null or empty name also reports a size of 0.
        size = 0;

        if (name == nullptr || *name == 0)
            return nullptr;

        return QuorvaneBinaryData::getNamedResource (name, size);
    }

    const char* resourceFileName (const char* name) noexcept
    {
        if (name == nullptr)
            return nullptr;

        for (int i = 0; i < numResources; ++i)
            if (std::strcmp (resourceNames[i], name) == 0)
                return resourceFileNames[i];

        return nullptr;
    }
}
