// Object: instance IDs, creation modes, the flag word, destruction, PPtr and NamedObject.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace object_tests
{

namespace
{
    // Records what destruction shows the object at each step.
    class DestructionProbe : public ObjectsTestNamed
    {
        MORVA_OBJECT_CLASS(DestructionProbe, ObjectsTestNamed)
    public:
        enum { kClassID = 900110 };
        DestructionProbe(MemLabelIdentifier label, CreationMode mode) : ObjectsTestNamed(label, mode) {}

        // Kept outside the probe, because the test reads it after the probe has been destroyed.
        struct Seen
        {
            int cleanupCalls = 0;
            InstanceID idInCleanup = 0;
            Object* tableEntryInCleanup = nullptr;
            bool destructorRan = false;
        };
        // Borrowed from the test. While it is null the probe records nothing, so one created
        // without it can still be destroyed.
        Seen* seen = nullptr;

        void CleanupBeforeDestroy() override
        {
            if (seen == nullptr)
                return;
            ++seen->cleanupCalls;
            seen->idInCleanup = GetInstanceID();
            // Asks the table for the probe's own ID, which tells whether the entry is still there
            // at this step.
            seen->tableEntryInCleanup = Object::IDToPointer(GetInstanceID());
        }

    protected:
        ~DestructionProbe() override
        {
            if (seen != nullptr)
                seen->destructorRan = true;
        }
    };

    // Copying the bytes reads the field without relying on the alignment or the declared type of
    // what lies at the offset.
    int32_t ReadInt32At(const void* object, int offset)
    {
        int32_t value;
        memcpy(&value, static_cast<const char*>(object) + offset, sizeof(value));
        return value;
    }

    Object* Create(const TypeRecord* type, InstanceID id, CreationMode mode)
    {
        return Object::CreateInstanceOfType(type, id, kMemBaseObject, mode);
    }
}

// The first number must equal kClassID above; the second is the class ID of the base class.
MORVA_ADD_CLASS_ROW(DestructionProbe, "", 900110, 900100, false);

// [SECTION] The object model's set-up
TEST(ObjectModel, SetUpRegistersObjectAsTheAbstractRoot)
{
    // Class ID 0 belongs to the root of all classes. Having neither a base nor a factory, it can
    // be asked for by type but not created.
    const TypeRecord* object = GetTypeRegistry().FindTypeByClassID(0);
    ASSERT_EQ(::TypeOf<Object>(), object);
    EXPECT_STREQ("Object", object->className);
    EXPECT_EQ(nullptr, object->base);
    EXPECT_EQ(nullptr, object->factory);
    EXPECT_EQ(1, object->isAbstract);
    EXPECT_EQ((int32_t)sizeof(Object), object->size);
    EXPECT_EQ(0, object->runtimeTypeIndex);
}

TEST(ObjectModel, BaseClassesHaveTheirRows)
{
    struct Row { const TypeRecord* type; const char* name; int32_t classID; const TypeRecord* base; };
    const Row rows[] = {
        {::TypeOf<EditorExtension>(), "EditorExtension", 18, ::TypeOf<Object>()},
        {::TypeOf<NamedObject>(), "NamedObject", 130, ::TypeOf<EditorExtension>()},
    };
    for (const Row& row : rows)
    {
        // Names the row in the message of a failed check, which the line number alone would not do
        // inside a loop.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.type, GetTypeRegistry().FindTypeByClassID(row.classID));
        EXPECT_STREQ(row.name, row.type->className);
        EXPECT_EQ(row.base, row.type->base);
        EXPECT_EQ(1, row.type->isAbstract);
        EXPECT_EQ(nullptr, row.type->factory);
    }
}

// [SECTION] Instance IDs
TEST(ObjectInstanceID, RunTimeIDsAreNegativeEvenAndDescendByTwo)
{
    Object* first = CreateTestObject<ObjectsTestNamed>();
    Object* second = CreateTestObject<ObjectsTestNamed>();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_LT(first->GetInstanceID(), -10);
    EXPECT_EQ(0, first->GetInstanceID() % 2);
    // Holds only if nothing else takes an ID between the two creations. If the first were -12, the
    // second would have to be -14.
    EXPECT_EQ(first->GetInstanceID() - 2, second->GetInstanceID());
    DeleteObjectInternal(second);
    DeleteObjectInternal(first);
}

TEST(ObjectInstanceID, SitsAtByteOffset8)
{
    EXPECT_EQ(8, Object::GetInstanceIDOffset());
    Object* object = CreateTestObject<ObjectsTestDerived>();
    ASSERT_NE(nullptr, object);
    // Compares the raw bytes with what the accessor gives, on a derived class, so the offset is
    // shown to hold for subclasses too.
    EXPECT_EQ(object->GetInstanceID(), ReadInt32At(object, 8));
    DeleteObjectInternal(object);
}

TEST(ObjectInstanceID, FourThreadsNeverShareAnID)
{
    const int kThreads = 4;
    const int kPerThread = 10000;
    // Sized before the threads start and not resized afterwards. Each thread fills only its own
    // inner vector, so the test needs no lock of its own, and a collision can come only from the
    // creation of objects.
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&made, t] {
            made[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(CreateTestObject<ObjectsTestOther>());
        });
    }
    // The lists may be read only after every thread has finished.
    for (std::thread& thread : threads)
        thread.join();

    std::set<InstanceID> ids;
    for (const std::vector<Object*>& list : made)
    {
        for (Object* object : list)
        {
            ASSERT_NE(nullptr, object);
            // insert answers false in second when the ID is already in the set, so a duplicate is
            // reported together with its value.
            EXPECT_TRUE(ids.insert(object->GetInstanceID()).second) << object->GetInstanceID();
            EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
        }
    }
    // 4 times 10000 objects must leave 40000 different IDs.
    EXPECT_EQ((size_t)kThreads * kPerThread, ids.size());

    for (const std::vector<Object*>& list : made)
        for (Object* object : list)
            DeleteObjectInternal(object);
    // Uses the copied IDs, as the objects are gone by now; no entry may stay behind in the table.
    for (InstanceID id : ids)
        ASSERT_EQ(nullptr, Object::IDToPointer(id));
}

