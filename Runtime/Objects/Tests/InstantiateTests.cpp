// Instantiate: clones of single objects and of whole game-object hierarchies, references
// remapped into the copied set, names, placement under a parent, messages and awakes.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/Instantiate.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Tests/ObjectCopyTestSupport.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace instantiate_tests
{

namespace
{
    using gameobjecttest::Event;

    ::testing::AssertionResult Near(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
    {
        // Compares axis by axis, not by distance, and reports both vectors in full at the first
        // axis that is off by more than the tolerance.
        for (int i = 0; i < 3; ++i)
            if (fabsf(expected[i] - actual[i]) > tolerance)
                return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
                                                     << ") instead of (" << expected.x << ", " << expected.y << ", "
                                                     << expected.z << ")";
        return ::testing::AssertionSuccess();
    }

    // The same rotation (q and -q alike).
    ::testing::AssertionResult SameRotation(const Quaternionf& expected, const Quaternionf& actual)
    {
        // Both quaternions must have unit length: (0.6, 0, 0, 0.8) with itself gives 0.36 + 0.64 =
        // 1, and its negation gives -1, which the absolute value folds back. The 1e-4 margin on
        // the dot product allows a turn of about 1.6 degrees.
        const float dot = fabsf(Dot(expected, actual));
        if (fabsf(dot - 1.0f) < 1e-4f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "rotations differ (|dot| " << dot << ")";
    }

    // Fixture that tracks what the tests create. Assets and loose components are recorded by
    // instance ID in m_Assets and deleted here; game objects made by cloning are put into m_Live
    // through Adopt, for the base fixture to destroy. A test must register each clone one way or
    // the other.
    class Instantiate : public GameObjectFixture
    {
    protected:
        void SetUp() override
        {
            GameObjectFixture::SetUp();
            // The awake log is static and outlives a test, so entries of an earlier test have to
            // be dropped.
            ReferencingComponent::AwakeLog().clear();
        }
        void TearDown() override
        {
            // IDs are kept instead of pointers so that an object already destroyed by the test
            // looks up as null and is skipped, not deleted twice.
            for (InstanceID o : m_Assets)
                if (Object* alive = Object::IDToPointer(o))
                    DeleteObjectInternal(alive);
            GameObjectFixture::TearDown();
        }

        // A clone's game object joins the fixture's list, so that it is destroyed too.
        GameObject* Adopt(Object* clone)
        {
            // A null clone is recorded as a failure but does not end the test; callers that go on
            // to use the result follow up with ASSERT_NE.
            EXPECT_NE(nullptr, clone);
            if (clone == nullptr)
                return nullptr;
            // CloneObject answers the same kind of object it was given, so a component clone is
            // traced to its owner here. Anything that is not a game object is cast to a component
            // unchecked: a clone of a plain asset must go into m_Assets instead.
            GameObject* go = clone->Is<GameObject>() ? static_cast<GameObject*>(clone)
                                                     : static_cast<Morva::Component*>(clone)->GetGameObjectPtr();
            if (go != nullptr)
                m_Live.insert(go);
            return go;
        }
        template<class T>
        T* Asset(const char* name)
        {
            T* asset = CreateTestObject<T>();
            asset->SetName(name);
            m_Assets.push_back(asset->GetInstanceID());
            return asset;
        }
        // Lists the subtree depth first, parent before children and children in sibling order, so
        // one comparison checks names, nesting and order together.
        static std::vector<std::string> Names(Transform& root)
        {
            std::vector<std::string> names;
            names.push_back(root.GetName());
            for (int i = 0; i < root.GetChildrenCount(); ++i)
                for (const std::string& n : Names(root.GetChild(i)))
                    names.push_back(n);
            return names;
        }
        std::vector<InstanceID> m_Assets;
    };
}

// [SECTION] What is copied
TEST_F(Instantiate, AComponentCopiesItsWholeGameObjectAndAnswersItsOwnClone)
{
    GameObject* go = Make("three");
    ReferencingComponent* first = AddComponent<ReferencingComponent>(*go);
    SilentComponent* second = AddComponent<SilentComponent>(*go);
    first->value = 11;

    // The component cloned is the last of three, so an answer that was merely the game object or
    // its first component would fail.
    Object* clone = CloneObject(*second);
    GameObject* cloneGO = Adopt(clone);
    ASSERT_NE(nullptr, cloneGO);
    ASSERT_TRUE(clone->Is<SilentComponent>());
    EXPECT_NE(second, clone);
    EXPECT_NE(go, cloneGO);
    ASSERT_EQ(3, cloneGO->GetComponentCount());
    EXPECT_TRUE(cloneGO->GetComponentPtrAtIndex(0)->Is<Transform>());
    EXPECT_TRUE(cloneGO->GetComponentPtrAtIndex(1)->Is<ReferencingComponent>());
    // The answer must be the very component sitting in the clone's third slot, not a further copy.
    EXPECT_EQ(clone, cloneGO->GetComponentPtrAtIndex(2));
    for (int i = 0; i < 3; ++i)
    {
        // Each copied component has to point back to the new game object; a link copied as it
        // stood would still name the source.
        EXPECT_EQ(cloneGO, cloneGO->GetComponentPtrAtIndex(i)->GetGameObjectPtr());
        EXPECT_EQ(go->GetComponentTypeIndexAtIndex(i), cloneGO->GetComponentTypeIndexAtIndex(i));
    }
    EXPECT_EQ(11, static_cast<ReferencingComponent*>(cloneGO->GetComponentPtrAtIndex(1))->value);
    // The source is untouched.
    EXPECT_EQ(3, go->GetComponentCount());
    EXPECT_EQ(go, second->GetGameObjectPtr());
}

TEST_F(Instantiate, ReferencesIntoTheCopiedSetPointToClonesSharedAssetsStayShared)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    GameObject* outside = Make("outside");
    ValueAsset* material = Asset<ValueAsset>("material");
    ReferencingComponent* onChild = AddComponent<ReferencingComponent>(*child);
    // The references run both ways: the child's component names the root, and the root's component
    // names the child's component. No copying order could resolve both by having every target
    // ready first, so this needs a mapping that covers the whole set.
    onChild->target = root;
    onChild->direct = root;
    onChild->strong = material;
    ReferencingComponent* onRoot = AddComponent<ReferencingComponent>(*root);
    onRoot->target = onChild;
    // This game object is not below the root, so it is not part of the copied set and the clone
    // must keep pointing to the original.
    onRoot->direct = outside;

    GameObject* cloneRoot = Adopt(CloneObject(*root));
    ASSERT_NE(nullptr, cloneRoot);
    // Stops the test before GetChild(0) is called on a root that has no child.
    ASSERT_EQ(1, T(cloneRoot).GetChildrenCount());
    GameObject* cloneChild = T(cloneRoot).GetChild(0).GetGameObjectPtr();
    ReferencingComponent* cloneOnChild = cloneChild->QueryComponent<ReferencingComponent>();
    ReferencingComponent* cloneOnRoot = cloneRoot->QueryComponent<ReferencingComponent>();
    ASSERT_NE(nullptr, cloneOnChild);
    ASSERT_NE(nullptr, cloneOnRoot);
    EXPECT_EQ(cloneRoot, cloneOnChild->target.Get());
    EXPECT_EQ(cloneRoot, cloneOnChild->direct);
    // The asset is referenced, not contained, so both components share the one object.
    EXPECT_EQ(material, cloneOnChild->strong.Get());
    EXPECT_EQ(cloneOnChild, cloneOnRoot->target.Get());
    EXPECT_EQ(outside, cloneOnRoot->direct);
    // The sources keep their own.
    EXPECT_EQ(root, onChild->target.Get());
    EXPECT_EQ(onChild, onRoot->target.Get());
}

TEST_F(Instantiate, AnAssetIsCopiedAlone)
{
    ValueAsset* asset = Asset<ValueAsset>("Texture");
    asset->value = 4;
    asset->list = {5, 6};
    Object* clone = CloneObject(*asset);
    ASSERT_NE(nullptr, clone);
    // Registered by ID, because Adopt would treat this asset as a component.
    m_Assets.push_back(clone->GetInstanceID());
    ASSERT_TRUE(clone->Is<ValueAsset>());
    EXPECT_NE(asset, clone);
    EXPECT_STREQ("Texture(Clone)", clone->GetName());
    EXPECT_EQ(4.0f, static_cast<ValueAsset*>(clone)->value);
    EXPECT_EQ((std::vector<int>{5, 6}), static_cast<ValueAsset*>(clone)->list);
    EXPECT_STREQ("Texture", asset->GetName());

    // A component without a game object too; it has no name to change.
    ReferencingComponent* loose = CreateTestObject<ReferencingComponent>();
    m_Assets.push_back(loose->GetInstanceID());
    loose->value = 3;
    loose->target = asset;
    Object* looseClone = CloneObject(*loose);
    ASSERT_NE(nullptr, looseClone);
    m_Assets.push_back(looseClone->GetInstanceID());
    // With no game object around it, the component is copied alone, and its reference to the asset
    // still names the original.
    EXPECT_EQ(nullptr, static_cast<ReferencingComponent*>(looseClone)->GetGameObjectPtr());
    EXPECT_EQ(3, static_cast<ReferencingComponent*>(looseClone)->value);
    EXPECT_EQ(asset, static_cast<ReferencingComponent*>(looseClone)->target.Get());
    // Exactly one awake, with mode 4, the same mode that clones of hierarchies get.
    EXPECT_EQ(std::vector<int>{4}, static_cast<ReferencingComponent*>(looseClone)->awakeModes);
}

TEST_F(Instantiate, TheCloneCarriesTheWholeSubtree)
{
    GameObject* root = Make("root");
    GameObject* a = Make("a", &T(root));
    Make("a1", &T(a));
    Make("a2", &T(a));
    GameObject* b = Make("b", &T(root));
    Make("b1", &T(b));
    // Position, rotation and scale all differ from the defaults, with three unequal scale factors,
    // so a dropped or swapped value shows.
    T(b).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 3, 4));
    b->SetLayer(7);
    b->SetTag(3);
    GameObject* inactive = Make("inactive", &T(root));
    // Switched off on the object itself while its parents stay active, so the clone can be
    // inactive only if the object's own flag was copied.
    inactive->SetActive(false);

    GameObject* clone = Adopt(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    // The suffix goes to the root alone; the descendants keep their names, and siblings keep their
    // order.
    EXPECT_EQ((std::vector<std::string>{"root(Clone)", "a", "a1", "a2", "b", "b1", "inactive"}), Names(T(clone)));
    EXPECT_TRUE(HierarchyMatchesTree(T(clone)));
    // A clone without a parent gets a hierarchy of its own instead of joining that of its source.
    EXPECT_NE(T(root).GetHierarchy(), T(clone).GetHierarchy());
    EXPECT_EQ(nullptr, T(clone).GetParent());
    Transform& cloneB = T(clone).GetChild(1);
    // Compared exactly, without a tolerance: local values are expected to be carried over
    // unchanged, not recomputed from world space.
    EXPECT_EQ(Vector3f(1, 2, 3), cloneB.GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 3, 4), cloneB.GetLocalScale());
    EXPECT_EQ(7u, cloneB.GetGameObject().GetLayer());
    EXPECT_EQ(3, cloneB.GetGameObject().GetTag());
    EXPECT_TRUE(cloneB.GetGameObject().IsActiveInHierarchy());
    EXPECT_FALSE(T(clone).GetChild(2).GetGameObject().IsActiveInHierarchy());
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
}

