#include "Runtime/Scripting/ScriptBindings/Platform/PlayerPrefsBindings.h"

#include "Classes/Morva/PlayerPrefs.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    core::string Text(ScriptingStringPtr string)
    {
        ScriptingStringArgument argument(string);
        core::string text;
        argument.CopyTo(text);
        return text;
    }
}

namespace PlayerPrefsBindings
{
    ScriptingBool TrySetInt(ScriptingStringPtr key, int32_t value)
    {
        return ScriptingBoolFromNative(PlayerPrefs::SetInt(Text(key), value));
    }

    ScriptingBool TrySetFloat(ScriptingStringPtr key, float value)
    {
        return ScriptingBoolFromNative(PlayerPrefs::SetFloat(Text(key), value));
    }

    ScriptingBool TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
    {
        return ScriptingBoolFromNative(PlayerPrefs::SetString(Text(key), Text(value)));
    }

    int32_t GetInt(ScriptingStringPtr key, int32_t defaultValue) { return PlayerPrefs::GetInt(Text(key), defaultValue); }
    float GetFloat(ScriptingStringPtr key, float defaultValue) { return PlayerPrefs::GetFloat(Text(key), defaultValue); }

    ScriptingStringPtr GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
    {
        const core::string text = PlayerPrefs::GetString(Text(key), Text(defaultValue));
        return ScriptingStringNewWithLength(text.c_str(), text.size());
    }

    ScriptingBool HasKey(ScriptingStringPtr key) { return ScriptingBoolFromNative(PlayerPrefs::HasKey(Text(key))); }
}
