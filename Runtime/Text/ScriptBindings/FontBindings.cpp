#include "Runtime/Text/ScriptBindings/FontBindings.h"

#include "Runtime/Text/Font.h"

namespace
{
    TextRendering::Font& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<TextRendering::Font>(self); }
}

namespace FontBindings
{
    ScriptingObjectPtr get_material(ScriptingObjectPtr self) { return Self(self).GetMaterialForScripting(); }
    ScriptingBool HasCharacter(ScriptingObjectPtr self, char16_t c) { return ScriptingBoolFromNative(Self(self).HasCharacterForScripting(c)); }
    ScriptingBool get_dynamic(ScriptingObjectPtr self) { return ScriptingBoolFromNative(Self(self).IsDynamicForScripting()); }
    int32_t get_fontSize(ScriptingObjectPtr self) { return Self(self).GetFontSizeForScripting(); }
}