// [SECTION] Names
TEST_F(Instantiate, EachCloneAddsCloneToTheName)
{
    GameObject* enemy = Make("Enemy");
    GameObject* first = Adopt(CloneObject(*enemy));
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Enemy(Clone)", first->GetName());
    // Cloning a clone appends the suffix again; an existing one is neither detected nor replaced.
    GameObject* second = Adopt(CloneObject(*first));
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("Enemy(Clone)(Clone)", second->GetName());
    EXPECT_STREQ("Enemy", enemy->GetName());
    // Through a component the game object is renamed.
    GameObject* third = Adopt(CloneObjectAt(T(enemy), Vector3f(0, 0, 0), Quaternionf::identity));
    ASSERT_NE(nullptr, third);
    EXPECT_STREQ("Enemy(Clone)", third->GetName());
}

// [SECTION] Placement
TEST_F(Instantiate, UnderAParentTheFlagChoosesWorldOrLocalPose)
{
    // The holder moves, turns and scales the source, so its world pose differs from its local one:
    // local (1, 2, 3) is doubled to (2, 4, 6), turned about z to (-3.28, 3.04, 6) and shifted to
    // (1.72, 2.04, 8). Without that difference the two flag values could not be told apart.
    GameObject* holder = Make("holder");
    T(holder).SetLocalPositionRotationAndScale(Vector3f(5, -1, 2), Quaternionf(0, 0, 0.6f, 0.8f), Vector3f(2, 2, 2));
    GameObject* source = Make("source", &T(holder));
    T(source).SetLocalPositionRotationAndScale(Vector3f(1, 2, 3), Quaternionf(0.6f, 0, 0, 0.8f), Vector3f(1, 3, 1));
    GameObject* parent = Make("parent");
    // Both the holder and this parent scale uniformly. With unequal factors and a rotation between
    // them, the clone might have no local scale that reproduces the source's world scale.
    T(parent).SetLocalPositionRotationAndScale(Vector3f(-4, 0, 9), Quaternionf(0, 0.8f, 0, 0.6f), Vector3f(0.5f, 0.5f, 0.5f));

    GameObject* world = Adopt(CloneObjectWithParent(*source, T(parent), true));
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(&T(parent), T(world).GetParent());
    EXPECT_TRUE(Near(T(source).GetPosition(), T(world).GetPosition()));
    EXPECT_TRUE(SameRotation(T(source).GetRotation(), T(world).GetRotation()));
    // The source's world scale is (2, 6, 2), so under a parent of 0.5 the clone needs the local
    // scale (4, 12, 4).
    EXPECT_TRUE(Near(T(source).GetLossyScale(), T(world).GetLossyScale()));

    // With false the local values are kept as they are, and the clone's place in the world follows
    // from the new parent.
    GameObject* local = Adopt(CloneObjectWithParent(*source, T(parent), false));
    ASSERT_NE(nullptr, local);
    EXPECT_EQ(Vector3f(1, 2, 3), T(local).GetLocalPosition());
    EXPECT_TRUE(SameRotation(Quaternionf(0.6f, 0, 0, 0.8f), T(local).GetLocalRotation()));
    EXPECT_EQ(Vector3f(1, 3, 1), T(local).GetLocalScale());

    // Clones are appended after existing children, so sibling order is the order of creation.
    ASSERT_EQ(2, T(parent).GetChildrenCount());
    EXPECT_EQ(&T(world), &T(parent).GetChild(0));
    EXPECT_EQ(&T(local), &T(parent).GetChild(1));
    EXPECT_TRUE(HierarchyMatchesTree(T(parent)));
    // The source's own tree must also be intact, since cloning read from it while building in
    // another.
    EXPECT_TRUE(HierarchyMatchesTree(T(holder)));
}

