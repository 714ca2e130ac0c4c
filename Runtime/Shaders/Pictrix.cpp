#include "Runtime/Shaders/Pictrix.h"

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    void InitializeEntry(void*) { InitializePictrix(); }
    void CleanupEntry(void*) { CleanupPictrix(); }
    InitializeAndCleanupRegistrar s_Registrar(InitializeEntry, CleanupEntry);
}

void InitializePictrix()
{
    CreateKeywordRegistry();
    Pictrix::InitShaderTags();
}

void CleanupPictrix()
{
    Pictrix::CleanupShaderTags();
    DestroyKeywordRegistry();
}
