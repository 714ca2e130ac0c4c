#pragma once
// [SECTION] What the object model asks of the persistent manager.
// The persistent manager owns the objects of serialized files: it gives them their
// positive instance IDs, loads them on demand and maps IDs to (file, local identifier).
// The object model reaches it only through the calls below. Until the persistent manager
// is built, GetPersistentManager() is null and each call gives the answer for "no
// manager": nothing is persistent, nothing can be loaded. The persistent manager's unit
// takes over these definitions (PersistentManagerFwd.cpp) when it lands.

#include <stdint.h>

class Object;
class PersistentManager;

// The process persistent manager, or null while there is none.
PersistentManager* GetPersistentManager();

// Whether the manager knows the (positive) ID and can load its object.
bool PersistentManagerCanLoadInstanceID(int32_t instanceID);
// The object of the (positive) ID, loaded when needed; null when unknown.
Object* PersistentManagerLoadInstanceID(int32_t instanceID);
// The object the loading thread is producing under the ID, or null.
Object* PersistentManagerFindObjectBeingLoaded(int32_t instanceID);
// The destruction of a persistent object: the manager forgets its ID.
void PersistentManagerForgetInstanceID(int32_t instanceID);
// False, with both outputs left 0, when the ID is not persistent.
bool PersistentManagerInstanceIDToSerializedIdentifier(int32_t instanceID, int32_t* serializedFileIndex,
                                                       int64_t* localIdentifierInFile);
// 0 when the pair is unknown in the active remapping.
int32_t PersistentManagerSerializedIdentifierToInstanceID(int32_t serializedFileIndex, int64_t localIdentifierInFile);
