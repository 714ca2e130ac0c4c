#pragma once
// [SECTION] Cube textures from cameras and the reflection cube filters. A camera renders the
// six faces of a Cubemap or a cube RenderTexture from its own position
// (Camera::RenderToCubemap); CubeBlend mixes two cube textures into a cube render texture,
// every mip; ConvolveReflectionCube builds a blurred mip chain by rendering alternately
// between two cube render textures, one face mask and mip range at a time, so reflection
// probes can spread the work over frames. Each face is one quad of cube directions
// (DrawCubeFace) through "Hidden/CubeBlend", "Hidden/CubeCopy" or "Hidden/CubeBlur", each
// found by name once and kept for the run. Main thread.
//
//   camera->RenderToCubemap(cubemap, 0x3F, nullptr, "");          // all six faces
//   CubeBlend(probeA, probeB, blended, 0.25f);
//   ConvolveReflectionCube(a, b, 0, 0x3F, 1, 7, true);             // 1: done with face 5
//
// Index: [SECTION] Faces, materials, blend and filter.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct ShaderPassContext;

// [SECTION] Faces (order +X, -X, +Y, -Y, +Z, -Z)
// The rotation a face's view applies before the translation by the negated camera position.
Matrix4x4f GetCubeFaceRotation(int face);
// The cube directions at a face quad's corners: bottom-left, top-left, top-right,
// bottom-right.
const Vector3f* GetCubeFaceDirections(int face);

// What CubeBlend and ConvolveReflectionCube hold for one call: the material whose pass 0 is
// applied (its vertex channels), the per-face values and the device current at
// construction.
struct MaterialDrawContext
{
    MaterialDrawContext();
    // Applies pass 0 of the material with the global pass context unless it is the one held.
    void UseMaterial(Material* newMaterial);

    Material* material;
    int32_t channels;
    ShaderPropertySheet properties;
    GfxDevice* device;
};

// Mip `mip`, face `face` of the cube becomes the target (cleared first where the
// capabilities ask for it); the context's values go to the device and the sheet is
// emptied; one quad at depth z carries the face's directions.
void DrawCubeFace(GfxDevice& device, MaterialDrawContext& context, RenderTexture* cube, int mip, int face, float depth);

// [SECTION] Materials: made on first use from the shader of that name (hide flags 61), null
// when it is missing.
Material* GetCubeBlendMaterial();
Material* GetCubeCopyMaterial();
Material* GetCubeBlurMaterial();
// Forgets the three (the graphics shut-down; tests between scenes).
void ForgetCubeMaterials();

// [SECTION] Blend and filter
// Every mip and face of destination becomes a + (b - a) x t (t clamped to 0..1); false
// without the blend shader.
bool CubeBlend(Texture* a, Texture* b, RenderTexture* destination, float t);
// The blur of mips first..last of the chain, alternately between a and b, over the faces of
// faceMask; with final and the chain finished, the levels of b remapped into a. 1 when the
// filter finished with face 5 included, 0 otherwise, -1 without the copy or blur shader.
int ConvolveReflectionCube(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int firstMip,
                           int lastMip, bool finalStep);
// The blurred chain's level that mip k of a cube of that width reads in the final remap
// (halfWidth: the width halved k - 1 times more, below 2 giving 7).
float RemapReflectionLevel(int k, int width, int halfWidth);
