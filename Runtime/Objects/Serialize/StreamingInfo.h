#pragma once
// [SECTION] Streaming references: a byte range of a separate file that the owning class
// loads later. offset (unsigned int), size (unsigned int), path (string, aligned).
// Light on purpose: the classes that hold one (textures among them) include it.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;  // empty: the data is inline

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "StreamingInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
        transfer.Align();
    }
};
