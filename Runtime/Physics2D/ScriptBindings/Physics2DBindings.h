#pragma once
// Internal calls of MorvaEngine.Physics2D.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace Physics2DBindings
{
    // The settings' m_QueriesHitTriggers; true, the settings' default, while none are loaded.
    bool get_queriesHitTriggers();
}
