// The generation job of the worker (command 6): the cache first, else the changed inputs
// and wanted outputs go to the material's engine handle and the engine computes; the copy
// and the outputs go back to the main thread. Image inputs are read through the main
// thread while the engine computes (ApplyTextureInput).
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

namespace
{
    // While the data holds its special inputs constant, such an input is left out of the engine
    // pushes.
    bool IsSpecialFor(const ProceduralMaterialData& data, const SubstanceInput& input)
    {
        return (data.flags & ProceduralMaterialData::kSpecialInputsConstant) != 0 && input.IsSpecial();
    }

    // Engine bytes per pixel of an accepted image code, 0 for the others.
    int ImageBytesPerPixel(int code)
    {
        // The result is channels times bytes per channel, for example 4 x 2 = 8 for RGBA16; 0
        // doubles as the mark of an unsupported code.
        switch (code)
        {
            case kSubstanceImageRGBA8: return 4;
            case kSubstanceImageRGB8: return 3;
            case kSubstanceImageL8: return 1;
            case kSubstanceImageRGBA16: return 8;
            case kSubstanceImageRGB16: return 6;
            case kSubstanceImageL16: return 2;
            default: return 0;
        }
    }

    bool IsWideImage(int code) { return (code & 16) != 0; }
    // Both bits must be set: 12 and 28 are luminance codes, while 8 alone is not. The wide bit,
    // 16, is tested separately.
    bool IsLuminanceImage(int code) { return (code & 12) == 12; }
}

void SubstanceSystem::PushJobError(const ProceduralMaterialData& job, const char* message, uint32_t code)
{
    SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandError);
    command.material = job.materialID;
    command.message = message;
    command.code = code;
    // The true argument is used wherever the results lock is not already held; RunJob passes false
    // between LockResults and UnlockResults.
    PushResult(command, true);
}

void SubstanceSystem::RunJob(ProceduralMaterialData* data)
{
    if (!IsGenerationEnabled())
    {
        SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandNothingGenerated);
        command.material = data->materialID;
        PushResult(command, true);
        // No copy-back is queued on this path, so the job's copy is deleted here instead of by its
        // receiver.
        MORVA_DELETE(data, kMemSubstance);
        return;
    }
    m_CurrentJob = data;
    m_JobOutputs.clear();
    // True does not promise pixels: a broken material also returns true with no outputs, which is
    // why the output map is tested as well below.
    const bool computed = Generate(*data);
    const InstanceID material = data->materialID;

    // Held over the whole group so that the copy-back and its outputs enter the queue together,
    // the copy first.
    LockResults();
    SubstanceCommand copy = SubstanceCommand::Make(kSubstanceCommandCopyBack);
    copy.material = material;
    copy.data = data;
    PushResult(copy, false);
    // A computation that delivered nothing still gives its pending generation back.
    if (computed && !m_JobOutputs.empty())
        for (const auto& entry : m_JobOutputs)
        {
            SubstanceCommand output = SubstanceCommand::Make(kSubstanceCommandOutput);
            output.material = material;
            output.texture = entry.first;
            output.output = entry.second;
            PushResult(output, false);
        }
    else
    {
        // Part of the outputs may have come from the cache before Generate gave up. No command
        // carries those pixels, so they are freed here.
        for (const auto& entry : m_JobOutputs)
            FreeEngineMemory(entry.second.pixels);
        SubstanceCommand nothing = SubstanceCommand::Make(kSubstanceCommandNothingGenerated);
        nothing.material = material;
        PushResult(nothing, false);
    }
    UnlockResults();
    m_JobOutputs.clear();  // the main thread owns the pixels now
    m_CurrentJob = nullptr;
}

