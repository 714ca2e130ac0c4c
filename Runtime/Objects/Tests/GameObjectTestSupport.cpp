/*
 * Gives the game object tests components that leave a trace, scenes without a scene manager, and
 * objects that clean up after themselves. Messages and lifecycle calls reaching a
 * RecordingComponent end up in one shared journal, in the order they happen, and may then call a
 * hook set by the test. FakeSceneManager puts its own functions behind the scene root hooks for as
 * long as it lives. The fixture remembers what its Make functions create and destroys it tree by
 * tree. HierarchyMatchesTree compares the slots of a transform hierarchy with the parent and child
 * links.
 */
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"

using gameobjecttest::Event;

// The row hands over InitializeClass, which registers the message callbacks. SilentComponent has a
// row without hooks and so leaves no entries in the journal.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(RecordingComponent, "", 901300, 2, false, &RecordingComponent::InitializeClass, nullptr,
                               nullptr);
MORVA_ADD_CLASS_ROW(SilentComponent, "", 901301, 2, false);

namespace gameobjecttest
{
    // One journal for the whole process, created at the first call. It outlives each test, so the
    // fixture clears it before and after.
    Journal& GetJournal()
    {
        static Journal journal;
        return journal;
    }
}

namespace
{
    // Adds the entry first and calls the hook second, so a hook finds its own event already in the
    // journal. The cast needs a receiver that is a component; this holds because the callbacks are
    // registered for RecordingComponent.
    void Record(Object* receiver, Event::Kind kind, int value)
    {
        gameobjecttest::Journal& journal = gameobjecttest::GetJournal();
        // Keeps the ID and not the pointer, so entries can still be compared after the receiver is
        // gone.
        const Event e{kind, receiver->GetInstanceID(), value};
        journal.events.push_back(e);
        if (kind != Event::kAwake && kind != Event::kDeactivate && journal.onMessage)
            journal.onMessage(*static_cast<Morva::Component*>(receiver), e);
    }

    void OnTransformChanged(Object* receiver, int, MessageData& data)
    {
        Record(receiver, Event::kTransformChanged, data.GetData<int>());
    }
    // The value is the ID of the removed component, which must still exist while the message is
    // sent.
    void OnDidRemoveComponent(Object* receiver, int, MessageData& data)
    {
        Record(receiver, Event::kDidRemoveComponent, data.GetData<Morva::Component*>()->GetInstanceID());
    }
    void OnBeforeParentChanged(Object* receiver, int, MessageData&) { Record(receiver, Event::kBeforeParentChanged, 0); }
    void OnParentChanged(Object* receiver, int, MessageData&) { Record(receiver, Event::kParentChanged, 0); }
    void OnChildrenChanged(Object* receiver, int, MessageData&) { Record(receiver, Event::kChildrenChanged, 0); }
    void OnLayersChanged(Object* receiver, int, MessageData&) { Record(receiver, Event::kLayersChanged, 0); }
}

// The type in each registration must match what the callback takes out of the message data: an int
// for the transform change, a component for the removal, and nullptr where the callback ignores
// the data.
void RecordingComponent::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    const TypeRecord& type = *::TypeOf<RecordingComponent>();
    handler.RegisterMessageCallback(type, EngineMessages::OnTransformChanged, &OnTransformChanged, ::TypeOf<int>());
    handler.RegisterMessageCallback(type, EngineMessages::OnDidRemoveComponent, &OnDidRemoveComponent,
                                    ::TypeOf<Morva::Component>());
    handler.RegisterMessageCallback(type, EngineMessages::OnBeforeTransformParentChanged, &OnBeforeParentChanged, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnTransformParentChanged, &OnParentChanged, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnTransformChildrenChanged, &OnChildrenChanged, nullptr);
    handler.RegisterMessageCallback(type, EngineMessages::OnLayersChanged, &OnLayersChanged, nullptr);
}

// The base class goes first, so onAwake runs on a component that has finished its own awake. The
// value of the entry is the mode.
void RecordingComponent::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    gameobjecttest::Journal& journal = gameobjecttest::GetJournal();
    journal.events.push_back(Event{Event::kAwake, GetInstanceID(), mode});
    if (journal.onAwake)
        journal.onAwake(*this, mode);
}

// The value is the operation, and onDeactivate runs after the entry is made, as with onAwake.
void RecordingComponent::Deactivate(DeactivateOperation operation)
{
    gameobjecttest::Journal& journal = gameobjecttest::GetJournal();
    journal.events.push_back(Event{Event::kDeactivate, GetInstanceID(), operation});
    if (journal.onDeactivate)
        journal.onDeactivate(*this, operation);
}

void RecordingComponent::GameObjectWillBeDestroyed()
{
    gameobjecttest::GetJournal().events.push_back(Event{Event::kWillBeDestroyed, GetInstanceID(), 0});
}

