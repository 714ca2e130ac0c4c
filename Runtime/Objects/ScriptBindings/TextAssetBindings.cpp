#include "Runtime/Objects/ScriptBindings/TextAssetBindings.h"

#include <string.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedManager.h"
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
        ScriptingArrayPtr bytes = ScriptingArrayNew(GetManagedManager().GetCommonClasses().byteClass, 1, (int32_t)script.size());
        if (bytes != nullptr && !script.empty())
            memcpy(ScriptingArrayElementAddress(bytes, 1, 0), script.data(), script.size());
        return bytes;
    }
}
