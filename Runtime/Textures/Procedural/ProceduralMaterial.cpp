/*
 * Keeps a material whose textures are generated by the Substance engine, and turns changes to its
 * inputs into queued requests. The live state sits in m_Data; requests carry a copy of it to the
 * SubstanceSystem, and CopyBack merges the result while keeping newer input values. Rebind ties
 * inputs, package and output textures together and must run after the texture list changes.
 * QueueSubstance links first when no engine handle is held and generates otherwise.
 * m_PendingGenerations counts what is outstanding, so callers add one before queuing and the queue
 * code takes it off when an earlier request already covers the new one.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture2D.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ProceduralMaterial, 185, nullptr, &ProceduralMaterial::PostInitializeClass,
                              &ProceduralMaterial::CleanupClass);

namespace
{
    const int kAwakeFromCode = 4;

    bool IsIntegerInputType(int internalType)
    {
        // As an unsigned number a negative type becomes very large and fails both tests.
        const uint32_t type = (uint32_t)internalType;
        return type == kSubstanceInputInteger || (type >= kSubstanceInputInteger2 && type <= kSubstanceInputInteger4);
    }

    // Behaviours for which SetInput, on a changed value, marks the whole material for regeneration
    // and pushes every input again.
    bool RebuildsWithCache(int behavior)
    {
        return behavior == kProceduralLoadingCache || behavior == kProceduralLoadingDoNothingAndCache;
    }

    // Behaviours under which a generation has to be flagged as requested. The do-nothing-and-cache
    // behaviour belongs to this group and to the one above.
    bool DropsUnrequestedGeneration(int behavior)
    {
        return behavior == kProceduralLoadingNothing || behavior == kProceduralLoadingDoNothingAndCache;
    }
}

// [SECTION] Inputs
template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    // The components are stored as four separate named fields, not as an array, so these names and
    // their order belong to the stored layout.
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(label, "label");
    transfer.Transfer(group, "group");
    transfer.Transfer(visibleIf, "visibleIf");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // A loaded input goes to the engine with the first generation, never as a hint.
    if constexpr (TransferFunction::IsReading())
        flags = (flags & ~(uint32_t)(kHint | kMustPush)) | kMustPush;
}

// Names the two inputs that may have been linked as constants; SetInput drops the link when one of
// them is set.
bool SubstanceInput::IsSpecial() const
{
    return name == "$outputsize" || name == "$randomseed";
}

// Looks up how many of the four scalars an input type uses: type 1 gives 2 and type 9 gives 3.
// Types 5 to 7 and those outside 0 to 10 give -1, which SetInput takes as a reason to handle all
// four.
int GetSubstanceInputComponentCount(int internalType)
{
    static const int kCounts[11] = {1, 2, 3, 4, 1, -1, -1, -1, 2, 3, 4};
    return internalType >= 0 && internalType <= 10 ? kCounts[internalType] : -1;
}

// [SECTION] Texture inputs
TextureInputBuffer& TextureInputBuffer::operator=(const TextureInputBuffer& source)
{
    // Without this test a self-assignment would free the buffers it is about to describe.
    if (this == &source)
        return *this;
    // Both buffers are owned here and belong to the old description, so they go before the new one
    // is taken over. The source keeps its own buffers.
    FreeImage();
    FreeWideBuffer();
    textureID = source.textureID;
    description = source.description;
    description.record.pixels = nullptr;  // a copy never carries pixels
    return *this;
}

// Takes over the buffers and the pixel pointer, which stays right because the memory itself does
// not move. Clearing the source keeps its destructor from freeing the same buffers. Being noexcept
// lets a growing std::vector move such elements, where a copy would lose the pixels.
TextureInputBuffer::TextureInputBuffer(TextureInputBuffer&& source) noexcept
    : textureID(source.textureID), description(source.description), image(source.image), wideBuffer(source.wideBuffer)
{
    source.image = nullptr;
    source.wideBuffer = nullptr;
    source.description.record.pixels = nullptr;
}

TextureInputBuffer::~TextureInputBuffer()
{
    FreeImage();
    FreeWideBuffer();
}

void TextureInputBuffer::FreeImage()
{
    if (image == nullptr)
        return;
    // The record may point at the wide buffer instead, so it is cleared only when it points into
    // this image. The comparison needs the image and so comes before the delete.
    if (description.record.pixels == image->GetImageData())
        description.record.pixels = nullptr;
    MORVA_DELETE(image, kMemSubstance);
    image = nullptr;
}

void TextureInputBuffer::FreeWideBuffer()
{
    if (wideBuffer == nullptr)
        return;
    // Same rule as for the image: a record that points elsewhere keeps its pixels.
    if (description.record.pixels == wideBuffer)
        description.record.pixels = nullptr;
    FreeWithLabel(wideBuffer, kMemSubstance);
    wideBuffer = nullptr;
}

// [SECTION] Procedural data
ProceduralMaterialData& ProceduralMaterialData::operator=(const ProceduralMaterialData& source)
{
    if (this == &source)
        return *this;
    materialID = source.materialID;
    SetLinkedData(source.linkedData);
    SetPackageData(source.packageData);
    prototypeName = source.prototypeName;
    flags = source.flags;
    inputs = source.inputs;
    textureInputs = source.textureInputs;
    outputs = source.outputs;
    hash = source.hash;
    loadingBehavior = source.loadingBehavior;
    return *this;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    // Passing null gives up the references this object holds; the data lives on for as long as
    // others hold it.
    SetLinkedData(nullptr);
    SetPackageData(nullptr);
}

void ProceduralMaterialData::SetLinkedData(SubstanceLinkedData* linked)
{
    if (linked == linkedData)
        return;
    // The new data is retained before the old is released, and the member is switched in between,
    // so it never points at data whose last reference has just gone.
    if (linked != nullptr)
        linked->Retain();
    SubstanceLinkedData* old = linkedData;
    linkedData = linked;
    if (old != nullptr)
        old->Release();
}

void ProceduralMaterialData::SetPackageData(SubstanceArchiveData* package)
{
    if (package == packageData)
        return;
    // Same order as for the linked data: retain, switch, release.
    if (package != nullptr)
        package->Retain();
    SubstanceArchiveData* old = packageData;
    packageData = package;
    if (old != nullptr)
        old->Release();
}

// Used when engine-side values can no longer be relied on, such as after a lost link, so that the
// next generation sends the full set.
void ProceduralMaterialData::MarkEveryInputMustPush()
{
    for (SubstanceInput& input : inputs)
        input.flags |= SubstanceInput::kMustPush;
}

// Searches names over the whole list before looking at labels, so a label that equals another
// input's name cannot hide that input. On duplicates the first one wins. The argument must not be
// null; SetInput passes an empty string instead.
SubstanceInput* ProceduralMaterialData::FindInput(const char* nameOrLabel)
{
    for (SubstanceInput& input : inputs)
        if (input.name == nameOrLabel)
            return &input;
    for (SubstanceInput& input : inputs)
        if (input.label == nameOrLabel)
            return &input;
    return nullptr;
}

// [SECTION] The class
ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label, CreationMode mode) : Material(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() {}

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that remaps references needs only the fields that hold them. The texture list, the
    // package and the inputs, with their texture values, therefore stay outside these blocks,
    // while plain values are skipped.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Up to version 2 a single size was stored: an m_MaximumSize of 512 sets width and
            // height to 512. If the field is missing both keep their present values.
            if (transfer.IsStoredVersionAtMost(2))
            {
                int32_t maximumSize = m_Width;
                transfer.Transfer(maximumSize, "m_MaximumSize");
                if (transfer.DidReadLastField())
                    m_Width = m_Height = maximumSize;
            }
            else
            {
                transfer.Transfer(m_Width, "m_Width");
                transfer.Transfer(m_Height, "m_Height");
            }
            transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
            // Data without this field gets mip-maps, whatever the member held before.
            if (!transfer.DidReadLastField())
                m_GenerateMipmaps = true;
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
            transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
        }
        transfer.Align();
    }
    transfer.Transfer(m_Textures, "m_Textures");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Data.flags, "m_Flags");
        if constexpr (TransferFunction::IsReading())
        {
            // Older data kept the behaviour in bit 0; bit 17 never survives a load.
            m_Data.loadingBehavior = (int32_t)(m_Data.flags & 1u);
            m_Data.flags &= ~0x20001u;
        }
        else
            m_Data.flags &= ~(uint32_t)ProceduralMaterialData::kInputsChangedAtRuntime;
        transfer.Transfer(m_Data.loadingBehavior, "m_LoadingBehavior");
    }
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.inputs, "m_Inputs");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Data.prototypeName, "m_PrototypeName");
        transfer.Align();
    }
    // FindInput-style lookups do not use this name; it falls back to the object's own name so that
    // it is filled in even for data stored without one.
    if (m_Data.prototypeName.empty())
        m_Data.prototypeName = GetName();
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        transfer.Transfer(m_Data.hash, "m_Hash");
    }
}

MORVA_IMPLEMENT_TRANSFERS(ProceduralMaterial)

bool ProceduralMaterial::InPlayMode() const
{
    return IsWorldPlaying();
}

void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* package)
{
    m_SubstancePackage = PPtr<SubstanceArchive>(package);
}

void ProceduralMaterial::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_Data.materialID = GetInstanceID();
    // Fills m_Data.outputs from the textures, which the alpha source loop below depends on.
    Rebind();
    m_Data.flags |= ProceduralMaterialData::kRegenerateAll;

    // Alpha sources stored without their package UID take it from the output they name.
    for (ProceduralOutputDesc& output : m_Data.outputs)
    {
        // Zero means no alpha source, and a UID that is already present is left alone.
        if (output.alphaSource == 0 || output.GetAlphaSourceUID() != 0)
            continue;
        for (const ProceduralOutputDesc& source : m_Data.outputs)
            if (source.type == output.alphaSource)
            {
                // Only the upper 32 bits are taken: a texture UID of 0x0000000500000002 adds
                // 0x0000000500000000, and the lower half of alphaSourceUID is kept.
                output.alphaSourceUID |= source.substanceTextureUID & 0xFFFFFFFF00000000ull;
                break;
            }
    }

    const int behavior = m_Data.loadingBehavior;
    if ((behavior == kProceduralLoadingGenerate || behavior == kProceduralLoadingCache) && !m_Data.IsBroken())
    {
        // Counted before the request is queued, because QueueSubstance takes one off again when a
        // request already waiting covers this one.
        m_PendingGenerations = 1;
        QueueSubstance(kSubstanceRequestGenerate);
    }
    if ((m_Data.flags & ProceduralMaterialData::kAnimated) != 0)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->AddAnimated(*this);
}

// Rebuilds what m_Data derives from the package, the image inputs and the output textures. Early
// returns set kBroken, which stops later requests, and nothing in this method clears that flag
// again.
void ProceduralMaterial::Rebind()
{
    if (m_Textures.empty())
    {
        m_Data.flags |= ProceduralMaterialData::kBroken;
        return;
    }
    SubstanceArchive* package = m_SubstancePackage.Get();
    if (package == nullptr)
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        // Baked textures can do without their package, so this behaviour goes on with no package
        // data; the others cannot generate and are broken.
        if (m_Data.loadingBehavior != kProceduralLoadingBakeAndDiscard)
        {
            m_Data.flags |= ProceduralMaterialData::kBroken;
            return;
        }
        m_Data.SetPackageData(nullptr);
    }
    else
        m_Data.SetPackageData(package->GetData());

    // Counts image inputs only, so the k-th image input owns textureInputs[k]. With inputs image,
    // float, image the buffers used are 0 and 1. SetInput finds its buffer by the same count.
    size_t k = 0;
    for (SubstanceInput& input : m_Data.inputs)
    {
        if (input.internalType != kSubstanceInputImage)
            continue;
        Texture2D* texture = input.value.texture.Get();
        // A reference that no longer resolves is reset, and the buffer below gets the empty ID to
        // match.
        if (texture == nullptr)
            input.value.texture = PPtr<Texture2D>();
        if (k >= m_Data.textureInputs.size())
            m_Data.textureInputs.emplace_back();
        m_Data.textureInputs[k].textureID = texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone;
        ++k;
    }

    // Outputs run parallel to m_Textures: index i means the same texture in both.
    m_Data.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i].Get();
        if (texture == nullptr)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            m_Data.outputs[i] = ProceduralOutputDesc();
            m_Data.flags |= ProceduralMaterialData::kBroken;
            return;
        }
        m_Data.outputs[i] = texture->GetOutputDescription();
        // A texture whose material is missing is adopted; one that already has a material keeps
        // it, as a clone may still share it with its source.
        if (texture->GetSubstanceMaterial().Get() == nullptr)
            texture->SetMaterialID(GetInstanceID());
    }
}

// [SECTION] Requests
ProceduralMaterialData* ProceduralMaterial::MakeDataCopy() const
{
    // Requests work on their own copy, so the live data can change while one is waiting or
    // running. The copy is allocated under kMemSubstance and handed over with the command.
    ProceduralMaterialData* copy = MORVA_NEW(ProceduralMaterialData, kMemSubstance)();
    RefreshDataCopy(*copy);
    return copy;
}

void ProceduralMaterial::RefreshDataCopy(ProceduralMaterialData& copy) const
{
    copy = m_Data;
    // Textures that are gone get the empty ID in the copy only, so the result is not looked up for
    // them. The bound covers outputs and textures of different length.
    for (size_t i = 0; i < copy.outputs.size() && i < m_Textures.size(); ++i)
        if (m_Textures[i].Get() == nullptr)
            copy.outputs[i].textureID = kInstanceIDNone;
}

// Queues at most one waiting link for a material. False means that nothing was added, either
// because one is already waiting or because there is no system, and callers adjust their count by
// it.
bool ProceduralMaterial::RequestLink()
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr || system->FindRequest(kSubstanceCommandQueueLink, GetInstanceID(), nullptr) != nullptr)
        return false;
    SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandQueueLink);
    command.material = GetInstanceID();
    command.data = MakeDataCopy();
    system->PushRequest(command);
    system->CountLinkRequest();
    return true;
}

// Sends a release or a generation to a linked engine handle, or asks for a link when there is
// none. For a generation the caller has already raised m_PendingGenerations.
void ProceduralMaterial::QueueSubstance(SubstanceRequest request)
{
    if (m_Data.IsBroken())
        return;
    if ((m_Data.flags & ProceduralMaterialData::kFrozen) != 0)
    {
        GetScriptingHooks().RaiseInvalidOperationException(
            "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used anymore.",
            GetName(), "QueueSubstance");
        return;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;

    SubstanceLinkedData* linked = m_Data.linkedData;
    if (linked != nullptr && linked->handle != nullptr)
    {
        if (request == kSubstanceRequestRelease)
        {
            // The input images are dropped even when a release is already queued, as that check
            // comes after.
            system->DropInputImages(linked->handle);
            // Searched by linked data and not by material, because several materials can hold the
            // same data and one release for it is enough.
            if (system->FindRequest(kSubstanceCommandReleaseData, kInstanceIDNone, linked) != nullptr)
                return;
            SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandReleaseData);
            command.material = GetInstanceID();
            command.data = MakeDataCopy();
            system->PushRequest(command);
            return;
        }
        if (SubstanceCommand* queued = system->FindRequest(kSubstanceCommandGenerate, GetInstanceID(), nullptr))
        {
            // A waiting generation takes the newest values instead of being queued twice. Two
            // quick calls raise the count to 2, and this brings it back to 1 for the single
            // request left.
            RefreshDataCopy(*queued->data);
            --m_PendingGenerations;
            return;
        }
        SubstanceCommand command = SubstanceCommand::Make(kSubstanceCommandGenerate);
        command.material = GetInstanceID();
        command.data = MakeDataCopy();
        system->PushRequest(command);
        return;
    }

    // Nothing is held to release; linking for a release would also count a generation out.
    if (request == kSubstanceRequestRelease)
        return;
    const bool playing = InPlayMode();
    if (playing && DropsUnrequestedGeneration(m_Data.loadingBehavior))
        m_Data.flags |= ProceduralMaterialData::kGenerationRequested;
    // RequestLink stands first in the condition, so the link is asked for whatever the loading
    // behaviour is.
    if (!RequestLink() && !(playing && m_Data.loadingBehavior == kProceduralLoadingBakeAndDiscard))
        --m_PendingGenerations;  // the queued link request serves this one too
}

// The entry point for a new generation. A clone still using its source's textures gets its own
// first, and CloneTextures then queues the work itself.
void ProceduralMaterial::RebuildTextures()
{
    if ((m_Data.flags & ProceduralMaterialData::kCloneTextures) != 0)
    {
        CloneTextures();
        return;
    }
    if (InPlayMode() && m_Data.loadingBehavior == kProceduralLoadingBakeAndDiscard)
        return;
    // Raised before queuing, which may lower it again.
    ++m_PendingGenerations;
    QueueSubstance(kSubstanceRequestGenerate);
}

void ProceduralMaterial::CloneTextures()
{
    // Cleared before anything else, so the textures are cloned once and a later RebuildTextures
    // takes the ordinary path.
    m_Data.flags &= ~(uint32_t)ProceduralMaterialData::kCloneTextures;
    if (InPlayMode() && m_Data.loadingBehavior == kProceduralLoadingBakeAndDiscard)
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = entry.Get();
        if (source == nullptr)
            continue;
        ProceduralTexture* clone = source->CloneFor(*this);
        // If a texture cannot be cloned the entry keeps pointing at the source's texture.
        if (clone == nullptr)
            continue;
        entry = PPtr<ProceduralTexture>(clone);
        core::string name(source->GetName());
        name += " (Clone)";
        clone->SetName(name.c_str());
    }
    m_Data.MarkEveryInputMustPush();
    m_Data.flags |= ProceduralMaterialData::kRegenerateAll;
    // Runs after the entries are replaced, so that the output descriptions come from the clones
    // and not from the source's textures.
    Rebind();
    if (DropsUnrequestedGeneration(m_Data.loadingBehavior))
        m_Data.flags |= ProceduralMaterialData::kGenerationRequested;
    if (m_Data.IsBroken())
        return;
    // A link already queued serves the clone's textures too: nothing more to count then.
    if (RequestLink())
        ++m_PendingGenerations;
}

// [SECTION] Inputs
void ProceduralMaterial::SetInput(const char* name, const SubstanceInputValue& value)
{
    if (InPlayMode() && m_Data.loadingBehavior == kProceduralLoadingBakeAndDiscard)
    {
        WarningStringObject(
            Format("ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName()).c_str(),
            GetInstanceID());
        return;
    }
    SubstanceInput* input = m_Data.FindInput(name != nullptr ? name : "");
    if (input == nullptr || m_Data.IsBroken())
        return;

    // Works on a copy, so the comparison further down still sees the old value in the input.
    float values[4] = {value.scalar[0], value.scalar[1], value.scalar[2], value.scalar[3]};
    const bool integer = IsIntegerInputType(input->internalType);
    if (input->type == SubstanceInput::kTypeEnumeration && !input->enumValues.empty())
    {
        bool listed = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            listed = listed || item.value == (int32_t)values[0];
        // A value outside the list falls back to the first entry: with entries 0, 1 and 4, a 3
        // becomes 0.
        if (!listed)
            values[0] = (float)input->enumValues[0].value;
    }
    else if ((input->flags & SubstanceInput::kClamp) != 0)
    {
        for (float& v : values)
        {
            if (integer)
            {
                // Rounds first and clamps second: with a range of 0 to 2, 2.6 becomes 3 and then
                // 2. Clamping runs on all four scalars, including those the type does not use.
                int32_t rounded = (int32_t)(v + 0.5f);
                const int32_t low = (int32_t)input->minimum, high = (int32_t)input->maximum;
                rounded = rounded < low ? low : rounded > high ? high : rounded;
                v = (float)rounded;
            }
            else
                v = v < input->minimum ? input->minimum : v > input->maximum ? input->maximum : v;
        }
    }
    else if (integer)
        for (float& v : values)
            v = (float)(int32_t)(v + 0.5f);

    // Stays true for texture inputs, which count as changed even when the same texture is set
    // again.
    bool changed = true;
    if (input->type == SubstanceInput::kTypeTexture)
    {
        input->value.texture.SetInstanceID(value.texture);
        // The job reads an image input's texture from its buffer.
        if (input->internalType == kSubstanceInputImage)
        {
            // Counts the image inputs ahead of this one, which gives the buffer index that Rebind
            // assigned.
            size_t k = 0;
            for (const SubstanceInput& other : m_Data.inputs)
            {
                if (&other == input)
                    break;
                k += other.internalType == kSubstanceInputImage ? 1 : 0;
            }
            if (k < m_Data.textureInputs.size())
                m_Data.textureInputs[k].textureID = value.texture;
        }
    }
    else
    {
        const int count = GetSubstanceInputComponentCount(input->internalType);
        // An unknown component count compares and stores all four scalars.
        const int n = count > 0 ? count : 4;
        // The comparison is by bytes, so 0.0 and -0.0 count as different values.
        changed = memcmp(input->value.scalar, values, sizeof(float) * (size_t)n) != 0;
        if (changed)
            memcpy(input->value.scalar, values, sizeof(float) * (size_t)n);
    }
    if (changed)
    {
        input->flags |= SubstanceInput::kModified;
        if (RebuildsWithCache(m_Data.loadingBehavior))
        {
            m_Data.flags |= ProceduralMaterialData::kInputsChangedAtRuntime | ProceduralMaterialData::kRegenerateAll;
            // With a cached rebuild the whole input set is sent again, not just the one that
            // changed.
            m_Data.MarkEveryInputMustPush();
        }
    }
    if ((m_Data.flags & ProceduralMaterialData::kSpecialInputsConstant) != 0 && input->IsSpecial())
    {
        // The value was linked as a constant: the next generation links again.
        m_Data.flags &= ~(uint32_t)ProceduralMaterialData::kSpecialInputsConstant;
        // Drops the linked data, so the next QueueSubstance finds no handle and asks for a link.
        // It also drops the package data, which is why that is set again right after.
        CleanupState();
        if (SubstanceArchive* package = m_SubstancePackage.Get())
            m_Data.SetPackageData(package->GetData());
    }
}

// Passes the time on at most once per update interval, which is given in milliseconds. With a rate
// of 40 and a last update at 2.0, the next one comes after 2.04. A time before the last update is
// passed on at once, so a clock that was set back does not stall the animation.
void ProceduralMaterial::ApplyTime(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + (float)m_AnimationUpdateRate / 1000.0f)
    {
        m_LastAnimationTime = time;
        SetInput("$time", SubstanceInputValue{{time, 0.0f, 0.0f, 0.0f}, kInstanceIDNone});
        RebuildTextures();
    }
}

// [SECTION] Results and reloads
void ProceduralMaterial::CopyBack(const ProceduralMaterialData& data)
{
    // Saved first, because the next line replaces the whole of m_Data, inputs included.
    std::vector<SubstanceInput> own = m_Data.inputs;
    m_Data = data;
    // Values set while the worker ran are the newer ones.
    for (SubstanceInput& input : m_Data.inputs)
        for (const SubstanceInput& mine : own)
            if (mine.name == input.name)
            {
                memcpy(input.value.scalar, mine.value.scalar, sizeof(input.value.scalar));
                input.value.texture = mine.value.texture;
                break;
            }
    for (ProceduralOutputDesc& output : m_Data.outputs)
    {
        // Looked up by ID because the texture may have been destroyed in the meantime, and its
        // type is checked before the cast.
        Object* object = ResolveInstanceID(output.textureID);
        if (object == nullptr || !object->Is<ProceduralTexture>())
            continue;
        ProceduralTexture* texture = static_cast<ProceduralTexture*>(object);
        texture->SetOutputDescription(output);
        // Read back after the description is set, so m_Data agrees with what the texture reports.
        output.hasData = texture->HasGeneratedData();
    }
}

// Unloads, reloads or does both for the procedural materials that exist. Pending work is finished
// first, so no result arrives while textures are being changed.
void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<ProceduralMaterial>(), materials);
    if (materials.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->WaitForAll();
    for (Object* object : materials)
    {
        ProceduralMaterial& material = *static_cast<ProceduralMaterial*>(object);
        bool regenerate = load;
        if (unload)
            for (const PPtr<ProceduralTexture>& entry : material.m_Textures)
            {
                ProceduralTexture* texture = entry.Get();
                if (texture == nullptr)
                    continue;
                const int state = texture->GetUploadState();
                if (state == ProceduralOutputDesc::kBakedUploaded || state == ProceduralOutputDesc::kGeneratedUploaded)
                {
                    texture->SetHasGeneratedData(false);
                    texture->UnloadFromGPU(false);
                }
                else
                    regenerate = false;
            }
        if (!regenerate || !load)
            continue;
        if (material.m_Data.loadingBehavior == kProceduralLoadingBakeAndDiscard)
        {
            // Baked textures have their own data to upload from, so they skip generation.
            for (const PPtr<ProceduralTexture>& entry : material.m_Textures)
                if (ProceduralTexture* texture = entry.Get())
                    texture->ReloadToGPU();
            continue;
        }
        // Inputs and outputs are both marked, so the rebuild does not treat anything as still up
        // to date.
        material.m_Data.MarkEveryInputMustPush();
        material.m_Data.flags |= ProceduralMaterialData::kRegenerateAll;
        material.RebuildTextures();
    }
    // Waits for the requests queued above, so they are finished when the reload returns.
    if (system != nullptr)
        system->WaitForAll();
}

// [SECTION] Clones and destruction
Material* ProceduralMaterial::CloneProcedural()
{
    Object* object =
        Object::CreateInstanceOfType(::TypeOf<ProceduralMaterial>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    ProceduralMaterial* clone = static_cast<ProceduralMaterial*>(object);
    clone->Reset();
    clone->AwakeAfterLoad(kAwakeFromCode);  // empty: broken, queues nothing

    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_Data.prototypeName = m_Data.prototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_GenerateMipmaps = m_GenerateMipmaps;
    // The clone shares the source's textures for now; kCloneTextures below makes its first
    // RebuildTextures replace them.
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Data.inputs = m_Data.inputs;
    clone->m_Data.loadingBehavior = m_Data.loadingBehavior;
    clone->m_Data.hash = m_Data.hash;
    // Assigned, not merged, which drops the kBroken flag the clone picked up when it awoke without
    // textures. The special inputs lose their constant mark because the clone has no link of its
    // own yet.
    clone->m_Data.flags = (m_Data.flags | ProceduralMaterialData::kCloneTextures | ProceduralMaterialData::kClone) &
                          ~(uint32_t)ProceduralMaterialData::kSpecialInputsConstant;
    clone->m_Data.SetPackageData(m_Data.packageData);
    if ((m_Data.flags & ProceduralMaterialData::kFrozen) == 0)
        clone->Rebind();
    return clone;
}

// Gives up the engine link and the package, and marks everything so that a later link starts from
// the full set of inputs and outputs.
void ProceduralMaterial::CleanupState()
{
    // The handle is reached through the linked data, so the material is taken off its user list
    // before that reference goes.
    if (m_Data.linkedData != nullptr)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->RemoveHandleUser(m_Data.linkedData->handle, GetInstanceID());
    m_Data.SetLinkedData(nullptr);
    m_Data.SetPackageData(nullptr);
    m_Data.MarkEveryInputMustPush();
    m_Data.flags |= ProceduralMaterialData::kRegenerateAll;
}

void ProceduralMaterial::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    CleanupState();
    // Counterpart of the registration in AwakeAfterLoad. Removal goes by ID, and without it the
    // system would keep updating a destroyed material.
    if ((m_Data.flags & ProceduralMaterialData::kAnimated) != 0)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->RemoveAnimated(GetInstanceID());
}

// [SECTION] Class hooks
void ProceduralMaterial::PostInitializeClass()
{
    // The system is created before the hook is set, so a reload that comes through the hook finds
    // it in place.
    CreateSubstanceSystem();
    Texture::SetProceduralReloadHook(&ProceduralMaterial::ReloadAll);
}

void ProceduralMaterial::CleanupClass()
{
    // Undone in reverse order: with the hook gone, no reload can call in while the system is being
    // destroyed.
    Texture::SetProceduralReloadHook(nullptr);
    DestroySubstanceSystem();
}
