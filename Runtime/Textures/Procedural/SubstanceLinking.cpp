// The link of a batch of materials into one linked block and engine handle (the worker's
// command 3), the shuffled outputs each texture wants, and the UID renumbering.
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceLinking.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Alignment of the private copy PackSubstances makes when the linked block isn't kept by a
    // package.
    const size_t kLinkingBlockAlignment = 32;

    // An input fixed through substanceLinkerHandleSetConstantInput may be missing from the linked
    // handle, so PackSubstances accepts it without an index. Both conditions count: the material's
    // flag and the input being special.
    bool IsSpecialConstant(const ProceduralMaterialData& data, const SubstanceInput& input)
    {
        return (data.flags & ProceduralMaterialData::kSpecialInputsConstant) != 0 && input.IsSpecial();
    }

    // LinkPending reads this flag after PackSubstances returns and sends a broken material back
    // with a plain copy-back, so no generation is queued for it.
    void MarkBroken(std::vector<ProceduralMaterialData*>& list)
    {
        for (ProceduralMaterialData* data : list)
            data->flags |= ProceduralMaterialData::kBroken;
    }

    // A package's push bookkeeping is only meaningful during one link: reset however it ends.
    struct PushReset
    {
        // A reference, so the list must outlive this object; in PackSubstances it is the caller's
        // list, including the materials that were skipped.
        std::vector<ProceduralMaterialData*>& list;
        ~PushReset()
        {
            // Materials can share one package, which is then reset more than once with the same
            // result. Leftover names would make the next link push the package again for a
            // prototype it hasn't seen yet.
            for (ProceduralMaterialData* data : list)
                if (data->packageData != nullptr)
                {
                    data->packageData->pushed = false;
                    data->packageData->pushedNames.clear();
                }
        }
    };

    // Owns a linker context and the handle made from it. Its destructor covers the early returns
    // of PackSubstances and FetchInputIdentifiers, so none of them has to clean up.
    struct Linker
    {
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* handle = nullptr;

        ~Linker() { Release(); }
        void Release()
        {
            // The handle goes before the context it was created from. Nulling both afterwards
            // turns a second Release into a no-op, which matters because PackSubstances calls it
            // by hand and the destructor calls it again.
            if (handle != nullptr)
                substanceLinkerHandleRelease(handle);
            if (context != nullptr)
                substanceLinkerContextRelease(context);
            handle = nullptr;
            context = nullptr;
        }
        // On false the object may be half open; whatever did succeed is left for the destructor. A
        // pointer whose init failed is nulled so that Release doesn't hand it back to the library.
        bool Open(SubstanceLinkerRenumberCallback renumber, void* user)
        {
            if (substanceLinkerContextInit(&context, kSubstanceLinkerApiVersion, kSubstanceLinkerPlatform) != kSubstanceOk)
            {
                context = nullptr;
                return false;
            }
            // The callback is installed before the handle exists, so it is in place for every
            // push. FetchInputIdentifiers passes null because its link is thrown away and its
            // renumbering must not reach the material.
            if (renumber != nullptr &&
                substanceLinkerContextSetCallback(context, kSubstanceLinkerCallbackUIDRenumbered,
                                                  reinterpret_cast<void*>(renumber), user) != kSubstanceOk)
                return false;
            if (substanceLinkerHandleInit(&handle, context) != kSubstanceOk)
            {
                handle = nullptr;
                return false;
            }
            return true;
        }
    };

    // Links the package alone and reads each input's UID from a temporary engine handle.
    bool FetchInputIdentifiers(SubstanceContext* engine, ProceduralMaterialData& data)
    {
        Linker linker;
        const void* block = nullptr;
        size_t size = 0;
        const dynamic_array<uint8_t>& bytes = data.packageData->packageData;
        if (!linker.Open(nullptr, nullptr) ||
            substanceLinkerHandlePushAssemblyMemory(linker.handle, bytes.data(), bytes.size()) != kSubstanceOk ||
            substanceLinkerHandleLink(linker.handle, &block, &size) != kSubstanceOk)
            return false;
        // The block belongs to the local linker, so the temporary handle is released below before
        // the linker goes out of scope.
        SubstanceHandle* handle = nullptr;
        if (substanceHandleInit(&handle, engine, block, size) != kSubstanceOk)
            return false;
        // At this point internalIndex still means the input's position in the package linked
        // alone. PackSubstances later overwrites it with the position in the joint link, so the
        // identifier read here is what survives between the two.
        for (SubstanceInput& input : data.inputs)
        {
            SubstanceInputDesc description;
            if (substanceHandleGetInputDesc(handle, input.internalIndex, &description) == kSubstanceOk)
                input.internalIdentifier = description.uid;
        }
        substanceHandleRelease(handle);
        return true;
    }

    // ARGB32 falls to the RGBA8 default; its different byte order is made by
    // BuildShuffleDescriptor, which puts alpha in channel 0. The two PVRTC formats share one
    // engine format.
    uint32_t EngineFormatOf(int textureFormat)
    {
        switch (textureFormat)
        {
            case kTexFormatDXT1: return kSubstanceFormatBC1;
            case kTexFormatDXT5: return kSubstanceFormatBC3;
            case kTexFormatPVRTC_RGB4:
            case kTexFormatPVRTC_RGBA4: return kSubstanceFormatPVRTC4;
            case kTexFormatETC_RGB4: return kSubstanceFormatETC1;
            default: return kSubstanceFormatRGBA8;
        }
    }
}

