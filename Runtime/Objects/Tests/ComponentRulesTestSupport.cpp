#include "Runtime/Objects/Tests/ComponentRulesTestSupport.h"

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"

// A declaration is enough here, as the class only serves as the template argument of Is.
class ManagedBehaviour;

// [SECTION] Stand-ins
StandInScripts& GetStandInScripts()
{
    static StandInScripts scripts;
    return scripts;
}

void StandInBehaviour::Deactivate(DeactivateOperation operation)
{
    // The base runs first, so the callback meets a behaviour that has already been through the
    // engine's own deactivation. Nothing touches this object after the callback.
    Behaviour::Deactivate(operation);
    // Copied: the callback may replace itself, or destroy this behaviour.
    std::function<void(Morva::Component&, DeactivateOperation)> callback = GetStandInScripts().onDeactivate;
    if (callback)
        callback(*this, operation);
}

void StandInBehaviour::GameObjectWillBeDestroyed()
{
    StandInScripts& scripts = GetStandInScripts();
    // Noted before the callback runs, so the isDestroyStarted hook already answers true inside
    // onDestroy. Other behaviours get the callback but no entry.
    if (Is<ManagedBehaviour>())
        scripts.destroyStarted.insert(GetInstanceID());
    std::function<void(Morva::Component&)> callback = scripts.onDestroy;
    if (callback)
        callback(*this);
}

Morva::Component* MakeComponentStandIn(const TypeRecord& type)
{
    Morva::Component* component;
    // The record decides the C++ class as well, because code that casts to Behaviour needs an
    // object that really is one.
    if (type.IsDerivedFrom(::TypeOf<Behaviour>()))
        component = MORVA_NEW(StandInBehaviour, kMemBaseObject)(type, kMemBaseObject);
    else
        component = MORVA_NEW(StandInComponent, kMemBaseObject)(type, kMemBaseObject);
    component->AssignNewInstanceID();
    return component;
}

Object* MakeObjectStandIn(const TypeRecord& type)
{
    Object* object = MORVA_NEW(StandInObject, kMemBaseObject)(type, kMemBaseObject);
    object->AssignNewInstanceID();
    return object;
}

const TypeRecord* TypeNamed(const char* name)
{
    const TypeRecord* type = GetTypeRegistry().FindTypeByName(name);
    // ASSERT_NE works only in functions returning void, so a missing name is recorded as a failure
    // and null still goes to the caller.
    EXPECT_NE(type, nullptr) << name;
    return type;
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(AddWatcher, "", 916200, 2, false, &AddWatcher::InitializeClass, nullptr, nullptr);

namespace
{
    void OnDidAddComponent(Object* receiver, int, MessageData& data)
    {
        // An 'm' event pairs the watcher's ID with that of the added component, read from the
        // message as the pointer type announced at registration.
        AddWatcher::Events().push_back(
            {receiver->GetInstanceID(), 'm', data.GetData<Morva::Component*>()->GetInstanceID()});
    }
}

void AddWatcher::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<AddWatcher>(), EngineMessages::OnDidAddComponent,
                                                &OnDidAddComponent, ::TypeOf<Morva::Component>());
}

std::vector<AddWatcher::Event>& AddWatcher::Events()
{
    // One list shared by all watchers for the life of the process. The fixture does not empty it,
    // so a test that compares the whole list has to clear it first.
    static std::vector<Event> events;
    return events;
}

void AddWatcher::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    Events().push_back({GetInstanceID(), 'a', mode});
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(PauseReceiver, "", 916201, 2, false, &PauseReceiver::InitializeClass, nullptr, nullptr);

void PauseReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(
        *::TypeOf<PauseReceiver>(), EngineMessages::OnApplicationPause,
        [](Object* receiver, int, MessageData& data) {
            PauseReceiver& self = *static_cast<PauseReceiver*>(receiver);
            // Recorded before the callback, so the delivery stays on the list whatever the
            // callback does to the receiver.
            Received().push_back(self.GetName());
            std::function<void(PauseReceiver&, bool)> callback = OnPause();
            if (callback)
                callback(self, data.GetData<bool>());
        },
        ::TypeOf<bool>());
}

std::vector<std::string>& PauseReceiver::Received()
{
    static std::vector<std::string> received;
    return received;
}

std::function<void(PauseReceiver&, bool)>& PauseReceiver::OnPause()
{
    // Starts out empty, in which case the message is only recorded.
    static std::function<void(PauseReceiver&, bool)> callback;
    return callback;
}

