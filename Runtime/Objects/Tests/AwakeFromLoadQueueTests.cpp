// The awake-from-load queue: which queue each engine type goes to, the order objects are
// woken in, objects that die while others wake, and the callback restriction while game
// objects wake.
#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

// Declarations are enough, since these classes serve only as arguments of TypeOf and no object of
// them is created.
class Animator;
class Behaviour;
class BoxCollider2D;
class Collider2D;
class CompositeCollider2D;
class GameObject;
class LightmapSettings;
class ManagedBehaviour;
class Material;
class Mesh;
class MeshFilter;
class ProceduralMaterial;
class RenderTexture;
class Rigidbody;
class Rigidbody2D;
class Shader;
class SortingGroup;
class TagManager;
class TerrainData;
class Texture;
class Texture2D;
class Transform;
// Rows of the class list the rules name; only their records are used.
namespace Morva { class Component; }
namespace UI { class Canvas; class RectTransform; }

namespace awake_from_load_queue_tests
{

namespace
{
// One callback seen by a probe. Checks and wake-ups share a single list so that their relative
// order can be compared too.
struct AwakeEvent
{
    enum Kind { kAwake, kCheck };
    Kind kind;
    InstanceID instanceID;
    // The mode handed to AwakeAfterLoad; 0 for a check, which receives none.
    int mode;
    // The callback restriction flags in force at the moment of the call, not those before or after
    // the whole pass.
    int restrictionFlags;

    bool operator==(const AwakeEvent& other) const
    {
        return kind == other.kind && instanceID == other.instanceID && mode == other.mode &&
               restrictionFlags == other.restrictionFlags;
    }
};

// Global because the probes have no link to the running test. SetUp empties it, and tests that
// loop empty it again for each pass.
std::vector<AwakeEvent> s_Events;
// When the object of s_DestroyTrigger wakes, it destroys s_DestroyVictim.
InstanceID s_DestroyTrigger = kInstanceIDNone;
// Not owned. It is cleared before use so that the victim is deleted at most once, even if the
// trigger wakes again.
Object* s_DestroyVictim = nullptr;

void RecordAwake(Object& object, int mode)
{
    // Recorded before the destruction below, so the trigger's own wake-up is in the log whatever
    // happens to the victim.
    s_Events.push_back({AwakeEvent::kAwake, object.GetInstanceID(), mode, GetCallbackRestrictionFlags()});
    if (object.GetInstanceID() == s_DestroyTrigger && s_DestroyVictim != nullptr)
    {
        Object* victim = s_DestroyVictim;
        s_DestroyVictim = nullptr;
        DeleteObjectInternal(victim);
    }
}

void RecordCheck(Object& object)
{
    s_Events.push_back({AwakeEvent::kCheck, object.GetInstanceID(), 0, GetCallbackRestrictionFlags()});
}
}  // namespace

// Records its wake-ups and consistency checks.
class AwakeProbe : public EditorExtension
{
    // With its own type a probe lands in the default queue. Most tests instead pass another type
    // to Add, which lets this one class stand in for game objects, transforms, components and
    // scripts.
    MORVA_OBJECT_CLASS(AwakeProbe, EditorExtension)
public:
    AwakeProbe(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
    void AwakeAfterLoad(int mode) override { RecordAwake(*this, mode); }
    void CheckConsistency() override { RecordCheck(*this); }
};

// A manager-derived probe: its own class puts it in queue 0.
class AwakeProbeManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(AwakeProbeManager, GlobalGameManager)
public:
    AwakeProbeManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}
    void AwakeAfterLoad(int mode) override { RecordAwake(*this, mode); }
};

