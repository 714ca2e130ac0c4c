/*
 * Keeps the interned constant buffer names and the two shader id lists in file-level objects,
 * handed out by reference. The names are filled in when s_BufferNames is constructed, and the
 * lists are released by the registrar's cleanup entry.
 */
#include "Runtime/Shaders/ShaderStaticState.h"

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

namespace
{
    // The order must follow BuiltinConstantBuffer: the name of number n sits at index n - 1.
    const char* const kBufferNames[kBuiltinConstantBufferCount] = {
        "MorvaStereoGlobals", "MorvaStereoGlobals_LeftRight", "MorvaStereoEyeIndex", "MorvaEyeIndex_Left",
        "MorvaEyeIndex_Right", "MorvaStereoEyeIndices", "MorvaStereoEyeIndices_LeftRight", "MorvaDrawCallInfo",
    };

    // Interned in order during static initialisation (deferred until the table exists).
    struct BufferNames
    {
        FastPropertyName ids[kBuiltinConstantBufferCount];
        BufferNames()
        {
            for (int i = 0; i < kBuiltinConstantBufferCount; ++i)
                ids[i].Init(kBufferNames[i]);
        }
    };
    BufferNames s_BufferNames;
    constexpr FastPropertyName kNoName;

    dynamic_array<int32_t> s_ResetList(kMemShader);
    dynamic_array<int32_t> s_RecheckList(kMemShader);

    // Nothing to set up; the registrar is used for its cleanup call.
    void InitializeShaderStaticStateEntry(void*) {}
    void CleanupShaderStaticStateEntry(void*)
    {
        s_ResetList.free_memory();
        s_RecheckList.free_memory();
    }
    InitializeAndCleanupRegistrar s_ShaderStaticStateRegistrar(InitializeShaderStaticStateEntry, CleanupShaderStaticStateEntry);
}

const FastPropertyName& GetBuiltinConstantBufferName(int number)
{
    // Numbers start at 1: 8 reads ids[7], while 0 and 9 answer kNoName.
    if (number < 1 || number > kBuiltinConstantBufferCount)
        return kNoName;
    return s_BufferNames.ids[number - 1];
}

dynamic_array<int32_t>& GetShaderResetList()
{
    return s_ResetList;
}

dynamic_array<int32_t>& GetShaderRecheckList()
{
    return s_RecheckList;
}
