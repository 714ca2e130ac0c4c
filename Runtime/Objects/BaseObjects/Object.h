#pragma once
// [SECTION] Object: the root of every engine object.
// Every engine object (game object, component, asset, manager) derives from Object. It
// carries its instance ID, a flag word (memory label, hide flags, persistent bit, cached
// runtime type index), its event callbacks and the handle of its managed wrapper.
//
// Sections: instance IDs and the object lock, Object, creation, destruction, events,
// class queries, look-ups by ID, callback restriction, class declaration helper.
//
// Life of an object:
//   made by its class's factory (Object::CreateInstanceOfType), registered under its
//   instance ID (run-time objects at once, loaded objects when the persistent manager
//   integrates them), reset and woken by its creator, destroyed by DeleteObjectInternal
//   (or the batch-delete thread): Object::PrepareForDelete, destructor, free with the
//   object's own label. Destructors release only their own fields (they may run on the
//   batch-delete thread); every other clean-up belongs in CleanupBeforeDestroy. Engine
//   objects are never freed with delete.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"

// The transfer kinds (Runtime/Objects/Serialize, contract in TransferUtility.h).
class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapPPtrTransfer;
class TypeTreeTransfer;
class SwappedBinaryReadTransfer;
class ConvertingReadTransfer;

// [SECTION] Instance IDs and the object lock
// 0 names nothing; run-time objects get -12, -14, ...; objects of serialized files get
// positive IDs from the persistent manager.
typedef int32_t InstanceID;
enum : InstanceID { kInstanceIDNone = 0 };

// The object lock: one recursive process mutex guarding the instance-ID table, run-time ID
// assignment with its insertion, and destruction.
void LockObjectTable();
void UnlockObjectTable();

class ObjectTableAutoLock
{
public:
    ObjectTableAutoLock() { LockObjectTable(); }
    ~ObjectTableAutoLock() { UnlockObjectTable(); }
    ObjectTableAutoLock(const ObjectTableAutoLock&) = delete;
    ObjectTableAutoLock& operator=(const ObjectTableAutoLock&) = delete;
};

// Event kinds passed to object event callbacks.
enum ObjectEventKind : int
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorClearEvaluation = 3,
};
typedef void (*ObjectEventCallback)(void* userData, class Object* object, int eventKind);
struct ObjectEventNode;  // pooled, see Object.cpp

// [SECTION] Object
class Object
{
public:
    // Flag word layout (uint32):
    //   bits  0-10  memory label (fixed at construction)
    //   bits 11-12  unused
    //   bits 13-19  hide flags
    //   bit     20  persistent: belongs to a serialized file
    //   bits 21-31  cached runtime type index; all ones until registered
    enum : uint32_t
    {
        kLabelBits = 11,
        kLabelMask = (1u << kLabelBits) - 1,
        kHideFlagsShift = 13,
        kHideFlagsMask = 0x7Fu << kHideFlagsShift,
        kPersistentBit = 1u << 20,
        kTypeIndexShift = 21,
        kTypeIndexMask = 0x7FFu,
        kNoTypeIndex = kTypeIndexMask,
    };

    explicit Object(MemLabelIdentifier label, CreationMode mode = kCreateObjectDefault);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // [SECTION] Virtual operations
    // Runs while the caller holds the object lock; the ID is still set but has left the
    // instance-ID table.
    virtual void CleanupBeforeDestroy() {}
    // mode: 0 attached to an inactive game object, 3 loaded, 4 created from code, 8
    // activation, 16 rect-transform update.
    virtual void AwakeAfterLoad(int /*mode*/) {}
    virtual void AwakeAfterLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetToContext() {}
    virtual const TypeRecord* GetTypeRecord() const { return ::TypeOf<Object>(); }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    // Whether the collection of unused assets leaves the object's references unfollowed;
    // textures, meshes, asset bundles and a few managers answer true.
    virtual bool SkipsReferenceCollection() const { return false; }
    // Stores the low 7 bits.
    virtual void SetHideFlags(int flags);
    virtual int64_t GetRuntimeMemorySize() const { return 0; }
    // The object's managed wrapper. With a wrapper: a strong pinned handle on it, and its
    // native pointer set to this object. With null: a held wrapper's native pointer is
    // cleared and its handle released. A wrapper held before is let go first. The scripting
    // bridge binds wrappers under the object lock (one wrapper per object).
    virtual void SetManagedWrapper(ScriptingObjectPtr wrapper);
    // True only for the script component.
    virtual bool IsScriptComponent() const { return false; }

