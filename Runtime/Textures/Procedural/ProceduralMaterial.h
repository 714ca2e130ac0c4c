#pragma once
// [SECTION] ProceduralMaterial (class 185): a material whose textures the procedural system
// generates from a package and named inputs. Its procedural state is one record,
// ProceduralMaterialData, which the system's worker only ever sees as a copy: a copy goes
// out with each request and comes back to be applied (CopyBack) on the main thread.
//
//   material->SetInput("tint", SubstanceInputValue{{0.5f, 0.2f, 0.1f, 1.0f}, 0});
//   material->RebuildTextures();          // queues a generation
//   GetSubstanceSystem()->WaitForAll();   // or let the frames' updates deliver it
//
// Stored form (after the Material part): "m_Width", "m_Height", "m_GenerateMipmaps"
// (aligned), "m_Textures", "m_Flags", "m_LoadingBehavior", "m_SubstancePackage",
// "m_Inputs", "m_PrototypeName" (aligned), "m_AnimationUpdateRate", "m_Hash".
//
// Main thread; a copy's counted references are atomic (copies die on both threads).
//
// Index: [SECTION] Inputs, Texture inputs, Procedural data, The class.

#include <stddef.h>
#include <stdint.h>

#include <set>
#include <vector>

#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

class ImageBuffer;
class SubstanceArchive;
class SubstanceArchiveData;
class Texture2D;
struct SubstanceLinkedData;