// A class derived from the script component: the script rule names that class alone.
class AwakeScriptSubclass : public EditorExtension
{
    MORVA_OBJECT_CLASS(AwakeScriptSubclass, EditorExtension)
public:
    AwakeScriptSubclass(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
};

// AwakeProbe and AwakeScriptSubclass have the same C++ base, yet the tests find the first in the
// default queue and the second in queue 12. What separates them is the fourth argument of their
// rows, so the C++ base alone does not decide the queue.
MORVA_ADD_CLASS_ROW(AwakeProbe, "", 900500, 18, false);
MORVA_ADD_CLASS_ROW(AwakeProbeManager, "", 900501, 6, false);
MORVA_ADD_CLASS_ROW(AwakeScriptSubclass, "", 900502, 114, false);

// [SECTION] Queue of each type
struct QueueRuleCase
{
    // Also becomes the suffix of the generated test name, so it must be unique among the cases and
    // hold only letters, digits and underscores.
    const char* name;
    // May be null: the NoType case expects queue 7 for it, the same as for a plain Object.
    const TypeRecord* type;
    int queue;
};

class AwakeQueueRules : public ::testing::TestWithParam<QueueRuleCase>
{
};

TEST_P(AwakeQueueRules, TypeGoesToItsQueue)
{
    const QueueRuleCase& c = GetParam();
    EXPECT_EQ(AwakeFromLoadQueue::QueueIndexForType(c.type), c.queue) << c.name;
}

// The cases come in groups that pin down which rule wins. Transform gets 2 although Component gets
// 12, and CompositeCollider2D gets 10 while BoxCollider2D shares the 11 of Collider2D. Texture2D
// and RenderTexture follow Texture into 3, but ProceduralMaterial goes to 7 and not to the 5 of
// Material. A change to the order of the rules is likely to break one of these pairs.
INSTANTIATE_TEST_SUITE_P(
    AwakeFromLoadQueue, AwakeQueueRules,
    ::testing::Values(
        QueueRuleCase{"Transform", ::TypeOf<Transform>(), 2},
        QueueRuleCase{"RectTransform", ::TypeOf<UI::RectTransform>(), 2},
        QueueRuleCase{"ManagedBehaviour", ::TypeOf<ManagedBehaviour>(), 15},
        QueueRuleCase{"ManagedBehaviourSubclass", ::TypeOf<AwakeScriptSubclass>(), 12},
        QueueRuleCase{"GameObject", ::TypeOf<GameObject>(), 1},
        QueueRuleCase{"TerrainData", ::TypeOf<TerrainData>(), 6},
        QueueRuleCase{"Animator", ::TypeOf<Animator>(), 13},
        QueueRuleCase{"Rigidbody", ::TypeOf<Rigidbody>(), 9},
        QueueRuleCase{"Rigidbody2D", ::TypeOf<Rigidbody2D>(), 9},
        QueueRuleCase{"CompositeCollider2D", ::TypeOf<CompositeCollider2D>(), 10},
        QueueRuleCase{"Collider2D", ::TypeOf<Collider2D>(), 11},
        QueueRuleCase{"BoxCollider2D", ::TypeOf<BoxCollider2D>(), 11},
        QueueRuleCase{"Canvas", ::TypeOf<UI::Canvas>(), 8},
        QueueRuleCase{"SortingGroup", ::TypeOf<SortingGroup>(), 14},
        QueueRuleCase{"Component", ::TypeOf<Morva::Component>(), 12},
        QueueRuleCase{"Behaviour", ::TypeOf<Behaviour>(), 12},
        QueueRuleCase{"MeshFilter", ::TypeOf<MeshFilter>(), 12},
        QueueRuleCase{"GameManager", ::TypeOf<GameManager>(), 0},
        QueueRuleCase{"TagManager", ::TypeOf<TagManager>(), 0},
        QueueRuleCase{"LightmapSettings", ::TypeOf<LightmapSettings>(), 0},
        QueueRuleCase{"Material", ::TypeOf<Material>(), 5},
        QueueRuleCase{"ProceduralMaterial", ::TypeOf<ProceduralMaterial>(), 7},
        QueueRuleCase{"Shader", ::TypeOf<Shader>(), 4},
        QueueRuleCase{"Texture", ::TypeOf<Texture>(), 3},
        QueueRuleCase{"Texture2D", ::TypeOf<Texture2D>(), 3},
        QueueRuleCase{"RenderTexture", ::TypeOf<RenderTexture>(), 3},
        QueueRuleCase{"Mesh", ::TypeOf<Mesh>(), 7},
        QueueRuleCase{"NamedObject", ::TypeOf<NamedObject>(), 7},
        QueueRuleCase{"Object", ::TypeOf<Object>(), 7},
        QueueRuleCase{"NoType", nullptr, 7}),
    [](const ::testing::TestParamInfo<QueueRuleCase>& info) { return std::string(info.param.name); });

// [SECTION] Waking
class AwakeFromLoadQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Events.clear();
        s_DestroyTrigger = kInstanceIDNone;
        s_DestroyVictim = nullptr;
        // The setter returns the previous flags, which TearDown puts back. Starting from none
        // gives the flag values expected in the tests a fixed base.
        m_SavedFlags = SetCallbackRestrictionFlags(kCallbackRestrictionNone);
    }

    void TearDown() override
    {
        // By ID: some were destroyed by the test itself.
        for (InstanceID id : m_ObjectIDs)
        {
            // The lookup yields null for an ID that has left the table, so objects killed during a
            // wake-up are not deleted twice.
            if (Object* object = Object::IDToPointer(id))
                DeleteObjectInternal(object);
        }
        SetCallbackRestrictionFlags(m_SavedFlags);
    }

    // Remembers the ID and not the pointer, so that TearDown can clean up whatever is left. Each
    // call yields a lower ID than the one before, which the order checks rely on.
    template<class T = AwakeProbe>
    T* Make()
    {
        T* object = CreateTestObject<T>();
        m_ObjectIDs.push_back(object->GetInstanceID());
        return object;
    }

    // The instance IDs woken, in order.
    static std::vector<InstanceID> AwakenedIDs()
    {
        // Checks are left out and repeats are kept, so an object queued twice appears twice.
        std::vector<InstanceID> ids;
        for (const AwakeEvent& e : s_Events)
        {
            if (e.kind == AwakeEvent::kAwake)
                ids.push_back(e.instanceID);
        }
        return ids;
    }

    std::vector<InstanceID> m_ObjectIDs;
    int m_SavedFlags = 0;
};

