/*
 * Resolves named shader passes to an index and material, then draws video pictures through them.
 * One lazily created holder owns the only material; the pass table and the composite entry copy
 * its pointer without owning it, so unloading has to clear them all together. The three-plane blit
 * sets its extra texture and hands over to the two-plane blit, which does the same and ends in the
 * single-source blit. The material is shared by blits and composite quads, so each draw sets the
 * properties it relies on beforehand.
 */
#include "Runtime/Video/Decode/VideoDecodePasses.h"

#include <strings.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraDrawing.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

const char* const kVideoDecodeShaderName = "Hidden/VideoDecode";
const char* const kVideoCompositePassName = "Composite_RGBA_TO_RGBA";

namespace video_decode_passes
{
    enum { kHiddenAndDontSave = 61, kImmediateQuads = 2, kRequiredPasses = 1 };

    // The order must follow VideoDecodePassEntry, because LoadTable stores the pass found for name
    // i in entry i.
    const char* const kPassNames[kVideoDecodeNamedPassCount] = {
        "YCbCr_TO_RGB1",      "YCbCrA_TO_RGBAFull",           "YCbCrA_TO_RGBA",
        "Flip_RGBA_To_RGBA",  "Flip_RGBASplit_To_RGBA",       "Flip_SemiPlanarYCbCr_To_RGB1",
        "Flip_SemiPlanarYCbCrA_To_RGBA",
    };

    struct PassTable
    {
        VideoDecodePass entries[kVideoDecodePassTableSize];
        bool loaded = false;
    };

    PassTable s_Table;  // every entry empty before any use
    VideoDecodeMaterial* s_Holder = nullptr;
    VideoDecodePass s_Composite;
    // Records that the lookup was tried, not that it succeeded, so a missing composite pass is
    // logged once rather than at every draw.
    bool s_CompositeLooked = false;
    bool s_ResetRegistered = false;

    int32_t AlphaParamName()
    {
        static const int32_t name = PropertyNameToIndex("_AlphaParam");
        return name;
    }

    // The fallback is static so that the returned reference stays valid when there is no global
    // shader state.
    ShaderPassContext& PassContext()
    {
        if (GlobalShaderState* global = GetGlobalShaderState())
            return *global;
        static ShaderPassContext fallback;
        return fallback;
    }

    Pictrix::SubShader* FirstSubShader(Material* material)
    {
        Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            return nullptr;
        return &runtime->GetSubShader(0);
    }

    // Both halves are tested because unloading clears the material but leaves the old pass index
    // in the table.
    bool IsUsable(const VideoDecodePass& entry) { return entry.material != nullptr && entry.pass >= 0; }

    void LoadTable()
    {
        VideoDecodeMaterial* holder = GetVideoDecodeMaterial();
        for (int i = 0; i < kVideoDecodeNamedPassCount; ++i)
            s_Table.entries[i] = FindVideoDecodePass(*holder, kPassNames[i]);
        // Set even when some names were not found: those entries stay empty and are not searched
        // for again until an unload.
        s_Table.loaded = true;
    }
}  // namespace video_decode_passes

const char* GetVideoDecodePassName(int entry)
{
    return entry >= 0 && entry < kVideoDecodeNamedPassCount ? video_decode_passes::kPassNames[entry] : nullptr;
}

// Reuses the material from an earlier load when the shader is found and has enough passes, and
// otherwise destroys it. A shader with too few passes still leaves its ID in shaderID while
// material stays null, so material is the field that tells whether the load worked.
void VideoDecodeMaterial::Load(const char* shaderName)
{
    shaderID = 0;
    active = 1;
    Material* previous = material;
    material = nullptr;
    ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
    if (shader != nullptr)
    {
        shaderID = shader->GetInstanceID();
        if (GetActivePassCount(shader) < video_decode_passes::kRequiredPasses)
            ErrorStringObject(Format("This custom render path shader needs to have at least %i passes.",
                                     (int)video_decode_passes::kRequiredPasses)
                                  .c_str(),
                              shaderID);
        else if (previous != nullptr)
        {
            if (previous->GetShader() != shader)
                previous->SetShader(shader);
            material = previous;
            // Ownership has gone back to material; clearing previous keeps the clean-up below from
            // destroying the material just kept.
            previous = nullptr;
        }
        else
            material = Material::CreateMaterial(shader, video_decode_passes::kHiddenAndDontSave);
    }
    if (previous != nullptr)
        DestroyObjectImmediate(previous);
    if (material == nullptr)
    {
        ErrorString(Format("Could not find material %s", shaderName).c_str());
        return;
    }
    // These checks only log. The material is kept, and later pass lookups through it come back
    // empty.
    Shader* own = material->GetShader();
    if (own == nullptr)
        ErrorString(Format("Material %s contains no shader.", shaderName).c_str());
    else if (own->GetRuntimeShader() == nullptr)
        ErrorString(Format("Shader %s in material %s contains no internal shader.", own->GetName(), shaderName).c_str());
}

// The holder is kept even if Load produced no material, so a failed load is not retried until
// UnloadVideoDecodeResources deletes it.
VideoDecodeMaterial* GetVideoDecodeMaterial()
{
    using video_decode_passes::s_Holder;
    if (s_Holder == nullptr)
    {
        s_Holder = MORVA_NEW(VideoDecodeMaterial, kMemVideo)();
        s_Holder->Load(kVideoDecodeShaderName);
    }
    return s_Holder;
}

VideoDecodePass FindVideoDecodePass(VideoDecodeMaterial& holder, const char* name)
{
    VideoDecodePass result;
    if (Pictrix::SubShader* subShader = video_decode_passes::FirstSubShader(holder.material))
    {
        for (int i = 0; i < subShader->GetPassCount(); ++i)
        {
            Pictrix::Pass* pass = subShader->GetPass(i);
            if (pass != nullptr && strcasecmp(pass->GetName().c_str(), name) == 0)
            {
                // The index counts within sub-shader 0, the only one searched. Pass and material
                // are set together, so a freshly found entry has both or neither.
                result.pass = i;
                result.material = holder.material;
                return result;
            }
        }
    }
    Shader* shader = holder.material != nullptr ? holder.material->GetShader() : nullptr;
    ErrorString(
        Format("Could not find video decode shader pass %s in shader %s", name, shader != nullptr ? shader->GetName() : "<not found>")
            .c_str());
    return result;
}

const VideoDecodePass& GetVideoDecodePass(int entry)
{
    using video_decode_passes::s_Table;
    // Loading comes before the range check, so even an out-of-range entry triggers it; such an
    // entry then gets the shared empty pass instead of a read past the table.
    if (!s_Table.loaded)
        video_decode_passes::LoadTable();
    static const VideoDecodePass kNone;
    return entry >= 0 && entry < kVideoDecodePassTableSize ? s_Table.entries[entry] : kNone;
}

const VideoDecodePass& GetVideoCompositePass()
{
    using namespace video_decode_passes;
    if (!s_CompositeLooked)
    {
        s_CompositeLooked = true;
        s_Composite = FindVideoDecodePass(*GetVideoDecodeMaterial(), kVideoCompositePassName);
    }
    return s_Composite;
}

bool IsVideoDecodeMaterialAvailable()
{
    // Entry 0 receives a material only if its pass was found, so this needs both the material and
    // the "YCbCr_TO_RGB1" pass, and may load the table to find out.
    return GetVideoDecodePass(kVideoDecodeYCbCrToRGB1).material != nullptr;
}

void BlitVideoDecodePass(int entry, Texture* luma, Texture* firstChroma, Texture* secondChroma, RenderTexture* target)
{
    const VideoDecodePass& pass = GetVideoDecodePass(entry);
    // Entries 3 to 6 ignore secondChroma. The texture has to be on the material before the call
    // below, which ends in the actual draw.
    if (entry >= kVideoDecodeYCbCrToRGB1 && entry <= kVideoDecodeYCbCrAToRGBA && pass.material != nullptr)
        pass.material->SetTexture(PropertyNameToIndex("_ThirdTex"), secondChroma);
    BlitVideoDecodePassTwoPlanes(entry, luma, firstChroma, target);
}

