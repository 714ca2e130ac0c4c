#pragma once
// The engine classes registered and numbered once per benchmark program, whichever of its
// benchmarks asks first.
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

namespace shaderbench
{
    inline void StartClasses()
    {
        static const bool started = [] {
            RegisterBuiltinClasses();
            GetTypeRegistry().AssignRuntimeTypeIndices();
            return true;
        }();
        (void)started;
    }
}