TEST_F(AwakeFromLoadQueueTest, AddUsesTheObjectsClassUnlessGivenOne)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    AwakeProbeManager* manager = Make<AwakeProbeManager>();
    AwakeProbe* probe = Make();
    queue.Add(*manager);
    queue.Add(*probe);
    // The explicit type overrides the object's class both for the choice of queue and for the type
    // stored in the entry. The probe is now in two queues, which is why the item count below is 3
    // for only two objects.
    queue.Add(*probe, ::TypeOf<Transform>());

    ASSERT_EQ(queue.GetQueue(AwakeFromLoadQueue::kManagerQueue).size(), 1u);
    EXPECT_EQ(queue.GetQueue(AwakeFromLoadQueue::kManagerQueue)[0].object, manager);
    EXPECT_EQ(queue.GetQueue(AwakeFromLoadQueue::kManagerQueue)[0].instanceID, manager->GetInstanceID());
    ASSERT_EQ(queue.GetQueue(AwakeFromLoadQueue::kDefaultQueue).size(), 1u);
    EXPECT_EQ(queue.GetQueue(AwakeFromLoadQueue::kDefaultQueue)[0].type, ::TypeOf<AwakeProbe>());
    ASSERT_EQ(queue.GetQueue(AwakeFromLoadQueue::kTransformQueue).size(), 1u);
    EXPECT_EQ(queue.GetQueue(AwakeFromLoadQueue::kTransformQueue)[0].type, ::TypeOf<Transform>());
    EXPECT_EQ(queue.GetItemCount(), 3u);
    // The label given to the constructor must reach every queue, including those that are still
    // empty.
    for (int i = 0; i < AwakeFromLoadQueue::kQueueCount; ++i)
        EXPECT_EQ(queue.GetQueue(i).get_memory_label(), kMemTempAlloc);

    // Clearing empties the queue without ending its use: the next Add works as on a new one.
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    queue.Add(*probe);
    EXPECT_EQ(queue.GetItemCount(), 1u);
}

