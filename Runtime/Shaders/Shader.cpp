#include "Runtime/Shaders/Shader.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Serialize/SerializedShader.h"

MORVA_ATTACH_CLASS(Shader, 48);

Shader::Shader(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_ParsedName(label), m_PlatformBlob(kMemDynamicArray), m_ShaderIsBaked(false),
      m_WarningsGiven(0), m_ParsedForm(MORVA_NEW(SerializedShader, kMemShader)())
{
}

Shader::~Shader()
{
    ReleaseParsedForm();
}

void Shader::ReleaseParsedForm()
{
    if (m_ParsedForm != nullptr)
    {
        MORVA_DELETE(m_ParsedForm, kMemShader);
        m_ParsedForm = nullptr;
    }
    m_PlatformBlob.free_memory();
}

const char* Shader::GetMessageName() const
{
    const char* name = GetName();
    return name != nullptr && name[0] != '\0' ? name : m_ParsedName.c_str();
}

bool Shader::TakeFirstWarning(uint32_t kind)
{
    if ((m_WarningsGiven & kind) != 0)
        return false;
    m_WarningsGiven |= kind;
    return true;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // A built shader has freed its parsed form: an empty one stands in.
        SerializedShader empty;
        SerializedShader& form = m_ParsedForm != nullptr ? *m_ParsedForm : empty;
        transfer.Transfer(form, "m_ParsedForm");
        if constexpr (TransferFunction::IsReading())
        {
            if (m_ParsedForm != nullptr)
                m_ParsedName = m_ParsedForm->m_Name;
        }
        {
            ShaderPlatformLists lists;
            lists.TransferFields(transfer);
            if constexpr (TransferFunction::IsReading())
                ReadPlatformPart(lists);
        }
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        bool baked = m_ShaderIsBaked;
        if constexpr (TransferFunction::IsWriting())
            baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        if constexpr (TransferFunction::IsReading())
            m_ShaderIsBaked = baked;
        transfer.Align();
    }
}

MORVA_IMPLEMENT_TRANSFERS(Shader)

void Shader::ReadPlatformPart(const ShaderPlatformLists& lists)
{
    if (lists.platforms.empty())
        return;
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemTempAlloc);
    if (decompressor == nullptr)
        return;
    const uint32_t index = FindShaderPlatformIndex(lists.platforms);
    if (index < lists.decompressedLengths.size() && index < lists.compressedLengths.size() &&
        index < lists.offsets.size())
    {
        DecompressShaderPlatformData(*decompressor, lists.compressedBlob, m_PlatformBlob,
                                     lists.decompressedLengths[index], lists.compressedLengths[index],
                                     lists.offsets[index]);
    }
    MORVA_DELETE(decompressor, kMemTempAlloc);
}

uint32_t GetShaderCompilerPlatformOfRenderer(int renderer)
{
    static const uint8_t kPlatforms[23] = {20, 1, 4, 20, 20, 20, 20, 20, 5, 20, 20, 9,
                                           10, 11, 12, 20, 14, 15, 4, 16, 17, 18, 19};
    return renderer >= 0 && renderer < 23 ? kPlatforms[renderer] : 20u;
}

uint32_t FindShaderPlatformIndex(const dynamic_array<uint32_t>& platforms)
{
    const GfxDevice* device = GetUncheckedRealGraphicsDevice();
    const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
    if (renderer == kGfxRendererNone)
        return 0;
    const uint32_t wanted = GetShaderCompilerPlatformOfRenderer(renderer);
    for (size_t i = 0; i < platforms.size(); ++i)
    {
        if (platforms[i] == wanted)
            return (uint32_t)i;
    }
    ErrorString(Format("Desired shader compiler platform %u is not available in shader blob", wanted).c_str());
    return 0;
}

bool DecompressShaderPlatformData(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& platformBlob, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset)
{
    if (compressedLength == 0 || decompressedLength == 0 || offset >= compressedBlob.size())
        return true;
    // The part must lie inside the blob and fill exactly the announced length: anything
    // else would read outside the blob or leave bytes undefined. A length no LZ4 block of
    // that size can make (each byte expands at most 255 times) is refused before anything
    // is reserved for it.
    if ((uint64_t)offset + compressedLength > (uint64_t)compressedBlob.size() ||
        (uint64_t)decompressedLength > (uint64_t)compressedLength * 255u + 255u)
    {
        platformBlob.clear();
        return false;
    }
    if (platformBlob.capacity() < decompressedLength)
        platformBlob.reserve(decompressedLength);
    platformBlob.resize_without_fill(decompressedLength, true);
    size_t sourceSize = compressedLength;
    size_t produced = decompressedLength;
    const bool ok = decompressor.Decompress(compressedBlob.data() + offset, sourceSize, platformBlob.data(), produced);
    if (!ok || produced != decompressedLength)
    {
        platformBlob.clear();
        return false;
    }
    return true;
}
