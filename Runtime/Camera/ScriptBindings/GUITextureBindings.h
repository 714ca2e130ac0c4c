#pragma once
// Internal calls of MorvaEngine.GUITexture: its colour and texture. The colour comes as a
// pointer to the managed struct, laid out as the engine's.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;

namespace GUITextureBindings
{
    void INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value);
    void INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value);
    // Null or a destroyed texture clears it.
    void set_texture(ScriptingObjectPtr self, ScriptingObjectPtr value);
}
