// Consistency repairs of game objects read from damaged data: each case, its message and
// its result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"

namespace game_object_repair_tests
{

using serializetest::LogCapture;

namespace
{
    // The binary layout of a GameObject.
    struct GameObjectLayout
    {
        std::vector<PPtr<Object>> components;
        uint32_t layer = 0;
        // Appears in the expected text of the duplicate case, "(named 'damaged')", so a new
        // default here changes that message too.
        core::string name{"damaged"};
        uint16_t tag = 0;
        // No test sets this to true, so each object filled by ReadNext is stored as inactive.
        bool active = false;

        static const char* GetTypeString() { return "GameObject"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The bytes hold values without names, so the order and the widths here must stay
            // those of the current GameObject form: list, layer, name, tag, flag.
            transfer.Transfer(components, "m_Component");
            transfer.Transfer(layer, "m_Layer");
            transfer.Transfer(name, "m_Name");
            // Names vary in length, so the tag has to start at the next multiple of four.
            // "damaged" has 7 characters, which makes one byte of padding.
            transfer.Align();
            transfer.Transfer(tag, "m_Tag");
            transfer.Transfer(active, "m_IsActive");
        }
    };

    // The binary layout of a component: its game object only.
    struct ComponentLayout
    {
        PPtr<Object> gameObject;
        static const char* GetTypeString() { return "Component"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(gameObject, "m_GameObject"); }
    };

    // The binary layout of a Transform. The defaults describe a transform at rest with no father
    // and no children, so that a test sets only the links and values it is about.
    struct TransformLayout
    {
        PPtr<Object> gameObject;
        Quaternionf rotation = Quaternionf::identity;
        Vector3f position{0, 0, 0};
        Vector3f scale{1, 1, 1};
        std::vector<PPtr<Object>> children;
        PPtr<Object> father;

        static const char* GetTypeString() { return "Transform"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(rotation, "m_LocalRotation");
            transfer.Transfer(position, "m_LocalPosition");
            transfer.Transfer(scale, "m_LocalScale");
            transfer.Transfer(children, "m_Children");
            transfer.Transfer(father, "m_Father");
        }
    };

    // Puts damaged content into a live object by way of bytes, so none of the calls that normally
    // keep game objects and components in step are involved. A failed ASSERT_TRUE returns from
    // this helper only; the calling test goes on.
    template<class Layout>
    void Read(Object& object, Layout layout)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(layout, bytes);
        ASSERT_TRUE(ReadObjectFromMemory(object, bytes));
    }

    // Builds game objects whose list and whose components' back links disagree. The order is
    // fixed: PrepareNext makes an empty object, Loose reads components that refer to Next(),
    // ReadNext fills the object with a list, and the test then runs CheckConsistency. Objects made
    // this way are unknown to the base fixture, so this class keeps its own lists of them.
    class GameObjectRepairs : public GameObjectFixture
    {
    protected:
        void TearDown() override
        {
            // The lists are emptied before anything is deleted, so that no damaged game object
            // still refers to a component deleted below.
            for (GameObject* go : m_Damaged)
                while (go->GetComponentCount() > 0)
                    go->RemoveComponentAtIndex(0);
            // Some were destroyed by the repairs: looked up by the IDs they had.
            for (size_t i = 0; i < m_Loose.size(); ++i)
                if (Object::IDToPointer(m_LooseIDs[i]) == m_Loose[i])
                    DeleteObjectInternal(m_Loose[i]);
            for (GameObject* go : m_Damaged)
                DeleteObjectInternal(go);
            // Comes last: objects from Make, such as the owner of a foreign component, must
            // outlive the loose components that refer to them.
            GameObjectFixture::TearDown();
        }
        // A component whose stored game object is owner (or none).
        template<class T>
        T* Loose(GameObject* owner)
        {
            T* component = CreateTestObject<T>();
            KeepLoose(component);
            // A Transform reads rotation, position, scale, children and father after its game
            // object, so the short component layout would run out of bytes for it.
            if constexpr (std::is_base_of<Transform, T>::value)
            {
                TransformLayout layout;
                layout.gameObject = PPtr<Object>(owner);
                Read(*component, layout);
            }
            else
            {
                Read(*component, ComponentLayout{PPtr<Object>(owner)});
            }
            return component;
        }
        // The game object that ReadNext fills; components are read for it first.
        GameObject* Next() { return m_Next; }
        // Has to run before Next() is used: m_Next starts as null, and a component read for null
        // counts as one without a game object. ReadNext has to follow, because only there does the
        // object enter m_Damaged and get deleted by TearDown.
        void PrepareNext() { m_Next = CreateTestObject<GameObject>(); }
        // The list in its stored order, with null for an entry whose component did not load, so
        // that a test can compare content and order at once.
        std::vector<Object*> List(GameObject* go)
        {
            std::vector<Object*> out;
            for (int i = 0; i < go->GetComponentCount(); ++i)
                out.push_back(go->GetComponentPtrAtIndex(i));
            return out;
        }
        // The game object made by PrepareNext, filled from the list.
        GameObject* ReadNext(std::vector<Object*> components, bool persistent = false)
        {
            GameObject* go = m_Next;
            // Set before the read and the check. Only the prefab case passes true, and it switches
            // the flag off again itself.
            go->SetIsPersistent(persistent);
            m_Damaged.push_back(go);
            GameObjectLayout layout;
            // A null in the list becomes an empty reference and still takes up an entry: {t,
            // nullptr, s} is stored as three entries.
            for (Object* c : components)
                layout.components.push_back(PPtr<Object>(c));
            Read(*go, layout);
            return go;
        }

