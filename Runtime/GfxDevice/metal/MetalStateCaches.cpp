/*
 * Translates the engine's state codes into Metal values and keeps the state objects built from
 * them. Each Get method looks its key up first and on a miss fills a descriptor, asks the device
 * for the object and stores the result, even a null one, so a failed build is not retried or
 * logged again for that key. Returned objects belong to the cache, so callers do not release them.
 * They live until the cache is destroyed or, for pipelines, until the matching Destroy call drops
 * them.
 */
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include <stdio.h>

#include <utility>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

// [SECTION] Tables
namespace
{
    // The position is the engine's code, so the order must not change: 5 is source alpha and 10 is
    // one minus source alpha. Codes 0 and 1 must also agree with the two constants below.
    const uint32_t kBlendFactors[] = {
        mtl::kBlendZero, mtl::kBlendOne, mtl::kBlendDestinationColor, mtl::kBlendSourceColor,
        mtl::kBlendOneMinusDestinationColor, mtl::kBlendSourceAlpha, mtl::kBlendOneMinusSourceColor,
        mtl::kBlendDestinationAlpha, mtl::kBlendOneMinusDestinationAlpha, mtl::kBlendSourceAlphaSaturated,
        mtl::kBlendOneMinusSourceAlpha,
    };
    const uint32_t kBlendOperations[] = {
        mtl::kBlendOpAdd, mtl::kBlendOpSubtract, mtl::kBlendOpReverseSubtract, mtl::kBlendOpMin, mtl::kBlendOpMax,
    };
    const uint32_t kStencilCompare[] = {
        mtl::kCompareAlways, mtl::kCompareNever, mtl::kCompareLess, mtl::kCompareEqual, mtl::kCompareLessEqual,
        mtl::kCompareGreater, mtl::kCompareNotEqual, mtl::kCompareGreaterEqual, mtl::kCompareAlways,
    };
    // Less and greater trade places compared with the stencil table: code 4 is less-equal there
    // and greater-equal here, which suits a depth buffer where nearer means larger. Equal,
    // not-equal, always and never stay the same.
    const uint32_t kDepthCompare[] = {
        mtl::kCompareAlways, mtl::kCompareNever, mtl::kCompareGreater, mtl::kCompareEqual, mtl::kCompareGreaterEqual,
        mtl::kCompareLess, mtl::kCompareNotEqual, mtl::kCompareLessEqual, mtl::kCompareAlways,
    };
    const uint8_t kEngineBlendOne = 1, kEngineBlendZero = 0;

    template<size_t N> uint32_t Lookup(const uint32_t (&table)[N], uint8_t code, uint32_t fallback)
    {
        // The table's own length is the limit, so a code past the end takes the fallback: blend
        // factor 11 becomes one.
        return code < N ? table[code] : fallback;
    }
}

uint32_t MetalBlendFactor(uint8_t code) { return Lookup(kBlendFactors, code, mtl::kBlendOne); }
uint32_t MetalBlendOperation(uint8_t code) { return Lookup(kBlendOperations, code, mtl::kBlendOpAdd); }
uint32_t MetalStencilCompare(uint8_t code) { return Lookup(kStencilCompare, code, mtl::kCompareAlways); }
uint32_t MetalDepthCompare(uint8_t code) { return Lookup(kDepthCompare, code, mtl::kCompareAlways); }
// Stencil codes use Metal's own numbering and pass straight through; larger ones become keep.
uint32_t MetalStencilOperation(uint8_t code) { return code <= mtl::kStencilDecrementWrap ? (uint32_t)code : (uint32_t)mtl::kStencilKeep; }

uint32_t MetalVertexFormat(uint8_t format, uint8_t dimension)
{
    switch (format)
    {
        case 0:
            // The arithmetic relies on Metal numbering the sizes of a type in sequence: format 0
            // with dimension 3 is the float format plus 2, three floats. Types 1 and 3 start at
            // two components, so dimension 1 is invalid for them.
            if (dimension >= 1 && dimension <= 4)
                return mtl::kVertexFormatFloat + (dimension - 1);
            break;
        case 1:
            if (dimension >= 2 && dimension <= 4)
                return mtl::kVertexFormatHalf2 + (dimension - 2);
            break;
        case 2:
            // The dimension is ignored here: this type is four normalized bytes whatever the
            // channel says.
            return mtl::kVertexFormatUChar4Normalized;
        case 3:
            if (dimension >= 2 && dimension <= 4)
                return mtl::kVertexFormatUChar2 + (dimension - 2);
            break;
        default:
            break;
    }
    return mtl::kVertexFormatInvalid;
}

