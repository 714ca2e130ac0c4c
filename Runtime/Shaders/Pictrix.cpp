/*
 * A static registrar object hands the entry pair to the process start-up, so no explicit call is
 * needed.
 */
#include "Runtime/Shaders/Pictrix.h"

#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    void InitializePictrixEntry(void*) { InitializePictrix(); }
    void CleanupPictrixEntry(void*) { CleanupPictrix(); }
    InitializeAndCleanupRegistrar s_PictrixRegistrar(InitializePictrixEntry, CleanupPictrixEntry);
}

void InitializePictrix()
{
    CreateKeywordRegistry();
    Pictrix::InitShaderTags();
}

void CleanupPictrix()
{
    // Reverse order of InitializePictrix, so the keyword registry outlives the tag table.
    Pictrix::CleanupShaderTags();
    DestroyKeywordRegistry();
}
