#pragma once
// [SECTION] Shadow-caster culling: the casters each shadowed light of a camera's culling
// sees. Camera culling calls it once the light culling has listed the shadowed lights.
// The camera's shadow cull state and the shadowed-light entries come with shadows; until
// then culling lists no shadowed light and this schedules nothing. Main thread.

struct SceneCullingInput;
class CullResults;

// Casters for the first lightCount shadowed lights of results, in jobs behind each light's
// fence. Nothing when lightCount is 0, on the vertex-lit path (no shadows) or when all five
// node lists are empty.
void CullShadowCastersForLights(int lightCount, const SceneCullingInput& input, CullResults& results);
