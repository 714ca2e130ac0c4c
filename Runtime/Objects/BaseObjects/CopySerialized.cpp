#include "Runtime/Objects/BaseObjects/CopySerialized.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace
{
    const uint32_t kStrongReferenceMetaFlag = 0x40;
    const int kAwakeModeCopied = 0;
    const char* const kTypesDoNotMatch = "Source and Destination Types do not match";
}

// [SECTION] Buffers
void WriteObjectToBuffer(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options)
{
    buffer.free_memory();
    MemoryCacheWriter cacher(buffer);
    BinaryWriteTransfer transfer(options);
    CachedWriter& writer = transfer.GetCachedWriter();
    writer.InitWrite(cacher);
    object.TransferBinaryWrite(transfer);
    const uint64_t position = writer.GetPosition();
    if (!writer.CompleteWriting() || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBuffer(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t options)
{
    MemoryCacheReader cacher(buffer);
    BinaryReadTransfer transfer(options, nullptr, object.GetMemoryLabel());
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(cacher, 0, buffer.size());
    object.TransferBinaryRead(transfer);
    const uint64_t position = reader.End();
    // A read past the end leaves the reader failed at the end rather than beyond it.
    if (position > (uint64_t)buffer.size() || reader.IsOutOfBounds())
        ErrorString("Error while reading serialized data.");
}

// [SECTION] Copying
void CopySerialized(Object& source, Object& destination)
{
    if (source.GetCachedTypeIndex() != destination.GetCachedTypeIndex() ||
        source.GetTypeRecord() != destination.GetTypeRecord())
    {
        ErrorString(kTypesDoNotMatch);
        return;
    }
    if (source.IsScriptComponent())
    {
        TypeTree sourceTree(kMemTypeTree);
        TypeTree destinationTree(kMemTypeTree);
        GenerateTypeTree(source, sourceTree, kSkipGameObjectReference);
        GenerateTypeTree(destination, destinationTree, kSkipGameObjectReference);
        if (!IsTypeTreeEqual(sourceTree, destinationTree))
        {
            ErrorString(kTypesDoNotMatch);
            return;
        }
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(source, buffer, kSkipGameObjectReference);
    ReadObjectFromBuffer(destination, buffer, kSkipGameObjectReference);
    destination.CheckConsistency();
    destination.AwakeAfterLoad(kAwakeModeCopied);
    buffer.free_memory();
}

// [SECTION] Strong references
InstanceID IDCollectorFunctor::MapInstanceID(InstanceID instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kStrongReferenceMetaFlag) == 0)
        return instanceID;
    Object* object = ResolveInstanceID(instanceID);
    if (object != nullptr && m_Collected->insert(instanceID).second)
    {
        RemapPPtrTransfer transfer(kNoTransferFlags, false, this);
        object->TransferRemapPPtr(transfer);
    }
    return instanceID;
}

void CollectStrongReferences(Object& object, InstanceIDSet& collected)
{
    IDCollectorFunctor functor(collected);
    functor.MapInstanceID(object.GetInstanceID(), kStrongReferenceMetaFlag);
}