// [SECTION] Fake script world
namespace
{
    // Valid only while a FakeScripting is alive, since Current() is null otherwise.
    FakeScripting& World() { return *FakeScripting::Current(); }
    // Class handles are plain FakeClass addresses, so the cast turns a handle back into its class
    // and keeps null as null.
    FakeClass* C(ScriptingClass* klass) { return FakeScripting::FromHandle(klass); }

    // A managed instance of a behaviour: the fake hands out its class's address.
    ScriptingObject* InstanceOf(FakeClass* klass) { return reinterpret_cast<ScriptingObject*>(klass); }
}

FakeScripting::FakeScripting()
{
    ScriptingHooks& hooks = GetScriptingHooks();
    // The whole table is saved before the first entry is replaced, so the destructor can restore
    // it in one assignment. Hooks not set below keep their earlier value.
    m_Saved = hooks;
    s_Current = this;

    hooks.findScriptForClass = [](ScriptingClass* klass) -> Object* {
        for (auto& [object, script] : World().scripts)
            if (script.klass == C(klass))
                return object;
        return nullptr;
    };
    // Matches the bare class name without its namespace. When two classes share a name, the script
    // that comes first in the map's pointer order is returned.
    hooks.findScriptByClassName = [](const char* name) -> Object* {
        for (auto& [object, script] : World().scripts)
            if (script.klass != nullptr && script.klass->name == name)
                return object;
        return nullptr;
    };
    // The text belongs to the FakeScript entry, so the pointer lasts only as long as that entry
    // and its name stay unchanged.
    hooks.scriptGetName = [](Object* script) -> const char* { return World().ScriptOf(script)->name.c_str(); };
    hooks.scriptGetClassName = [](Object* script) -> const char* {
        FakeClass* klass = World().ScriptOf(script)->klass;
        return klass != nullptr ? klass->name.c_str() : "";
    };
    hooks.scriptGetClass = [](Object* script) -> ScriptingClass* {
        FakeClass* klass = World().ScriptOf(script)->klass;
        return klass != nullptr ? klass->Handle() : nullptr;
    };
    hooks.scriptIsEditorScript = [](Object* script) { return World().ScriptOf(script)->editorScript; };
    hooks.scriptGetStateCode = [](Object* script) { return World().ScriptOf(script)->state; };

    hooks.classGetName = [](ScriptingClass* klass) -> const char* { return klass != nullptr ? C(klass)->name.c_str() : ""; };
    hooks.classGetNamespace = [](ScriptingClass* klass) -> const char* {
        return klass != nullptr ? C(klass)->nameSpace.c_str() : "";
    };
    hooks.classIsSubclassOf = [](ScriptingClass* klass, ScriptingClass* base) {
        if (base == nullptr)
            return false;
        // The walk begins at klass itself, so a class counts as its own subclass. With C derived
        // from B and B from A, asking C about A visits C, B, A and answers true; a null klass
        // answers false.
        for (FakeClass* c = C(klass); c != nullptr; c = c->base)
            if (c == C(base))
                return true;
        return false;
    };
    hooks.classForTypeRecord = [](const TypeRecord* type) -> ScriptingClass* {
        auto it = World().natives.find(type);
        return it != World().natives.end() ? it->second->Handle() : nullptr;
    };
    // Undoes InstanceOf: the object's address is its class's address. Two behaviours of one class
    // therefore share the same managed instance.
    hooks.objectGetClass = [](ScriptingObject* object) -> ScriptingClass* {
        return reinterpret_cast<FakeClass*>(object)->Handle();
    };

    hooks.getParentTypeDisallowingMultipleInclusion = [](ScriptingClass* klass) -> ScriptingClass* {
        // The nearest class with an entry decides, so a derived class inherits the answer of its
        // base. What is returned is the class named in that entry, which need not be the one where
        // the search stopped.
        for (FakeClass* c = C(klass); c != nullptr; c = c->base)
            if (c->disallowingMultiple != nullptr)
                return c->disallowingMultiple->Handle();
        return nullptr;
    };
    hooks.getRequiredComponents = [](ScriptingClass* klass, dynamic_array<ScriptingClass*>& out) {
        for (FakeClass* required : C(klass)->requiredClasses)
            out.PushBack(required != nullptr ? required->Handle() : nullptr);
    };

    hooks.setBehaviourScript = [](Object* behaviour, int32_t, Object* script, ScriptingClass* klass) {
        FakeScripting& world = World();
        // The script's class takes precedence; klass counts only when no script is given.
        FakeClass* bound = script != nullptr ? world.ScriptOf(script)->klass : C(klass);
        world.behaviourClass[behaviour->GetInstanceID()] = bound;
        world.behaviourScript[behaviour->GetInstanceID()] = script;
        // Both maps are filled by now, so the callback can already query the binding. It runs from
        // a copy because it may replace onSetScript.
        std::function<void(Object&)> callback = world.onSetScript;
        if (callback)
            callback(*behaviour);
    };
    hooks.isDestroyStarted = [](Object* behaviour) {
        return GetStandInScripts().destroyStarted.count(behaviour->GetInstanceID()) != 0;
    };
    hooks.behaviourGetScriptClass = [](Object* behaviour) -> ScriptingClass* {
        auto it = World().behaviourClass.find(behaviour->GetInstanceID());
        return it != World().behaviourClass.end() ? it->second->Handle() : nullptr;
    };
    hooks.behaviourGetScriptFullClassName = [](Object* behaviour, core::string& out) {
        auto it = World().behaviourClass.find(behaviour->GetInstanceID());
        // A behaviour that was never bound leaves out as the caller passed it.
        if (it == World().behaviourClass.end())
            return;
        // Namespace "Game" and name "Player" give "Game.Player"; an empty namespace gives just
        // "Player", without a dot.
        std::string full = it->second->nameSpace.empty() ? it->second->name : it->second->nameSpace + "." + it->second->name;
        out = full.c_str();
    };
    hooks.behaviourGetInstance = [](Object* behaviour) -> ScriptingObject* {
        auto it = World().behaviourClass.find(behaviour->GetInstanceID());
        return it != World().behaviourClass.end() ? InstanceOf(it->second) : nullptr;
    };

    hooks.stringToCore = [](ScriptingString* string, core::string& out) {
        // The handle is the address of a std::string kept by FakeScripting::String, and null reads
        // as empty text.
        out = string != nullptr ? reinterpret_cast<std::string*>(string)->c_str() : "";
    };
    // Throwing leaves the calling engine code at once, as a managed exception would, and lets a
    // test catch the kind and message.
    hooks.raiseMorvaException = [](const char* message) { throw ScriptRaise{"MorvaException", message}; };
    hooks.raiseNullReferenceException = [](const char* message) { throw ScriptRaise{"NullReferenceException", message}; };
}

