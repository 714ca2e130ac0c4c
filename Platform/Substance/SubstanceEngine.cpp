// The engine: handles over linked blocks, pushed values and outputs, and the computation
// that makes the pattern of PackageFormat.md through the context's callbacks.
#include <math.h>

#include <algorithm>
#include <map>

#include "Platform/Substance/SubstanceKitInternal.h"

using namespace substance_kit;

namespace
{
    const uint32_t kSeedBasis = 2166136261u;
    const int kDefaultSizeLog2 = 8;
    const int kMaximumSizeLog2 = 13;
    const int kMaximumPressureCalls = 8;
}

struct SubstanceContext
{
    void* userData = nullptr;
    SubstanceOutputCompletedCallback outputCompleted = nullptr;
    SubstanceMemoryPressureCallback memoryPressure = nullptr;
    SubstanceMallocCallback allocate = nullptr;
    SubstanceFreeCallback release = nullptr;
    SubstanceImageCallback imageLock = nullptr;
    SubstanceImageCallback imageUnlock = nullptr;
    std::vector<SubstanceHandle*> handles;
};

struct SubstanceHandle
{
    struct InputState
    {
        uint8_t value[16] = {};                         // floats or int32s, by type
        const SubstanceTextureRecord* image = nullptr;  // the record pushed for an image input
    };

    SubstanceContext* context = nullptr;
    LinkedBlock block;
    std::vector<InputState> values;
    std::vector<uint32_t> pending;  // outputs to compute, in push order
    std::map<uint32_t, SubstanceOutputRecord> computed;
    uint64_t memoryBudget = 0;
};

namespace
{
    void FreePixels(SubstanceContext& context, void* pixels)
    {
        if (pixels != nullptr && context.release != nullptr)
            context.release(context.userData, pixels);
    }

    void FreeComputed(SubstanceHandle& handle)
    {
        for (auto& entry : handle.computed)
            FreePixels(*handle.context, entry.second.pixels);
        handle.computed.clear();
    }

    int OutputIndexOf(const SubstanceHandle& handle, uint32_t uid)
    {
        for (size_t i = 0; i < handle.block.outputs.size(); ++i)
            if (handle.block.outputs[i].uid == uid)
                return (int)i;
        return -1;
    }

    const BlockSource* FindSource(const SubstanceHandle& handle, uint32_t uid)
    {
        for (const BlockSource& source : handle.block.sources)
            if (source.uid == uid)
                return &source;
        return nullptr;
    }

    // [SECTION] Computation
    struct Computation
    {
        explicit Computation(SubstanceHandle& h) : handle(h) {}

        SubstanceHandle& handle;
        std::vector<uint32_t> imageDigests;  // per input; 0 for other inputs

        // A source's seed: its package UID, then the values of every input and constant of
        // its push, an image by its digest.
        uint32_t Seed(const BlockSource& source) const
        {
            uint32_t seed = Fnv(kSeedBasis, &source.packageUID, 4);
            for (size_t i = 0; i < handle.block.inputs.size(); ++i)
            {
                const BlockInput& input = handle.block.inputs[i];
                if (input.instance != source.instance)
                    continue;
                if (input.type == kSubstanceInputImage)
                    seed = Fnv(seed, &imageDigests[i], 4);
                else
                    seed = Fnv(seed, handle.values[i].value, sizeof(handle.values[i].value));
            }
            for (const BlockConstant& constant : handle.block.constants)
                if (constant.instance == source.instance)
                    seed = Fnv(seed, constant.values, sizeof(constant.values));
            return seed;
        }

        // "$outputsize" of the push: two integers, the sides' base-2 logarithms.
        void OutputSize(uint32_t instance, int& width, int& height) const
        {
            int32_t logs[2] = {kDefaultSizeLog2, kDefaultSizeLog2};
            for (size_t i = 0; i < handle.block.inputs.size(); ++i)
            {
                const BlockInput& input = handle.block.inputs[i];
                if (input.instance == instance && input.identifier == "$outputsize" && input.type == kSubstanceInputInteger2)
                    memcpy(logs, handle.values[i].value, sizeof(logs));
            }
            for (const BlockConstant& constant : handle.block.constants)
                if (constant.instance == instance && constant.identifier == "$outputsize")
                    memcpy(logs, constant.values, sizeof(logs));
            for (int32_t& l : logs)
                l = std::clamp(l, 0, kMaximumSizeLog2);
            width = 1 << logs[0];
            height = 1 << logs[1];
        }

