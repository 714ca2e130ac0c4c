/*
 * Passes managed strings to the engine to find a shader or turn a property name into an ID;
 * callers can keep the ID to avoid repeated name lookups.
 */
#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    Ref<Shader> Shader::Find(Ref<System::String> name)
    {
        return Ref<Shader>::FromObject(QUORAX_ICALL("MorvaEngine.Shader::Find(System.String)", QuoraxObject* (*)(QuoraxObject*))(name.GetObject()));
    }

    int32_t Shader::PropertyToID(Ref<System::String> name)
    {
        return QUORAX_ICALL("MorvaEngine.Shader::PropertyToID(System.String)", int32_t (*)(QuoraxObject*))(name.GetObject());
    }
}

QUORAX_REGISTER(MorvaEngine::Shader, MorvaEngine::kImage)
{
    QUORAX_METHOD(Find);
    QUORAX_METHOD(PropertyToID);
}