TEST_F(Instantiate, AtAPositionTheCloneIsPlacedAfterItsAwake)
{
    GameObject* source = Make("source");
    T(source).SetLocalScale(Vector3f(2, 2, 2));
    GameObject* parent = Make("parent");
    T(parent).SetLocalPositionRotationAndScale(Vector3f(10, 0, 0), Quaternionf(0, 0, 0.6f, 0.8f), Vector3f(1, 1, 1));
    const Quaternionf rotation(0, 0.6f, 0, 0.8f);

    // Position and rotation come from the arguments, while the scale still comes from the source.
    GameObject* free = Adopt(CloneObjectAt(*source, Vector3f(1, 2, 3), rotation));
    ASSERT_NE(nullptr, free);
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), T(free).GetPosition()));
    EXPECT_TRUE(SameRotation(rotation, T(free).GetRotation()));
    EXPECT_EQ(Vector3f(2, 2, 2), T(free).GetLocalScale());

    // The arguments are in world space even under a parent. With the parent at (10, 0, 0) and
    // turned about z, world (1, 2, 3) corresponds to local (-0.6, 9.2, 3); taking the arguments as
    // local would fail the checks below.
    GameObject* under = Adopt(CloneObjectAtWithParent(*source, T(parent), Vector3f(1, 2, 3), rotation));
    ASSERT_NE(nullptr, under);
    EXPECT_EQ(&T(parent), T(under).GetParent());
    EXPECT_TRUE(Near(Vector3f(1, 2, 3), T(under).GetPosition()));
    EXPECT_TRUE(SameRotation(rotation, T(under).GetRotation()));
}