        void ReadImages()
        {
            imageDigests.assign(handle.block.inputs.size(), 0);
            SubstanceContext& context = *handle.context;
            for (size_t i = 0; i < handle.block.inputs.size(); ++i)
            {
                const BlockInput& input = handle.block.inputs[i];
                const SubstanceTextureRecord* pushed = handle.values[i].image;
                if (input.type != kSubstanceInputImage || pushed == nullptr)
                    continue;
                SubstanceImageDescription description = {};
                description.record = *pushed;
                description.width = (uint32_t)std::max(1.0f, input.defaultValue[0]);
                description.height = (uint32_t)std::max(1.0f, input.defaultValue[1]);
                description.format = (uint8_t)input.defaultValue[2];
                description.mipCount = 1;
                if (context.imageLock != nullptr)
                    context.imageLock(context.userData, &handle, (uint32_t)i, &description);

                SubstanceKitImageRead read{(uint32_t)i, pushed->width, pushed->height, pushed->format, pushed->mipCount, {}};
                const int bytesPerPixel = ImageBytesPerPixel(pushed->format);
                if (pushed->pixels != nullptr && bytesPerPixel != 0 && pushed->width == description.width &&
                    pushed->height == description.height)
                {
                    const uint8_t* pixels = static_cast<const uint8_t*>(pushed->pixels);
                    read.bytes.assign(pixels, pixels + (size_t)pushed->width * pushed->height * bytesPerPixel);
                }
                imageDigests[i] = Fnv(kSeedBasis ^ 0x5A, read.bytes.data(), read.bytes.size());
                RecordImageRead(read);
                if (context.imageUnlock != nullptr)
                    context.imageUnlock(context.userData, &handle, (uint32_t)i, &description);
            }
        }

        // Level 0 from the descriptor, each smaller level by 2x2 averages of the one above.
        void FillRGBA(const BlockOutput& output, uint8_t* pixels, int width, int height, int levels) const
        {
            uint32_t seeds[4];
            for (int c = 0; c < 4; ++c)
            {
                const BlockSource* source = FindSource(handle, output.descriptor.channels[c].sourceUID);
                seeds[c] = source != nullptr ? Seed(*source) : 0;
            }
            const SubstanceShuffleDescriptor& d = output.descriptor;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        const uint8_t v = PatternValue(seeds[c], x, y, (int)(d.channels[c].sourceChannel & 3));
                        uint8_t out = v;
                        if (d.levelsUsed != 0)
                        {
                            const float t = (float)v / 255.0f;
                            const float level = d.channels[c].levelMinimum +
                                                (d.channels[c].levelMaximum - d.channels[c].levelMinimum) * t;
                            out = (uint8_t)std::clamp((int)lroundf(level * 255.0f), 0, 255);
                        }
                        pixels[((size_t)y * width + x) * 4 + c] = out;
                    }
            uint8_t* above = pixels;
            int w = width, h = height;
            for (int level = 1; level < levels; ++level)
            {
                uint8_t* next = above + (size_t)w * h * 4;
                const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
                for (int y = 0; y < nh; ++y)
                    for (int x = 0; x < nw; ++x)
                        for (int c = 0; c < 4; ++c)
                        {
                            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                            const int sum = above[((size_t)y0 * w + x0) * 4 + c] + above[((size_t)y0 * w + x1) * 4 + c] +
                                            above[((size_t)y1 * w + x0) * 4 + c] + above[((size_t)y1 * w + x1) * 4 + c];
                            next[((size_t)y * nw + x) * 4 + c] = (uint8_t)((sum + 2) / 4);
                        }
                above = next;
                w = nw;
                h = nh;
            }
        }