    // [SECTION] Transfer entry points
    // Each runs the class's one templated Transfer over its kind; a class declares them with
    // MORVA_DECLARE_TRANSFERS() and defines them with MORVA_IMPLEMENT_TRANSFERS (TransferUtility.h).
    // Object's own transfer holds no field.
    virtual void TransferBinaryWrite(BinaryWriteTransfer& transfer);
    virtual void TransferBinaryRead(BinaryReadTransfer& transfer);
    virtual void TransferRemapPPtr(RemapPPtrTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeTransfer& transfer);
    virtual void TransferSwappedBinaryRead(SwappedBinaryReadTransfer& transfer);
    virtual void TransferConvertingRead(ConvertingReadTransfer& transfer);
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

    // [SECTION] Identity and flags
    InstanceID GetInstanceID() const { return m_InstanceID; }
    MemLabelIdentifier GetMemoryLabel() const { return (MemLabelIdentifier)(m_Flags & kLabelMask); }
    int GetHideFlags() const { return (int)((m_Flags & kHideFlagsMask) >> kHideFlagsShift); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    // The runtime type index cached at registration; kNoTypeIndex before.
    uint32_t GetCachedTypeIndex() const { return m_Flags >> kTypeIndexShift; }
    // Range test on the cached index: no virtual call, no look-up.
    bool IsDerivedFrom(const TypeRecord& type) const
    {
        return TypeRecord::IsTypeIndexDerivedFrom(GetCachedTypeIndex(), type);
    }
    template<class T> bool Is() const { return IsDerivedFrom(*::TypeOf<T>()); }
    // The name of the class of the cached type index.
    const char* GetClassName() const;
    const ScriptingGCHandle& GetManagedWrapper() const { return m_ManagedWrapper; }
    // Where every native object holds its instance ID; managed code reads it there.
    static int GetInstanceIDOffset();

    // [SECTION] Registration
    // A new run-time ID, the cached type index and the table entry, under the object lock.
    void AssignNewInstanceID();
    // The same for callers that hold the lock.
    void AssignNewInstanceIDNoLock();
    // Caches the type index of GetTypeRecord().
    void RecacheTypeIndex();
    // Recaches and enters the object into the table under its ID; the caller holds the lock.
    void RegisterLoadedObject();

    // [SECTION] Creation
    // Null for a missing record or a class without factory (abstract or stripped); logs
    // nothing. With an instance ID the object takes it: mode 0 enters the table under the
    // lock, mode 2 without locking, mode 1 leaves it out (registered later by the main
    // thread). Without one (0), a new run-time ID. Neither reset nor woken here.
    static Object* CreateInstanceOfType(const TypeRecord* type, InstanceID instanceID, MemLabelIdentifier label,
                                        CreationMode mode);

    // [SECTION] Destruction
    // The clean-up every destruction runs; the caller holds the object lock. Will-destroy
    // callbacks (the ID still registered), table erase, CleanupBeforeDestroy, ID 0,
    // managed wrapper released.
    void PrepareForDelete();
    // Destructor and free with the object's own label; PrepareForDelete ran before.
    static void DestructAndFree(Object* object);

    // [SECTION] Events (main thread)
    // The newest callback is called first. A callback may remove any node, its own too;
    // nodes removed during a walk are skipped, nodes added during it are not called.
    void AddEvent(ObjectEventCallback callback, void* userData);
    // Removes the first matching (callback, user data) pair; nothing without a match.
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int eventKind);

    // [SECTION] Class queries (main thread, without the lock)
    // Appends every registered object of the type or a subclass in table order; with sort
    // the whole list (earlier content included) is sorted by ascending instance ID, newest
    // run-time objects first, persistent objects last. Nothing is appended without a type.
    static void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& list, bool sort = false);
    static void FindObjectIDsOfType(const TypeRecord* type, dynamic_array<InstanceID>& list, bool sort = false);

    // Look-up in the instance-ID table only.
    static Object* IDToPointer(InstanceID instanceID);