        // Puts a component under TearDown's care. The ID is noted while the object surely exists;
        // later, looking it up tells whether the object is still there without touching a pointer
        // that may be stale.
        void KeepLoose(Object* o)
        {
            m_Loose.push_back(o);
            m_LooseIDs.push_back(o->GetInstanceID());
        }

        // Runs parallel to m_LooseIDs: entry i of both belongs to one object, so whoever adds or
        // removes must do it in both.
        std::vector<Object*> m_Loose;
        std::vector<InstanceID> m_LooseIDs;
        std::vector<GameObject*> m_Damaged;
        GameObject* m_Next = nullptr;
    };
}

// {t, s, s} becomes {t, s}: the later entry goes, and the component itself stays attached.
TEST_F(GameObjectRepairs, AComponentListedTwiceKeepsItsFirstEntry)
{
    PrepareNext();
    Transform* t = Loose<Transform>(Next());
    SilentComponent* s = Loose<SilentComponent>(Next());
    GameObject* go = ReadNext({t, s, s});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("Object GameObject (named 'damaged') has multiple entries of the same SilentComponent component. Removing it!"));
    // With the count above, this shows that the duplicate is the only thing reported; a second
    // repair on the same object would add an entry.
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(std::vector<Object*>({t, s}), List(go));
}

TEST_F(GameObjectRepairs, AComponentThatDidNotLoadIsDropped)
{
    PrepareNext();
    Transform* t = Loose<Transform>(Next());
    SilentComponent* s = Loose<SilentComponent>(Next());
    GameObject* go = ReadNext({t, nullptr, s});
    // Reading in the current form keeps the empty entry, with type index -1. It is the check that
    // drops it, unlike the conversion of version 4, which leaves such entries out while reading.
    ASSERT_EQ(3, go->GetComponentCount());
    EXPECT_EQ(-1, go->GetComponentTypeIndexAtIndex(1));
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("Component could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(std::vector<Object*>({t, s}), List(go));
}

// An empty back link is repaired in favour of the game object that lists the component, so the
// list is unchanged and the link now names go.
TEST_F(GameObjectRepairs, AComponentWithoutGameObjectIsAttachedAndStays)
{
    PrepareNext();
    Transform* t = Loose<Transform>(Next());
    SilentComponent* orphan = Loose<SilentComponent>(nullptr);
    GameObject* go = ReadNext({t, orphan});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("Component (SilentComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(go, orphan->GetGameObjectPtr());
    EXPECT_EQ(std::vector<Object*>({t, orphan}), List(go));
}

// When the back link names a different game object, the link wins over the list: go loses the
// entry, and the component still names other afterwards.
TEST_F(GameObjectRepairs, AComponentOfAnotherGameObjectLeavesWithHideFlags61)
{
    GameObject* other = Make("other");
    PrepareNext();
    Transform* t = Loose<Transform>(Next());
    SilentComponent* foreign = Loose<SilentComponent>(other);
    GameObject* go = ReadNext({t, foreign});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("Failed to load component (SilentComponent)! Removing it!"));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(61, foreign->GetHideFlags());
    EXPECT_EQ(other, foreign->GetGameObjectPtr());
    EXPECT_EQ(std::vector<Object*>({t}), List(go));
}

// For a persistent object the check only reports. Even the order stays {s, first, second},
// although a single transform behind other components would be moved to the front.
TEST_F(GameObjectRepairs, APrefabWithTwoTransformsIsLeftAlone)
{
    PrepareNext();
    SilentComponent* s = Loose<SilentComponent>(Next());
    Transform* first = Loose<Transform>(Next());
    Transform* second = Loose<Transform>(Next());
    GameObject* go = ReadNext({s, first, second}, true);
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("Prefab has multiple Transform components! Removing them automatically would not be safe."));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(std::vector<Object*>({s, first, second}), List(go));
    // Back to a plain object before TearDown takes its list apart and deletes it.
    go->SetIsPersistent(false);
}

