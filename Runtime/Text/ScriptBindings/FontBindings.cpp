/*
 * Forwards script queries about a font to the native font behind the managed object. Each call
 * resolves that object anew through FontOf, keeps nothing between calls and converts native
 * booleans to the scripting type.
 */
#include "Runtime/Text/ScriptBindings/FontBindings.h"

#include "Runtime/Text/Font.h"

namespace
{
    TextRendering::Font& FontOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<TextRendering::Font>(self); }
}

namespace FontBindings
{
    ScriptingObjectPtr get_material(ScriptingObjectPtr self) { return FontOf(self).GetMaterialForScripting(); }
    ScriptingBool HasCharacter(ScriptingObjectPtr self, char16_t c) { return ScriptingBoolFromNative(FontOf(self).HasCharacterForScripting(c)); }
    ScriptingBool get_dynamic(ScriptingObjectPtr self) { return ScriptingBoolFromNative(FontOf(self).IsDynamicForScripting()); }
    int32_t get_fontSize(ScriptingObjectPtr self) { return FontOf(self).GetFontSizeForScripting(); }
}
