#pragma once
// [SECTION] The GI meta pass: a lighting system's albedo and emission in its own texture
// space. The system's objects are drawn with their materials' "META" pass into a temporary
// 8-bit render target laid out in the GI texture coordinates (orthographic 0..1, view and
// world identity), read back as ARGB32, reordered to RGBA and post-processed (dilation within
// a chart, halving: GIMetaPassImage.h) into the caller's buffer. A material without a meta
// pass draws with the default material's. The controls the meta shaders read are global
// properties, zero outside a draw:
//   "morva_MetaVertexControl"   (1, 0, 0, 0) with kGIMetaUseStaticLightmapUVs, else (0, 1, 0, 0)
//   "morva_MetaFragmentControl" x: albedo wanted, y: emission wanted
//   "morva_OneOverOutputBoost"  1 / the GI settings' albedo boost
//   "morva_MaxOutputValue"      0.97
//   "morva_UseLinearSpace"      1 in the linear colour space
// and per object the built-ins "morva_LightmapST" and "morva_DynamicLightmapST" carry the
// record's scale and offset into the system's texture. The runtime manager builds the
// records and calls this when a system's materials change. Main thread.
//
//   MetaPassObject quad = {renderer->GetInstanceID(), Vector4f(1, 1, 0, 0)};
//   RenderGIAlbedo(64, 64, &quad, 1, out, 1, 2, kGIMetaAlbedo, true, chartMap);  // 32 x 32 x 4 bytes

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

class ImageBuffer;
class Material;
namespace Pictrix
{
    class Pass;
}

// One object of a system: a MeshRenderer or a Terrain.
struct MetaPassObject
{
    int32_t instanceID = 0;
    Vector4f lightmapST = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);  // scale x, y, offset x, y
    Vector2f terrainTextureScale = Vector2f(1.0f, 1.0f);
    Vector2f terrainTextureOffset = Vector2f(0.0f, 0.0f);
};

enum GIMetaPassKind : int
{
    kGIMetaPassAlbedo = 0,
    kGIMetaPassEmission = 1,
};

enum GIMetaPassFlags : uint32_t
{
    kGIMetaAlbedo = 1,
    kGIMetaRealtimeEmission = 2,
    kGIMetaBakedEmission = 4,
    kGIMetaUseStaticLightmapUVs = 8,
};

// The pass type of the light mode "META".
constexpr int kGIMetaPassType = 11;
constexpr float kGIMetaMaxOutputValue = 0.97f;

// The last pass of type META in the material's shader's active sub-shader; null with
// passIndex -1 when there is none (or no material).
Pictrix::Pass* FindMetaPass(const Material* material, int& passIndex);
// Whether the emission pass draws a material of these lightmap flags.
bool PassesGIEmissionFilter(uint32_t flags, uint32_t materialLightmapFlags);
// Sets the controls, draws every record's (material, sub-mesh) pairs once, resets the
// controls. pass: kGIMetaPassAlbedo or kGIMetaPassEmission.
void DrawMetaPassObjects(uint32_t flags, const MetaPassObject* objects, int count, int pass);
// Renders into a temporary render texture of the image's size and reads it back into the
// image (ARGB32); reorder turns the texels to RGBA. The device's sRGB writing, matrices and
// wireframe state come back; the back buffer is active afterwards. False without a render
// texture or when the readback fails.
bool RenderMetaPassToImage(int pass, const MetaPassObject* objects, int count, uint32_t flags, ImageBuffer& image,
                           bool reorder);
// Writes (width >> downsampleCount) x (height >> downsampleCount) RGBA texels to out
// (width x height without postProcess). chartMap: width x height chart indices or null.
// The albedo needs a device other than the null device.
bool RenderGIAlbedo(int width, int height, const MetaPassObject* objects, int count, uint8_t* out, int downsampleCount,
                    int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap);
bool RenderGIEmission(int width, int height, const MetaPassObject* objects, int count, uint8_t* out,
                      int downsampleCount, int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap);
