#pragma once
// Internal calls of MorvaEngine.Gizmos: editor drawing, which the player does not do. Both
// calls accept anything and do nothing.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;
struct Vector3f;

namespace GizmosBindings
{
    void INTERNAL_CALL_DrawLine(const Vector3f* from, const Vector3f* to);
    void INTERNAL_set_color(const ColorRGBAf* value);
}