TEST_F(AwakeFromLoadQueueTest, AwakeAllWakesQueueByQueueInAscendingInstanceID)
{
    // Run-time IDs fall with every creation, so creation order is descending ID order.
    AwakeProbe* a = Make();
    AwakeProbe* b = Make();
    AwakeProbe* c = Make();
    AwakeProbe* d = Make();
    AwakeProbe* e = Make();
    AwakeProbe* f = Make();

    AwakeFromLoadQueue queue;
    queue.Add(*a, ::TypeOf<Morva::Component>());  // 12
    queue.Add(*b, ::TypeOf<Transform>());         // 2
    queue.Add(*f, ::TypeOf<Morva::Component>());  // 12
    queue.Add(*c, ::TypeOf<GameManager>());       // 0
    queue.Add(*d, ::TypeOf<ManagedBehaviour>());  // 15
    queue.Add(*e, ::TypeOf<GameObject>());        // 1
    queue.Add(*b, ::TypeOf<Texture>());           // 3 (the same object twice: woken twice)
    queue.AwakeAll();

    // By queue: 0 holds c, 1 holds e, 2 and 3 both hold b, 12 holds f and a, 15 holds d. In queue
    // 12, a was added first, but f was made last and so has the lower ID and wakes first.
    const std::vector<InstanceID> expected = {c->GetInstanceID(), e->GetInstanceID(), b->GetInstanceID(),
                                              b->GetInstanceID(), f->GetInstanceID(), a->GetInstanceID(),
                                              d->GetInstanceID()};
    EXPECT_EQ(AwakenedIDs(), expected);
    // AwakeAll takes no mode argument; the probes receive 3 from it in every queue.
    for (const AwakeEvent& event : s_Events)
        EXPECT_EQ(event.mode, 3);
}

// Queues of a whole file's objects are sorted by the bits of their IDs: run-time IDs
// (negative) and file IDs (positive, of every magnitude) still wake in ascending order,
// each as often as it was added, on both sides of the size where the sort changes.
TEST_F(AwakeFromLoadQueueTest, LargeQueuesWakeInAscendingInstanceIDAcrossSignsAndMagnitudes)
{
    // A fixed seed keeps the shuffles the same from run to run, so a failure can be reproduced.
    std::mt19937 random(11);
    // Lives outside the loop because the objects of earlier rounds stay registered until TearDown;
    // restarting at 0 would ask for IDs already in use.
    int nextFileObject = 0;
    for (size_t count : {511u, 512u, 1500u})
    {
        SCOPED_TRACE(testing::Message() << count << " items");
        s_Events.clear();
        std::vector<Object*> added;
        // Makes one object fewer than count, leaving room for the repeated entry: 510 objects for
        // 511 items, half with run-time IDs and half with file IDs.
        for (size_t i = 0; i + 1 < count; ++i)
        {
            if (i % 2 == 0)
            {
                added.push_back(Make());
                continue;
            }
            // Every 11-bit digit varies, the top one up to the largest ID.
            const int k = nextFileObject++;
            // For k = 1 this gives 0x40000000 + 4194304 + 15840 = 1077951968. The last part is at
            // most 200000, below 1 << 22, so it cannot spill into the k % 7 part. As 7919 shares
            // no factor with 100000, the IDs stay distinct for far more objects than the 1259 made
            // here.
            const InstanceID id = k == 0 ? INT32_MAX - 1
                                         : 0x40000000 + ((k % 7) << 22) + 2 * ((k * 7919) % 100000) + 2;
            // Created in the default mode, the object is entered in the instance-ID table at once,
            // so it can be woken without RegisterObjects.
            Object* object = Object::CreateInstanceOfType(::TypeOf<AwakeProbe>(), id, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->GetInstanceID(), id);
            m_ObjectIDs.push_back(id);
            added.push_back(object);
        }
        // The index is 170, 170 and 500 for the three sizes. All are even, so the repeated object
        // is one with a negative run-time ID.
        added.push_back(added[count / 3]);  // the same object twice: woken twice
        // Without the shuffle the entries would follow the creation pattern, and a sort that
        // depends on it could pass.
        std::shuffle(added.begin(), added.end(), random);

        AwakeFromLoadQueue queue;
        std::vector<InstanceID> expected;
        for (Object* object : added)
        {
            queue.Add(*object, ::TypeOf<Morva::Component>());
            expected.push_back(object->GetInstanceID());
        }
        // A plain signed comparison is the reference: negative run-time IDs first, then the file
        // IDs. A sort on the raw bits that ignored the sign would put them the other way round.
        std::sort(expected.begin(), expected.end());
        // Shows that all items, the repeated one included, share one queue, so the sort really
        // runs on the intended size.
        ASSERT_EQ(queue.GetQueue(AwakeFromLoadQueue::kComponentQueue).size(), count);
        queue.AwakeAll();
        EXPECT_EQ(AwakenedIDs(), expected);
    }
}