bool SubstanceSystem::Generate(ProceduralMaterialData& data)
{
    if (data.IsBroken())
        return true;
    std::set<uint32_t> loaded;
    // A partial hit falls through with the found UIDs in loaded, and PushOutputs then leaves those
    // outputs out.
    if (LoadFromCache(*this, data, loaded))
    {
        // With every output delivered there is nothing left to push or regenerate, so the requests
        // are cleared and the next job does not repeat them.
        for (SubstanceInput& input : data.inputs)
            input.flags &= ~(uint32_t)SubstanceInput::kMustPush;
        data.flags &= ~(uint32_t)ProceduralMaterialData::kRegenerateAll;
        return true;
    }
    SubstanceHandle* handle = data.linkedData != nullptr ? data.linkedData->handle : nullptr;
    if (handle == nullptr)
        return false;
    SetActive(data.linkedData);

    // Both flags are read before the regenerate request is cleared, since they are needed again
    // when deciding whether to start.
    const bool full = (data.flags & ProceduralMaterialData::kRegenerateAll) != 0;
    const bool readable = (data.flags & ProceduralMaterialData::kReadable) != 0;
    data.flags &= ~(uint32_t)ProceduralMaterialData::kRegenerateAll;
    JobState state;
    // Two passes are made: pass 0 pushes values and wanted outputs, pass 1 pushes the hints. The
    // order inside a pass matters, as ApplyInputs collects the altered UIDs that PushOutputs turns
    // into a list. Pass 1 also clears the input flags that pass 0 reads, so it must come second.
    ApplyInputs(data, 0, state);
    if (full || readable)
        for (const ProceduralOutputDesc& output : data.outputs)
            state.toCompute.insert(output.GetUID());
    PushOutputs(data, 0, state, loaded);
    ApplyInputs(data, 1, state);
    PushOutputs(data, 1, state, loaded);

    if (full || readable || state.anything)
    {
        // A failed start is reported, yet the flush still follows and the result is still true;
        // RunJob then judges by the outputs that arrived.
        if (const uint32_t code = substanceHandleStart(handle, 0))
            PushJobError(data, "Failed to start substance computation", code);
        substanceHandleFlush(handle);
        SaveToCache(data, m_JobOutputs, loaded);
        return true;
    }
    // The handle is flushed even when nothing was started, so both ways out treat the passes'
    // pushes alike.
    substanceHandleFlush(handle);
    return false;
}

void SubstanceSystem::ApplyInputs(ProceduralMaterialData& data, int pass, JobState& state)
{
    SubstanceHandle* handle = data.linkedData->handle;
    // Counts the image inputs passed so far. The nth image input belongs to the nth entry of
    // textureInputs, so k advances for every image, pushed or not.
    size_t k = 0;
    for (SubstanceInput& input : data.inputs)
    {
        const bool image = input.internalType == kSubstanceInputImage;
        const bool special = IsSpecialFor(data, input);
        const bool mustPush = (input.flags & SubstanceInput::kMustPush) != 0;
        if (mustPush)
            state.anything = true;
        // A special input held constant takes part only when a push is demanded; otherwise both
        // passes ignore it.
        if (mustPush || !special)
        {
            if (pass == 1)
            {
                if ((input.flags & (SubstanceInput::kModified | SubstanceInput::kHint)) != 0)
                {
                    // The skip flag suppresses only the push; the input still counts as work and
                    // still loses its modified mark.
                    if ((input.flags & SubstanceInput::kHintSkip) == 0)
                        if (const uint32_t code = substanceHandlePushSetInput(
                                handle, kSubstancePushHint, input.internalIndex, (uint32_t)input.internalType, nullptr))
                            PushJobError(data, "Failed to apply substance input as hint", code);
                    state.anything = true;
                    // Cleared in this pass and not in pass 0, where the mark decides whether the
                    // value is sent.
                    input.flags &= ~(uint32_t)SubstanceInput::kModified;
                }
                if (mustPush)
                {
                    state.anything = true;
                    input.flags &= ~(uint32_t)SubstanceInput::kMustPush;
                }
            }
            else if (mustPush || (input.flags & SubstanceInput::kModified) != 0 || image)
            {
                // A demanded special input sends no value of its own, but the outputs it alters
                // are still added below.
                if (!special)
                {
                    const char* failure = nullptr;
                    const uint32_t type = (uint32_t)input.internalType;
                    uint32_t code = kSubstanceOk;
                    if (type >= kSubstanceInputFloat && type <= kSubstanceInputFloat4)
                        code = substanceHandlePushSetInput(handle, 0, input.internalIndex, type,
                                                           input.value.scalar);
                    else if (type == kSubstanceInputInteger ||
                             (type >= kSubstanceInputInteger2 && type <= kSubstanceInputInteger4))
                    {
                        // The values are kept as scalars and cut toward zero, so 2.9 is sent as 2.
                        // All four are converted whatever the type's width.
                        const int32_t values[4] = {(int32_t)input.value.scalar[0], (int32_t)input.value.scalar[1],
                                                   (int32_t)input.value.scalar[2], (int32_t)input.value.scalar[3]};
                        code = substanceHandlePushSetInput(handle, 0, input.internalIndex, type, values);
                    }
                    else if (image)
                    {
                        // What is passed is the entry's record, the same one ApplyTextureInput
                        // fills in with size, format and pixels.
                        if (k < data.textureInputs.size())
                            code = substanceHandlePushSetInput(handle, 0, input.internalIndex, type,
                                                               &data.textureInputs[k].GetRecord());
                        else
                            failure = "Failed to apply substance input image";
                    }
                    else
                        failure = "Unsupported substance input type";
                    if (failure == nullptr && code != kSubstanceOk)
                        failure = "Failed to apply substance input";
                    if (failure != nullptr)
                        PushJobError(data, failure, 0);
                }
                // The set absorbs duplicates, so an output altered by several inputs is wanted
                // once.
                for (uint32_t uid : input.alteredTexturesUID)
                    state.toCompute.insert(uid);
            }
        }
        if (image)
            ++k;
    }
}