// Stands in for a vertex channel the mesh lacks. Stream 4 lies past the four real streams, and
// four floats make up the 16 bytes that GetRenderPipeline gives that stream's layout.
ChannelInfo MetalDefaultChannel()
{
    ChannelInfo channel = {};
    channel.stream = 4;
    channel.offset = 0;
    channel.format = 0;
    channel.dimension = 4;
    return channel;
}

int MetalPipelineColorCount(const MetalPipelineKey& key)
{
    int count = 0;
    for (int i = 0; i < kGfxMaxRenderTargets; ++i)
        if (key.colorFormats[i] != 0)
            count = i + 1;
    return count;
}

// [SECTION] Caches
MetalStateCaches::MetalStateCaches(mtl::Device* device) : m_Device(objc::Retain(device)) {}

MetalStateCaches::~MetalStateCaches()
{
    for (auto& entry : m_RenderPipelines)
        objc::Release(entry.second);
    // A compute entry holds two references, the pipeline and the function that serves as its key.
    for (auto& entry : m_ComputePipelines)
    {
        objc::Release(entry.second.state);
        objc::Release(entry.second.function);
    }
    for (auto& entry : m_DepthStencils)
        objc::Release(entry.second);
    objc::Release(m_Device);
}

const DeviceBlendState* MetalStateCaches::CreateBlendState(const GfxBlendState& state)
{
    // try_emplace leaves an existing entry alone, so equal states share one record and one
    // pointer. The three methods below work the same way.
    return &m_BlendStates.try_emplace(state, DeviceBlendState{state}).first->second;
}

const DeviceDepthState* MetalStateCaches::CreateDepthState(const GfxDepthState& state)
{
    return &m_DepthStates.try_emplace(state, DeviceDepthState{state}).first->second;
}

const DeviceStencilState* MetalStateCaches::CreateStencilState(const GfxStencilState& state)
{
    return &m_StencilStates.try_emplace(state, DeviceStencilState{state}).first->second;
}

const DeviceRasterState* MetalStateCaches::CreateRasterState(const GfxRasterState& state)
{
    return &m_RasterStates.try_emplace(state, DeviceRasterState{state}).first->second;
}

