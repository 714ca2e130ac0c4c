#pragma once
// [SECTION] The internal calls the managed API binds, by full name: the contract between the
// API and the engine's bindings (Runtime/Scripting/Bindings/InternalCalls.tsv lists the
// native side). Each block is one group of classes, in the order their members are declared.

#include <stddef.h>

namespace MorvaEngine
{
    struct InternalCallNameTable
    {
        const char* const* names;
        size_t count;
    };

    // Engine objects, scriptable objects, script components and the crash hand-over.
    InternalCallNameTable ObjectAndScriptInternalCallNames();
}
