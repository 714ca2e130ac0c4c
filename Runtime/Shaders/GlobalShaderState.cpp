/*
 * Owns the process's one pass context behind a file-local pointer that create, get and destroy
 * share, and copies contexts member by member.
 */
#include "Runtime/Shaders/GlobalShaderState.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    constinit GlobalShaderState* s_State = nullptr;
}

void ShaderPassContext::CopyTo(ShaderPassContext& target) const
{
    // Copying onto itself would make the sheet the source of its own CopyFrom.
    if (&target == this)
        return;
    target.reserved = reserved;
    target.keywords = keywords;
    target.properties.CopyFrom(properties);
    target.stencilStateAllowed = stencilStateAllowed;
    target.jobifiedRendering = jobifiedRendering;
}

void CreateGlobalShaderState()
{
    if (s_State == nullptr)
        s_State = MORVA_NEW(GlobalShaderState, kMemShader)();
}

void DestroyGlobalShaderState()
{
    if (s_State == nullptr)
        return;
    MORVA_DELETE(s_State, kMemShader);
    s_State = nullptr;
}

GlobalShaderState* GetGlobalShaderState()
{
    return s_State;
}