// [SECTION] Creation
TEST(ObjectCreation, GivenIDsEnterTheTableByMode)
{
    // Mode 1 (loading thread): known ID and type, but only the main thread registers it.
    Object* loaded = Create(::TypeOf<ObjectsTestNamed>(), 8, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(8, loaded->GetInstanceID());
    EXPECT_TRUE(loaded->Is<ObjectsTestNamed>()) << "the type index is cached at creation";
    // The object has its ID already, but until it is registered a look-up by that ID finds
    // nothing.
    EXPECT_EQ(nullptr, Object::IDToPointer(8));
    EXPECT_EQ(GetInstanceIDTable()->End(), GetInstanceIDTable()->Find(8));
    {
        // Registration changes the shared table, so the caller takes its lock first, as the
        // persistent form of creation does for mode 2.
        ObjectTableAutoLock lock;
        loaded->RegisterLoadedObject();
    }
    EXPECT_EQ(loaded, Object::IDToPointer(8));

    // Mode 0: in at once.
    Object* atOnce = Create(::TypeOf<ObjectsTestNamed>(), 10, kCreateObjectDefault);
    ASSERT_NE(nullptr, atOnce);
    EXPECT_EQ(atOnce, Object::IDToPointer(10));

    // Mode 2: the caller holds the lock.
    Object* underLock;
    {
        ObjectTableAutoLock lock;
        underLock = Create(::TypeOf<ObjectsTestNamed>(), 12, kCreateObjectDefaultNoLock);
    }
    ASSERT_NE(nullptr, underLock);
    EXPECT_EQ(underLock, Object::IDToPointer(12));

    DeleteObjectInternal(loaded);
    DeleteObjectInternal(atOnce);
    DeleteObjectInternal(underLock);
}

TEST(ObjectCreation, NewRunTimeIDInEveryMode)
{
    // Unlike an object created with a given ID, one that asks for a new ID is in the table at once
    // in mode 1 too.
    for (CreationMode mode : {kCreateObjectDefault, kCreateObjectFromNonMainThread, kCreateObjectDefaultNoLock})
    {
        SCOPED_TRACE(mode);
        Object* object;
        {
            ObjectTableAutoLock lock;  // harmless for the modes that lock: the lock is recursive
            object = Create(::TypeOf<ObjectsTestNamed>(), kInstanceIDNone, mode);
        }
        ASSERT_NE(nullptr, object);
        EXPECT_LT(object->GetInstanceID(), 0);
        EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
        DeleteObjectInternal(object);
    }
}

TEST(ObjectCreation, NothingForMissingOrAbstractOrStrippedClasses)
{
    // The class has a record, so the look-up succeeds, but nothing that could create an instance
    // is attached to it.
    const TypeRecord* stripped = GetTypeRegistry().FindTypeByName("AudioManager");
    ASSERT_NE(nullptr, stripped);
    struct Case { const char* what; const TypeRecord* type; };
    const Case cases[] = {
        {"no record", nullptr},
        {"Object", ::TypeOf<Object>()},
        {"NamedObject", ::TypeOf<NamedObject>()},
        {"a class no unit attached", stripped},
        {"a placeholder", GetTypeRegistry().GetUnregisteredType(987654)},
    };
    // The size is compared at the end to show that a failed creation leaves no entry behind.
    const size_t before = GetInstanceIDTable()->Size();
    for (const Case& c : cases)
    {
        // Tried both with a new ID and with a given one, since the two enter the table in
        // different ways.
        EXPECT_EQ(nullptr, Create(c.type, kInstanceIDNone, kCreateObjectDefault)) << c.what;
        EXPECT_EQ(nullptr, Create(c.type, 20, kCreateObjectDefault)) << c.what;
    }
    EXPECT_EQ(before, GetInstanceIDTable()->Size());
}

// [SECTION] The flag word
TEST(ObjectFlags, LabelHideFlagsPersistenceAndTypeIndexKeepToTheirBits)
{
    // Created directly, because the helper above fixes the label to kMemBaseObject and this test
    // needs another one to recognise in the flag word.
    ObjectsTestDerived* object = static_cast<ObjectsTestDerived*>(
        Object::CreateInstanceOfType(::TypeOf<ObjectsTestDerived>(), kInstanceIDNone, kMemResource, kCreateObjectDefault));
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(kMemResource, object->GetMemoryLabel());
    EXPECT_EQ(0, object->GetHideFlags());
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ((uint32_t)::TypeOf<ObjectsTestDerived>()->runtimeTypeIndex, object->GetCachedTypeIndex());

    // Nine bits are set but the field has seven: 0x1FF is cut to 0x7F. The two bits above must not
    // spill into the neighbouring fields, which the checks after this look at.
    object->SetHideFlags(0x1FF);
    EXPECT_EQ(0x7F, object->GetHideFlags()) << "only the low 7 bits";
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(kMemResource, object->GetMemoryLabel());
    EXPECT_EQ((uint32_t)::TypeOf<ObjectsTestDerived>()->runtimeTypeIndex, object->GetCachedTypeIndex());
    // Replaces the old flags and does not add to them: after 0x7F the answer is exactly 4.
    object->SetHideFlags(4);
    object->SetIsPersistent(false);
    EXPECT_EQ(4, object->GetHideFlags());
    EXPECT_FALSE(object->IsPersistent());
    DeleteObjectInternal(object);
}

TEST(ObjectFlags, ClassTestsUseTheCachedIndex)
{
    Object* derived = CreateTestObject<ObjectsTestDerived>();
    Object* other = CreateTestObject<ObjectsTestOther>();
    ASSERT_NE(nullptr, derived);
    ASSERT_NE(nullptr, other);

    // A class test succeeds for the object's own class and every base up to the root, but not for
    // a class on another branch.
    EXPECT_TRUE(derived->Is<Object>());
    EXPECT_TRUE(derived->Is<EditorExtension>());
    EXPECT_TRUE(derived->Is<NamedObject>());
    EXPECT_TRUE(derived->Is<ObjectsTestNamed>());
    EXPECT_TRUE(derived->Is<ObjectsTestDerived>());
    EXPECT_FALSE(derived->Is<ObjectsTestOther>());
    EXPECT_TRUE(other->Is<EditorExtension>());
    // ObjectsTestOther comes from EditorExtension without passing through NamedObject.
    EXPECT_FALSE(other->Is<NamedObject>());
    EXPECT_STREQ("ObjectsTestDerived", derived->GetClassName());
    EXPECT_STREQ("ObjectsTestOther", other->GetClassName());

    DeleteObjectInternal(derived);
    DeleteObjectInternal(other);
}

// [SECTION] Destruction
namespace
{
    struct WillDestroySeen
    {
        int calls = 0;
        // Starts at a value that is no event kind, because 0 is a real one and would look like a
        // call.
        int kind = -1;
        InstanceID id = 0;
        Object* tableEntry = nullptr;
    };

    void RecordWillDestroy(void* userData, Object* object, int kind)
    {
        WillDestroySeen* seen = static_cast<WillDestroySeen*>(userData);
        ++seen->calls;
        seen->kind = kind;
        seen->id = object->GetInstanceID();
        // The same look-up as in the probe's clean-up; the two answers together show at which step
        // the entry leaves the table.
        seen->tableEntry = Object::IDToPointer(object->GetInstanceID());
    }
}

TEST(ObjectDestruction, RunsTheCleanUpStepsInOrder)
{
    DestructionProbe* probe = CreateTestObject<DestructionProbe>();
    ASSERT_NE(nullptr, probe);
    DestructionProbe::Seen seen;
    probe->seen = &seen;
    WillDestroySeen willDestroy;
    probe->AddEvent(RecordWillDestroy, &willDestroy);
    // Copied now, since the probe cannot be asked for it after its destruction.
    const InstanceID id = probe->GetInstanceID();
    // Must resolve before the deletion, so that the null afterwards is known to come from the
    // destruction.
    PPtr<DestructionProbe> reference(probe);
    ASSERT_EQ(probe, reference.Get());
    ASSERT_TRUE(IsObjectAvailable(id));

    DeleteObjectInternal(probe);

    EXPECT_EQ(1, willDestroy.calls);
    EXPECT_EQ(kObjectEventWillDestroy, willDestroy.kind);
    EXPECT_EQ(id, willDestroy.id) << "will-destroy callbacks see the ID";
    EXPECT_EQ(static_cast<Object*>(probe), willDestroy.tableEntry) << "...still registered";
    EXPECT_EQ(1, seen.cleanupCalls);
    EXPECT_EQ(id, seen.idInCleanup) << "CleanupBeforeDestroy sees the ID set";
    EXPECT_EQ(nullptr, seen.tableEntryInCleanup) << "...but gone from the table";
    EXPECT_TRUE(seen.destructorRan);

    // The reference finds its object by ID, so it gives null once the entry is gone and does not
    // keep a dangling pointer.
    EXPECT_EQ(nullptr, reference.Get());
    EXPECT_EQ(nullptr, static_cast<DestructionProbe*>(reference));
    EXPECT_FALSE(IsObjectAvailable(id));
    EXPECT_EQ(nullptr, ResolveInstanceID(id));
}

TEST(ObjectDestruction, AnUnregisteredObjectLeavesAnotherEntryWithItsIDAlone)
{
    Object* registered = Create(::TypeOf<ObjectsTestNamed>(), 40, kCreateObjectDefault);
    // Mode 1 leaves a given ID out of the table, which is how two objects can carry ID 40 while
    // only the first is registered.
    Object* duplicate = Create(::TypeOf<ObjectsTestNamed>(), 40, kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, registered);
    ASSERT_NE(nullptr, duplicate);
    DeleteObjectInternal(duplicate);
    // Removing by ID alone would have dropped the entry of the object that is still alive.
    EXPECT_EQ(registered, Object::IDToPointer(40));
    DeleteObjectInternal(registered);
    EXPECT_EQ(nullptr, Object::IDToPointer(40));
}

TEST(ObjectDestruction, NullIsIgnored)
{
    const size_t before = GetInstanceIDTable()->Size();
    DeleteObjectInternal(nullptr);
    EXPECT_EQ(before, GetInstanceIDTable()->Size());
}

// [SECTION] Look-ups by ID
TEST(ObjectLookup, PPtrResolvesLiveObjectsOfItsType)
{
    ObjectsTestDerived* derived = CreateTestObject<ObjectsTestDerived>();
    ASSERT_NE(nullptr, derived);

    EXPECT_EQ(nullptr, PPtr<ObjectsTestNamed>().Get()) << "ID 0";
    EXPECT_EQ(derived, PPtr<ObjectsTestNamed>(derived).Get()) << "a subclass";
    // References are built from a pointer or from an ID; both lead to the same object, and further
    // down they compare equal.
    EXPECT_EQ(derived, PPtr<Object>::FromInstanceID(derived->GetInstanceID()).Get());
    EXPECT_EQ(derived->GetInstanceID(), PPtr<ObjectsTestDerived>(derived)->GetInstanceID());
    // The ID belongs to a live object, but the class does not fit the reference, so the result is
    // null and not a wrongly typed pointer.
    EXPECT_EQ(nullptr, PPtr<ObjectsTestOther>::FromInstanceID(derived->GetInstanceID()).Get()) << "another class";
    EXPECT_EQ(nullptr, PPtr<Object>::FromInstanceID(2468).Get()) << "an ID the persistent manager does not know";
    EXPECT_EQ(PPtr<Object>(derived), PPtr<Object>::FromInstanceID(derived->GetInstanceID()));
    EXPECT_EQ(nullptr, PPtr<Object>(static_cast<Object*>(nullptr)).Get());

    DeleteObjectInternal(derived);
}

TEST(ObjectLookup, AvailabilityAndLoadingThreadResolution)
{
    Object* object = CreateTestObject<ObjectsTestNamed>();
    ASSERT_NE(nullptr, object);
    const InstanceID id = object->GetInstanceID();

    EXPECT_FALSE(IsObjectAvailable(0));
    EXPECT_TRUE(IsObjectAvailable(id));
    // Run-time IDs go down by two, so this one is 500 creations ahead and belongs to no object
    // yet.
    EXPECT_FALSE(IsObjectAvailable(id - 1000));
    EXPECT_FALSE(IsObjectAvailable(1000)) << "no persistent manager knows it";
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(0));
    // The object is alive, yet the answer is null: this function loads and does not look up what a
    // run-time ID stands for.
    EXPECT_EQ(nullptr, LoadObjectByInstanceID(id)) << "negative IDs are never loaded";

    // Both settings must give the same answers for a live object, for ID 0 and for an unknown ID.
    for (bool threadSafe : {false, true})
    {
        EXPECT_EQ(object, ResolveFromLoadingThread(id, threadSafe));
        EXPECT_EQ(nullptr, ResolveFromLoadingThread(0, threadSafe));
        EXPECT_EQ(nullptr, ResolveFromLoadingThread(1000, threadSafe));
    }

    SerializedObjectIdentifier identifier = InstanceIDToSerializedIdentifier(id);
    // An object made at run time comes from no file, so both parts of its identifier are 0.
    EXPECT_EQ(0, identifier.serializedFileIndex);
    EXPECT_EQ(0, identifier.localIdentifierInFile);
    // The persistent manager pairs a new key with a positive even ID, the same every time.
    const InstanceID paired = SerializedIdentifierToInstanceID(1, 12345);
    EXPECT_GT(paired, 0);
    EXPECT_EQ(0, paired % 2);
    EXPECT_EQ(paired, SerializedIdentifierToInstanceID(1, 12345));
    // The way back must give the pair the ID was made from: file 1, object 12345.
    identifier = InstanceIDToSerializedIdentifier(paired);
    EXPECT_EQ(1, identifier.serializedFileIndex);
    EXPECT_EQ(12345, identifier.localIdentifierInFile);

    DeleteObjectInternal(object);
}

