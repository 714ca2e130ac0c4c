#pragma once
// [SECTION] What the object model and the serialization core ask of the persistent manager.
// The persistent manager owns the objects of serialized files: it gives them their
// positive instance IDs, loads them on demand and maps IDs to (file, local identifier).
// The object model reaches it only through the calls below (answered in
// PersistentManagerFwd.cpp by the process manager, PersistentManager.h). While there is no
// manager (before start-up creates it, after shut-down) GetPersistentManager() is null and
// each call gives the answer for "no manager": nothing is persistent, nothing can be
// loaded.

#include <stdint.h>

class Object;
class PersistentManager;

// The process persistent manager, or null while there is none.
PersistentManager* GetPersistentManager();

// Whether the manager knows the (positive) ID and can load its object.
bool PersistentManagerCanLoadInstanceID(int32_t instanceID);
// The object of the (positive) ID, loaded when needed; null when unknown.
Object* PersistentManagerLoadInstanceID(int32_t instanceID);
// The object a load has read under the ID and not yet handed to the main thread, or null.
Object* PersistentManagerFindObjectBeingLoaded(int32_t instanceID);
// Direct-pointer reads of the manager's own object reads (option 0x800000): the live
// object, else the queued one, else one produced now and read later in the same load.
Object* PersistentManagerFindOrProduceObject(int32_t instanceID);
// The destruction of a persistent object: the manager forgets its ID and never loads it
// from its file again.
void PersistentManagerForgetInstanceID(int32_t instanceID);
// False, with both outputs left 0, when the ID is not persistent.
bool PersistentManagerInstanceIDToSerializedIdentifier(int32_t instanceID, int32_t* serializedFileIndex,
                                                       int64_t* localIdentifierInFile);
// The instance ID paired with the key (paired now when new); 0 without a manager.
int32_t PersistentManagerSerializedIdentifierToInstanceID(int32_t serializedFileIndex, int64_t localIdentifierInFile);

// References with transfer option 0x1 and no reference mapper: a reference read from the
// file whose object is being read (0 for local ID 0, an unlisted file ID, or no read), and
// the reverse for writing (zeros: the engine never writes files).
int32_t PersistentManagerLocalKeyToInstanceID(int32_t fileID, int64_t localID);
void PersistentManagerInstanceIDToLocalKey(int32_t instanceID, int32_t* fileID, int64_t* localID);