FakeScripting::~FakeScripting()
{
    // The old hooks return before the scripts are deleted. With s_Current null, a fake hook called
    // during deletion would have no world to look in.
    GetScriptingHooks() = m_Saved;
    s_Current = nullptr;
    for (auto& [object, script] : scripts)
        DeleteObjectInternal(object);
}

FakeClass* FakeScripting::AddClass(const char* nameSpace, const char* name, FakeClass* base)
{
    // A deque keeps its elements in place when it grows at the end. Handles and base pointers are
    // addresses of these elements, so a vector's reallocation would leave them dangling.
    classes.emplace_back();
    FakeClass& klass = classes.back();
    klass.nameSpace = nameSpace;
    klass.name = name;
    klass.base = base;
    return &klass;
}

Object* FakeScripting::AddScript(FakeClass* klass, const char* name, int state, bool editorScript)
{
    // The object carries the ManagedScript record, while its script data sits in the map under its
    // address. The world owns it and deletes it in the destructor.
    Object* object = MakeObjectStandIn(*TypeNamed("ManagedScript"));
    FakeScript& script = scripts[object];
    script.klass = klass;
    script.name = name;
    script.state = state;
    script.editorScript = editorScript;
    return object;
}

void FakeScripting::MapNative(const TypeRecord* type, FakeClass* klass)
{
    natives[type] = klass;
}

ScriptingString* FakeScripting::String(const char* text)
{
    // Kept in a deque for the same reason as the classes: the returned handle is the string's
    // address.
    strings.emplace_back(text);
    return reinterpret_cast<ScriptingString*>(&strings.back());
}

FakeScript* FakeScripting::ScriptOf(Object* script)
{
    auto it = scripts.find(script);
    EXPECT_NE(it, scripts.end());
    return it != scripts.end() ? &it->second : nullptr;
}

// [SECTION] Fixture
void ObjectRulesFixture::SetUp()
{
    GetStandInScripts().Clear();
    SetComponentStandInMaker(&MakeComponentStandIn);
}