protected:
    virtual ~Object();

private:
    void ReleaseEventNodes();

    InstanceID m_InstanceID;
    uint32_t m_Flags;
    ObjectEventNode* m_EventList;
    ScriptingGCHandle m_ManagedWrapper;
};

// [SECTION] Destruction and look-ups by ID
// Null ignored. A persistent object is first forgotten by the persistent manager; then,
// under the object lock, PrepareForDelete, destructor, free.
void DeleteObjectInternal(Object* object);

// True when the table holds the ID, or the persistent manager knows it and can load it.
bool IsObjectAvailable(InstanceID instanceID);
// Null for an ID of 0 or below; else the persistent manager's object, loaded when needed.
Object* LoadObjectByInstanceID(InstanceID instanceID);
// A reference's target: 0 null, else the table entry, else for a positive ID the object
// loaded for it; else null.
Object* ResolveInstanceID(InstanceID instanceID);
// Without threadSafe as ResolveInstanceID; with it, the table is read under the lock and a
// missing ID is answered with the object the persistent manager is loading under it.
Object* ResolveFromLoadingThread(InstanceID instanceID, bool threadSafe);
// Sets to 0 every entry whose ID the table holds already; the caller holds the lock.
void RemoveLoadedInstanceIDs(InstanceID* instanceIDs, int count);

struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};
// Both 0 when the object is not persistent or the ID is 0.
SerializedObjectIdentifier InstanceIDToSerializedIdentifier(InstanceID instanceID);
// 0 when no persistent manager knows the pair.
InstanceID SerializedIdentifierToInstanceID(int32_t serializedFileIndex, int64_t localIdentifierInFile);

// [SECTION] Callback restriction
enum CallbackRestrictionFlags : int
{
    kCallbackRestrictionNone = 0,
    kCallbackRestrictionPhysicsAndAnimationEvents = 1,
    kCallbackRestrictionAwakeFromLoad = 4,
};
int GetCallbackRestrictionFlags();
// Answers the previous value; callers restore it afterwards.
int SetCallbackRestrictionFlags(int flags);

// The world-is-playing flag: true from the start and never changes in the player.
bool IsWorldPlaying();
// Tests only: the not-playing branches are reached by clearing it (restore it afterwards).
void SetWorldPlayingForTests(bool playing);

// [SECTION] The object model's process set-up (registrar order 0) and tear-down.
void ObjectModelSetup(void* userData);
void ObjectModelTeardown(void* userData);

// [SECTION] Class declaration helper
// In the body of every engine class: the base, and the class's own type record.
//   class NamedObject : public EditorExtension { MORVA_OBJECT_CLASS(NamedObject, EditorExtension) ... };
#define MORVA_OBJECT_CLASS(TYPE, BASE)                                                        \
public:                                                                                       \
    typedef BASE Super;                                                                       \
    const TypeRecord* GetTypeRecord() const override { return ::TypeOf<TYPE>(); }               \
                                                                                              \
private:

// In the body of every class with serialized fields: the six entry points and the class's
// templated Transfer, whose first statement is Super::Transfer(transfer).
//   class Foo : public NamedObject { MORVA_OBJECT_CLASS(Foo, NamedObject) MORVA_DECLARE_TRANSFERS() ... };
#define MORVA_DECLARE_TRANSFERS()                                            \
public:                                                                      \
    void TransferBinaryWrite(BinaryWriteTransfer& transfer) override;        \
    void TransferBinaryRead(BinaryReadTransfer& transfer) override;          \
    void TransferRemapPPtr(RemapPPtrTransfer& transfer) override;            \
    void TransferTypeTree(TypeTreeTransfer& transfer) override;              \
    void TransferSwappedBinaryRead(SwappedBinaryReadTransfer& transfer) override; \
    void TransferConvertingRead(ConvertingReadTransfer& transfer) override;  \
    template<class TransferFunction>                                         \
    void Transfer(TransferFunction& transfer);                               \
                                                                             \
private:
