#pragma once
// [SECTION] The engine's built-in shaders, made with the authoring kit.
// Shaders with GLSL ES programs for the OpenGL ES device, each program in both forms:
// ES 3 (program type 4, "#version 300 es") and ES 2 (type 5: attribute, varying,
// gl_FragColor), laid for shader compiler platforms 9 and 5. The whole source sits in the
// vertex slot, stages in "#ifdef VERTEX" and "#ifdef FRAGMENT" blocks; the fragment slot
// holds the same type and keywords with empty code. Vertices go through morva_ObjectToWorld
// and morva_MatrixVP. The lit ones light plain diffuse: the harmonics' constant term
// (morva_SHAr/g/b .w) plus the main light, _LightColor0 x max(0, n . _WorldSpaceLightPos0).
// The first splat passes name their add and base-map passes as "AddPassShader" and
// "BaseMapShader" dependencies.
//
//   Shader* error = shaderkit::BuildBuiltinShader(shaderkit::kBuiltinErrorShader);
//
// The data-folder builder writes those with a resource name (the error, clear and font
// shaders) into "morva default resources" and the others into "globalgamemanagers.assets".

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryLabels.h"

class Shader;

namespace shaderkit
{
    enum BuiltinShaderKind
    {
        kBuiltinErrorShader = 0,  // "Internal-ErrorShader.shader": solid (1, 0, 1, 1)
        kBuiltinClearShader,      // "Internal-Clear.shader": 8 passes, bit 0 colour, 1 depth, 2 stencil
        kBuiltinBlitCopy,         // "Hidden/BlitCopy": _MainTex x _Color
        kBuiltinGUITexture,       // "Hidden/Internal-GUITexture": _MainTex x colour x 2, blended
        kBuiltinStencilWrite,     // "Hidden/Internal-StencilWrite": stencil only, "_StencilRef"
        kBuiltinStandard,         // "Standard": FORWARDBASE (with _EMISSION) and SHADOWCASTER
        kBuiltinFont,             // "Font.shader": vertex colour, alpha x _MainTex's alpha, blended
        kBuiltinUIDefault,        // "UI/Default": (_MainTex + _TextureSampleAdd) x colour, _ClipRect, the masks' stencil, alpha clip
        kBuiltinUIDefaultETC1,    // "UI/DefaultETC1": the same, alpha from _AlphaTex
        kBuiltinBlitCopyDepth,    // "Hidden/BlitCopyDepth": _MainTex's red into depth (ES 3) and colour
        kBuiltinBlitCopyFromArray,  // "Hidden/VR/BlitCopyFromTexArray": slice 0 of a 2D-array _MainTex (ES 3 only)
        kBuiltinVRDistortion,     // "Hidden/VR/Internal-VRDistortion": _MainTex through the lens mesh, pass 0
        kBuiltinCubeBlend,        // "Hidden/CubeBlend": cube _TexA to _TexB by _value at mip _Level (ES 3 only)
        kBuiltinCubeCopy,         // "Hidden/CubeCopy": cube _MainTex at mip _Level (ES 3 only)
        kBuiltinCubeBlur,         // "Hidden/CubeBlur": cube _MainTex at mip _Level blurred over _Radius texels of _Texel x _Scale (ES 3 only)
        kBuiltinGUITextureClip,   // "Hidden/Internal-GUITextureClip": _MainTex x colour, alpha x the GUI clip mask
        kBuiltinGUITextureClipText,  // "Hidden/Internal-GUITextureClipText": colour x _Color, alpha x _MainTex's x the mask
        kBuiltinDeferredShading,  // "Hidden/Internal-DeferredShading": pass 0 one light from the G-buffer, pass 1 the light buffer decoded (ES 3 only)
        kBuiltinDeferredReflections,  // "Hidden/Internal-DeferredReflections": pass 0 one probe's box, pass 1 the reflections into the light buffer (ES 3 only)
        kBuiltinMotionVectors,    // "Hidden/Internal-MotionVectors": pass 0 an object's motion, passes 1 and 2 the camera's from depth (ES 3 only)
        kBuiltinCombineDepthNormals,  // "Hidden/Internal-CombineDepthNormals": view normal and depth of the G-buffer encoded (ES 3 only)
        kBuiltinTerrainStandard,  // "Nature/Terrain/Standard": first splat pass, four layers by _Control, plain diffuse light
        kBuiltinTerrainStandardAddPass,  // "Hidden/TerrainEngine/Splatmap/Standard-AddPass": the next four, added
        kBuiltinTerrainDiffuse,   // "Nature/Terrain/Diffuse": as Standard
        kBuiltinTerrainDiffuseAddPass,  // "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"
        kBuiltinTerrainSpecular,  // "Nature/Terrain/Specular": as Standard, with _SpecColor and _Shininess
        kBuiltinTerrainSpecularAddPass,  // "Hidden/TerrainEngine/Splatmap/Specular-AddPass"
        kBuiltinTerrainSpecularBase,  // "Hidden/TerrainEngine/Splatmap/Specular-Base": the base map, lit
        kBuiltinDiffuse,          // "Diffuse": _MainTex x _Color, plain diffuse light (the terrain's base map)
        kBuiltinVideoDecode,      // "Hidden/VideoDecode": the video conversions (YCbCr planes, flipped RGBA) and the composite
        kBuiltinDetailBillboard,  // "Hidden/TerrainEngine/Details/BillboardWavingDoublePass": quads spread by the tangents in the camera plane, waving
        kBuiltinDetailVertexLit,  // "Hidden/TerrainEngine/Details/Vertexlit": detail meshes, lit, still
        kBuiltinDetailGrass,      // "Hidden/TerrainEngine/Details/WavingDoublePass": detail meshes, waving, both sides
        kBuiltinTreeBillboard,    // "Hidden/TerrainEngine/BillboardTree": the far mesh trees' quads, spread by the camera properties
        kBuiltinSoftOcclusion,    // "Nature/Soft Occlusion": mesh trees with the per-instance properties; "BillboardShader" names the next
        kBuiltinTreeImposter,     // "Hidden/TerrainEngine/Soft Occlusion Imposter": a tree mesh into the imposter atlas
        kBuiltinGIDebugTextureUV,  // "Hidden/GIDebug/TextureUV": a GI texture, decoded by _Decode_HDR (x < 0: as stored, else x x alpha), _ConvertToLinearSpace
        kBuiltinUnlitColor,       // "Unlit/Color": _Color
        kBuiltinGIDebugUV1sAsPositions,  // "Hidden/GIDebug/UV1sAsPositions": a mesh at its lightmap coordinates (uv1 when _StaticUV1, else uv2) in _Color
        kBuiltinShaderCount,
    };

    struct BuiltinShaderInfo
    {
        const char* parsedName;
        const char* resourceName;  // the default-resources row; null for the others
        int64_t localID;           // in the default resources; 0 for the others
    };
    const BuiltinShaderInfo& GetBuiltinShaderInfo(int kind);

    // A new shader (instance ID assigned); free it with DeleteObjectInternal.
    Shader* BuildBuiltinShader(int kind, MemLabelIdentifier label = kMemShader);

    // Every combined GLSL source of the shader (both forms, every variant), for validation.
    std::vector<std::string> GetBuiltinShaderSources(int kind);
}
