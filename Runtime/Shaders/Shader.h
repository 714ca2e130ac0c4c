#pragma once
// [SECTION] Shader (class 48): a shader asset.
// A shader arrives with its parsed form (SerializedShader, owned), the decompressed program
// part of the running device's shader compiler platform (the platform blob, ProgramBlob.h),
// its dependencies and the baked flag. AwakeAfterLoad builds the runtime shader from them
// (ShaderBuild.h) and frees both; from then on only the runtime shader is kept. A shader
// that cannot run, or is not built yet, shares the error shader's runtime shader (the
// default runtime shader) and reports IsSupported false.
//
// Stored form, after "m_Name": "m_ParsedForm", then five lists that run in parallel per
// built platform ("platforms", "offsets", "compressedLengths", "decompressedLengths") and
// "compressedBlob" (every platform's LZ4 part end to end), "m_Dependencies",
// "m_ShaderIsBaked". A read keeps only the chosen platform's part; the lists live in
// temporary memory during the read. A write stores empty lists and the baked flag set:
// written data never carries program code (the authoring kit writes it).
//
// Sections: platform lists, the class, the error and clear shaders, platform choice.

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

struct SerializedShader;
class IDecompressor;
class ShaderPropertySheet;
namespace Pictrix { struct RuntimeShader; class Pass; }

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

    // The parsed name: lookups use it, not the asset name.
    const char* GetName() const override { return m_ParsedName.c_str(); }
    void SetName(const char* name) override;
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

    // Loading: the threaded step marks the shader for building, the main-thread step builds.
    void AwakeAfterLoadThreaded() override;
    void AwakeAfterLoad(int mode) override;
    // Frees the runtime shader; the materials that drew with this shader take the error shader.
    void CleanupBeforeDestroy() override;
    // Builds when marked or without a runtime shader; otherwise nothing.
    void EnsureBuilt();
    bool NeedsBuild() const { return m_NeedsBuild; }

    // Null only while marked for building or before an error shader exists.
    Pictrix::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    bool IsSupported() const;
    int GetActiveSubShaderIndex() const;
    // The sub-shader's shadow caster pass (null when it casts none); its own, else the one
    // found over all sub-shaders.
    Pictrix::Pass* GetShadowCasterPass(int subShader, int& passIndex) const;
    int FindSubShaderWithTag(int32_t tag, int32_t value) const;
    Shader* FindDependency(const core::string& name);
    ShaderPropertySheet* CreateDefaultPropertySheet(MemLabelIdentifier label) const;

    // The recheck of the deferred lists: prunes; true when nothing is left to draw.
    bool RecheckSupport();
    // Back to the default runtime shader (the deferred reset).
    void ResetToDefaultRuntimeShader();

protected:
    ~Shader() override;

private:
    friend void ReleaseDefaultRuntimeShader();
    // Picks the running device's part and decompresses it into the platform blob.
    void ReadPlatformPart(const ShaderPlatformLists& lists);
    void BuildRuntimeShader();
    void FinishBuild();
    void FindShadowCasterPass();
    void FreeOwnRuntimeShader();

    Pictrix::RuntimeShader* m_RuntimeShader;
    Pictrix::Pass* m_ShadowCasterPass;
    int32_t m_ShadowCasterPassIndex;
    bool m_NeedsBuild;
    core::string m_ParsedName;
    dynamic_array<uint8_t> m_PlatformBlob;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;
    uint32_t m_WarningsGiven;
    SerializedShader* m_ParsedForm;
};

// [SECTION] The error and clear shaders
// The built-in "Internal-ErrorShader.shader", else the build's "Hidden/InternalErrorShader"
// by name; cached until destroyed, built once found. Its runtime shader becomes the default
// one. Null when neither exists.
Shader* GetErrorShader();
// The built-in "Internal-Clear.shader", else "Hidden/InternalClear", likewise.
Shader* GetClearShader();
Pictrix::RuntimeShader* GetDefaultRuntimeShader();
// Shut-down: frees the default runtime shader.
void ReleaseDefaultRuntimeShader();
// A referenced shader while building: among dependencies when baked, else through the
// shader name registry (then recorded in dependencies, once). Built first when marked.
Shader* FindShaderByNameForLoad(const core::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
// ReplaceShaderInMaterials (the materials that drew with a shader take the error shader) is
// the materials' (Material.h).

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