TEST(ObjectLookup, RemoveLoadedInstanceIDsClearsOnlyRegisteredOnes)
{
    Object* object = CreateTestObject<ObjectsTestNamed>();
    ASSERT_NE(nullptr, object);
    // One entry for each case: a registered object, an ID nobody registered, 0, and a run-time ID
    // not handed out yet. Only the first may change.
    InstanceID ids[] = {object->GetInstanceID(), 50, 0, object->GetInstanceID() - 1000};
    {
        // RemoveLoadedInstanceIDs reads the shared table, so the lock is taken around the call.
        ObjectTableAutoLock lock;
        RemoveLoadedInstanceIDs(ids, 4);
    }
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(50, ids[1]);
    EXPECT_EQ(0, ids[2]);
    EXPECT_EQ(object->GetInstanceID() - 1000, ids[3]);
    // Only the array entry was set to 0; the object itself is still alive and has to be deleted.
    DeleteObjectInternal(object);
}

// [SECTION] Callback restriction
TEST(CallbackRestriction, SetAnswersThePreviousValue)
{
    // Taken first, so that the test works with whatever flags are set on entry and can put them
    // back.
    const int outer = GetCallbackRestrictionFlags();
    const int previous = SetCallbackRestrictionFlags(outer | kCallbackRestrictionPhysicsAndAnimationEvents);
    EXPECT_EQ(outer, previous);
    EXPECT_NE(0, GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents);
    // Restores the flags and checks in the same step that the value handed back is the one set
    // just before.
    EXPECT_EQ(outer | kCallbackRestrictionPhysicsAndAnimationEvents, SetCallbackRestrictionFlags(previous));
    EXPECT_EQ(outer, GetCallbackRestrictionFlags());
    EXPECT_TRUE(IsWorldPlaying());
}

