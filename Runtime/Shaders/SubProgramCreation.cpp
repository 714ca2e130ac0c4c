/*
 * Turns a parsed sub-program record into a Pictrix::SubProgram, or returns null when the variant
 * does not suit the device. CreateSubProgram filters by hardware tier and program type, then
 * either builds straight from the record or reads the matching entry of the shader's platform blob
 * and calls itself with the result. Build makes the object and fills its channel table and then
 * its parameters: loose values, constant buffers with their values, textures, images and buffers.
 * A null result means a dropped variant, and only some of the reasons log a warning.
 */
#include "Runtime/Shaders/SubProgramCreation.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/Serialize/ProgramBlob.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Separate bits for TakeFirstWarning, so that a warning about textures does not use up the one
    // about random writes.
    enum : uint32_t { kWarnedTextureLimit = 1, kWarnedRandomWriteLimit = 2 };
    // The accepted targets 12 to 27 map to attribute slots 0 to 15.
    enum { kChannelSourceCount = 8, kFirstAttributeTarget = 12, kLastAttributeTarget = 27 };

    const char* MessageName(const Shader* shader) { return shader != nullptr ? shader->GetMessageName() : "<unknown shader>"; }
    InstanceID MessageID(const Shader* shader) { return shader != nullptr ? shader->GetInstanceID() : 0; }

    // Having no device at all counts as the null device too. CreateSubProgram then keeps quiet
    // about absent binary data.
    bool IsNullDevice()
    {
        const GfxDevice* device = GetUncheckedGraphicsDevice();
        return device == nullptr || device->GetRendererCode() == kGfxRendererNone;
    }

    struct BuiltinBufferSize
    {
        const char* name;
        int size;
    };
    // Build rounds a buffer's size up to a multiple of 16 before it is compared with these, so
    // each size here has to be such a multiple. A MorvaStereoGlobals of 1080 bytes arrives as 1088
    // and matches.
    const BuiltinBufferSize kBuiltinBuffers[] = {
        {"MorvaStereoGlobals", 1088}, {"MorvaStereoEyeIndex", 16}, {"MorvaStereoEyeIndices", 32}, {"MorvaDrawCallInfo", 16}};

    // 0 a plain buffer, 1 the per-instance or draw-call buffer the device fills itself.
    uint8_t BufferKind(const core::string& name, int size, const Shader* shader)
    {
        for (const BuiltinBufferSize& builtin : kBuiltinBuffers)
        {
            if (name != builtin.name)
                continue;
            if (size == builtin.size)
                return 0;
            // A wrong size is just reported: the variant is still built, and the name checks after
            // the loop decide the kind.
            WarningStringObject(Format("Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo "
                                       "rendering may not work.",
                                       builtin.name, builtin.size, size, MessageName(shader))
                                    .c_str(),
                                MessageID(shader));
            break;
        }
        // The comparison covers the 15 characters of MorvaInstancing, so any buffer whose name
        // begins with them is of kind 1.
        if (name == "MorvaDrawCallInfo" || strncmp(name.c_str(), "MorvaInstancing", 15) == 0)
            return 1;
        return 0;
    }

    // The buffer argument is the index that AddConstantBuffer returned, or -1 for values that
    // belong to no constant buffer.
    void AddValueParams(GpuProgramParameters& params, const std::vector<VectorParameter>& vectors,
                        const std::vector<MatrixParameter>& matrices, int buffer, dynamic_array<int32_t>& referenced)
    {
        for (const VectorParameter& v : vectors)
            params.AddVectorParam(v.m_Name.c_str(), v.m_Index, v.m_ArraySize, v.m_Type, v.m_Dim, buffer, &referenced);
        for (const MatrixParameter& m : matrices)
            params.AddMatrixParam(m.m_Name.c_str(), m.m_Index, m.m_ArraySize, m.m_Type, m.m_RowCount, 4, buffer,
                                  kGpuParamMatrix, &referenced);
    }

    // A count above the device's limit drops the variant, with one warning per shader.
    bool ExceedsLimit(int count, int limit, const char* what, uint32_t warning, Shader* shader)
    {
        // A count equal to the limit passes: with 16 allowed, 16 is kept and 17 is not.
        if (count <= limit)
            return false;
        // Without a shader there is nothing to remember an earlier warning, so each such call
        // warns. The result is true whether or not a warning was logged.
        if (shader == nullptr || shader->TakeFirstWarning(warning))
            WarningStringObject(Format("Shader '%s' uses %d %s, more than the %d supported by the current graphics device.",
                                       MessageName(shader), count, what, limit)
                                    .c_str(),
                                MessageID(shader));
        return true;
    }

    Pictrix::SubProgram* Build(const SerializedSubProgram& parsed, dynamic_array<int32_t>& referenced, Shader* shader)
    {
        // Checked before the allocation, so this exit has nothing to free.
        if (!CanCreateProgramType(parsed.m_GpuProgramType, shader))
            return nullptr;
        Pictrix::SubProgram* sub = MORVA_NEW(Pictrix::SubProgram, kMemShader)(
            MessageName(shader), parsed.m_GpuProgramType, parsed.m_Code.data(), parsed.m_Code.size(), parsed.m_KeywordSet);

        // Attribute slots by source channel. A source outside the eight channels has no
        // slot: such a pair is skipped.
        uint8_t* channels = sub->GetChannelTable();
        for (const ShaderBindChannel& pair : parsed.m_Channels.m_Channels)
        {
            if (pair.source < 0 || pair.source >= kChannelSourceCount)
                continue;
            // Target 14 becomes slot 2. A target outside the range leaves the source's slot
            // untouched, and of two valid pairs with the same source the later one wins.
            if (pair.target >= kFirstAttributeTarget && pair.target <= kLastAttributeTarget)
                channels[pair.source] = (uint8_t)(pair.target - kFirstAttributeTarget);
        }
        // An empty source map becomes mask 1, the bit of channel 0, so the mask is not 0.
        sub->SetChannelMask(parsed.m_Channels.m_SourceMap != 0 ? parsed.m_Channels.m_SourceMap : 1);

        GpuProgramParameters& params = sub->GetParameters();
        AddValueParams(params, parsed.m_VectorParams, parsed.m_MatrixParams, -1, referenced);

        GfxDevice* device = GetUncheckedGraphicsDevice();
        for (const ConstantBuffer& buffer : parsed.m_ConstantBuffers)
        {
            FastPropertyName name;
            name.Init(buffer.m_Name.c_str());
            // Rounded up to the next multiple of 16: 20 becomes 32, and 32 stays 32.
            const int size = (buffer.m_Size + 15) & ~15;
            // Stays -1 when no binding carries the buffer's name. The loop runs to its end, so the
            // last match counts.
            int bindIndex = -1;
            for (const BufferBinding& binding : parsed.m_ConstantBufferBindings)
                if (binding.m_Name == buffer.m_Name)
                    bindIndex = binding.m_Index;
            const uint8_t kind = BufferKind(buffer.m_Name, size, shader);
            // The parameters are built even without a device; only telling the device about the
            // buffer is left out then.
            if (device != nullptr)
                device->SetConstantBufferInfo(name.index, size, nullptr);
            // The buffer has to be added before its values, because its index is what ties them to
            // it.
            const int index = params.AddConstantBuffer(name.index, size, bindIndex, kind);
            AddValueParams(params, buffer.m_VectorParams, buffer.m_MatrixParams, index, referenced);
        }

        const GraphicsCaps& caps = GetGraphicsCaps();
        for (const TextureParameter& t : parsed.m_TextureParams)
            params.AddTextureParam(t.m_Name.c_str(), t.m_Index, t.m_SamplerIndex, t.m_Dim, &referenced);
        // The count is taken from the stored parameters, after the textures were added. Nobody
        // else holds sub yet, so it is deleted here before null is returned; the image limit below
        // works the same way.
        if (ExceedsLimit((int)params.GetTextureParams().size(), caps.maxTexParameters, "texture parameters",
                         kWarnedTextureLimit, shader))
        {
            MORVA_DELETE(sub, kMemShader);
            return nullptr;
        }

        for (const UAVParameter& u : parsed.m_UAVParams)
            params.AddImageParam(u.m_Name.c_str(), u.m_Index, u.m_OriginalIndex, &referenced);
        if (ExceedsLimit((int)params.GetImageParams().size(), caps.maxRandomWriteTargets, "random write textures",
                         kWarnedRandomWriteLimit, shader))
        {
            MORVA_DELETE(sub, kMemShader);
            return nullptr;
        }

        for (const BufferBinding& b : parsed.m_BufferParams)
            params.AddBufferParam(b.m_Name.c_str(), b.m_Index, &referenced);
        // Called once, after the last parameter was added. From the return on, sub belongs to the
        // caller.
        params.Finalize();
        return sub;
    }
}

