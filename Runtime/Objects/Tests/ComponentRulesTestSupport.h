#pragma once
// Test support for the component, destruction and query rules:
//   - stand-ins: classes without a factory (Camera, BoxCollider, ManagedBehaviour, ...)
//     are made as a bare component or behaviour carrying their type record; a behaviour
//     stand-in runs the callbacks of StandInScripts like a script would;
//   - FakeScripting: a small script world (classes, scripts, behaviours, strings) behind
//     the scripting hooks, installed while alive;
//   - ObjectRulesFixture: game objects by name with a transform, torn down afterwards,
//     stand-ins and a log capture installed per test.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"

// [SECTION] Stand-ins
// What the behaviour stand-ins run, in place of scripts: on deactivation (OnDisable) and when
// their game object or they themselves are about to be destroyed (OnDestroy).
struct StandInScripts
{
    std::function<void(Morva::Component&, DeactivateOperation)> onDeactivate;
    std::function<void(Morva::Component&)> onDestroy;
    // Instance IDs of the ManagedBehaviour stand-ins whose destruction has begun.
    std::set<InstanceID> destroyStarted;

    void Clear()
    {
        onDeactivate = nullptr;
        onDestroy = nullptr;
        destroyStarted.clear();
    }
};
StandInScripts& GetStandInScripts();

class StandInComponent : public Morva::Component
{
public:
    StandInComponent(const TypeRecord& type, MemLabelIdentifier label) : Component(label, kCreateObjectDefault), m_Type(&type) {}
    const TypeRecord* GetTypeRecord() const override { return m_Type; }

protected:
    ~StandInComponent() override {}

private:
    const TypeRecord* m_Type;
};

class StandInBehaviour : public Behaviour
{
public:
    StandInBehaviour(const TypeRecord& type, MemLabelIdentifier label) : Behaviour(label, kCreateObjectDefault), m_Type(&type) {}
    const TypeRecord* GetTypeRecord() const override { return m_Type; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    void Deactivate(DeactivateOperation operation) override;
    void GameObjectWillBeDestroyed() override;

protected:
    ~StandInBehaviour() override {}

private:
    const TypeRecord* m_Type;
};

// A plain object carrying another class's type record (asset bundles).
class StandInObject : public NamedObject
{
public:
    StandInObject(const TypeRecord& type, MemLabelIdentifier label) : NamedObject(label, kCreateObjectDefault), m_Type(&type) {}
    const TypeRecord* GetTypeRecord() const override { return m_Type; }

protected:
    ~StandInObject() override {}

private:
    const TypeRecord* m_Type;
};

// The maker installed with SetComponentStandInMaker: a behaviour stand-in for classes
// derived from Behaviour, a component stand-in otherwise; registered under a new ID.
Morva::Component* MakeComponentStandIn(const TypeRecord& type);
Object* MakeObjectStandIn(const TypeRecord& type);
// The registered type record of an engine class by name (fails the test when missing).
const TypeRecord* TypeNamed(const char* name);

// Records its awakes ('a', the mode) and every "OnDidAddComponent" it receives ('m', the
// added component's instance ID). Class ID 916200.
class AddWatcher : public Morva::Component
{
    MORVA_OBJECT_CLASS(AddWatcher, Morva::Component)
public:
    enum { kClassID = 916200 };
    struct Event
    {
        InstanceID receiver;
        char kind;
        int value;
        bool operator==(const Event& other) const
        {
            return receiver == other.receiver && kind == other.kind && value == other.value;
        }
    };
    AddWatcher(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    static std::vector<Event>& Events();
    void AwakeAfterLoad(int mode) override;

protected:
    ~AddWatcher() override {}
};

// Receives "OnApplicationPause": records its game object's name and runs onPause. Class
// ID 916201.
class PauseReceiver : public Morva::Component
{
    MORVA_OBJECT_CLASS(PauseReceiver, Morva::Component)
public:
    enum { kClassID = 916201 };
    PauseReceiver(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    static std::vector<std::string>& Received();
    static std::function<void(PauseReceiver&, bool)>& OnPause();

protected:
    ~PauseReceiver() override {}
};

// [SECTION] A fake script world
struct FakeClass
{
    std::string name;
    std::string nameSpace;
    FakeClass* base = nullptr;
    // The class of this one's hierarchy that allows one instance per game object.
    FakeClass* disallowingMultiple = nullptr;
    std::vector<FakeClass*> requiredClasses;  // null entries allowed
    ScriptingClass* Handle() { return reinterpret_cast<ScriptingClass*>(this); }
};

struct FakeScript
{
    FakeClass* klass = nullptr;
    std::string name;
    int state = kScriptStateReady;
    bool editorScript = false;
};

// The scripting hooks over the fake world while alive (the previous table comes back
// afterwards). Raises throw a ScriptRaise.
class FakeScripting
{
public:
    struct ScriptRaise
    {
        std::string kind;  // "MorvaException" or "NullReferenceException"
        std::string message;
    };

    FakeScripting();
    ~FakeScripting();
    FakeScripting(const FakeScripting&) = delete;
    FakeScripting& operator=(const FakeScripting&) = delete;

    FakeClass* AddClass(const char* nameSpace, const char* name, FakeClass* base = nullptr);
    // A script object (a named engine object) registered for klass.
    Object* AddScript(FakeClass* klass, const char* name, int state = kScriptStateReady, bool editorScript = false);
    // The managed class of a native engine class.
    void MapNative(const TypeRecord* type, FakeClass* klass);
    // A managed string holding text.
    ScriptingString* String(const char* text);

    // What setBehaviourScript bound each behaviour to (by instance ID).
    std::map<InstanceID, FakeClass*> behaviourClass;
    std::map<InstanceID, Object*> behaviourScript;
    // Run inside setBehaviourScript, as a script's initialisation would.
    std::function<void(Object& behaviour)> onSetScript;

    static FakeScripting* Current() { return s_Current; }
    static FakeClass* FromHandle(ScriptingClass* klass) { return reinterpret_cast<FakeClass*>(klass); }
    FakeScript* ScriptOf(Object* script);

    std::deque<FakeClass> classes;
    std::map<Object*, FakeScript> scripts;
    std::map<const TypeRecord*, FakeClass*> natives;
    std::deque<std::string> strings;

private:
    ScriptingHooks m_Saved;
    static inline FakeScripting* s_Current = nullptr;
};

// [SECTION] Fixture
class ObjectRulesFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a Transform, activated, under parent when given.
    GameObject* Make(const char* name, GameObject* parent = nullptr);
    GameObject* MakeInactive(const char* name, GameObject* parent = nullptr);
    // A game object the code under test made, torn down with the others.
    GameObject* Track(GameObject* go)
    {
        if (go != nullptr)
            m_Made.push_back(go->GetInstanceID());
        return go;
    }
    // A component attached without any rule (AddComponentUnchecked).
    Morva::Component* Attach(GameObject& go, const char* className);
    static Transform& T(GameObject* go) { return *go->QueryTransform(); }
    static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }
    // Class names of the game object's components in list order.
    static std::vector<std::string> ClassesOf(const GameObject& go);
    // Every error logged so far, in order.
    std::vector<std::string> Errors() const;

    serializetest::LogCapture log;
    std::vector<InstanceID> m_Made;
    std::vector<Object*> m_Objects;  // plain objects to delete when still alive (by ID)
    std::vector<InstanceID> m_ObjectIDs;
};
