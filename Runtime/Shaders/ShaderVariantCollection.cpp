/*
 * Stores lists of shader variants and draws them with a triangle of no area, so that the driver
 * has met the programs before play needs them. The Transfer methods move the shader map to and
 * from a list of pairs, with keyword sets written as text. WarmUp prepares the frame, the vertices
 * and the matrices, then DrawVariants walks shader, variant, sub-shader and pass and draws where
 * the pass type matches. m_WarmedUp limits this to one run per collection.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <string.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/Serialize/RemapMapKeys.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/ShaderTags.h"

MORVA_ATTACH_CLASS(ShaderVariantCollection, 200);

namespace
{
    // Channels 0 to 4 and 7: what the warm-up triangle's vertices hold.
    const uint32_t kWarmUpChannels = 159;
    // Three vertices of 60 bytes make the 180 bytes that WarmUp clears.
    const uint32_t kWarmUpStride = 60;
    const uint32_t kWarmUpVertexCount = 3;
    const int kWarmUpPrimitiveKind = 1;
    const int kNullRenderer = 4;

    StaticVertexFormat s_WarmUpFormat(kWarmUpChannels);

    // One map entry in its stored form. The key inside a std::map is const, so reading needs a
    // pair whose key can still be filled.
    struct StoredShaderVariants
    {
        PPtr<Shader> first;
        ShaderVariantShaderInfo second;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
}

template<class TransferFunction>
void ShaderVariantInfo::Transfer(TransferFunction& transfer)
{
    core::string text;
    if constexpr (TransferFunction::IsWriting())
    {
        dynamic_array<const char*> names(kMemTempAlloc);
        KeywordSetToNames(keywords, names);
        JoinKeywordNames(names, text);
    }
    transfer.Transfer(text, "keywords");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Asked before passType is transferred, so the answer concerns the keyword text. When that
        // field was absent, keywords keep their value.
        if (transfer.DidReadLastField())
            ParseKeywordString(text.c_str(), keywords);
    }
    transfer.Transfer(passType, "passType");
}

template<class TransferFunction>
void ShaderVariantShaderInfo::Transfer(TransferFunction& transfer)
{
    // The stored type is called a set, but memory holds a vector: nothing here removes repeats,
    // and a variant that stands in it twice is drawn twice.
    transfer.TransferWithTypeString(variants, "variants", "set");
}

template<class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // A changed key moves: the entry is re-inserted under its new ID.
        RemapMapKeys(transfer, m_Shaders, "first");
    }
    else
    {
        std::vector<StoredShaderVariants> pairs;
        if constexpr (TransferFunction::IsWriting())
        {
            pairs.reserve(m_Shaders.size());
            for (const auto& entry : m_Shaders)
                pairs.push_back(StoredShaderVariants{entry.first, entry.second});
        }
        transfer.TransferWithTypeString(pairs, "m_Shaders", "map");
        if constexpr (TransferFunction::IsReading())
        {
            // Data without the field leaves the present map as it is.
            if (!transfer.DidReadLastField())
                return;
            // Cleared so that the read data replaces the old entries instead of joining them. The
            // emplace below ignores a key already present, which is why the first of two equal
            // shaders wins, and the cast lets the variant list be moved rather than copied.
            m_Shaders.clear();
            for (StoredShaderVariants& pair : pairs)
                m_Shaders.emplace(pair.first, static_cast<ShaderVariantShaderInfo&&>(pair.second));
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(ShaderVariantCollection)

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the checks, so a call with an empty map or without a device also counts as the
    // one warm-up.
    m_WarmedUp = true;
    if (m_Shaders.empty() || !IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetGraphicsDevice();
    // A frame is opened here only when the caller is not inside one, and each exit closes just a
    // frame opened here.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return;
    }

    DynamicChunkHandle chunk;
    bool haveChunk = false;
    // The null renderer gets no vertex buffer, so haveChunk stays false and nothing is drawn.
    DynamicVBO* vbo = device.GetRendererCode() != kNullRenderer ? device.GetDynamicVBO() : nullptr;
    if (vbo != nullptr && vbo->AcquireChunk(kWarmUpStride, kWarmUpVertexCount, 0, kWarmUpPrimitiveKind, chunk))
    {
        // With all three vertices at zero the triangle shrinks to a point and covers no pixels,
        // while the draw call still reaches the driver.
        if (chunk.vertexPointer != nullptr)
            memset(chunk.vertexPointer, 0, kWarmUpStride * kWarmUpVertexCount);
        // Writing ends before the first draw; the same handle then serves every variant.
        vbo->ReleaseChunk(chunk, kWarmUpVertexCount, 0);
        haveChunk = true;
    }
    if (haveChunk)
    {
        DeviceMatricesScope matrices(device);
        SetupOrthoMatrices(device, -1.0f, 100.0f);
        DrawVariants(chunk);
    }
    if (beganFrame)
        device.EndFrame();
}

void ShaderVariantCollection::DrawVariants(DynamicChunkHandle& chunk)
{
    GfxDevice& device = GetGraphicsDevice();
    DynamicVBO& vbo = *device.GetDynamicVBO();
    ShaderPassContext context;
    // Copied once for all draws. The keywords are the part that is replaced for each pass below.
    if (const GlobalShaderState* global = GetGlobalShaderState())
        global->CopyTo(context);
    const int maximumLOD = Pictrix::GetGlobalMaximumLOD();
    for (auto& entry : m_Shaders)
    {
        Shader* shader = entry.first.Get();
        const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
        if (runtime == nullptr)
            continue;
        for (const ShaderVariantInfo& variant : entry.second.variants)
        {
            if (variant.passType < 0 || variant.passType >= Pictrix::kShaderPassTypeCount)
                continue;
            // Every sub-shader within the LOD limit is visited, not just the first that fits: with
            // a limit of 250, LOD 300 is passed over while LOD 200 and LOD 100 are both drawn.
            for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
            {
                const Pictrix::SubShader& subShader = runtime->GetSubShader(s);
                if (subShader.lod > maximumLOD)
                    continue;
                for (int p = 0; p < subShader.GetPassCount(); ++p)
                {
                    const Pictrix::Pass& pass = *subShader.GetPass(p);
                    if (pass.GetPassType() != variant.passType || pass.GetKind() != Pictrix::kPassNormal)
                        continue;
                    context.keywords = variant.keywords;
                    const int channels = ApplyShaderPass(*shader, s, p, 0, runtime->defaultProperties, context, 0);
                    // With -1 there is no channel mask to draw with, so the pass is skipped; other
                    // values are used below as the mask of vertex channels.
                    if (channels == -1)
                        continue;
                    const VertexFormat* format = s_WarmUpFormat.GetVertexFormat();
                    // Matches the channels the pass asks for with the fixed layout of the chunk.
                    // Without a format, null goes on to DrawChunk.
                    VertexDeclaration* declaration =
                        format != nullptr ? format->GetVertexDeclaration((uint32_t)channels, nullptr, false) : nullptr;
                    vbo.DrawChunk(chunk, (uint32_t)channels, kWarmUpChannels, declaration);
                }
            }
        }
    }
}

void WarmUpPreloadedShaders()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return;
    for (const PPtr<ShaderVariantCollection>& reference : settings->GetPreloadedShaders())
    {
        // A collection listed twice is drawn once, since WarmUp returns early the second time.
        if (ShaderVariantCollection* collection = reference.Get())
            collection->WarmUp();
    }
}
