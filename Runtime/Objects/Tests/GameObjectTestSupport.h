#pragma once
// Test support for game objects, components and transforms: component classes that record
// what reaches them (class IDs 901300 to 901302), a journal, a fixture that builds and
// destroys game-object trees the way the engine's creation and destruction do, a log
// capture and a fake scene for root lists.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"

namespace gameobjecttest
{
    // What the recording components saw, in order.
    struct Event
    {
        enum Kind
        {
            kAwake,              // value: the mode
            kDeactivate,         // value: the operation
            kDidRemoveComponent, // value: instance ID of the removed component
            kTransformChanged,   // value: the flags
            kBeforeParentChanged,
            kParentChanged,
            kChildrenChanged,
            kLayersChanged,
            kWillBeDestroyed,
        };
        Kind kind;
        InstanceID component;
        int value;
    };

    struct Journal
    {
        std::vector<Event> events;
        // Run inside a recording component's Deactivate / AwakeAfterLoad / message handlers.
        std::function<void(Morva::Component&, int)> onDeactivate;
        std::function<void(Morva::Component&, int)> onAwake;
        std::function<void(Morva::Component&, const Event&)> onMessage;

        void Clear()
        {
            events.clear();
            onDeactivate = nullptr;
            onAwake = nullptr;
            onMessage = nullptr;
        }
        // The (component, value) pairs of one kind.
        std::vector<std::pair<InstanceID, int>> Of(Event::Kind kind) const
        {
            std::vector<std::pair<InstanceID, int>> out;
            for (const Event& e : events)
                if (e.kind == kind)
                    out.push_back({e.component, e.value});
            return out;
        }
        std::vector<InstanceID> ComponentsOf(Event::Kind kind) const
        {
            std::vector<InstanceID> out;
            for (const Event& e : events)
                if (e.kind == kind)
                    out.push_back(e.component);
            return out;
        }
    };
    Journal& GetJournal();
}

// [SECTION] Test components
// Records awakes, deactivations and the messages of the object model and the transforms.
class RecordingComponent : public Morva::Component
{
    MORVA_OBJECT_CLASS(RecordingComponent, Morva::Component)
public:
    enum { kClassID = 901300 };
    RecordingComponent(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void GameObjectWillBeDestroyed() override;

protected:
    ~RecordingComponent() override {}
};

// Handles no message at all.
class SilentComponent : public Morva::Component
{
    MORVA_OBJECT_CLASS(SilentComponent, Morva::Component)
public:
    enum { kClassID = 901301 };
    SilentComponent(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}

protected:
    ~SilentComponent() override {}
};

// [SECTION] A fake scene: the hooks of the scene manager over a list of roots.
struct FakeScene
{
    List<TransformSceneRootNode> roots;
    std::vector<Transform*> Roots();
};
// Installs the hooks while alive: current scene, optional loading scene.
class FakeSceneManager
{
public:
    FakeSceneManager();
    ~FakeSceneManager();
    FakeScene current;
    FakeScene loading;
    bool loadingActive = false;
};

// [SECTION] Fixture
class GameObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object named name with a Transform first (and a RecordingComponent when asked),
    // activated, under parent (kept world values) when given.
    GameObject* Make(const char* name, Transform* parent = nullptr, bool recorder = false);
    GameObject* MakeInactive(const char* name, Transform* parent = nullptr, bool recorder = false);
    template<class T>
    T* AddComponent(GameObject& go)
    {
        T* component = CreateTestObject<T>();
        go.AppendComponent(*component);
        return component;
    }
    // As the engine destroys a game object: detach the transform from its father, mark
    // the subtree, destroy its components and game objects.
    void DestroyHierarchy(GameObject& root);
    static Transform& T(GameObject* go) { return *go->QueryTransform(); }
    static InstanceID IDOf(Object* o) { return o->GetInstanceID(); }

    template<class T>
    static T* CreateTestObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    gameobjecttest::Journal& journal = gameobjecttest::GetJournal();
    std::set<GameObject*> m_Live;
};

// The job system with its workers, for the collection's jobs; started once per process.
void EnsureJobSystemForTests();

// Every invariant of the hierarchy of root's tree: the used chain from slot 0 is the
// depth-first order of m_Children, deep counts and parent slots are right, every transform
// knows its slot, and the free chain holds exactly the other slots.
::testing::AssertionResult HierarchyMatchesTree(Transform& root);
