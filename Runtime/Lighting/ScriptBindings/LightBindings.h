#pragma once
// Internal calls of MorvaEngine.Light: its colour as stored (gamma space), and the setter
// that recomputes the light.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;

namespace LightBindings
{
    void INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value);
    void INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value);
}
