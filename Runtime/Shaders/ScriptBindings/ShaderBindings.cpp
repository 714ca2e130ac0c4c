/*
 * Turns a shader name into the wrapper of the shader the registry finds, and a property name into
 * the integer ID that the material calls take as nameID.
 */
#include "Runtime/Shaders/ScriptBindings/ShaderBindings.h"

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace ShaderBindings
{
    ScriptingObjectPtr Find(ScriptingStringPtr name)
    {
        ScriptMapper* mapper = GetScriptMapper();
        if (mapper == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(mapper->FindShader(ScriptingStringToCore(name)));
    }

    int32_t PropertyToID(ScriptingStringPtr name)
    {
        // Handled before the conversion, so PropertyNameToIndex gets text only.
        if (name == nullptr)
            return -1;
        ScriptingStringArgument text(name);
        return PropertyNameToIndex(text.c_str());
    }
}