TEST_F(Instantiate, AParentInTheSourcesOwnTreeGrowsItsHierarchy)
{
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    Make("leaf", &T(child));
    // Kept as a number, and the hierarchy is fetched anew for each later check, because growing
    // may replace the hierarchy object.
    const uint32_t capacity = T(root).GetHierarchy()->capacity;

    // Under its own child: the subtree as it was, and the tree grown around it.
    GameObject* clone = Adopt(CloneObjectWithParent(*root, T(child), false));
    ASSERT_NE(nullptr, clone);
    EXPECT_GT(T(root).GetHierarchy()->capacity, capacity);
    // The clone becomes part of the source's hierarchy, so room for three more transforms had to
    // be made in the structure the copy was read from.
    EXPECT_EQ(T(root).GetHierarchy(), T(clone).GetHierarchy());
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
    // The clone holds just the three objects that existed before the call. The new root(Clone)
    // follows leaf as the second child of child and does not contain a further copy of itself.
    EXPECT_EQ((std::vector<std::string>{"root", "child", "leaf", "root(Clone)", "child", "leaf"}), Names(T(root)));

    // Under the root, beside the source.
    GameObject* sibling = Adopt(CloneObjectWithParent(*child, T(root), true));
    ASSERT_NE(nullptr, sibling);
    EXPECT_TRUE(HierarchyMatchesTree(T(root)));
    EXPECT_EQ(2, T(root).GetChildrenCount());
    EXPECT_EQ(&T(sibling), &T(root).GetChild(1));
    // The copied child now includes the earlier clone: child, leaf, root(Clone), child and leaf
    // make five.
    EXPECT_EQ(5u, Names(T(sibling)).size());
}