// Both transforms name the same game object, and the second has a child. The merge must move the
// child to the first transform, destroy the second and keep the first one's own values.
TEST_F(GameObjectRepairs, TwoTransformsAreMergedIntoTheFirst)
{
    PrepareNext();
    Transform* kept = Loose<Transform>(Next());
    // Not made with Loose, because its layout needs a position and a child besides the game
    // object.
    Transform* merged = CreateTestObject<Transform>();
    KeepLoose(merged);
    Transform* child = CreateTestObject<Transform>();
    KeepLoose(child);
    TransformLayout childLayout;
    // The link is stored on both sides, here as father and below in the children of merged, so
    // that the two transforms agree and the double transform is the only damage.
    childLayout.father = PPtr<Object>(merged);
    Read(*child, childLayout);
    TransformLayout mergedLayout;
    mergedLayout.gameObject = PPtr<Object>(Next());
    // Differs from the default (0, 0, 0) of kept, so the position at the end tells whose values
    // survived.
    mergedLayout.position = Vector3f(5, 5, 5);
    mergedLayout.children = {PPtr<Object>(child)};
    Read(*merged, mergedLayout);
    // Taken now because the check destroys merged; afterwards only the ID can be asked about.
    const InstanceID mergedID = merged->GetInstanceID();

    GameObject* go = ReadNext({kept, merged});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("GameObject has multiple Transform components! Merged into single one."));
    EXPECT_EQ(1u, log.entries.size());
    EXPECT_EQ(std::vector<Object*>({kept}), List(go));
    // An ID that leads to nothing means the object is gone. TearDown makes the same lookup and
    // therefore skips it.
    EXPECT_EQ(nullptr, Object::IDToPointer(mergedID));
    EXPECT_EQ(kept, child->GetParent());
    ASSERT_EQ(1, kept->GetChildrenCount());
    EXPECT_EQ(child, &kept->GetChild(0));
    EXPECT_EQ(Vector3f(0, 0, 0), kept->GetLocalPosition());  // same class: the kept values stay
    // The child is now part of the kept transform's tree.
    EXPECT_EQ(kept->GetHierarchy(), child->GetHierarchy());
    EXPECT_TRUE(HierarchyMatchesTree(*kept));
}

TEST_F(GameObjectRepairs, AMissingTransformIsAddedFirst)
{
    PrepareNext();
    SilentComponent* s = Loose<SilentComponent>(Next());
    GameObject* go = ReadNext({s});
    LogCapture log;
    go->CheckConsistency();
    EXPECT_EQ(1, log.Count("Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(1u, log.entries.size());
    ASSERT_EQ(2, go->GetComponentCount());
    Transform* added = go->QueryTransform();
    ASSERT_NE(nullptr, added);
    // The new transform takes index 0 and pushes s to index 1, so the rule that the transform
    // comes first holds after this repair too.
    EXPECT_EQ(added, go->GetComponentPtrAtIndex(0));
    EXPECT_EQ(s, go->GetComponentPtrAtIndex(1));
    EXPECT_EQ(go, added->GetGameObjectPtr());
    // The repair created this transform, so no helper has noted it yet; without this TearDown
    // would not delete it.
    KeepLoose(added);
}

// {a, b, t} becomes {t, a, b}. Swapping the first and the third would give {t, b, a}, which is why
// two other components are needed here.
TEST_F(GameObjectRepairs, ATransformInThirdPlaceEndsFirstAndTheOthersKeepTheirOrder)
{
    PrepareNext();
    SilentComponent* a = Loose<SilentComponent>(Next());
    RecordingComponent* b = Loose<RecordingComponent>(Next());
    Transform* t = Loose<Transform>(Next());
    GameObject* go = ReadNext({a, b, t});
    LogCapture log;
    go->CheckConsistency();
    // Moving the transform is done silently, unlike the other repairs.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(std::vector<Object*>({t, a, b}), List(go));
    // Each entry has a type index beside its reference, and the two must move together.
    EXPECT_EQ(::TypeOf<Transform>()->runtimeTypeIndex, go->GetComponentTypeIndexAtIndex(0));
}

// Here the check starts from the component and repairs the list of its game object.
TEST_F(GameObjectRepairs, AComponentItsGameObjectDoesNotListIsAppendedAndWoken)
{
    for (const bool active : {true, false})
    {
        GameObject* go = active ? Make("go") : MakeInactive("go");
        // Only the back link is read in; go itself still lists nothing but its transform.
        RecordingComponent* unlisted = Loose<RecordingComponent>(go);
        // Drops whatever the setup recorded, so that the awakes compared below come from the check
        // alone.
        journal.Clear();
        LogCapture log;
        unlisted->CheckConsistency();
        EXPECT_EQ(1, log.Count("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
        // Index 1 is the place right after the transform, the end of a list that had one entry.
        EXPECT_EQ(1, go->IndexOfComponent(unlisted));
        // Exactly one awake in both cases. The value is the mode given to AwakeAfterLoad: 8 when
        // the game object is active, 0 when it is not.
        const std::vector<std::pair<InstanceID, int>> awakes = {{unlisted->GetInstanceID(), active ? 8 : 0}};
        EXPECT_EQ(awakes, journal.Of(gameobjecttest::Event::kAwake));
        // Listed now: a second check changes nothing.
        log.Clear();
        unlisted->CheckConsistency();
        EXPECT_TRUE(log.entries.empty());
        // The last entry is the right one because nothing was noted after Loose made this
        // component.
        m_Loose.pop_back();  // listed by go now: destroyed with it
        m_LooseIDs.pop_back();
    }
}

}  // namespace game_object_repair_tests
