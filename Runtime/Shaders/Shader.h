#pragma once
// [SECTION] Shader (class 48): a shader asset as it is loaded.
// A first cut: the stored fields and their transfers; building the runtime shader from the
// parsed form comes with the runtime shader's work. A shader holds its parsed form
// (SerializedShader, owned), the decompressed program part of the running device's shader
// compiler platform (the platform blob, ProgramBlob.h), its dependencies and the baked flag.
//
// Stored form, after "m_Name": "m_ParsedForm", then five lists that run in parallel per
// built platform ("platforms", "offsets", "compressedLengths", "decompressedLengths") and
// "compressedBlob" (every platform's LZ4 part end to end), "m_Dependencies",
// "m_ShaderIsBaked". A read keeps only the chosen platform's part; the lists live in
// temporary memory during the read. A write stores empty lists and the baked flag set:
// written data never carries program code (the authoring kit writes it).
//
// Sections: platform lists, the class, platform choice.

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

struct SerializedShader;
class IDecompressor;

// [SECTION] Platform lists: what the stored form carries of program code.
struct ShaderPlatformLists
{
    dynamic_array<uint32_t> platforms{kMemTempAlloc};
    dynamic_array<uint32_t> offsets{kMemTempAlloc};
    dynamic_array<uint32_t> compressedLengths{kMemTempAlloc};
    dynamic_array<uint32_t> decompressedLengths{kMemTempAlloc};
    dynamic_array<uint8_t> compressedBlob{kMemTempAlloc};

    // The five fields in order, then alignment; the caller's structure holds them.
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer)
    {
        transfer.Transfer(platforms, "platforms");
        transfer.Transfer(offsets, "offsets");
        transfer.Transfer(compressedLengths, "compressedLengths");
        transfer.Transfer(decompressedLengths, "decompressedLengths");
        transfer.Transfer(compressedBlob, "compressedBlob");
        transfer.Align();
    }
};

// [SECTION] The class
class Shader : public NamedObject
{
    MORVA_OBJECT_CLASS(Shader, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 48 };
    Shader(MemLabelIdentifier label, CreationMode mode);

    // The name every lookup uses: the parsed form's, as last read.
    const core::string& GetParsedName() const { return m_ParsedName; }
    // Null once the build has freed it.
    SerializedShader* GetParsedForm() { return m_ParsedForm; }
    const dynamic_array<uint8_t>& GetPlatformBlob() const { return m_PlatformBlob; }
    dynamic_array<uint8_t>& GetPlatformBlob() { return m_PlatformBlob; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // Frees the parsed form and the platform blob (what a build does once it used them).
    void ReleaseParsedForm();

    // The name messages use: the object's name, else the parsed name.
    const char* GetMessageName() const;
    // True the first time a warning of kind (one bit) is asked for on this shader.
    bool TakeFirstWarning(uint32_t kind);

protected:
    ~Shader() override;

private:
    // Picks the running device's part and decompresses it into the platform blob.
    void ReadPlatformPart(const ShaderPlatformLists& lists);

    core::string m_ParsedName;
    dynamic_array<uint8_t> m_PlatformBlob;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;
    uint32_t m_WarningsGiven;
    SerializedShader* m_ParsedForm;
};

// [SECTION] Platform choice
// The shader compiler platform a renderer code needs; 20 for a renderer without one.
uint32_t GetShaderCompilerPlatformOfRenderer(int renderer);
// The position of the real device's platform in platforms; 0 for the null renderer
// (silently) and for a platform the list lacks ("Desired shader compiler platform %u is
// not available in shader blob").
uint32_t FindShaderPlatformIndex(const dynamic_array<uint32_t>& platforms);
// Decompresses the part at [offset, offset + compressedLength) of compressedBlob into
// platformBlob. A zero length or an offset at or past the blob's end changes nothing; a part
// that runs past the blob, announces more than LZ4 can make of it, or does not decompress to
// exactly decompressedLength leaves the platform blob empty. False in those last cases.
bool DecompressShaderPlatformData(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob,
                                  dynamic_array<uint8_t>& platformBlob, uint32_t decompressedLength,
                                  uint32_t compressedLength, uint32_t offset);
