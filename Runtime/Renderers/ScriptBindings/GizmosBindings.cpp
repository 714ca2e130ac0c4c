/*
 * Empty bodies: neither pointer is read, so even null passes.
 */
#include "Runtime/Renderers/ScriptBindings/GizmosBindings.h"

namespace GizmosBindings
{
    void INTERNAL_CALL_DrawLine(const Vector3f*, const Vector3f*) {}
    void INTERNAL_set_color(const ColorRGBAf*) {}
}