TEST_F(Instantiate, ARectTransformKeepsItsWorldPlaceAndSize)
{
    // Builds a game object with a rect transform. It stays inactive until the plain transform has
    // been replaced and the parent set, so activation meets the final arrangement.
    auto makeRect = [&](const char* name, Transform* parent) {
        GameObject* go = MakeInactive(name);
        UI::RectTransform* rect = CreateTestObject<UI::RectTransform>();
        rect->Reset();
        go->ReplaceTransform(*rect);
        if (parent != nullptr)
            rect->SetParent(parent, false);
        go->Activate();
        return rect;
    };
    UI::RectTransform* canvas = makeRect("canvas", nullptr);
    canvas->SetSizeDelta(Vector2f(400, 300));
    UI::RectTransform* panel = makeRect("panel", canvas);
    // Anchors at 0 and 1 stretch the panel over its parent, and the size delta is added to the
    // parent's size: 400 - 40 by 300 - 20 gives 360 by 280.
    panel->SetAnchorMin(Vector2f(0, 0));
    panel->SetAnchorMax(Vector2f(1, 1));
    panel->SetSizeDelta(Vector2f(-40, -20));
    panel->SetAnchoredPosition(Vector2f(5, 6));
    UI::RectTransform* other = makeRect("other", nullptr);
    other->SetSizeDelta(Vector2f(50, 50));
    // Placed away from the origin, so keeping the world position also requires a change to the
    // clone's own position.
    other->SetLocalPosition(Vector3f(30, 0, 0));

    Object* clone = CloneObjectWithParent(panel->GetGameObject(), *other, true);
    GameObject* cloneGO = Adopt(clone);
    ASSERT_NE(nullptr, cloneGO);
    UI::RectTransform* cloneRect = static_cast<UI::RectTransform*>(cloneGO->QueryTransform());
    // Checks the exact type: a clone that received a plain transform must stop the test before
    // rect methods are called on it.
    ASSERT_EQ(::TypeOf<UI::RectTransform>(), cloneRect->GetTypeRecord());
    Vector3f sourcePlace, clonePlace;
    Vector2f sourceSize, cloneSize;
    panel->GetWorldPositionAndSize(sourcePlace, sourceSize);
    cloneRect->GetWorldPositionAndSize(clonePlace, cloneSize);
    EXPECT_TRUE(Near(sourcePlace, clonePlace));
    // A wider margin than for positions, since the sizes are in the hundreds and are recomputed
    // from the new parent.
    EXPECT_NEAR(sourceSize.x, cloneSize.x, 1e-3f);
    EXPECT_NEAR(sourceSize.y, cloneSize.y, 1e-3f);
    // The layout values themselves were copied, then adjusted to the new parent.
    EXPECT_EQ(panel->GetAnchorMax(), cloneRect->GetAnchorMax());
    // Under a 50 by 50 parent with the same stretched anchors, a size of 360 by 280 needs a size
    // delta of (310, 230) instead of (-40, -20).
    EXPECT_NE(panel->GetSizeDelta(), cloneRect->GetSizeDelta());
}

