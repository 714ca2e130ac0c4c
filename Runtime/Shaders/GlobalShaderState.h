#pragma once
// [SECTION] The pass context and the process-wide global shader state.
// A ShaderPassContext is what every pass application gets: the requested keywords, a
// property sheet of context values and two flags. The global shader state is the
// process's one context (global keywords and global shader properties), made with the
// shader system and freed at its release; renderers draw with copies of it. Main thread.
//
//   ShaderPassContext context;
//   GetGlobalShaderState()->CopyTo(context);

#include <stdint.h>

#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

struct ShaderPassContext
{
    int32_t reserved = 0;
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemShader};
    bool stencilStateAllowed = true;
    bool jobifiedRendering = false;

    // Copies everything into target (its sheet keeps its label).
    void CopyTo(ShaderPassContext& target) const;
};

typedef ShaderPassContext GlobalShaderState;

// Idempotent.
void CreateGlobalShaderState();
void DestroyGlobalShaderState();
// Null before CreateGlobalShaderState and after DestroyGlobalShaderState.
GlobalShaderState* GetGlobalShaderState();
