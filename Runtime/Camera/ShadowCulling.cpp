#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Renderers/RenderingConstants.h"

void CullShadowCastersForLights(int lightCount, const SceneCullingInput& input, CullResults& /*results*/)
{
    if (lightCount <= 0 || input.renderingPath == kRenderPathVertex || CountNonEmptyRendererLists(input) == 0)
        return;
    // No shadowed-light entries exist yet (the results' shadow cull state stays null): the
    // per-light caster jobs come with shadows.
}