// [SECTION] Messages and awakes
TEST_F(Instantiate, TheParentHearsOfEachCloneMadeUnderIt)
{
    GameObject* parent = Make("parent", nullptr, true);
    GameObject* source = Make("source", nullptr, true);
    // The third argument of Make adds a recording component, which sits at index 1, behind the
    // transform.
    const InstanceID parentRecorder = IDOf(parent->GetComponentPtrAtIndex(1));
    // Cleared once both objects are built, so that events from the setup do not count.
    journal.events.clear();

    Adopt(CloneObject(*source));
    Adopt(CloneObjectAt(*source, Vector3f(1, 1, 1), Quaternionf::identity));
    // Clones made without a parent notify nobody, whether or not a position was given.
    EXPECT_TRUE(journal.Of(Event::kChildrenChanged).empty());

    Adopt(CloneObjectWithParent(*source, T(parent), false));
    Adopt(CloneObjectAtWithParent(*source, T(parent), Vector3f(0, 1, 0), Quaternionf::identity));
    const std::vector<InstanceID> told = journal.ComponentsOf(Event::kChildrenChanged);
    // One message for each of the two clones, to the parent's recorder alone. The source and its
    // clones carry recorders too, and none of them may appear in the list.
    EXPECT_EQ((std::vector<InstanceID>{parentRecorder, parentRecorder}), told);
}

TEST_F(Instantiate, ClonesAreWokenFromCodeAfterTheCopy)
{
    FakeSceneManager scenes;
    GameObject* root = Make("root");
    GameObject* child = Make("child", &T(root));
    ReferencingComponent* onRoot = AddComponent<ReferencingComponent>(*root);
    ReferencingComponent* onChild = AddComponent<ReferencingComponent>(*child);
    // Different values let the log below tell the two clones apart.
    onRoot->value = 1;
    onChild->value = 2;
    // Adding the source components may already have logged awakes; the comparison below is with
    // the whole log, so it has to start empty.
    ReferencingComponent::AwakeLog().clear();

    GameObject* clone = Adopt(CloneObject(*root));
    ASSERT_NE(nullptr, clone);
    ReferencingComponent* cloneOnRoot = clone->QueryComponent<ReferencingComponent>();
    ReferencingComponent* cloneOnChild = T(clone).GetChild(0).GetGameObject().QueryComponent<ReferencingComponent>();
    // Each once with mode 4, after the copy, in table order: the child's component was made
    // later, so its source ID is lower and it comes first.
    const std::vector<ReferencingComponent::Awake> expected = {{IDOf(cloneOnChild), 4, 2}, {IDOf(cloneOnRoot), 4, 1}};
    // The last number in each entry is the component's value as its awake saw it. Finding 2 and 1
    // there shows that the fields had been copied before the awake ran.
    EXPECT_EQ(expected, ReferencingComponent::AwakeLog());
    // The clone's root joined the current scene at its awake; its child did not.
    const std::vector<Transform*> roots = scenes.current.Roots();
    // Counted, not just searched for, so that a root joining the scene twice fails as well.
    EXPECT_EQ(1, std::count(roots.begin(), roots.end(), &T(clone)));
    EXPECT_EQ(0, std::count(roots.begin(), roots.end(), &T(clone).GetChild(0)));
}

}  // namespace instantiate_tests