// [SECTION] Inputs
struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    PPtr<Texture2D> texture;

    static constexpr bool kMightContainPPtr = true;
    static const char* GetTypeString() { return "SubstanceValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    core::string text;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceInput
{
    enum Flags : uint32_t
    {
        kHintSkip = 0x1,     // with kHint: no hint is pushed
        kModified = 0x2,     // since the last push
        kHint = 0x4,
        kMustPush = 0x8,     // at the next generation
        kClamp = 0x10,       // values kept in [minimum, maximum]
    };
    enum : int32_t { kTypeEnumeration = 7, kTypeTexture = 8 };

    static constexpr bool kMightContainPPtr = true;
    static const char* GetTypeString() { return "SubstanceInput"; }
    // Every read leaves bit 3 set and bit 2 clear.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool IsSpecial() const;  // "$outputsize" or "$randomseed"

    core::string name;
    core::string label;
    core::string group;
    core::string visibleIf;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;  // SubstanceInputType
    uint32_t internalIndex = 0;  // in the engine handle; ~0u when not found
    uint32_t internalIdentifier = 0;  // UID in the package
    std::vector<core::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0.0f;
    uint32_t flags = kMustPush;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t linkedIdentifier = 0;  // the UID after linking; not stored
};

// Component counts by internal type 0..10; -1: none.
int GetSubstanceInputComponentCount(int internalType);

// What SetInput takes: four values and a texture instance ID.
struct SubstanceInputValue
{
    float scalar[4];
    InstanceID texture;
};

// [SECTION] Texture inputs: one per image input, in input order. A copy carries the
// texture and the last description but never pixels.
struct TextureInputBuffer
{
    TextureInputBuffer() = default;
    TextureInputBuffer(const TextureInputBuffer& source) { *this = source; }
    TextureInputBuffer& operator=(const TextureInputBuffer& source);
    // A move keeps the pixels (an array of buffers that grows).
    TextureInputBuffer(TextureInputBuffer&& source) noexcept;
    ~TextureInputBuffer();

    // The record the engine reads: the first 16 bytes of the description.
    SubstanceTextureRecord& GetRecord() { return description.record; }
    void FreeImage();
    void FreeWideBuffer();

    InstanceID textureID = kInstanceIDNone;
    SubstanceImageDescription description = {};
    ImageBuffer* image = nullptr;  // 8-bit pixels read from the texture
    void* wideBuffer = nullptr;    // 16-bit channels, procedural-material label
};

// [SECTION] Procedural data
struct ProceduralMaterialData
{
    enum Flags : uint32_t
    {
        kAnimated = 0x4,
        kCloneTextures = 0x8,           // before the next rebuild
        kSpecialInputsConstant = 0x20,  // "$outputsize" and "$randomseed" linked as constants
        kGenerationRequested = 0x40,
        kClone = 0x80,
        kBroken = 0x800,
        kReadable = 0x1000,
        kHoldsLinkedUser = 0x8000,
        kCacheWritten = 0x10000,
        kInputsChangedAtRuntime = 0x20000,
        kFrozen = 0x40000,
        kRegenerateAll = 0x80000,
    };

    ProceduralMaterialData() = default;
    // Counted references are taken; texture-input buffers copy without pixels.
    ProceduralMaterialData(const ProceduralMaterialData& source) { *this = source; }
    ProceduralMaterialData& operator=(const ProceduralMaterialData& source);
    ~ProceduralMaterialData();

    void SetLinkedData(SubstanceLinkedData* linked);    // takes a reference, drops the old
    void SetPackageData(SubstanceArchiveData* package);  // the same
    bool IsBroken() const { return (flags & kBroken) != 0; }
    void MarkEveryInputMustPush();
    // The first input of that name, else of that label; null without one.
    SubstanceInput* FindInput(const char* nameOrLabel);

    InstanceID materialID = kInstanceIDNone;
    SubstanceLinkedData* linkedData = nullptr;
    SubstanceArchiveData* packageData = nullptr;
    core::string prototypeName;
    uint32_t flags = 0;
    std::vector<SubstanceInput> inputs;
    std::vector<TextureInputBuffer> textureInputs;
    std::vector<ProceduralOutputDesc> outputs;
    Hash128 hash;
    int32_t loadingBehavior = 1;
};

// [SECTION] The class
enum ProceduralLoadingBehavior : int32_t
{
    kProceduralLoadingNothing = 0,
    kProceduralLoadingGenerate = 1,
    kProceduralLoadingDoNothing = 2,
    kProceduralLoadingBakeAndDiscard = 3,
    kProceduralLoadingCache = 4,
    kProceduralLoadingDoNothingAndCache = 5,
};

enum SubstanceRequest : int
{
    kSubstanceRequestGenerate,
    kSubstanceRequestRelease,
};

class ProceduralMaterial : public Material
{
    MORVA_OBJECT_CLASS(ProceduralMaterial, Material)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 185 };

    ProceduralMaterial(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void AwakeAfterLoadThreaded() override {}
    void CleanupBeforeDestroy() override;
    Material* CloneProcedural() override;

    // Queues a generation (or clones the textures first for a clone).
    void RebuildTextures();
    // The system's entry: a generation, or the release of the engine's images and budget.
    void QueueSubstance(SubstanceRequest request);
    // By name, else by label; normalises, and marks what changed. Queues nothing.
    void SetInput(const char* name, const SubstanceInputValue& value);
    // The "$time" animation step of each frame.
    void ApplyTime(float time);
    // A worker's copy applied (system commands 9 and 11).
    void CopyBack(const ProceduralMaterialData& data);
    // Every procedural material, around waits for the system (textures' reload-all).
    static void ReloadAll(bool unload, bool load);

    // A fresh copy of the procedural data for the worker (procedural-material label).
    ProceduralMaterialData* MakeDataCopy() const;
    // The copy given brought up to this material's state.
    void RefreshDataCopy(ProceduralMaterialData& copy) const;

    // [SECTION] State
    ProceduralMaterialData& GetProceduralData() { return m_Data; }
    const ProceduralMaterialData& GetProceduralData() const { return m_Data; }
    int GetPendingGenerations() const { return m_PendingGenerations; }
    void AddPendingGenerations(int count) { m_PendingGenerations += count; }
    uint32_t GetFlags() const { return m_Data.flags; }
    void SetFlags(uint32_t flags) { m_Data.flags = flags; }
    int GetLoadingBehavior() const { return m_Data.loadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_Data.loadingBehavior = behavior; }
    PPtr<SubstanceArchive> GetSubstancePackage() const { return m_SubstancePackage; }
    void SetSubstancePackage(SubstanceArchive* package);
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }

    // The class hooks: the second makes the system once graphics run, the third ends it.
    static void PostInitializeClass();
    static void CleanupClass();

protected:
    ~ProceduralMaterial() override;

private:
    void Rebind();
    void CloneTextures();
    // Releases the link and the package data; every input pushed again.
    void CleanupState();
    // Queues the link unless one is queued; true when it was queued.
    bool RequestLink();
    bool InPlayMode() const;

    int32_t m_PendingGenerations = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
};
