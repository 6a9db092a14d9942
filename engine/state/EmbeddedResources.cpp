/*
 * Thin wrappers over the generated binary-data table. They expose its name and file-name lists,
 * and they refuse null or empty names before passing a look-up on. The static_assert stops the
 * build when the generated list no longer has numResources entries.
 */
#include "state/EmbeddedResources.h"

#include <QuorvaneBinaryData.h>

namespace EmbeddedResources
{
    static_assert (QuorvaneBinaryData::namedResourceListSize == numResources,
                   "the resource list in cmake/QuorvaneResources.cmake changed size");

    const char* const* const resourceNames = QuorvaneBinaryData::namedResourceList;
    const char* const* const resourceFileNames = QuorvaneBinaryData::originalFilenames;

    const char* findResource (const char* name, int& size) noexcept
    {
        // Zeroed first, so a refused name reports 0 bytes.
        size = 0;

        if (name == nullptr || *name == 0)
            return nullptr;

        return QuorvaneBinaryData::getNamedResource (name, size);
    }

    const char* resourceFileName (const char* name) noexcept
    {
        // The generated look-up compares names with strcmp, which must not see a null pointer.
        return name != nullptr ? QuorvaneBinaryData::getNamedResourceOriginalFilename (name) : nullptr;
    }
}
