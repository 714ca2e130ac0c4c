#pragma once
// [SECTION] Procedural packages: the package asset (SubstanceArchive, class 184), the bytes
// and stored linked blocks it shares with its materials (SubstanceArchiveData), and the
// counted record of one link that the materials linked together share
// (SubstanceLinkedData).
//
// Stored form: "m_Name", then "m_PackageData" (bytes, aligned), kept in the data.
//
// Threads: the data and the records are counted with atomic operations, since the
// materials' copies that hold them are destroyed on the main thread and on the worker;
// a package's stored blocks and its link bookkeeping are written on the worker only.

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <set>

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

struct SubstanceHandle;
class SubstanceSystem;

class SubstanceArchiveData : public ThreadSharedObject
{
public:
    struct StoredBlock
    {
        void* bytes;  // aligned to 32, procedural-material label
        size_t size;
    };

    SubstanceArchiveData();
    // Frees every stored block.
    ~SubstanceArchiveData() override;

    std::map<core::string, StoredBlock> linkedByPrototype;  // what lone clones link from
    InstanceID archiveID = kInstanceIDNone;
    dynamic_array<uint8_t> packageData;
    // Bookkeeping of the link running on the worker; reset at its end.
    bool pushed = false;
    std::set<core::string> pushedNames;
};

class SubstanceArchive : public NamedObject
{
    MORVA_OBJECT_CLASS(SubstanceArchive, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    SubstanceArchive(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;  // the data learns the archive's ID
    SubstanceArchiveData* GetData() const { return m_Data; }

protected:
    ~SubstanceArchive() override;

private:
    SubstanceArchiveData* m_Data;
};

// Stores a copy of a link's block under the prototype name; false (logged) when the name
// has one already or the copy cannot be allocated. Worker.
bool StoreLinkedData(SubstanceArchiveData& archive, const core::string& name, const void* bytes, size_t size);

// The block and engine handle of one link, shared by the materials linked in it. Made by
// the linking step with one reference; the last Release gives the handle back through the
// system and frees the block unless the package owns it.
struct alignas(32) SubstanceLinkedData
{
    static SubstanceLinkedData* Create(SubstanceSystem& system);

    void Retain() { __atomic_add_fetch(&references, 1, __ATOMIC_SEQ_CST); }
    void Release();

    void* block = nullptr;
    size_t blockSize = 0;
    SubstanceHandle* handle = nullptr;
    int32_t references = 1;
    int32_t users = 0;            // materials holding their bit-15 count until uploaded
    bool ownedByPackage = false;  // the block is a package's stored one
    int32_t budgetStep = 0;
    int32_t budgetLevel = 4;
    SubstanceSystem* system = nullptr;  // null once the system is gone
    SubstanceLinkedData* previousLive = nullptr;  // the system's list of live records
    SubstanceLinkedData* nextLive = nullptr;
};