// [SECTION] NamedObject
TEST(NamedObject, SetNameWithTheSameTextKeepsTheBuffer)
{
    ObjectsTestNamed* object = CreateTestObject<ObjectsTestNamed>();
    ASSERT_NE(nullptr, object);
    EXPECT_STREQ("", object->GetName());

    object->SetName("Hero Ship 7");
    const char* buffer = object->GetName();
    EXPECT_STREQ("Hero Ship 7", buffer);

    char sameText[] = "Hero Ship 7";  // equal bytes, another address
    object->SetName(sameText);
    // The same address means the text was compared and the string left as it was; equal text alone
    // would not show that.
    EXPECT_EQ(buffer, object->GetName());
    // The name's string has one owner, so no second reference was left behind by setting it twice.
    EXPECT_EQ(1, object->GetNameString().GetReferenceCount());

    object->SetName("Hero Ship 8");
    EXPECT_STREQ("Hero Ship 8", object->GetName());
    // A null name is accepted and clears the text; GetName then gives an empty string, not null.
    object->SetName(nullptr);
    EXPECT_STREQ("", object->GetName());
    DeleteObjectInternal(object);
}

TEST(NamedObject, PlainObjectsHaveNoName)
{
    Object* object = CreateTestObject<ObjectsTestOther>();
    ASSERT_NE(nullptr, object);
    // A class that does not derive from NamedObject has nowhere to keep a name: the call has no
    // effect, and GetName still gives an empty string.
    object->SetName("ignored");
    EXPECT_STREQ("", object->GetName());
    DeleteObjectInternal(object);
}

}  // namespace object_tests