mtl::RenderPipelineState* MetalStateCaches::GetRenderPipeline(const MetalPipelineKey& key)
{
    auto found = m_RenderPipelines.find(key);
    if (found != m_RenderPipelines.end())
        return found->second;
    // A key without both programs is refused and not stored.
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return nullptr;

    mtl::RenderPipelineDescriptor desc;
    desc.depthAttachmentPixelFormat = (uint64_t)key.depthFormat;
    desc.stencilAttachmentPixelFormat = (uint64_t)key.stencilFormat;
    desc.sampleCount = (uint32_t)key.sampleCount;
    // Alpha to coverage, bit 2 of the flags, only counts with more than one sample.
    if (key.sampleCount > 1 && key.blendState != nullptr)
        desc.alphaToCoverageEnabled = (key.blendState->sourceState.flags & 2) != 0;

    const int colorCount = MetalPipelineColorCount(key);
    for (int i = 0; i < colorCount; ++i)
    {
        mtl::ColorAttachmentDescriptor& attachment = desc.colorAttachments[i];
        attachment.pixelFormat = (uint64_t)key.colorFormats[i];
        // An unused slot keeps its zero format but gets no blend setup.
        if (key.blendState == nullptr || key.colorFormats[i] == 0)
            continue;
        const GfxBlendState& blend = key.blendState->sourceState;
        // Bit 1 of the flags gives each attachment its own blend settings; without it, target 0
        // serves them all.
        const GfxBlendTarget& target = blend.targets[(blend.flags & 1) != 0 ? i : 0];
        // Source times one plus destination times zero just replaces the colour, so blending can
        // stay off. The full write mask is part of the test: a target with mask 7 must take the
        // other branch, since only that one sets the mask. Unknown operations count as add, as
        // they do in the table.
        const bool opaque = target.srcColor == kEngineBlendOne && target.dstColor == kEngineBlendZero &&
                            target.srcAlpha == kEngineBlendOne && target.dstAlpha == kEngineBlendZero &&
                            MetalBlendOperation(target.colorOp) == mtl::kBlendOpAdd &&
                            MetalBlendOperation(target.alphaOp) == mtl::kBlendOpAdd && target.writeMask == 15;
        attachment.blendingEnabled = !opaque;
        if (!opaque)
        {
            attachment.rgbBlendOperation = MetalBlendOperation(target.colorOp);
            attachment.alphaBlendOperation = MetalBlendOperation(target.alphaOp);
            attachment.sourceRGBBlendFactor = MetalBlendFactor(target.srcColor);
            attachment.destinationRGBBlendFactor = MetalBlendFactor(target.dstColor);
            attachment.sourceAlphaBlendFactor = MetalBlendFactor(target.srcAlpha);
            attachment.destinationAlphaBlendFactor = MetalBlendFactor(target.dstAlpha);
            attachment.writeMask = target.writeMask;
        }
    }

    desc.vertexFunction = key.vertexProgram->GetFunction();
    desc.fragmentFunction = key.fragmentProgram->GetFunction();
    if (key.fragmentProgram->GetName()[0] != '\0')
        desc.label = key.fragmentProgram->GetName();

    // Four real streams plus stream 4 for default values; only streams that the vertex program
    // reads get a layout.
    bool streamUsed[5] = {};
    const uint32_t first = (uint32_t)key.firstVertexBufferIndex;
    // The second condition stops after the highest bit set: mask 9 tests channels 0 to 3.
    for (int i = 0; i < kShaderChannelCount && (1u << i) <= key.channelMask; ++i)
    {
        if ((key.channelMask & (1u << i)) == 0)
            continue;
        ChannelInfo channel = key.vertexDeclaration != nullptr ? key.vertexDeclaration->GetLayout().channels[i] : ChannelInfo{};
        // Dimension 0 marks a channel the declaration lacks, and the same path covers having no
        // declaration at all.
        if (channel.dimension == 0)
            channel = MetalDefaultChannel();
        const int attribute = key.vertexProgram->GetAttributeIndex(i);
        // The vertex program does not read this channel, so neither the attribute nor its stream
        // is set up.
        if (attribute < 0)
            continue;
        const uint32_t stream = channel.stream <= 4 ? channel.stream : 4;
        // Streams sit one after another from the first vertex buffer index: with first at 8,
        // stream 2 is read from index 10.
        desc.vertexDescriptor.SetAttribute(attribute, MetalVertexFormat(channel.format, channel.dimension), channel.offset,
                                           first + stream);
        streamUsed[stream] = true;
    }
    for (int s = 0; s < 4; ++s)
        if (streamUsed[s] && key.streamStrides[s] != 0)
            desc.vertexDescriptor.SetLayout((int)(first + s), key.streamStrides[s], mtl::kStepPerVertex, 1);
    // A constant step makes every vertex read the same 16 bytes; Metal requires a step rate of 0
    // with it.
    if (streamUsed[4])
        desc.vertexDescriptor.SetLayout((int)(first + 4), 16, mtl::kStepConstant, 0);

    // The error and its strings may be autoreleased, so the message is put together and logged
    // while this pool is still open.
    objc::AutoreleasePool pool;
    objc::Error* error = nullptr;
    mtl::RenderPipelineState* state = m_Device->NewRenderPipelineState(desc, &error);
    if (error != nullptr)
    {
        const char* description = error->GetLocalizedDescription();
        const char* reason = error->GetLocalizedFailureReason();
        char text[2048];
        snprintf(text, sizeof(text), "Metal: Error creating pipeline state (%s): %s\n%s", key.vertexProgram->GetName(),
                 description != nullptr ? description : "", reason != nullptr ? reason : "");
        ErrorString(text);
    }
    // A failed build is stored as null, so later calls for the key return null from the lookup.
    m_RenderPipelines.emplace(key, state);
    return state;
}

mtl::ComputePipelineState* MetalStateCaches::GetComputePipeline(mtl::Function* function)
{
    if (function == nullptr)
        return nullptr;
    // The function's address is the key. The entry retains the function, so the address cannot
    // pass to a different function while the entry exists.
    const uint64_t id = (uint64_t)(uintptr_t)function;
    auto found = m_ComputePipelines.find(id);
    if (found != m_ComputePipelines.end())
        return found->second.state;
    mtl::ComputePipelineDescriptor desc;
    desc.computeFunction = function;
    objc::AutoreleasePool pool;
    objc::Error* error = nullptr;
    mtl::ComputePipelineState* state = m_Device->NewComputePipelineState(desc, 0, &error);
    if (error != nullptr)
    {
        const char* description = error->GetLocalizedDescription();
        const char* reason = error->GetLocalizedFailureReason();
        char text[2048];
        snprintf(text, sizeof(text), "Metal: Error creating compute pipeline state: %s\n%s",
                 description != nullptr ? description : "", reason != nullptr ? reason : "");
        ErrorString(text);
    }
    m_ComputePipelines.emplace(id, ComputeEntry{objc::Retain(function), state});
    return state;
}

