#include "Managed/Api/Rendering/Shader.h"

namespace MorvaEngine
{
    int32_t Shader::PropertyToID(Ref<System::String> name)
    {
        return QUORAX_ICALL("MorvaEngine.Shader::PropertyToID(System.String)", int32_t (*)(QuoraxObject*))(name.GetObject());
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::Texture, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::Texture2D, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Shader, MorvaEngine::kImage)
{
    QUORAX_METHOD(PropertyToID);
}