        // Block formats: bytes of the pattern, level by level.
        void FillBlocks(const BlockOutput& output, uint8_t* pixels, size_t size) const
        {
            const BlockSource* source = FindSource(handle, output.descriptor.channels[0].sourceUID);
            const uint32_t seed = source != nullptr ? Seed(*source) : 0;
            for (size_t i = 0; i < size; ++i)
                pixels[i] = (uint8_t)Mix(seed + (uint32_t)i * 0x9E3779B1u);
        }
    };

    size_t ChainSize(uint32_t format, int width, int height, int levels)
    {
        size_t total = 0;
        for (int level = 0; level < levels; ++level)
            total += OutputLevelSize(format, std::max(1, width >> level), std::max(1, height >> level));
        return total;
    }

    uint32_t InstanceOf(const SubstanceHandle& handle, const BlockOutput& output)
    {
        const BlockSource* source = FindSource(handle, output.descriptor.channels[0].sourceUID);
        return source != nullptr ? source->instance : 0;
    }
}

// [SECTION] Contexts
uint32_t substanceContextInit(SubstanceContext** context, void* userData, uint32_t apiVersion, uint32_t flags)
{
    if (const uint32_t code = BeginCall(kSubstanceCallContextInit))
        return code;
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    *context = nullptr;
    if (apiVersion != kSubstanceEngineApiVersion || flags != 0)
        return kSubstanceErrorInvalidArgument;
    *context = new SubstanceContext();
    (*context)->userData = userData;
    return kSubstanceOk;
}

uint32_t substanceContextSetCallback(SubstanceContext* context, uint32_t kind, void* function)
{
    if (const uint32_t code = BeginCall(kSubstanceCallContextSetCallback))
        return code;
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    switch (kind)
    {
        case kSubstanceCallbackOutputCompleted:
            context->outputCompleted = reinterpret_cast<SubstanceOutputCompletedCallback>(function);
            break;
        case kSubstanceCallbackMemoryPressure:
            context->memoryPressure = reinterpret_cast<SubstanceMemoryPressureCallback>(function);
            break;
        case kSubstanceCallbackMalloc: context->allocate = reinterpret_cast<SubstanceMallocCallback>(function); break;
        case kSubstanceCallbackFree: context->release = reinterpret_cast<SubstanceFreeCallback>(function); break;
        case kSubstanceCallbackInputImageLock: context->imageLock = reinterpret_cast<SubstanceImageCallback>(function); break;
        case kSubstanceCallbackInputImageUnlock:
            context->imageUnlock = reinterpret_cast<SubstanceImageCallback>(function);
            break;
        default: return kSubstanceErrorInvalidArgument;
    }
    return kSubstanceOk;
}

uint32_t substanceContextRelease(SubstanceContext* context)
{
    if (const uint32_t code = BeginCall(kSubstanceCallContextRelease))
        return code;
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    for (SubstanceHandle* handle : context->handles)
    {
        FreeComputed(*handle);
        delete handle;
    }
    delete context;
    return kSubstanceOk;
}

// [SECTION] Handles
uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* block, size_t size)
{
    if (const uint32_t code = BeginCall(kSubstanceCallHandleInit))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    *handle = nullptr;
    if (context == nullptr || block == nullptr)
        return kSubstanceErrorInvalidArgument;
    SubstanceHandle* made = new SubstanceHandle();
    made->context = context;
    if (!ReadLinkedBlock(block, size, made->block))
    {
        delete made;
        return kSubstanceErrorBadData;
    }
    made->values.resize(made->block.inputs.size());
    for (size_t i = 0; i < made->values.size(); ++i)
    {
        const BlockInput& input = made->block.inputs[i];
        if (IsIntegerInputType(input.type))
            for (int c = 0; c < 4; ++c)
            {
                const int32_t v = (int32_t)input.defaultValue[c];
                memcpy(made->values[i].value + 4 * c, &v, 4);
            }
        else
            memcpy(made->values[i].value, input.defaultValue, 16);
    }
    context->handles.push_back(made);
    *handle = made;
    return kSubstanceOk;
}