TEST_F(AwakeFromLoadQueueTest, ObjectDestroyedByAnEarlierAwakeIsSkipped)
{
    AwakeProbe* killer = Make();
    AwakeProbe* victim = Make();
    AwakeProbe* survivor = Make();
    // Read in advance, because the victim no longer exists when the ID is looked up.
    const InstanceID victimID = victim->GetInstanceID();

    AwakeFromLoadQueue queue;
    queue.Add(*victim, ::TypeOf<Morva::Component>());
    queue.Add(*survivor, ::TypeOf<Morva::Component>());
    // Added last but in queue 0, so it wakes before both components, while the victim's entry is
    // still waiting in the component queue.
    queue.Add(*killer, ::TypeOf<GameManager>());
    s_DestroyTrigger = killer->GetInstanceID();
    s_DestroyVictim = victim;

    queue.AwakeAll();
    EXPECT_EQ(Object::IDToPointer(victimID), nullptr);
    // The survivor has to wake as well: a dead entry is passed over and does not end the queue.
    EXPECT_EQ(AwakenedIDs(), (std::vector<InstanceID>{killer->GetInstanceID(), survivor->GetInstanceID()}));
}

TEST_F(AwakeFromLoadQueueTest, GameObjectsWakeWithTheAwakeRestrictionAddedToTheCurrentFlags)
{
    struct Case
    {
        int before;
        int duringGameObjects;
    };
    // Bit 4 is added to the flags already set: 0 becomes 4 and 1 becomes 5. The second case would
    // catch code that replaces the flags instead of adding to them.
    for (const Case c : {Case{0, 4}, Case{1, 5}})
    {
        s_Events.clear();
        AwakeProbe* manager = Make();
        AwakeProbe* gameObject = Make();
        AwakeProbe* transform = Make();
        AwakeFromLoadQueue queue;
        queue.Add(*manager, ::TypeOf<GameManager>());
        queue.Add(*gameObject, ::TypeOf<GameObject>());
        queue.Add(*transform, ::TypeOf<Transform>());

        SetCallbackRestrictionFlags(c.before);
        queue.AwakeAll();
        // The added bit must be gone again afterwards, and the flags the caller had set must be
        // back.
        EXPECT_EQ(GetCallbackRestrictionFlags(), c.before);

        ASSERT_EQ(s_Events.size(), 3u);
        // The three events come from queues 0, 1 and 2 in that order. The outer two show that the
        // bit is set only for the game objects and already removed when the transforms wake.
        EXPECT_EQ(s_Events[0].restrictionFlags, c.before);
        EXPECT_EQ(s_Events[1].instanceID, gameObject->GetInstanceID());
        EXPECT_EQ(s_Events[1].restrictionFlags, c.duringGameObjects);
        EXPECT_EQ(s_Events[2].restrictionFlags, c.before);
        // Lets the next pass create its probes with no restriction in force.
        SetCallbackRestrictionFlags(0);
    }
}

TEST_F(AwakeFromLoadQueueTest, RegisterObjectsEntersQueuedObjectsIntoTheTable)
{
    // Made as the loading thread makes them: with their IDs, outside the table.
    const InstanceID ids[] = {2000000002, 2000000004};
    AwakeFromLoadQueue queue;
    std::vector<Object*> made;
    for (InstanceID id : ids)
    {
        Object* object = Object::CreateInstanceOfType(::TypeOf<AwakeProbeManager>(), id, kMemBaseObject,
                                                      kCreateObjectFromNonMainThread);
        ASSERT_NE(object, nullptr);
        // The object exists, but the table does not know it yet. This is the state RegisterObjects
        // is meant to end.
        ASSERT_EQ(Object::IDToPointer(id), nullptr);
        m_ObjectIDs.push_back(id);
        made.push_back(object);
        queue.Add(*object);
    }
    // Not registered yet: nothing to wake.
    queue.AwakeAll();
    EXPECT_TRUE(s_Events.empty());

    // The first AwakeAll left its entries in the queue although it woke none of them, so they can
    // still be registered here and woken by the next call.
    queue.RegisterObjects();
    for (Object* object : made)
    {
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        // After registration the object must also answer type queries, including those for a base
        // class.
        EXPECT_TRUE(object->Is<GameManager>());
    }
    queue.AwakeAll();
    EXPECT_EQ(AwakenedIDs(), (std::vector<InstanceID>{ids[0], ids[1]}));
}

