#pragma once
// [SECTION] Pictrix tags: interned tag texts of sub-shaders, passes and materials.
// Keys and values alike ("LIGHTMODE", "ForwardBase", "RenderType") become small ids,
// dense in order of first interning, ASCII case ignored ("Vertex" and "VERTEX" are one
// tag, spelt as first interned). Id 0 is "no tag": the empty text. InitShaderTags interns
// the well-known tags and the pass-type names first, so their ids are fixed; until it
// ran they all read 0. Any thread: lookups share a spin lock, additions take it alone.
//
//   Pictrix::ShaderTag mode = Pictrix::GetShaderTagID("LightMode");
//   if (mode == Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode)) ...

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

namespace Pictrix
{
    typedef int32_t ShaderTag;

    // The well-known tags in interning order: the value is the id.
    enum WellKnownShaderTag : int
    {
        kTagInvalid = 0,  // "<invalid>"
        kTagLightMode,    // "LIGHTMODE"
        kTagShadowCaster,
        kTagShadowCollector,
        kTagVertex,
        kTagVertexLM,
        kTagVertexLMRGBM,
        kTagTrue,
        kTagQueue,
        kTagRequireOptions,
        kTagForceNoShadowCasting,
        kTagIgnoreProjector,
        kTagShadowSupport,
        kTagPassFlags,
        kTagRenderType,
        kTagDisableBatching,
        kTagLodFading,
        kTagRenderPipeline,
        kWellKnownShaderTagCount,
    };

    enum { kShaderPassTypeCount = 14 };

    void InitShaderTags();
    void CleanupShaderTags();

    // The text's id, interned when new; 0 for the empty text.
    ShaderTag GetShaderTagID(const char* text);
    ShaderTag GetShaderTagID(const core::string& text);
    // "" for 0, "<unknown tag>" for an id the table does not hold.
    core::string GetShaderTagName(ShaderTag tag);

    // The recorded id of a well-known tag, 0 before InitShaderTags.
    ShaderTag GetWellKnownShaderTag(WellKnownShaderTag which);
    // The tag of pass type 0-13 ("ALWAYS" ... "NEVEREXECUTED"), 0 before InitShaderTags
    // or for another number.
    ShaderTag GetPassTypeShaderTag(int passType);
    // The pass type whose name has that tag, or -1.
    int FindPassTypeForShaderTag(ShaderTag tag);
}