// Each channel names a source output, a component of it and a pair of levels, where 1 to 0 inverts
// and 0 to 1 leaves the value alone. The source is shuffleSourceUID, so ShuffleOutputs has to set
// that field first.
SubstanceShuffleDescriptor BuildShuffleDescriptor(const ProceduralOutputDesc& output)
{
    const uint32_t source = output.shuffleSourceUID;
    SubstanceShuffleChannel r, g, b, a;
    uint32_t levelsUsed;
    if (output.usageKind == 4)
    {
        // Kind 4 keeps the layout and inverts green. The alpha source fields are not consulted
        // here, nor for kind 3.
        r = {source, 0, 0.0f, 1.0f};
        g = {source, 1, 1.0f, 0.0f};
        b = {source, 2, 0.0f, 1.0f};
        a = {source, 3, 0.0f, 1.0f};
        levelsUsed = 1;
    }
    else if (output.usageKind == 3)
    {
        // Kind 3 spreads inverted green over R, G and B and moves red into alpha; blue and the
        // source's own alpha are dropped.
        r = g = b = {source, 1, 1.0f, 0.0f};
        a = {source, 0, 0.0f, 1.0f};
        levelsUsed = 1;
    }
    else
    {
        // Alpha comes from another output only if one is named and it has a linked UID; otherwise
        // the output supplies its own. A grayscale alpha source is read from component 0, others
        // from component 3.
        const uint32_t alpha =
            output.alphaSource != 0 && output.GetAlphaSourceLinkedUID() != 0 ? output.GetAlphaSourceLinkedUID() : source;
        r = {source, 0, 0.0f, 1.0f};
        g = {source, 1, 0.0f, 1.0f};
        b = {source, 2, 0.0f, 1.0f};
        a = {alpha, output.alphaSourceIsGrayscale ? 0u : 3u, 0.0f, 1.0f};
        levelsUsed = 0;
        // Levels are switched on just for the inversion: an alpha of 0.25 comes out as 0.75.
        if (output.alphaSourceIsInverted)
        {
            a.levelMinimum = 1.0f;
            a.levelMaximum = 0.0f;
            levelsUsed = 1;
        }
    }
    SubstanceShuffleDescriptor descriptor;
    if (output.textureFormat == kTexFormatARGB32)
    {
        descriptor.channels[0] = a;
        descriptor.channels[1] = r;
        descriptor.channels[2] = g;
        descriptor.channels[3] = b;
    }
    else
    {
        descriptor.channels[0] = r;
        descriptor.channels[1] = g;
        descriptor.channels[2] = b;
        descriptor.channels[3] = a;
    }
    descriptor.levelsUsed = levelsUsed;
    return descriptor;
}

// Runs after the package is pushed, when the linked UIDs name outputs inside the linker. It stops
// at the first failure with earlier outputs already converted, so PackSubstances marks the whole
// material broken.
uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralOutputDesc>& outputs,
                        std::vector<SubstanceInput>& inputs)
{
    for (ProceduralOutputDesc& output : outputs)
    {
        // Saved before SetLinkedUID replaces it. If UID 10 became 25 in the push and the shuffled
        // output gets 40, the source stays 25 and the linked UID ends as 40; PackSubstances
        // selects by the 25.
        output.shuffleSourceUID = output.GetLinkedUID();
        const SubstanceShuffleDescriptor descriptor = BuildShuffleDescriptor(output);
        uint32_t uid = 0;
        if (const uint32_t code = substanceLinkerHandleCreateShuffledOutput(
                linker, &uid, EngineFormatOf(output.textureFormat), (uint32_t)output.mipmaps, kSubstanceShuffleMode,
                &descriptor))
            return code;
        output.SetLinkedUID(uid);
        // The sets hold original UIDs, not linked ones. If output 9 takes its alpha from output 7,
        // each input that lists 7 also gets 9.
        if (output.alphaSource == 0)
            continue;
        // What changes the alpha source changes this output too.
        for (SubstanceInput& input : inputs)
            if (input.alteredTexturesUID.count(output.GetAlphaSourceUID()) != 0)
                input.alteredTexturesUID.insert(output.GetUID());
    }
    return kSubstanceOk;
}