uint32_t substanceHandleRelease(SubstanceHandle* handle)
{
    if (const uint32_t code = BeginCall(kSubstanceCallHandleRelease))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    std::vector<SubstanceHandle*>& handles = handle->context->handles;
    handles.erase(std::remove(handles.begin(), handles.end(), handle), handles.end());
    FreeComputed(*handle);
    delete handle;
    return kSubstanceOk;
}

uint32_t substanceHandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDesc* out)
{
    if (const uint32_t code = BeginCall(kSubstanceCallGetOutputDesc))
        return code;
    if (handle == nullptr || out == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (index >= handle->block.outputs.size())
        return kSubstanceErrorNotFound;
    const BlockOutput& output = handle->block.outputs[index];
    const BlockSource* source = FindSource(*handle, output.descriptor.channels[0].sourceUID);
    *out = SubstanceOutputDesc{output.uid, output.format, output.mipmaps, source != nullptr ? source->usage : 0};
    return kSubstanceOk;
}

uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* out)
{
    if (const uint32_t code = BeginCall(kSubstanceCallGetInputDesc))
        return code;
    if (handle == nullptr || out == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (index >= handle->block.inputs.size())
        return kSubstanceErrorNotFound;
    const BlockInput& input = handle->block.inputs[index];
    *out = SubstanceInputDesc{input.identifier.c_str(), input.type, index, input.uid, 0,
                              {input.defaultValue[0], input.defaultValue[1], input.defaultValue[2],
                               input.defaultValue[3]}};
    return kSubstanceOk;
}

uint32_t substanceHandlePushSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t inputType,
                                     const void* value)
{
    if (const uint32_t code = BeginCall(kSubstanceCallPushSetInput))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    if (inputIndex >= handle->block.inputs.size())
        return kSubstanceErrorNotFound;
    if (handle->block.inputs[inputIndex].type != inputType)
        return kSubstanceErrorInvalidArgument;
    if (flags == kSubstancePushHint)
        return kSubstanceOk;
    if (flags != 0 || value == nullptr)
        return kSubstanceErrorInvalidArgument;
    SubstanceHandle::InputState& state = handle->values[inputIndex];
    if (inputType == kSubstanceInputImage)
        state.image = static_cast<const SubstanceTextureRecord*>(value);
    else
        memcpy(state.value, value, 4 * (size_t)InputComponentCount(inputType));
    return kSubstanceOk;
}

uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                                    void*)
{
    if (const uint32_t code = BeginCall(kSubstanceCallPushOutputs))
        return code;
    if (handle == nullptr || (uids == nullptr && count != 0) ||
        (flags != kSubstancePushOutputs && flags != kSubstancePushOutputHints))
        return kSubstanceErrorInvalidArgument;
    for (uint32_t i = 0; i < count; ++i)
        if (OutputIndexOf(*handle, uids[i]) < 0)
            return kSubstanceErrorNotFound;
    if (flags == kSubstancePushOutputHints)
        return kSubstanceOk;
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end())
            handle->pending.push_back(uids[i]);
    return kSubstanceOk;
}

uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t flags)
{
    if (const uint32_t code = BeginCall(kSubstanceCallStart))
        return code;
    if (handle == nullptr || flags != 0)
        return kSubstanceErrorInvalidArgument;
    if (handle->pending.empty())
        return kSubstanceOk;
    SubstanceContext& context = *handle->context;
    if (context.allocate == nullptr || context.release == nullptr)
        return kSubstanceErrorState;
    const ComputationControls controls = TakeComputationControls();
    Computation computation(*handle);

    // The budget: the outputs' bytes and any cost a test added; the pressure callback may
    // raise it, 0 lifting the limit.
    uint64_t cost = controls.extraCost;
    for (uint32_t uid : handle->pending)
    {
        const BlockOutput& output = handle->block.outputs[(size_t)OutputIndexOf(*handle, uid)];
        int width, height;
        computation.OutputSize(InstanceOf(*handle, output), width, height);
        cost += ChainSize(output.format, width, height, FullMipCount(width, height));
    }
    for (int call = 0; call < kMaximumPressureCalls && handle->memoryBudget != 0 && cost > handle->memoryBudget; ++call)
    {
        const uint64_t before = handle->memoryBudget;
        RecordMemoryPressure();
        if (context.memoryPressure != nullptr)
            context.memoryPressure(context.userData, handle);
        if (handle->memoryBudget == before)
            break;
    }

    std::vector<uint32_t> work;
    work.swap(handle->pending);
    if (controls.scratchRequest != 0)
    {
        void* scratch = context.allocate(context.userData, controls.scratchRequest, 16);
        if (scratch == nullptr)
            return kSubstanceErrorOutOfMemory;
        context.release(context.userData, scratch);
    }
    computation.ReadImages();
    for (uint32_t uid : work)
    {
        const int index = OutputIndexOf(*handle, uid);
        const BlockOutput& output = handle->block.outputs[(size_t)index];
        int width, height;
        computation.OutputSize(InstanceOf(*handle, output), width, height);
        const int full = FullMipCount(width, height);
        const int levels = output.mipmaps == 0 ? full : std::min((int)output.mipmaps, full);
        const size_t size = ChainSize(output.format, width, height, levels);
        uint8_t* pixels = static_cast<uint8_t*>(context.allocate(context.userData, size, 16));
        if (pixels == nullptr)
            return kSubstanceErrorOutOfMemory;
        if (output.format == kSubstanceFormatRGBA8)
            computation.FillRGBA(output, pixels, width, height, levels);
        else
            computation.FillBlocks(output, pixels, size);

        SubstanceOutputRecord record;
        record.pixels = pixels;
        record.description = SubstanceOutputDescription{(uint16_t)width, (uint16_t)height, (uint8_t)output.format, 8,
                                                        (uint8_t)(output.mipmaps == 0 ? 0 : levels), 0};
        auto previous = handle->computed.find(uid);
        if (previous != handle->computed.end())
            FreePixels(context, previous->second.pixels);
        handle->computed[uid] = record;
        if (context.outputCompleted != nullptr)
            context.outputCompleted(context.userData, handle, (uint32_t)index);
    }
    if (controls.unrequestedOutput >= 0 && context.outputCompleted != nullptr)
        context.outputCompleted(context.userData, handle, (uint32_t)controls.unrequestedOutput);
    return kSubstanceOk;
}

uint32_t substanceHandleFlush(SubstanceHandle* handle)
{
    if (const uint32_t code = BeginCall(kSubstanceCallFlush))
        return code;
    if (handle == nullptr)
        return kSubstanceErrorInvalidArgument;
    FreeComputed(*handle);
    handle->pending.clear();
    for (SubstanceHandle::InputState& state : handle->values)
        state.image = nullptr;
    return kSubstanceOk;
}

uint32_t substanceHandleSetHardwareResources(SubstanceHandle* handle, const SubstanceHardwareResources* record)
{
    if (const uint32_t code = BeginCall(kSubstanceCallSetHardwareResources))
        return code;
    if (handle == nullptr || record == nullptr)
        return kSubstanceErrorInvalidArgument;
    RecordHardwareResources(*record);
    handle->memoryBudget = record->memoryBudget;
    return kSubstanceOk;
}

uint32_t substanceHandleGetOutputs(SubstanceHandle* handle, uint32_t mode, uint32_t uid, uint32_t count,
                                   SubstanceOutputRecord* out)
{
    if (const uint32_t code = BeginCall(kSubstanceCallGetOutputs))
        return code;
    if (handle == nullptr || out == nullptr || mode != kSubstanceRetrieveByUID || count != 1)
        return kSubstanceErrorInvalidArgument;
    auto found = handle->computed.find(uid);
    if (found == handle->computed.end())
        return kSubstanceErrorNotFound;
    *out = found->second;
    handle->computed.erase(found);
    return kSubstanceOk;
}
