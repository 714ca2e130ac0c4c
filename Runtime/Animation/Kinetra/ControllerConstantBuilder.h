#pragma once
// [SECTION] A builder of controller constants of a given shape, for tools, seeds and
// benchmarks that need a controller without an authoring pipeline.
// Every layer plays a state machine of its own; each state has a transition (one condition)
// to the next state, and a 1D blend tree of a root over two leaves playing clips i and i+1
// (modulo the clip count); each machine has an any-state transition to its first state and
// an entry selector. The parameters are floats with ID i + 1 and default value i.
// The result always passes ValidateControllerConstant for the given clip count.

#include <stdint.h>

namespace kinetra
{
    namespace memory { class Allocator; }
    struct ControllerConstant;

    struct ControllerShape
    {
        uint32_t layerCount = 1;
        uint32_t statesPerLayer = 1;
        uint32_t clipCount = 1;  // at least 1
        uint32_t parameterCount = 1;
    };

    // Null when an allocation fails.
    ControllerConstant* BuildControllerConstant(const ControllerShape& shape, memory::Allocator& allocator);
}
