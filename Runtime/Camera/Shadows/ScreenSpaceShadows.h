#pragma once
// [SECTION] Screen-space shadows: a directional light's cascaded map collected once into a
// screen-sized attenuation texture ("Screenspace ShadowMap") by one full-screen pass of the
// graphics settings' screen-space shadow shader, which reads the camera's depth; lit
// passes then sample it with "SHADOWS_SCREEN".
//
//   RenderTexture* mask = CollectScreenSpaceShadows(camera, light, map, shadowType, projection,
//                                                   context, 0, queue);   // map released inside
//   ... the light's passes sample mask; the caller releases it to the pool.
//
// Main thread.

#include <stdint.h>

class Camera;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedLightData;
struct ShaderPassContext;

// "_ShadowMapTexture": the map a shadow pass samples.
int GetShadowMapTexturePropertyID();

// The screen-space texture, or null when the graphics settings' screen-space shadow shader is
// off or gives no material ("Screenspace cascaded shadow map support is disabled in graphics
// settings", once per process). Unless the camera renders both stereo eyes at once,
// shadowMap goes back to the pool here, also on failure. queue: what the light's command
// buffers of events 2 and 3 draw from.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const SharedLightData& light, RenderTexture* shadowMap,
                                         int shadowType, int shadowProjection, ShaderPassContext& context,
                                         uint32_t renderTargetFlags, RenderNodeQueue& queue);

// The pass of the screen-space shader by its "ShadowmapFilter" tag: soft and forced inverse
// projection "PCF_5x5_FORCE_INV_PROJECTION_IN_PS" (else "PCF_5x5"), soft "PCF_5x5", forced
// "HardShadow_FORCE_INV_PROJECTION_IN_PS", neither pass 0; a tag no pass carries gives 0.
int ChooseScreenSpaceShadowPass(const Shader& shader, bool soft, bool forcedInverseProjection);
// The 5 x 5 filter: soft shadows of the light, a shadow distance, not the OpenGL ES 2
// level, hard and soft shadows in the quality level and shader level 30.
bool UsesSoftScreenSpaceShadows(int shadowType);
// A script-set projection that is not affine (its last row not (0, 0, 0, 1)).
bool ForcesInverseProjection(const Camera& camera);

// Engine shut-down: the cached material is forgotten.
void ForgetScreenSpaceShadowMaterial();