// [SECTION] Fake scene
std::vector<Transform*> FakeScene::Roots()
{
    // A copy of the list, so a caller can unlink roots while going through the result.
    std::vector<Transform*> out;
    for (TransformSceneRootNode* node = roots.front(); node != nullptr; node = roots.next(*node))
        out.push_back(node->GetOwner());
    return out;
}

namespace
{
    // The hooks below are plain function pointers and capture nothing, so they reach the manager
    // through this variable. That allows one manager at a time.
    FakeSceneManager* s_FakeScenes = nullptr;

    // The fake scene travels through the transform code as a mere handle. It has to come back
    // through FromScene before its content is used.
    MorvaScene* AsScene(FakeScene& scene) { return reinterpret_cast<MorvaScene*>(&scene); }
    FakeScene& FromScene(MorvaScene& scene) { return reinterpret_cast<FakeScene&>(scene); }

    // In this order: the scene being loaded, or null when no load is under way; the current scene;
    // adding a root; removing a root.
    const TransformSceneRootHooks kFakeHooks = {
        []() -> MorvaScene* { return s_FakeScenes->loadingActive ? AsScene(s_FakeScenes->loading) : nullptr; },
        []() -> MorvaScene* { return AsScene(s_FakeScenes->current); },
        [](MorvaScene& scene, Transform& root) {
            // Being in the list and knowing the scene belong together; the removal below undoes
            // both.
            FromScene(scene).roots.push_back(root.GetSceneRootNode());
            root.SetSceneOfRoot(&scene);
        },
        [](Transform& root) {
            root.GetSceneRootNode().RemoveFromList();
            root.SetSceneOfRoot(nullptr);
        },
    };
}

FakeSceneManager::FakeSceneManager()
{
    // Set before the hooks are installed, because they use it without a check.
    s_FakeScenes = this;
    SetTransformSceneRootHooks(&kFakeHooks);
}

FakeSceneManager::~FakeSceneManager()
{
    // Roots that are still listed must let go of both scenes before these end, or their nodes and
    // scene pointers would refer to dead lists.
    for (FakeScene* scene : {&current, &loading})
        for (Transform* root : scene->Roots())
        {
            root->GetSceneRootNode().RemoveFromList();
            root->SetSceneOfRoot(nullptr);
        }
    // The reverse of the constructor: the hooks go first, and only then the pointer they depend
    // on.
    SetTransformSceneRootHooks(nullptr);
    s_FakeScenes = nullptr;
}

// [SECTION] Fixture
void GameObjectFixture::SetUp()
{
    journal.Clear();
}

void GameObjectFixture::TearDown()
{
    journal.Clear();
    // DestroyHierarchy takes each game object it deletes out of m_Live, which is what ends this
    // loop.
    while (!m_Live.empty())
    {
        GameObject* go = *m_Live.begin();
        Transform* t = go->QueryTransform();
        // Climbs to the topmost game object so that a tree is destroyed as a whole. If the first
        // entry is a child, starting there would split the tree into several steps.
        while (t != nullptr && t->GetParent() != nullptr && t->GetParent()->GetGameObjectPtr() != nullptr)
        {
            go = t->GetParent()->GetGameObjectPtr();
            t = t->GetParent();
        }
        DestroyHierarchy(*go);
    }
}

GameObject* GameObjectFixture::MakeInactive(const char* name, Transform* parent, bool recorder)
{
    GameObject* go = CreateTestObject<GameObject>();
    go->Reset();
    go->SetName(name);
    Transform* transform = CreateTestObject<Transform>();
    transform->Reset();
    // Put in before other components are added, because the transform has to be at index 0.
    go->InsertTransformFirst(*transform);
    if (recorder)
        AddComponent<RecordingComponent>(*go);
    if (parent != nullptr)
        transform->SetParent(parent, true);
    m_Live.insert(go);
    return go;
}

GameObject* GameObjectFixture::Make(const char* name, Transform* parent, bool recorder)
{
    GameObject* go = MakeInactive(name, parent, recorder);
    // Comes last, when the components and the parent are already in place.
    go->Activate();
    return go;
}

// Works in separate passes: collect the subtree, detach its root, mark everything, then delete.
// The tree can only be walked while it is whole, so collecting must come first.
void GameObjectFixture::DestroyHierarchy(GameObject& root)
{
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> pending = {&root};
    while (!pending.empty())
    {
        GameObject* go = pending.back();
        pending.pop_back();
        subtree.push_back(go);
        // A child without a game object is passed over, together with everything below it.
        if (Transform* t = go->QueryTransform())
            for (int i = 0; i < t->GetChildrenCount(); ++i)
                if (GameObject* child = t->GetChild(i).GetGameObjectPtr())
                    pending.push_back(child);
    }
    // Only the root has a parent outside the subtree, so this is the one link to cut for what
    // stays behind.
    if (Transform* t = root.QueryTransform())
        t->RemoveFromParentForDestruction();
    // All are marked before the first is deleted, so whatever runs during the deletion finds the
    // entire subtree marked.
    for (GameObject* go : subtree)
        go->MarkBeingDestroyed();
    for (GameObject* go : subtree)
    {
        // Goes from the end, so the transform at index 0 is the last to leave. The pointer is read
        // first because removing the entry does not delete the component.
        while (go->GetComponentCount() > 0)
        {
            Morva::Component* component = go->GetComponentPtrAtIndex(go->GetComponentCount() - 1);
            go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
            // An entry can be null when its component did not load.
            if (component != nullptr)
                DeleteObjectInternal(component);
        }
        m_Live.erase(go);
        DeleteObjectInternal(go);
    }
}