// Receives renumberings while PackSubstances works on one material, which it finds through
// SetLinkingMaterial. With none set, the message is dropped.
void SubstanceSystem::OnUIDRenumbered(void* user, uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterialData* data = static_cast<SubstanceSystem*>(user)->GetLinkingMaterial();
    if (data == nullptr)
        return;
    if (kind == kSubstanceRenumberOutput)
    {
        // Matching uses the original UID, which stays fixed while the linked one changes. There is
        // no break, since several outputs may take their alpha from the same renumbered output.
        for (ProceduralOutputDesc& output : data->outputs)
        {
            if (output.GetUID() == oldUID)
                output.SetLinkedUID(newUID);
            if (output.GetAlphaSourceUID() == oldUID)
                output.SetAlphaSourceLinkedUID(newUID);
        }
    }
    else if (kind == kSubstanceRenumberInput)
    {
        for (SubstanceInput& input : data->inputs)
            if (input.internalIdentifier == oldUID)
            {
                input.linkedIdentifier = newUID;
                break;
            }
    }
}

// Narrows the list in stages: materials that can't be pushed, shuffled or selected drop out, and
// the rest in items share one block, one engine handle and one SubstanceLinkedData. The caller
// keeps ownership of the materials and learns the outcome from their flags and linked data.
void SubstanceSystem::PackSubstances(std::vector<ProceduralMaterialData*>& list)
{
    if (list.empty())
        return;
    Linker linker;
    if (!linker.Open(&OnUIDRenumbered, this))
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(list);
        return;
    }

    PushReset reset{list};
    std::vector<ProceduralMaterialData*> items;
    for (ProceduralMaterialData* data : list)
    {
        // Set before anything is pushed, because the push may call OnUIDRenumbered, which writes
        // to this material.
        SetLinkingMaterial(data);
        if (data->IsBroken() || data->loadingBehavior == kProceduralLoadingBakeAndDiscard || data->packageData == nullptr)
            continue;
        // Linked UIDs start out equal to the original ones and the push then overwrites those it
        // renumbers. Doing this after the push would wipe out the new numbers.
        for (ProceduralOutputDesc& output : data->outputs)
            output.SetLinkedUID(output.GetUID());
        // The first input stands for all of them: a zero identifier there means none has been
        // fetched yet, and the package is linked once on its own to get them.
        if (!data->inputs.empty() && data->inputs[0].internalIdentifier == 0 &&
            !FetchInputIdentifiers(m_Context, *data))
        {
            ErrorStringObject("Failed to initialize substance linker", data->materialID);
            continue;
        }
        // Has to follow the fetch above, which fills internalIdentifier, and precede the push,
        // which may renumber.
        for (SubstanceInput& input : data->inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralOutputDesc& output : data->outputs)
            output.SetAlphaSourceLinkedUID(output.GetAlphaSourceUID());

        // For materials of prototypes P, Q and P from one package, the first P pushes it, Q shares
        // that push and the second P pushes it again.
        SubstanceArchiveData& package = *data->packageData;
        // A further material of a prototype already pushed needs an instance of its own.
        if (!package.pushed || package.pushedNames.count(data->prototypeName) != 0)
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker.handle, package.packageData.data(),
                                                        package.packageData.size()) != kSubstanceOk)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", data->materialID);
                continue;
            }
            package.pushed = true;
        }
        package.pushedNames.insert(data->prototypeName);

        if (const uint32_t code = ShuffleOutputs(linker.handle, data->outputs, data->inputs))
        {
            ErrorString(Format("Failed to pack substance (ShuffleOutputs, %d)", (int)code).c_str());
            data->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        if ((data->flags & ProceduralMaterialData::kSpecialInputsConstant) != 0)
            for (const SubstanceInput& input : data->inputs)
            {
                if (!input.IsSpecial())
                    continue;
                // The scalars are cut to integers, so 9.7 is passed as 9.
                const int32_t values[4] = {(int32_t)input.value.scalar[0], (int32_t)input.value.scalar[1],
                                           (int32_t)input.value.scalar[2], (int32_t)input.value.scalar[3]};
                if (substanceLinkerHandleSetConstantInput(linker.handle, input.linkedIdentifier, values) != kSubstanceOk)
                    break;
            }
        items.push_back(data);
    }
    // From here on a renumbering callback finds no material and returns.
    SetLinkingMaterial(nullptr);

    if (!items.empty() && substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectReset, 0) != kSubstanceOk)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBroken(items);
        return;
    }
    // Walks backwards so that erasing entry i leaves the entries still to visit in place. The
    // break is required after the erase, because the inner loop was iterating the outputs of the
    // entry just removed.
    for (size_t i = items.size(); i-- > 0;)
        for (const ProceduralOutputDesc& output : items[i]->outputs)
            if (const uint32_t code =
                    substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOutput, output.shuffleSourceUID))
            {
                ErrorString(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", (int)code).c_str());
                items[i]->flags |= ProceduralMaterialData::kBroken;
                items.erase(items.begin() + (ptrdiff_t)i);
                break;
            }
    if (items.empty())
        return;

    // The record starts with a reference held by this function; each failure path below, like the
    // normal end, gives it up with Release.
    SubstanceLinkedData* linked = SubstanceLinkedData::Create(*this);
    if (linked == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(items);
        return;
    }
    ProceduralMaterialData& first = *items[0];
    // A lone clone can use a block kept in the package under its prototype name. A batch can't, as
    // its block mixes several materials.
    const bool single = items.size() == 1 && (first.flags & ProceduralMaterialData::kClone) != 0;
    SubstanceArchiveData& package = *first.packageData;
    auto stored = single ? package.linkedByPrototype.find(first.prototypeName) : package.linkedByPrototype.end();
    const bool reuse = stored != package.linkedByPrototype.end();

    const void* block = nullptr;
    size_t size = 0;
    // On reuse the link step is skipped altogether. Otherwise the block returned still belongs to
    // the linker.
    if (!reuse && substanceLinkerHandleLink(linker.handle, &block, &size) != kSubstanceOk)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first.materialID);
        MarkBroken(items);
        linked->Release();
        return;
    }
    // The block is kept for later clones of the prototype. A failure to store it costs a warning,
    // and the code falls through to a private copy.
    if (!reuse && single)
    {
        if (StoreLinkedData(package, first.prototypeName, block, size))
            stored = package.linkedByPrototype.find(first.prototypeName);
        else
            WarningString(Format("Failed to save SBSBIN data for material %s", first.prototypeName.c_str()).c_str());
    }
    if (stored != package.linkedByPrototype.end())
    {
        // The package's block, with the size stored beside it.
        linked->block = stored->second.bytes;
        linked->blockSize = stored->second.size;
        // Marks the block as the package's property, unlike the private copy made in the other
        // branch.
        linked->ownedByPackage = true;
    }
    else
    {
        void* copy = AllocateWithLabel(size, kLinkingBlockAlignment, kMemSubstance, kAllocateOptionMayFail, __FILE__,
                                       __LINE__);
        if (copy == nullptr)
        {
            ErrorString("Could not allocate memory for Substance linked data");
            MarkBroken(items);
            linked->Release();
            return;
        }
        memcpy(copy, block, size);
        linked->block = copy;
        linked->blockSize = size;
    }
    // Allowed only now: until the block was copied or stored, it lived in the linker's memory. The
    // engine handle below is built on linked->block instead.
    linker.Release();

    SubstanceHandle* handle = nullptr;
    if (substanceHandleInit(&handle, m_Context, linked->block, linked->blockSize) != kSubstanceOk)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first.materialID);
        MarkBroken(items);
        linked->Release();
        return;
    }
    linked->handle = handle;

    for (ProceduralMaterialData* data : items)
    {
        bool found = true;
        for (SubstanceInput& input : data->inputs)
        {
            // Searches the handle for the renumbered identifier, with ~0u meaning not found. If
            // the handle lists UIDs 12 and 31 and the input's linked identifier is 31, the index
            // becomes 1; the scan ends when the engine has no description for n.
            input.internalIndex = ~0u;
            for (uint32_t n = 0;; ++n)
            {
                SubstanceInputDesc description;
                if (substanceHandleGetInputDesc(handle, n, &description) != kSubstanceOk)
                    break;
                if (description.uid == input.linkedIdentifier)
                {
                    input.internalIndex = n;
                    break;
                }
            }
            // A missing input breaks the material unless it was made constant. The loop goes on,
            // so the remaining inputs still get their indices.
            if (input.internalIndex == ~0u && !IsSpecialConstant(*data, input))
                found = false;
        }
        if (!found)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", data->materialID);
            data->flags |= ProceduralMaterialData::kBroken;
            continue;
        }
        // Atomic because UploadDelivered lowers the count on the main thread. The flag records
        // that this material owes one decrement, so it is taken back once.
        __atomic_add_fetch(&linked->users, 1, __ATOMIC_SEQ_CST);
        data->flags |= ProceduralMaterialData::kHoldsLinkedUser;
        data->SetLinkedData(linked);
    }
    linked->Release();  // the items hold it now
}
