#include "Runtime/Core/ScriptBindings/ApplicationBindings.h"

#include "Runtime/Objects/BaseObjects/Object.h"

namespace ApplicationBindings
{
    bool get_isPlaying()
    {
        return IsWorldPlaying();
    }
}