// Can be called by every test that needs jobs: only a call that finds no queue starts the system.
void EnsureJobSystemForTests()
{
    if (GetJobQueue() == nullptr)
        InitializeJobSystem();
}

::testing::AssertionResult HierarchyMatchesTree(Transform& root)
{
    // Derives the expected order and sizes from the parent and child links, then walks the used
    // chain and the free chain against them. The first difference ends the check with a message.
    TransformHierarchy* h = root.GetHierarchy();
    if (h == nullptr)
        return ::testing::AssertionFailure() << "no hierarchy";
    if (root.GetHierarchyIndex() != 0)
        return ::testing::AssertionFailure() << "the root is in slot " << root.GetHierarchyIndex();
    // Depth-first order with subtree sizes.
    std::vector<Transform*> order;
    std::vector<uint32_t> sizes;
    // Takes its place in order before its children and fills in the size after them. A root with
    // children A and B, where A has one child, gives root, A, A's child, B and the sizes 4, 2, 1,
    // 1.
    std::function<uint32_t(Transform*)> visit = [&](Transform* t) -> uint32_t {
        const size_t at = order.size();
        order.push_back(t);
        sizes.push_back(0);
        uint32_t size = 1;
        for (int i = 0; i < t->GetChildrenCount(); ++i)
        {
            // A wrong parent link leaves the size at 0. Deep counts include the node itself, so
            // this can match none of them and the comparison below fails.
            if (t->GetChild(i).GetParent() != t)
                return 0;
            size += visit(&t->GetChild(i));
        }
        sizes[at] = size;
        return size;
    };
    visit(&root);
    if (h->deepChildCount[0] != order.size())
        return ::testing::AssertionFailure() << "deep count of slot 0 is " << h->deepChildCount[0] << ", the tree has " << order.size();
    // One flag per slot, shared by both chains, so it finds a loop within a chain as well as a
    // slot that is in both.
    std::vector<bool> seen(h->capacity, false);
    int32_t slot = 0;
    int32_t previous = -1;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Checked before the slot is used as an index; a chain that ends too early arrives here as
        // -1.
        if (slot < 0 || (uint32_t)slot >= h->capacity || seen[slot])
            return ::testing::AssertionFailure() << "the used chain breaks at node " << i;
        seen[slot] = true;
        Transform* t = order[i];
        if (h->transforms[slot] != t)
            return ::testing::AssertionFailure() << "node " << i << " (" << t->GetName() << ") is not at chain position " << i;
        if (t->GetHierarchy() != h || t->GetHierarchyIndex() != slot)
            return ::testing::AssertionFailure() << t->GetName() << " does not know its slot";
        if (h->prevIndices[slot] != previous)
            return ::testing::AssertionFailure() << "previous link of " << t->GetName();
        if (h->deepChildCount[slot] != sizes[i])
            return ::testing::AssertionFailure() << "deep count of " << t->GetName() << " is " << h->deepChildCount[slot]
                                                 << ", expected " << sizes[i];
        // The root of the hierarchy has -1 as its parent slot, whatever its own parent link says.
        const int32_t expectedParent = t->GetParent() != nullptr && t != &root ? t->GetParent()->GetHierarchyIndex() : -1;
        if (h->parentIndices[slot] != expectedParent)
            return ::testing::AssertionFailure() << "parent slot of " << t->GetName();
        previous = slot;
        slot = h->nextIndices[slot];
    }
    if (slot != -1)
        return ::testing::AssertionFailure() << "the used chain does not end after the last node";
    size_t freeCount = 0;
    previous = -1;
    for (int32_t f = h->firstFree; f != -1; f = h->nextIndices[f])
    {
        // The conversion to unsigned also turns down negative values other than the end mark -1,
        // as they become larger than the capacity.
        if ((uint32_t)f >= h->capacity || seen[f])
            return ::testing::AssertionFailure() << "the free chain meets slot " << f << " twice or a used one";
        if (h->prevIndices[f] != previous)
            return ::testing::AssertionFailure() << "previous link of free slot " << f;
        seen[f] = true;
        previous = f;
        ++freeCount;
    }
    // No slot may be lost: with a capacity of 8 and 3 nodes, the free chain must have 5.
    if (freeCount + order.size() != h->capacity)
        return ::testing::AssertionFailure() << freeCount << " free and " << order.size() << " used of " << h->capacity << " slots";
    return ::testing::AssertionSuccess();
}