void SubstanceSystem::PushOutputs(ProceduralMaterialData& data, int pass, JobState& state,
                                  const std::set<uint32_t>& loaded)
{
    // Outputs that have a texture but no data yet are wanted whatever the inputs say. Pass 1
    // reuses the set gathered here.
    if (pass == 0)
        for (const ProceduralOutputDesc& output : data.outputs)
            if (output.textureID != kInstanceIDNone && !output.hasData)
            {
                state.toCompute.insert(output.GetUID());
                state.anything = true;
            }
    // Rebuilt in each pass, so it matches the list pushed last.
    m_JobOutputMap.clear();
    std::vector<uint32_t> list;
    for (const ProceduralOutputDesc& output : data.outputs)
    {
        // The wanted and loaded sets hold plain UIDs, while the engine list and the job map use
        // the linked UID; mixing the two would make these lookups miss.
        if (output.textureID == kInstanceIDNone || state.toCompute.count(output.GetUID()) == 0 ||
            loaded.count(output.GetUID()) != 0)
            continue;
        m_JobOutputMap[output.GetLinkedUID()] = output;
        list.push_back(output.GetLinkedUID());
    }
    if (list.empty())
    {
        // Nothing is left to ask for, so input changes no longer justify a start. If the only
        // altered output, say UID 7, came from the cache, pass 0 ends here. Pass 1 adds no UIDs
        // and ends here too, leaving just the full and readable flags to start the engine.
        state.toCompute.clear();
        state.anything = false;
        return;
    }
    if (const uint32_t code =
            substanceHandlePushOutputs(data.linkedData->handle, pass == 0 ? kSubstancePushOutputs : kSubstancePushOutputHints,
                                       list.data(), (uint32_t)list.size(), nullptr))
        PushJobError(data, "Failed to apply substance texture outputs", code);
}

