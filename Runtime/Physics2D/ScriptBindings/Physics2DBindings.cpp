#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Physics2D/Physics2DSettings.h"

namespace Physics2DBindings
{
    bool get_queriesHitTriggers()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        return settings == nullptr || settings->GetQueriesHitTriggers();
    }
}