void ObjectRulesFixture::TearDown()
{
    // Cleared before anything is destroyed, so that a test's callbacks do not run during the
    // cleanup.
    GetStandInScripts().Clear();
    // Whatever a test left alive: roots first found from any survivor, then destroyed the
    // way the engine's batch would, without running any rule under test.
    for (InstanceID id : m_Made)
    {
        // IDs are kept instead of pointers because the object may be gone already, destroyed by
        // the test or along with the root of an earlier entry.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        GameObject* root = static_cast<GameObject*>(object);
        // Climbs through all parents, but root only moves to those that have a game object; a bare
        // transform on the way is passed over.
        for (Transform* t = root->QueryTransform(); t != nullptr && t->GetParent() != nullptr; t = t->GetParent())
            if (GameObject* up = t->GetParent()->GetGameObjectPtr())
                root = up;
        std::vector<GameObject*> subtree;
        std::vector<GameObject*> pending = {root};
        // The list is completed before anything is deleted, because the walk reads the transforms.
        // Parents come before their children: a root A with children B and C gives A, C, B.
        while (!pending.empty())
        {
            GameObject* go = pending.back();
            pending.pop_back();
            subtree.push_back(go);
            if (Transform* t = go->QueryTransform())
                for (int i = 0; i < t->GetChildrenCount(); ++i)
                    if (GameObject* child = t->GetChild(i).GetGameObjectPtr())
                        pending.push_back(child);
        }
        // The root can still hang below a transform without a game object, so it is detached
        // before its own transform is deleted.
        if (Transform* t = root->QueryTransform())
            t->RemoveFromParentForDestruction();
        // A pass of its own, so the whole subtree is deactivated and marked before the first
        // object in it is freed.
        for (GameObject* go : subtree)
        {
            go->Deactivate(kDeactivateWillDestroyGameObject);
            if (!go->IsBeingDestroyed())
                go->MarkBeingDestroyed();
        }
        for (GameObject* go : subtree)
        {
            while (go->GetComponentCount() > 0)
            {
                // Taken from the end, so the transform that MakeInactive put first goes last. Each
                // component leaves the list before it is deleted, and the game object never lists
                // a freed one; a null entry is just dropped.
                Morva::Component* component = go->GetComponentPtrAtIndex(go->GetComponentCount() - 1);
                go->RemoveComponentAtIndex(go->GetComponentCount() - 1);
                if (component != nullptr)
                    DeleteObjectInternal(component);
            }
            DeleteObjectInternal(go);
        }
    }
    m_Made.clear();
    // The two lists run in parallel. An object is deleted only if its ID still leads to the same
    // address, so one the test has already destroyed is not freed twice.
    for (size_t i = 0; i < m_ObjectIDs.size(); ++i)
        if (Object::IDToPointer(m_ObjectIDs[i]) == m_Objects[i])
            DeleteObjectInternal(m_Objects[i]);
    m_Objects.clear();
    m_ObjectIDs.clear();
    SetComponentStandInMaker(nullptr);
}

GameObject* ObjectRulesFixture::MakeInactive(const char* name, GameObject* parent)
{
    GameObject* go = static_cast<GameObject*>(
        Object::CreateInstanceOfType(::TypeOf<GameObject>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    go->SetName(name);
    Transform* transform = static_cast<Transform*>(
        Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    // The transform joins its game object before it is parented. A given parent must have a
    // transform too, as that is what the child is attached to.
    go->InsertTransformFirst(*transform);
    if (parent != nullptr)
        transform->SetParent(parent->QueryTransform(), true);
    // Children are noted as well as roots; TearDown finds their IDs empty once the root's subtree
    // is gone.
    m_Made.push_back(go->GetInstanceID());
    return go;
}

GameObject* ObjectRulesFixture::Make(const char* name, GameObject* parent)
{
    GameObject* go = MakeInactive(name, parent);
    // Activated only after parenting, so activation takes place at the object's final position in
    // the hierarchy.
    go->Activate();
    return go;
}

Morva::Component* ObjectRulesFixture::Attach(GameObject& go, const char* className)
{
    Morva::Component* component = AddComponentUnchecked(go, TypeNamed(className));
    EXPECT_NE(component, nullptr) << className;
    return component;
}

std::vector<std::string> ObjectRulesFixture::ClassesOf(const GameObject& go)
{
    std::vector<std::string> names;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        names.push_back(go.GetComponentPtrAtIndex(i)->GetClassName());
    return names;
}

std::vector<std::string> ObjectRulesFixture::Errors() const
{
    std::vector<std::string> errors;
    for (const serializetest::LogCapture::Entry& entry : log.entries)
        if (entry.logType == kLogTypeError)
            errors.push_back(entry.message);
    return errors;
}