bool CanCreateProgramType(int programType, const Shader*)
{
    return !ShouldSkipGpuProgramType(programType);
}

// Returns a new object allocated under kMemShader, or null. The shader may be null: there is then
// no blob to read, and messages use a substitute name and ID 0.
Pictrix::SubProgram* CreateSubProgram(const SerializedSubProgram& parsed, dynamic_array<int32_t>& referenced,
                                      Shader* shader)
{
    // Tiers up to 2 have to equal the device's active tier, while a higher number fits every tier.
    // With tier 2 active, a record for tier 1 gives null and one for tier 3 goes on.
    if (parsed.m_ShaderHardwareTier <= 2 && parsed.m_ShaderHardwareTier != GetGraphicsCaps().activeTier)
        return nullptr;
    // A record without a blob index is built from its own contents. The nested call below ends
    // here when the entry it read names no blob index either.
    if (parsed.m_BlobIndex == SerializedSubProgram::kNoBlobIndex)
        return Build(parsed, referenced, shader);

    // Type 0 is let through at this point, because the type found in the blob entry can still
    // decide.
    if (parsed.m_GpuProgramType != 0 && !CanCreateProgramType(parsed.m_GpuProgramType, shader))
        return nullptr;
    const dynamic_array<uint8_t>* blob = shader != nullptr ? &shader->GetPlatformBlob() : nullptr;
    const ProgramBlobView view(blob != nullptr ? blob->data() : nullptr, blob != nullptr ? blob->size() : 0);
    // Valid indices run from 0 to the entry count less one. An absent or empty blob takes the
    // other branch.
    if (blob != nullptr && !blob->empty() && parsed.m_BlobIndex < view.GetEntryCount())
    {
        // An entry whose range leaves the blob is unreadable, as a malformed one is.
        const uint8_t* entry = nullptr;
        size_t size = 0;
        if (view.GetEntry(parsed.m_BlobIndex, entry, size))
        {
            // Asked before the full parse, so an entry of a type to be skipped is dropped without
            // parsing it and without a warning.
            const int type = GetProgramBlobEntryType(entry, size);
            if (type != 0 && !CanCreateProgramType(type, shader))
                return nullptr;
            if (SerializedSubProgram* read = ParseProgramBlobEntry(entry, size))
            {
                // The nested call applies the tier and type checks to the entry's own record. Its
                // null is returned as it is, so a variant dropped there does not fall back to the
                // outer record.
                Pictrix::SubProgram* sub = CreateSubProgram(*read, referenced, shader);
                MORVA_DELETE(read, kMemShader);
                return sub;
            }
        }
        // Reached when the entry's range or its parse failed. Unlike the warning for absent data,
        // this one is logged on a null device too.
        WarningStringObject(Format("Failed to load GpuProgram from binary shader data in '%s'.", MessageName(shader)).c_str(),
                            MessageID(shader));
    }
    else if (!IsNullDevice())
    {
        WarningStringObject(Format("Failed to find expected binary shader data in '%s'.", MessageName(shader)).c_str(),
                            MessageID(shader));
    }
    // The fallback after absent or unreadable blob data uses the outer record's own code and
    // parameters. Build checks the program type again, this time including type 0.
    return Build(parsed, referenced, shader);
}
