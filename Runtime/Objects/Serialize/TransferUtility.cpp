/*
 * Moves references and whole objects between memory and the binary transfer kinds. A reference is
 * translated by the mapper when one is given and by the persistent manager otherwise, and the none
 * ID and path ID 0 stand for each other in both directions. Object writes and reads run an Object
 * entry point over a byte array, with the cached writer or reader opened before that call and
 * closed or checked after it. Composed pointer type names live in one process-wide list behind a
 * mutex.
 */
#include "Runtime/Objects/Serialize/TransferUtility.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/BaseObjects/CommonStringTable.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"

// [SECTION] Object's entry points: no field of its own.
MORVA_IMPLEMENT_TRANSFERS(Object)

// [SECTION] References
void InstanceIDToFileReference(PPtrReferenceMapper* mapper, InstanceID instanceID, int32_t& fileID, int64_t& pathID)
{
    // Both outputs are cleared before the first exit, so a none ID yields (0, 0) rather than the
    // caller's old values.
    fileID = 0;
    pathID = 0;
    if (instanceID == kInstanceIDNone)
        return;
    if (mapper != nullptr)
    {
        mapper->InstanceIDToFileReference(instanceID, fileID, pathID);
        return;
    }
    PersistentManagerInstanceIDToLocalKey(instanceID, &fileID, &pathID);
}

InstanceID FileReferenceToInstanceID(PPtrReferenceMapper* mapper, int32_t fileID, int64_t pathID)
{
    // Path ID 0 alone decides: (3, 0) is none whatever its file ID, and neither the mapper nor the
    // manager is asked.
    if (pathID == 0)
        return kInstanceIDNone;
    if (mapper != nullptr)
        return mapper->FileReferenceToInstanceID(fileID, pathID);
    return PersistentManagerLocalKeyToInstanceID(fileID, pathID);
}

Object* ResolveDirectReference(InstanceID instanceID, uint32_t transferFlags)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    // Only a positive ID under this flag goes to the call that may produce the object. Everything
    // else tries the loading thread's lookup first and the general one last.
    if ((transferFlags & kPersistentManagerRead) != 0 && instanceID > 0)
        return PersistentManagerFindOrProduceObject(instanceID);
    if (Object* object = ResolveFromLoadingThread(instanceID, true))
        return object;
    return ResolveInstanceID(instanceID);
}

namespace
{
    struct PPtrTypeName
    {
        const TypeRecord* type;
        const char* text;
    };

    Mutex& PPtrTypeNameMutex()
    {
        static Mutex mutex;
        return mutex;
    }
}

const char* GetPPtrTypeString(const TypeRecord* type)
{
    const char* className = type != nullptr ? type->className : "";
    if (className[0] == 0)
        return "PPtr<>";
    core::string composed("PPtr<", kMemSerialization);
    composed.append(className);
    composed.push_back('>');
    // composed dies with this call, so its own buffer can't be returned. A match in the common
    // table ends the search without taking the lock.
    if (const char* common = FindCommonString(composed.c_str()))
        return common;

    // Kept for the life of the process: one text per class.
    Mutex::AutoLock lock(PPtrTypeNameMutex());
    static dynamic_array<PPtrTypeName>* s_Names = nullptr;
    if (s_Names == nullptr)
        s_Names = MORVA_NEW(dynamic_array<PPtrTypeName>, kMemSerialization)(kMemSerialization);
    // Entries match by type pointer, not by text, and the search and the append share one lock, so
    // two threads can't both add the same type.
    for (const PPtrTypeName& entry : *s_Names)
    {
        if (entry.type == type)
            return entry.text;
    }
    // The extra byte holds the terminating zero: a class Foo gives "PPtr<Foo>", 9 characters in 10
    // bytes.
    char* text = static_cast<char*>(AllocateOrAbort(composed.size() + 1, 1, kMemSerialization, __FILE__, __LINE__));
    memcpy(text, composed.c_str(), composed.size() + 1);
    s_Names->PushBack(PPtrTypeName{type, text});
    return text;
}

// [SECTION] Trees and memory round trips of objects
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const TypeRecord* type = object.GetTypeRecord();
    // A missing type or a size of zero or less becomes 0, since a negative size cast to size_t
    // would turn into a huge range.
    const size_t size = type != nullptr && type->size > 0 ? (size_t)type->size : 0;
    TypeTreeTransfer transfer(tree, flags, &object, size);
    object.TransferTypeTree(transfer);
}

void WriteObjectToMemory(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags, void* userData)
{
    bytes.clear();
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(flags, userData);
    transfer.GetCachedWriter().InitWrite(cacher);
    object.TransferBinaryWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
}

namespace
{
    template<class Kind, class Entry>
    bool ReadObjectWith(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags, void* userData, Entry entry)
    {
        MemoryCacheReader cacher(bytes);
        Kind transfer(flags, userData, object.GetMemoryLabel());
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        (object.*entry)(transfer);
        // Staying in bounds isn't enough: 12 bytes of which the object took 8 also give false.
        const uint64_t end = transfer.GetCachedReader().End();
        return !transfer.GetCachedReader().IsOutOfBounds() && end == bytes.size();
    }
}

bool ReadObjectFromMemory(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags, void* userData,
                          bool swapped)
{
    if (swapped)
        return ReadObjectWith<SwappedBinaryReadTransfer>(object, bytes, flags, userData, &Object::TransferSwappedBinaryRead);
    return ReadObjectWith<BinaryReadTransfer>(object, bytes, flags, userData, &Object::TransferBinaryRead);
}