TEST_F(AwakeFromLoadQueueTest, PersistentManagerAwakeChecksThenWakesInItsOrder)
{
    AwakeProbe* component1 = Make();
    AwakeProbe* manager = Make();
    AwakeProbe* script1 = Make();
    AwakeProbe* gameObject = Make();
    AwakeProbe* script2 = Make();
    AwakeProbe* transform = Make();
    AwakeProbe* component2 = Make();
    AwakeProbe* script3 = Make();

    AwakeFromLoadQueue queue;
    // The insertion order is mixed on purpose. Scripts go in as 2, 1, 3 and have to come out as 1,
    // 2, 3, while the components go in as 1, 2 and keep that order, which an ascending sort by ID
    // would reverse.
    queue.Add(*script2, ::TypeOf<ManagedBehaviour>());
    queue.Add(*component1, ::TypeOf<Morva::Component>());
    queue.Add(*component2, ::TypeOf<Morva::Component>());
    queue.Add(*script1, ::TypeOf<ManagedBehaviour>());
    queue.Add(*transform, ::TypeOf<Transform>());
    queue.Add(*manager, ::TypeOf<GameManager>());
    queue.Add(*script3, ::TypeOf<ManagedBehaviour>());
    queue.Add(*gameObject, ::TypeOf<GameObject>());

    // A nonzero start value makes any change visible: adding the game object restriction as
    // AwakeAll does would show up as 5 in the events.
    SetCallbackRestrictionFlags(1);
    queue.PersistentManagerAwake(4, true);

    // The last two values are the mode, 0 for checks, and the restriction flags of 1 set above. In
    // the next helper, 4 is the mode passed to PersistentManagerAwake, not a restriction bit.
    auto check = [](Object* o) { return AwakeEvent{AwakeEvent::kCheck, o->GetInstanceID(), 0, 1}; };
    auto awake = [](Object* o) { return AwakeEvent{AwakeEvent::kAwake, o->GetInstanceID(), 4, 1}; };
    // Game objects and transforms are checked before anything wakes; components keep their
    // insertion order; scripts of equal execution order wake by descending instance ID
    // (the earliest made first); the restriction flags are left alone.
    const std::vector<AwakeEvent> expected = {
        check(gameObject), check(transform),
        check(manager), awake(manager),
        awake(gameObject),
        awake(transform),
        check(component1), check(component2), awake(component1), awake(component2),
        check(script1), check(script2), check(script3), awake(script1), awake(script2), awake(script3),
    };
    // Compares the whole log of 16 events, so an extra, missing or swapped call fails the test.
    // Each of the eight objects is checked once and woken once.
    EXPECT_EQ(s_Events, expected);
}

TEST_F(AwakeFromLoadQueueTest, PersistentManagerAwakeWithoutCheckSkipsDeadObjects)
{
    AwakeProbe* killer = Make();
    AwakeProbe* victim = Make();
    AwakeFromLoadQueue queue;
    // The manager queue is handled before the component queue, so the victim dies while its entry
    // is still waiting.
    queue.Add(*killer, ::TypeOf<GameManager>());
    queue.Add(*victim, ::TypeOf<Morva::Component>());
    s_DestroyTrigger = killer->GetInstanceID();
    s_DestroyVictim = victim;

    queue.PersistentManagerAwake(8, false);
    // The single event shows three things at once: no checks were made, the dead component was
    // skipped, and the mode 8 reached the probe unchanged. The final 0 is the flag state left by
    // SetUp.
    EXPECT_EQ(s_Events, (std::vector<AwakeEvent>{{AwakeEvent::kAwake, killer->GetInstanceID(), 8, 0}}));
}

}  // namespace awake_from_load_queue_tests