mtl::DepthStencilState* MetalStateCaches::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencils.find(key);
    if (found != m_DepthStencils.end())
        return found->second;

    mtl::DepthStencilDescriptor desc;
    if (key.stencilState != nullptr && key.hasStencil)
    {
        const GfxStencilState& stencil = key.stencilState->sourceState;
        // The parameters come in the order pass, fail, depth fail. Both faces share the read and
        // write masks.
        auto fill = [&stencil](mtl::StencilDescriptor& out, uint8_t func, uint8_t pass, uint8_t fail, uint8_t depthFail) {
            out.stencilCompareFunction = MetalStencilCompare(func);
            out.stencilFailureOperation = MetalStencilOperation(fail);
            out.depthFailureOperation = MetalStencilOperation(depthFail);
            out.depthStencilPassOperation = MetalStencilOperation(pass);
            out.readMask = stencil.readMask;
            out.writeMask = stencil.writeMask;
        };
        // A compare code of 0 means the face has no stencil state, so its descriptor stays at the
        // defaults.
        if (stencil.frontFunc != 0)
        {
            desc.hasFrontFaceStencil = true;
            fill(desc.frontFaceStencil, stencil.frontFunc, stencil.frontPassOp, stencil.frontFailOp, stencil.frontDepthFailOp);
        }
        if (stencil.backFunc != 0)
        {
            desc.hasBackFaceStencil = true;
            fill(desc.backFaceStencil, stencil.backFunc, stencil.backPassOp, stencil.backFailOp, stencil.backDepthFailOp);
        }
    }
    const GfxDepthState* depth = key.depthState != nullptr ? &key.depthState->sourceState : nullptr;
    // Without a depth state, code 0 gives a test that passes everything, and the next line keeps
    // depth writes off.
    desc.depthCompareFunction = MetalDepthCompare(depth != nullptr ? depth->func : 0);
    desc.depthWriteEnabled = key.hasDepth && depth != nullptr && depth->write != 0;
    // A flipped image reverses triangle winding, so front and back trade places. The flags are
    // swapped with the descriptors, or a face could be enabled with the other's settings.
    if (GetGraphicsCaps().swapStencilFacesOnFlip && key.frontFaceFlip)
    {
        std::swap(desc.frontFaceStencil, desc.backFaceStencil);
        std::swap(desc.hasFrontFaceStencil, desc.hasBackFaceStencil);
    }
    char label[32];
    // The number is the count of states cached before this one, so the first is 0.
    snprintf(label, sizeof(label), "DepthState_#%i", (int)m_DepthStencils.size());
    desc.label = label;
    mtl::DepthStencilState* state = m_Device->NewDepthStencilState(desc);
    m_DepthStencils.emplace(key, state);
    return state;
}

void MetalStateCaches::DestroyGpuProgram(GpuProgramMetal* program)
{
    // Pipelines are keyed by program address, so they must go before the program is deleted: a
    // later program at the same address could otherwise match an old key. One program may serve
    // many pipelines, hence the full walk.
    for (auto it = m_RenderPipelines.begin(); it != m_RenderPipelines.end();)
    {
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program)
        {
            objc::Release(it->second);
            it = m_RenderPipelines.erase(it);
        }
        else
            ++it;
    }
    delete program;
}

// Callers hold the pipeline rather than the function used as key, so the entries are searched by
// value.
void MetalStateCaches::DestroyComputeProgram(const mtl::ComputePipelineState* state)
{
    for (auto it = m_ComputePipelines.begin(); it != m_ComputePipelines.end();)
    {
        // Failed builds are stored with a null state, and without the null test a null argument
        // would remove them all.
        if (state != nullptr && it->second.state == state)
        {
            objc::Release(it->second.state);
            objc::Release(it->second.function);
            it = m_ComputePipelines.erase(it);
        }
        else
            ++it;
    }
}
