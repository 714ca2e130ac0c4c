#pragma once
// Internal calls of MorvaEngine.PlayerPrefs over the shell's preferences store. Every read
// keeps the store's kind rule: integers only from integer entries, floats only from float
// and double entries, texts only from text entries; anything else gives the default.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace PlayerPrefsBindings
{
    // Always true: the store takes every value.
    ScriptingBool TrySetInt(ScriptingStringPtr key, int32_t value);
    ScriptingBool TrySetFloat(ScriptingStringPtr key, float value);
    ScriptingBool TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value);
    int32_t GetInt(ScriptingStringPtr key, int32_t defaultValue);
    float GetFloat(ScriptingStringPtr key, float defaultValue);
    // A new managed string (a null default reads as "").
    ScriptingStringPtr GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
    ScriptingBool HasKey(ScriptingStringPtr key);
}
