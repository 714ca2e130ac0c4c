/*
 * Hands a text asset's content to script, as a string or as raw bytes.
 */
#include "Runtime/Objects/ScriptBindings/TextAssetBindings.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/TextAsset.h"

namespace TextAssetBindings
{
    ScriptingStringPtr get_text(ScriptingObjectPtr self)
    {
        return ScriptingStringNew(ScriptingObjectToNative<TextAsset>(self)->GetScript().c_str());
    }

    ScriptingArrayPtr get_bytes(ScriptingObjectPtr self)
    {
        const core::string& script = ScriptingObjectToNative<TextAsset>(self)->GetScript();
        // The size is passed explicitly, so a zero byte does not end the copy: a, zero, b gives
        // three bytes here but one character from get_text.
        return ScriptingByteArrayNew(script.data(), script.size());
    }
}
