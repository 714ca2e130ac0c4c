#pragma once
// [SECTION] The video decode material and its passes (main thread). One material per process
// is made from the shader "Hidden/VideoDecode"; a table of 11 entries holds the pass index
// and material of each conversion (entries 7 to 10 stay empty), and one more entry the
// composite pass the player draws its frames over a camera with. A missing shader, material
// or pass leaves the entry empty: blits through it report false and draw nothing.
//
//   LoadVideoDecodeResources();                      // the player's wake-up
//   BlitVideoDecodePass(kVideoDecodeYCbCrToRGB1, luma, cb, cr, target);
//   DrawVideoCompositeQuad(frame, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1.0f);
//
// Passes read "_MainTex" (the luma plane or the RGBA picture), "_SecondTex" and "_ThirdTex"
// (the chroma planes) and "_AlphaParam".

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

class Material;
class RenderTexture;
class Texture;

enum VideoDecodePassEntry
{
    kVideoDecodeYCbCrToRGB1 = 0,          // "YCbCr_TO_RGB1": three planes, opaque
    kVideoDecodeYCbCrAToRGBAFull,         // "YCbCrA_TO_RGBAFull": alpha beside the colour in a double-width luma
    kVideoDecodeYCbCrAToRGBA,             // "YCbCrA_TO_RGBA": three planes with alpha (media kind 1)
    kVideoDecodeFlipRGBAToRGBA,           // "Flip_RGBA_To_RGBA"
    kVideoDecodeFlipRGBASplitToRGBA,      // "Flip_RGBASplit_To_RGBA": colour and alpha side by side
    kVideoDecodeFlipSemiPlanarToRGB1,     // "Flip_SemiPlanarYCbCr_To_RGB1": luma plus interleaved chroma
    kVideoDecodeFlipSemiPlanarAToRGBA,    // "Flip_SemiPlanarYCbCrA_To_RGBA": the same with side-by-side alpha
    kVideoDecodeNamedPassCount,
    kVideoDecodePassTableSize = 11,
};

extern const char* const kVideoDecodeShaderName;         // "Hidden/VideoDecode"
extern const char* const kVideoCompositePassName;        // "Composite_RGBA_TO_RGBA"
const char* GetVideoDecodePassName(int entry);           // null for entries 7 to 10

struct VideoDecodeMaterial
{
    int32_t shaderID = 0;  // 0: the shader was not found
    int32_t active = 1;
    Material* material = nullptr;

    void Load(const char* shaderName);
};

struct VideoDecodePass
{
    int32_t pass = -1;  // -1: none
    Material* material = nullptr;
};

// The holder, loaded on first use.
VideoDecodeMaterial* GetVideoDecodeMaterial();
// The entry; the first call after start or unload loads entries 0 to 6.
const VideoDecodePass& GetVideoDecodePass(int entry);
// The first pass of the material's first sub-shader named name (ASCII case ignored); none
// logs "Could not find video decode shader pass %s in shader %s".
VideoDecodePass FindVideoDecodePass(VideoDecodeMaterial& holder, const char* name);
// Looked up on first use, and again after an unload.
const VideoDecodePass& GetVideoCompositePass();
bool IsVideoDecodeMaterialAvailable();

// Three planes: entries 0 to 2 take the second chroma as "_ThirdTex".
void BlitVideoDecodePass(int entry, Texture* luma, Texture* firstChroma, Texture* secondChroma, RenderTexture* target);
void BlitVideoDecodePassTwoPlanes(int entry, Texture* luma, Texture* firstChroma, RenderTexture* target);
// False for an empty entry; otherwise "_AlphaParam" 1 and the source drawn through the pass.
bool BlitVideoDecodePassSingle(int entry, Texture* source, RenderTexture* target, const Vector2f& scale, const Vector2f& offset);
// One quad (x0, y0)-(x1, y1) at depth z through the composite pass, texture as "_MainTex",
// alpha as "_AlphaParam"; the current matrices and target are used as they stand.
bool DrawVideoCompositeQuad(Texture* texture, float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1,
                            float v1, float alpha);

void LoadVideoDecodeResources();
// The engine's shutdown: the material destroyed, every entry's material cleared (indices
// stay), the table unloaded; the next use loads again.
void UnloadVideoDecodeResources();
// Entries 7 and 8 emptied, the table loaded first.
void ResetSpareVideoDecodePasses();
