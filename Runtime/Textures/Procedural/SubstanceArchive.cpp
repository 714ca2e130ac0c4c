/*
 * Keeps a package's bytes and stored link blocks in a counted data object, which can outlive the
 * asset that loaded them, and manages the counted record of each link. StoreLinkedData copies a
 * block into that data, whose destructor frees it. A link record starts in Create with one
 * reference, is listed with its system, and is torn down by the Release that brings the count to
 * zero.
 */
#include "Runtime/Textures/Procedural/SubstanceArchive.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

MORVA_ATTACH_CLASS(SubstanceArchive, 184);

namespace
{
    const size_t kLinkedBlockAlignment = 32;
}

// [SECTION] Shared package data
SubstanceArchiveData::SubstanceArchiveData() : ThreadSharedObject(kMemSubstance), packageData(kMemSubstance) {}

SubstanceArchiveData::~SubstanceArchiveData()
{
    for (auto& entry : linkedByPrototype)
        FreeWithLabel(entry.second.bytes, kMemSubstance);
}

bool StoreLinkedData(SubstanceArchiveData& archive, const core::string& name, const void* bytes, size_t size)
{
    // Tested before copying, because overwriting the entry would lose the only pointer to the
    // block already stored under that name.
    if (archive.linkedByPrototype.count(name) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    void* copy = AllocateWithLabel(size, kLinkedBlockAlignment, kMemSubstance, kAllocateOptionMayFail, __FILE__, __LINE__);
    if (copy == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    memcpy(copy, bytes, size);
    archive.linkedByPrototype[name] = SubstanceArchiveData::StoredBlock{copy, size};
    return true;
}

// [SECTION] SubstanceArchive
SubstanceArchive::SubstanceArchive(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Data(MORVA_NEW(SubstanceArchiveData, kMemSubstance)())
{
}

SubstanceArchive::~SubstanceArchive()
{
    m_Data->Release();
}

void SubstanceArchive::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_Data->archiveID = GetInstanceID();
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Data->packageData, "m_PackageData");
        transfer.Align();
    }
}

MORVA_IMPLEMENT_TRANSFERS(SubstanceArchive)

// [SECTION] Linked data
SubstanceLinkedData* SubstanceLinkedData::Create(SubstanceSystem& system)
{
    void* memory = AllocateWithLabel(sizeof(SubstanceLinkedData), alignof(SubstanceLinkedData), kMemSubstance,
                                     kAllocateOptionMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    SubstanceLinkedData* linked = new (memory) SubstanceLinkedData();
    linked->system = &system;
    system.AddLiveLinkedData(*linked);
    return linked;
}

void SubstanceLinkedData::Release()
{
    // Decrement and test are one atomic step, so when two holders release at once just one of them
    // sees zero and goes on.
    if (__atomic_sub_fetch(&references, 1, __ATOMIC_SEQ_CST) != 0)
        return;
    if (system != nullptr)
        system->OnLinkedDataReleased(*this);
    // A stored block stays, since the package data still lists it and frees it in its own
    // destructor.
    if (!ownedByPackage)
        FreeWithLabel(block, kMemSubstance);
    // Create used placement new in labelled memory, so the record is destroyed by hand and freed
    // under the same label.
    this->~SubstanceLinkedData();
    FreeWithLabel(this, kMemSubstance);
}