void SubstanceSystem::ApplyTextureInput(ProceduralMaterialData& job, uint32_t inputIndex,
                                        SubstanceImageDescription& description)
{
    // Pairs the input with its buffer as ApplyInputs does. For float, image, image with the last
    // one asked for, one image is passed before the match, so k is 1.
    size_t k = 0;
    const SubstanceInput* input = nullptr;
    for (const SubstanceInput& candidate : job.inputs)
    {
        if (candidate.internalIndex == inputIndex)
        {
            input = &candidate;
            break;
        }
        if (candidate.internalType == kSubstanceInputImage)
            ++k;
    }
    // Covers an unknown index as well as an image input that has no buffer.
    if (input == nullptr || k >= job.textureInputs.size())
    {
        PushJobError(job, "Failed to push Substance texture input : unexpected error", 0);
        return;
    }
    const int code = description.format;
    const int bytesPerPixel = ImageBytesPerPixel(code);
    if (bytesPerPixel == 0)
    {
        ErrorString(Format("Failed to push Substance texture input : unsupported format %d for input %s", code,
                           input->name.c_str())
                        .c_str());
        return;
    }
    // The texture is always fetched with 8 bits per channel. Luminance codes fetch RGB and are
    // reduced to one channel further down.
    const TextureFormat needed = code == kSubstanceImageRGBA8 || code == kSubstanceImageRGBA16 ? kTexFormatRGBA32
                                                                                                 : kTexFormatRGB24;
    const int width = (int)description.width, height = (int)description.height;
    TextureInputBuffer& buffer = job.textureInputs[k];
    // The buffer is kept from call to call while size and format match. An 8-bit luminance input
    // never matches, since its image was replaced by an Alpha8 one last time, so it is set up
    // again for the RGB fetch.
    if (buffer.description.width != description.width || buffer.description.height != description.height ||
        buffer.description.format != description.format || buffer.image == nullptr ||
        buffer.image->GetFormat() != needed)
    {
        buffer.description = description;
        SubstanceTextureRecord& record = buffer.GetRecord();
        record.width = (uint16_t)width;
        record.height = (uint16_t)height;
        record.format = (uint8_t)code;
        record.zero = 0;
        record.mipCount = description.mipCount;
        if (buffer.image == nullptr)
            buffer.image = MORVA_NEW(ImageBuffer, kMemSubstance)();
        buffer.image->Reformat(width, height, needed);
        buffer.FreeWideBuffer();
        // Taken after Reformat, so that the record points at the storage of the new size.
        record.pixels = buffer.image->GetImageData();
        if (IsWideImage(code))
        {
            // Wide codes need a second buffer, as the image holds only 8 bits per channel. A 256 x
            // 256 RGBA16 input takes 256 x 8 x 256 = 524288 bytes.
            buffer.wideBuffer = AllocateWithLabel((size_t)width * (size_t)bytesPerPixel * (size_t)height, 16,
                                                  kMemSubstance, kAllocateOptionMayFail, __FILE__, __LINE__);
            if (buffer.wideBuffer == nullptr)
            {
                record.pixels = nullptr;
                PushJobError(job, "Could not allocate memory for textureInput.buffer (ApplyTextureInput)", 0);
                return;
            }
            record.pixels = buffer.wideBuffer;
        }
    }

    ImageBuffer& image = *buffer.image;
    const size_t pixelCount = (size_t)width * (size_t)height;
    // Without a texture the input reads as zeros. The wide buffer is cleared too, because for wide
    // codes that is where the record points.
    if (buffer.textureID == kInstanceIDNone)
    {
        image.ClearImage(ColorRGBA32(0, 0, 0, 0));
        if (buffer.wideBuffer != nullptr)
            memset(buffer.wideBuffer, 0, pixelCount * (size_t)bytesPerPixel);
    }
    else
    {
        // The image is filled during this call, so its data pointer and format are read only
        // afterwards.
        RequestTextureInput(job.materialID, buffer.textureID, buffer.image);
        const uint8_t* source = image.GetImageData();
        const int channels = image.GetFormat() == kTexFormatRGBA32 ? 4 : 3;
        if (IsLuminanceImage(code) && !IsWideImage(code))
        {
            ImageBuffer* grey = MORVA_NEW(ImageBuffer, kMemSubstance)(width, height, kTexFormatAlpha8);
            uint8_t* out = grey->GetImageData();
            // Plain average of the three channels, rounded down: 10, 20, 40 gives 70 / 3 = 23.
            for (size_t i = 0; i < pixelCount; ++i)
                out[i] = (uint8_t)(((int)source[3 * i] + source[3 * i + 1] + source[3 * i + 2]) / 3);
            MORVA_DELETE(buffer.image, kMemSubstance);
            buffer.image = grey;
            // The record still pointed into the image just deleted, so it must be moved to the
            // grey one.
            buffer.GetRecord().pixels = grey->GetImageData();
        }
        else if (IsWideImage(code))
        {
            uint16_t* out = static_cast<uint16_t*>(buffer.wideBuffer);
            // The sum is scaled before the division to keep the fraction: 10, 20, 40 gives 70 *
            // 256 / 3 = 5973. White gives 65280, which still fits in 16 bits.
            if (IsLuminanceImage(code))
                for (size_t i = 0; i < pixelCount; ++i)
                    out[i] = (uint16_t)((((int)source[3 * i] + source[3 * i + 1] + source[3 * i + 2]) * 256) / 3);
            else
                for (size_t i = 0; i < pixelCount * (size_t)channels; ++i)
                    out[i] = (uint16_t)(source[i] * 257);
        }
    }

    // Sent for a filled or a cleared input alike, but not after the error returns above. The
    // handle is null when the job has no link.
    SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandAddHandleUser);
    command.handle = job.linkedData != nullptr ? job.linkedData->handle : nullptr;
    command.material = job.materialID;
    PushResult(command, true);
}