void BlitVideoDecodePassTwoPlanes(int entry, Texture* luma, Texture* firstChroma, RenderTexture* target)
{
    const VideoDecodePass& pass = GetVideoDecodePass(entry);
    if (pass.material != nullptr)
        pass.material->SetTexture(PropertyNameToIndex("_SecondTex"), firstChroma);
    BlitVideoDecodePassSingle(entry, luma, target, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

bool BlitVideoDecodePassSingle(int entry, Texture* source, RenderTexture* target, const Vector2f& scale, const Vector2f& offset)
{
    const VideoDecodePass& pass = GetVideoDecodePass(entry);
    if (!video_decode_passes::IsUsable(pass))
        return false;
    // DrawVideoCompositeQuad leaves its own alpha on this same material: after a quad at 0.5, a
    // blit that skipped this line would run with 0.5.
    pass.material->SetFloat(video_decode_passes::AlphaParamName(), 1.0f);
    Camera::BlitWithMaterial(video_decode_passes::PassContext(), source, target, 0, pass.material, pass.pass, kBlitSetRenderTarget,
                             -1, scale, offset);
    return true;
}

// Sets the texture and alpha, applies the pass, then sends four vertices. The result is true on
// every path, including those that draw nothing, so it does not tell whether a quad appeared.
bool DrawVideoCompositeQuad(Texture* texture, float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1,
                            float v1, float alpha)
{
    const VideoDecodePass& composite = GetVideoCompositePass();
    if (!video_decode_passes::IsUsable(composite) || !IsGraphicsDeviceCreated())
        return true;
    Material* material = composite.material;
    const int32_t mainTex = PropertyNameToIndex("_MainTex");
    material->SetTexture(mainTex, texture);
    material->SetFloat(video_decode_passes::AlphaParamName(), alpha);
    Shader* shader = material->GetShader();
    const int channels =
        material->ApplyPass(composite.pass, video_decode_passes::PassContext(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0, 0);
    // A negative result from ApplyPass means there is nothing to draw with; otherwise the value
    // tells ImmediateBegin which vertex channels the pass uses.
    if (channels >= 0)
    {
        GfxDevice& device = GetGraphicsDevice();
        device.ImmediateBegin(video_decode_passes::kImmediateQuads, channels);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        // Each texture coordinate is set before the vertex it belongs to, and the corners go round
        // the edge: (x0, y0), (x0, y1), (x1, y1), (x1, y0). Passing v0 = 1 and v1 = 0 turns the
        // picture upside down without moving the quad.
        device.ImmediateTexCoordAll(u0, v0, 0.0f);
        device.ImmediateVertex(x0, y0, z);
        device.ImmediateTexCoordAll(u0, v1, 0.0f);
        device.ImmediateVertex(x0, y1, z);
        device.ImmediateTexCoordAll(u1, v1, 0.0f);
        device.ImmediateVertex(x1, y1, z);
        device.ImmediateTexCoordAll(u1, v0, 0.0f);
        device.ImmediateVertex(x1, y0, z);
        device.ImmediateEnd();
    }
    // The material outlives the frame, so the texture is taken off again, also when nothing was
    // drawn; otherwise the material would go on referring to a texture its owner may destroy.
    material->SetTexture(mainTex, nullptr);
    return true;
}

void LoadVideoDecodeResources()
{
    GetVideoDecodePass(kVideoDecodeYCbCrToRGB1);
    GetVideoCompositePass();
    // Several wake-ups may call this; the flag keeps the callback registered once, to match the
    // single Unregister at unload.
    if (!video_decode_passes::s_ResetRegistered)
    {
        video_decode_passes::s_ResetRegistered = true;
        GetEngineCallbacks().graphicsCapsComputed.Register(&ResetSpareVideoDecodePasses);
    }
}

void UnloadVideoDecodeResources()
{
    using namespace video_decode_passes;
    if (s_Holder != nullptr)
    {
        // The holder has no destructor that would release the material, so it is destroyed first,
        // while the pointer is still at hand.
        if (s_Holder->material != nullptr)
            DestroyObjectImmediate(s_Holder->material);
        MORVA_DELETE(s_Holder, kMemVideo);
        s_Holder = nullptr;
    }
    for (VideoDecodePass& entry : s_Table.entries)
        entry.material = nullptr;
    // Makes the next GetVideoDecodePass call rebuild entries 0 to 6 from a new holder.
    s_Table.loaded = false;
    // The composite entry named the destroyed material too: looked up again on next use.
    s_Composite = VideoDecodePass();
    s_CompositeLooked = false;
    if (s_ResetRegistered)
    {
        GetEngineCallbacks().graphicsCapsComputed.Unregister(&ResetSpareVideoDecodePasses);
        s_ResetRegistered = false;
    }
}

// Runs when the graphics capabilities have been computed, once LoadVideoDecodeResources has
// registered it. LoadTable fills entries 0 to 6 only, so emptying 7 and 8 leaves the named passes
// as they were.
void ResetSpareVideoDecodePasses()
{
    using video_decode_passes::s_Table;
    if (!s_Table.loaded)
        video_decode_passes::LoadTable();
    s_Table.entries[7] = VideoDecodePass();
    s_Table.entries[8] = VideoDecodePass();
}
