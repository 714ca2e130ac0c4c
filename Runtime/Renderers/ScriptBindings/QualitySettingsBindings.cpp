/*
 * Forwards the colour space query and keeps no state here.
 */
#include "Runtime/Renderers/ScriptBindings/QualitySettingsBindings.h"

#include "Runtime/Core/Managers/ColorSpace.h"

namespace QualitySettingsBindings
{
    int32_t get_activeColorSpace() { return GetActiveColorSpace(); }
}
