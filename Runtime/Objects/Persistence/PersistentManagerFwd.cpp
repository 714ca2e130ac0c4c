/*
 * Each function asks for the manager pointer anew and keeps it for the one call only, so the
 * answers follow the manager as it comes and goes. The calls that check, load, find or forget an
 * object hand the ID straight on and take no lock here. The four conversions between instance IDs
 * and keys hold the manager lock just for the lookup, keep the result in a local and hand it out
 * after the lock is released.
 */
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"

#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

// The object model's and the serialization core's requests, answered by the process
// persistent manager; without one (before start-up, after shut-down) with "no manager".

bool PersistentManagerCanLoadInstanceID(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr && manager->IsObjectAvailableOnDisk(instanceID);
}

Object* PersistentManagerLoadInstanceID(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->LoadObject(instanceID) : nullptr;
}

Object* PersistentManagerFindObjectBeingLoaded(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->FindReadObjectInQueue(instanceID) : nullptr;
}

Object* PersistentManagerFindOrProduceObject(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManager();
    return manager != nullptr ? manager->FindOrProduceObjectThreaded(instanceID) : nullptr;
}

void PersistentManagerForgetInstanceID(int32_t instanceID)
{
    if (PersistentManager* manager = GetPersistentManager())
        manager->ForgetObject(instanceID, true);
}

bool PersistentManagerInstanceIDToSerializedIdentifier(int32_t instanceID, int32_t* serializedFileIndex,
                                                       int64_t* localIdentifierInFile)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return false;
    manager->Lock();
    SerializedObjectKey key;
    const bool found = manager->GetInstanceIDMap().InstanceIDToKey(instanceID, key);
    manager->Unlock();
    if (!found)
        return false;
    *serializedFileIndex = key.serializedFileIndex;
    *localIdentifierInFile = key.localID;
    return true;
}

int32_t PersistentManagerSerializedIdentifierToInstanceID(int32_t serializedFileIndex, int64_t localIdentifierInFile)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return 0;
    // KeyToInstanceID pairs a new key with an ID on the spot, so this lookup can change the map
    // and needs the lock as much as a write does.
    manager->Lock();
    const InstanceID id = manager->GetInstanceIDMap().KeyToInstanceID(SerializedObjectKey{serializedFileIndex, localIdentifierInFile});
    manager->Unlock();
    return id;
}

int32_t PersistentManagerLocalKeyToInstanceID(int32_t fileID, int64_t localID)
{
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return 0;
    // The call's own result is not looked at, so this starting 0 is what the caller gets when the
    // manager writes no ID for the reference.
    InstanceID id = 0;
    manager->Lock();
    manager->LocalKeyToInstanceID(LocalObjectKey{fileID, localID}, id);
    manager->Unlock();
    return id;
}

void PersistentManagerInstanceIDToLocalKey(int32_t instanceID, int32_t* fileID, int64_t* localID)
{
    *fileID = 0;
    *localID = 0;
    // Both outputs already hold 0 here, so returning without a manager leaves a null reference.
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
        return;
    LocalObjectKey key;
    manager->Lock();
    manager->InstanceIDToLocalKey(instanceID, key);
    manager->Unlock();
    *fileID = key.fileID;
    *localID = key.localID;
}
