/*
 * Carries script calls on components, behaviours and game objects over to the engine, then
 * registers those members under their managed classes. Each body either makes an internal call or
 * ends in another member that does, so no result is cached and a repeated read asks the engine
 * again. Instance calls pass this as the first native argument, while static ones start with their
 * own first parameter. The function type beside each name string is written by hand and the
 * compiler cannot compare the two, so a changed signature has to be changed in both places.
 */
#include "Managed/Api/Components/Components.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    namespace
    {
        using ObjectGetter = QuoraxObject* (*)(QuoraxObject*);
        using TypeQuery = QuoraxObject* (*)(QuoraxObject*, QuoraxObject*);
        using FastPath = void (*)(QuoraxObject*, QuoraxObject*, void*);
        using Message = void (*)(QuoraxObject*, QuoraxObject*, QuoraxObject*, SendMessageOptions);

        // Turns the raw pointer from an internal call into a typed Ref. T cannot be deduced from
        // the argument, so each caller names it to agree with the managed result type. The
        // component lookups name just Component and leave narrowing to the header's generic forms.
        template<class T>
        Ref<T> Wrap(QuoraxObject* object)
        {
            return Ref<T>::FromObject(object);
        }
    }

    // [SECTION] Component
    Ref<Transform> Component::get_transform()
    {
        return Wrap<Transform>(QUORAX_ICALL("MorvaEngine.Component::get_transform()", ObjectGetter)(this));
    }

    Ref<GameObject> Component::get_gameObject()
    {
        return Wrap<GameObject>(QUORAX_ICALL("MorvaEngine.Component::get_gameObject()", ObjectGetter)(this));
    }

    // Takes two engine calls, one for the game object and one for the lookup on it. The other
    // lookups by type that return their result follow the same route, so a change to the
    // GameObject version changes the Component version too.
    Ref<Component> Component::GetComponent(Ref<System::Type> type) { return get_gameObject()->GetComponent(type); }

    // Has no return value: the result lands in the caller's buffer, which must stay alive during
    // the call. With 8-byte pointers and a two-word buffer at address 1000, the caller passes 1008
    // and reads the component from 1000. FastPathLookup calls this name on a Component or a
    // GameObject alike, so both classes must keep the same signature.
    void Component::GetComponentFastPath(Ref<System::Type> type, System::IntPtr oneFurtherThanResultValue)
    {
        QUORAX_ICALL("MorvaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", FastPath)(
            this, type.GetObject(), oneFurtherThanResultValue.m_value);
    }

    // Unlike the overload taking a type, this one asks the engine about the component directly,
    // without fetching the game object first.
    Ref<Component> Component::GetComponent(Ref<System::String> type)
    {
        return Wrap<Component>(QUORAX_ICALL("MorvaEngine.Component::GetComponent(System.String)", TypeQuery)(this, type.GetObject()));
    }

    Ref<Component> Component::GetComponentInChildren(Ref<System::Type> t) { return GetComponentInChildren(t, false); }

    Ref<Component> Component::GetComponentInChildren(Ref<System::Type> t, bool includeInactive)
    {
        return get_gameObject()->GetComponentInChildren(t, includeInactive);
    }

    Ref<ArrayOf<Component>> Component::GetComponentsInChildren(Ref<System::Type> t) { return GetComponentsInChildren(t, false); }

    Ref<ArrayOf<Component>> Component::GetComponentsInChildren(Ref<System::Type> t, bool includeInactive)
    {
        return get_gameObject()->GetComponentsInChildren(t, includeInactive);
    }

    Ref<Component> Component::GetComponentInParent(Ref<System::Type> t) { return get_gameObject()->GetComponentInParent(t); }

    Ref<ArrayOf<Component>> Component::GetComponentsInParent(Ref<System::Type> t) { return GetComponentsInParent(t, false); }

    Ref<ArrayOf<Component>> Component::GetComponentsInParent(Ref<System::Type> t, bool includeInactive)
    {
        return get_gameObject()->GetComponentsInParent(t, includeInactive);
    }

    Ref<ArrayOf<Component>> Component::GetComponents(Ref<System::Type> type) { return get_gameObject()->GetComponents(type); }

    // The list form does not go through the game object either. It passes this component on and
    // returns nothing, as the matches go into the caller's list.
    void Component::GetComponents(Ref<System::Type> type, Ref<ListOf<Component>> results)
    {
        GetComponentsForListInternal(type, results);
    }

    // The list arrives as a plain Object, so its element type plays no part in the signature. That
    // lets this one call serve both the list of Component above and the header's GetComponents<T>
    // with a list of T.
    void Component::GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Object> resultList)
    {
        QUORAX_ICALL("MorvaEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
                     void (*)(QuoraxObject*, QuoraxObject*, QuoraxObject*))(this, searchType.GetObject(), resultList.GetObject());
    }

    // Reading the tag costs two engine calls and brings back a managed string.
    Ref<System::String> Component::get_tag() { return get_gameObject()->get_tag(); }
    void Component::set_tag(Ref<System::String> value) { get_gameObject()->set_tag(value); }

    // One engine call that returns just a bool, so testing a tag this way needs neither the game
    // object nor the tag string on the managed side.
    bool Component::CompareTag(Ref<System::String> tag)
    {
        return QUORAX_ICALL("MorvaEngine.Component::CompareTag(System.String)", bool (*)(QuoraxObject*, QuoraxObject*))(this, tag.GetObject());
    }

    // The full form, and the one that reaches the engine; the three shorter overloads fill in a
    // null value, RequireReceiver or both. SendMessage and BroadcastMessage are built the same
    // way, so the defaults of the three families have to be kept in step.
    void Component::SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options)
    {
        QUORAX_ICALL("MorvaEngine.Component::SendMessageUpwards(System.String,System.Object,MorvaEngine.SendMessageOptions)", Message)(
            this, methodName.GetObject(), value.GetObject(), options);
    }
    void Component::SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value)
    {
        SendMessageUpwards(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void Component::SendMessageUpwards(Ref<System::String> methodName)
    {
        SendMessageUpwards(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    // The second argument decides the overload: a SendMessageOptions matches this one exactly, so
    // it is taken as the options and not as the message value. For example, (name,
    // ReceiverOptional) becomes (name, nullptr, ReceiverOptional).
    void Component::SendMessageUpwards(Ref<System::String> methodName, SendMessageOptions options)
    {
        SendMessageUpwards(methodName, nullptr, options);
    }

    void Component::SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options)
    {
        QUORAX_ICALL("MorvaEngine.Component::SendMessage(System.String,System.Object,MorvaEngine.SendMessageOptions)", Message)(
            this, methodName.GetObject(), value.GetObject(), options);
    }
    void Component::SendMessage(Ref<System::String> methodName, Ref<System::Object> value)
    {
        SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void Component::SendMessage(Ref<System::String> methodName) { SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    void Component::SendMessage(Ref<System::String> methodName, SendMessageOptions options) { SendMessage(methodName, nullptr, options); }

    void Component::BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> parameter, SendMessageOptions options)
    {
        QUORAX_ICALL("MorvaEngine.Component::BroadcastMessage(System.String,System.Object,MorvaEngine.SendMessageOptions)", Message)(
            this, methodName.GetObject(), parameter.GetObject(), options);
    }
    void Component::BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> parameter)
    {
        BroadcastMessage(methodName, parameter, SendMessageOptions::RequireReceiver);
    }
    void Component::BroadcastMessage(Ref<System::String> methodName)
    {
        BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }
    void Component::BroadcastMessage(Ref<System::String> methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, options);
    }

    // [SECTION] Behaviour
    bool Behaviour::get_enabled() { return QUORAX_ICALL("MorvaEngine.Behaviour::get_enabled()", bool (*)(QuoraxObject*))(this); }

    void Behaviour::set_enabled(bool value)
    {
        QUORAX_ICALL("MorvaEngine.Behaviour::set_enabled(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    // Asks the engine for the combined state in one call instead of joining get_enabled() with a
    // query on the game object.
    bool Behaviour::get_isActiveAndEnabled()
    {
        return QUORAX_ICALL("MorvaEngine.Behaviour::get_isActiveAndEnabled()", bool (*)(QuoraxObject*))(this);
    }

    // [SECTION] GameObject
    GameObject::GameObject() { Internal_CreateGameObject(Ref<GameObject>(this), nullptr); }

    GameObject::GameObject(Ref<System::String> name) { Internal_CreateGameObject(Ref<GameObject>(this), name); }

    // The object has to be created first, because each add passes this to the engine as the
    // receiver. An empty array leaves just what the creation made, and a type listed twice is
    // requested twice. The returned components are dropped, so a caller that needs one has to look
    // it up afterwards.
    GameObject::GameObject(Ref<System::String> name, Ref<ArrayOf<System::Type>> components)
    {
        Internal_CreateGameObject(Ref<GameObject>(this), name);
        for (int32_t i = 0; i < components->get_Length(); ++i)
            Internal_AddComponentWithType(components->at(i));
    }

    // Static, so the new object travels as an ordinary first argument. Nothing is returned: the
    // constructors hand over the object being built, and a null name stands for the constructor
    // without one.
    void GameObject::Internal_CreateGameObject(Ref<GameObject> obj, Ref<System::String> name)
    {
        QUORAX_ICALL("MorvaEngine.GameObject::Internal_CreateGameObject(MorvaEngine.GameObject,System.String)",
                     void (*)(QuoraxObject*, QuoraxObject*))(obj.GetObject(), name.GetObject());
    }

    Ref<Component> GameObject::AddComponent(Ref<System::Type> componentType) { return Internal_AddComponentWithType(componentType); }

    // Shared by AddComponent and the constructor that takes an array of types, so both add
    // components in the same way.
    Ref<Component> GameObject::Internal_AddComponentWithType(Ref<System::Type> componentType)
    {
        return Wrap<Component>(QUORAX_ICALL("MorvaEngine.GameObject::Internal_AddComponentWithType(System.Type)", TypeQuery)(
            this, componentType.GetObject()));
    }

    Ref<Component> GameObject::GetComponent(Ref<System::Type> type)
    {
        return Wrap<Component>(QUORAX_ICALL("MorvaEngine.GameObject::GetComponent(System.Type)", TypeQuery)(this, type.GetObject()));
    }

    void GameObject::GetComponentFastPath(Ref<System::Type> type, System::IntPtr oneFurtherThanResultValue)
    {
        QUORAX_ICALL("MorvaEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", FastPath)(
            this, type.GetObject(), oneFurtherThanResultValue.m_value);
    }

    Ref<Component> GameObject::GetComponentInChildren(Ref<System::Type> type, bool includeInactive)
    {
        return Wrap<Component>(QUORAX_ICALL("MorvaEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
                                            QuoraxObject* (*)(QuoraxObject*, QuoraxObject*, bool))(this, type.GetObject(), includeInactive));
    }

    Ref<Component> GameObject::GetComponentInParent(Ref<System::Type> type)
    {
        return Wrap<Component>(QUORAX_ICALL("MorvaEngine.GameObject::GetComponentInParent(System.Type)", TypeQuery)(this, type.GetObject()));
    }

    // Common path of the three array lookups below. It fixes the typed-result flag to false and
    // the list to null, which asks for a returned array of Component rather than a filled list.
    // For example, GetComponentsInParent(type, false) arrives as recursive true, includeInactive
    // false, reverse true, and goes on as (type, false, true, false, true, nullptr).
    Ref<ArrayOf<Component>> GameObject::QueryComponents(Ref<System::Type> type, bool recursive, bool includeInactive, bool reverse)
    {
        return detail::CastArray<Component>(GetComponentsInternal(type, false, recursive, includeInactive, reverse, nullptr));
    }

    // Not recursive, so this object alone is searched, with includeInactive set so that an
    // inactive object still reports its components.
    Ref<ArrayOf<Component>> GameObject::GetComponents(Ref<System::Type> type) { return QueryComponents(type, false, true, false); }

    Ref<ArrayOf<Component>> GameObject::GetComponentsInChildren(Ref<System::Type> type, bool includeInactive)
    {
        return QueryComponents(type, true, includeInactive, false);
    }

    // Differs from the children lookup just in the last flag: reverse turns the recursive search
    // from the descendants to the parents.
    Ref<ArrayOf<Component>> GameObject::GetComponentsInParent(Ref<System::Type> type, bool includeInactive)
    {
        return QueryComponents(type, true, includeInactive, true);
    }

    // Four bools stand side by side here, so swapping two still compiles and silently asks a
    // different question; check their order at each call. The name below is two literals that the
    // compiler joins, so a space added at the seam would change the name being looked up.
    Ref<System::Array> GameObject::GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                        bool includeInactive, bool reverse, Ref<System::Object> resultList)
    {
        return Wrap<System::Array>(
            QUORAX_ICALL("MorvaEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
                         "System.Boolean,System.Object)",
                         QuoraxObject* (*)(QuoraxObject*, QuoraxObject*, bool, bool, bool, bool, QuoraxObject*))(
                this, type.GetObject(), useSearchTypeAsArrayReturnType, recursive, includeInactive, reverse, resultList.GetObject()));
    }

    Ref<Transform> GameObject::get_transform()
    {
        return Wrap<Transform>(QUORAX_ICALL("MorvaEngine.GameObject::get_transform()", ObjectGetter)(this));
    }

    int32_t GameObject::get_layer() { return QUORAX_ICALL("MorvaEngine.GameObject::get_layer()", int32_t (*)(QuoraxObject*))(this); }

    void GameObject::set_layer(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.GameObject::set_layer(System.Int32)", void (*)(QuoraxObject*, int32_t))(this, value);
    }

    void GameObject::SetActive(bool value)
    {
        QUORAX_ICALL("MorvaEngine.GameObject::SetActive(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }

    bool GameObject::get_activeSelf() { return QUORAX_ICALL("MorvaEngine.GameObject::get_activeSelf()", bool (*)(QuoraxObject*))(this); }

    bool GameObject::get_activeInHierarchy()
    {
        return QUORAX_ICALL("MorvaEngine.GameObject::get_activeInHierarchy()", bool (*)(QuoraxObject*))(this);
    }

    Ref<System::String> GameObject::get_tag()
    {
        return Wrap<System::String>(QUORAX_ICALL("MorvaEngine.GameObject::get_tag()", ObjectGetter)(this));
    }

    void GameObject::set_tag(Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.GameObject::set_tag(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }

    // A static search with no receiver, so the tag is the sole native argument.
    Ref<GameObject> GameObject::FindGameObjectWithTag(Ref<System::String> tag)
    {
        return Wrap<GameObject>(
            QUORAX_ICALL("MorvaEngine.GameObject::FindGameObjectWithTag(System.String)", QuoraxObject* (*)(QuoraxObject*))(tag.GetObject()));
    }

    // A second name for the search above; both are registered, so scripts can call either.
    Ref<GameObject> GameObject::FindWithTag(Ref<System::String> tag) { return FindGameObjectWithTag(tag); }

    // GameObject declares just this full form, so a caller supplies the value and the options
    // itself. Component::SendMessage does not come through here but has an engine call of its own.
    void GameObject::SendMessage(Ref<System::String> methodName, Ref<System::Object> value, SendMessageOptions options)
    {
        QUORAX_ICALL("MorvaEngine.GameObject::SendMessage(System.String,System.Object,MorvaEngine.SendMessageOptions)", Message)(
            this, methodName.GetObject(), value.GetObject(), options);
    }

    Ref<GameObject> GameObject::Find(Ref<System::String> name)
    {
        return Wrap<GameObject>(QUORAX_ICALL("MorvaEngine.GameObject::Find(System.String)", QuoraxObject* (*)(QuoraxObject*))(name.GetObject()));
    }

}

using namespace MorvaEngine;
using System::Type;
using String = System::String;
using ObjectRef = Ref<System::Object>;

// An enum has no members to bind, so this registration has no body.
QUORAX_REGISTER_TYPE(MorvaEngine::SendMessageOptions, MorvaEngine::kImage);

// A name with several overloads is ambiguous on its own, so QUORAX_OVERLOAD picks one by its
// signature, while QUORAX_METHOD serves names declared once. An overload added to the class needs
// its own entry here, and a name that gains its second overload has to move from QUORAX_METHOD to
// QUORAX_OVERLOAD.
QUORAX_REGISTER(MorvaEngine::Component, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(get_gameObject);
    QUORAX_OVERLOAD(GetComponent, Ref<Component>(Ref<Type>));
    // Registered as private although the C++ member is public: the header's FastPathLookup is a
    // free function and could not call it otherwise.
    QUORAX_METHOD(GetComponentFastPath, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(GetComponent, Ref<Component>(Ref<String>));
    QUORAX_OVERLOAD(GetComponentInChildren, Ref<Component>(Ref<Type>, bool));
    QUORAX_OVERLOAD(GetComponentInChildren, Ref<Component>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponentsInChildren, Ref<ArrayOf<Component>>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponentsInChildren, Ref<ArrayOf<Component>>(Ref<Type>, bool));
    QUORAX_OVERLOAD(GetComponentInParent, Ref<Component>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponentsInParent, Ref<ArrayOf<Component>>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponentsInParent, Ref<ArrayOf<Component>>(Ref<Type>, bool));
    QUORAX_OVERLOAD(GetComponents, Ref<ArrayOf<Component>>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponents, void(Ref<Type>, Ref<ListOf<Component>>));
    QUORAX_METHOD(GetComponentsForListInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(get_tag);
    QUORAX_METHOD(set_tag);
    QUORAX_METHOD(CompareTag);
    QUORAX_OVERLOAD(SendMessageUpwards, void(Ref<String>, ObjectRef, SendMessageOptions));
    QUORAX_OVERLOAD(SendMessageUpwards, void(Ref<String>, ObjectRef));
    QUORAX_OVERLOAD(SendMessageUpwards, void(Ref<String>));
    QUORAX_OVERLOAD(SendMessageUpwards, void(Ref<String>, SendMessageOptions));
    QUORAX_OVERLOAD(SendMessage, void(Ref<String>, ObjectRef, SendMessageOptions));
    QUORAX_OVERLOAD(SendMessage, void(Ref<String>, ObjectRef));
    QUORAX_OVERLOAD(SendMessage, void(Ref<String>));
    QUORAX_OVERLOAD(SendMessage, void(Ref<String>, SendMessageOptions));
    QUORAX_OVERLOAD(BroadcastMessage, void(Ref<String>, ObjectRef, SendMessageOptions));
    QUORAX_OVERLOAD(BroadcastMessage, void(Ref<String>, ObjectRef));
    QUORAX_OVERLOAD(BroadcastMessage, void(Ref<String>));
    QUORAX_OVERLOAD(BroadcastMessage, void(Ref<String>, SendMessageOptions));
}

QUORAX_REGISTER(MorvaEngine::Behaviour, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_enabled);
    QUORAX_METHOD(set_enabled);
    QUORAX_METHOD(get_isActiveAndEnabled);
}

QUORAX_REGISTER(MorvaEngine::GameObject, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
    // The arguments are the constructor's parameter types, so each of the three constructors has
    // its own entry.
    QUORAX_CONSTRUCTOR(Ref<String>);
    QUORAX_CONSTRUCTOR(Ref<String>, Ref<ArrayOf<Type>>);
    QUORAX_METHOD(Internal_CreateGameObject, QUORAX_PRIVATE);
    // There is one ordinary AddComponent, but the header's template shares its name, so the
    // signature is still needed to choose between them.
    QUORAX_OVERLOAD(AddComponent, Ref<Component>(Ref<Type>));
    QUORAX_METHOD(Internal_AddComponentWithType, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(GetComponent, Ref<Component>(Ref<Type>));
    QUORAX_METHOD(GetComponentFastPath, QUORAX_PRIVATE);
    QUORAX_OVERLOAD(GetComponentInChildren, Ref<Component>(Ref<Type>, bool));
    QUORAX_OVERLOAD(GetComponentInParent, Ref<Component>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponents, Ref<ArrayOf<Component>>(Ref<Type>));
    QUORAX_OVERLOAD(GetComponentsInChildren, Ref<ArrayOf<Component>>(Ref<Type>, bool));
    QUORAX_OVERLOAD(GetComponentsInParent, Ref<ArrayOf<Component>>(Ref<Type>, bool));
    // The private helper QueryComponents is not listed, as it is a C++ convenience over this
    // method and has no managed name bound to it.
    QUORAX_METHOD(GetComponentsInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(get_layer);
    QUORAX_METHOD(set_layer);
    QUORAX_METHOD(SetActive);
    QUORAX_METHOD(get_activeSelf);
    QUORAX_METHOD(get_activeInHierarchy);
    QUORAX_METHOD(get_tag);
    QUORAX_METHOD(set_tag);
    QUORAX_METHOD(FindGameObjectWithTag);
    QUORAX_METHOD(FindWithTag);
    QUORAX_METHOD(SendMessage);
    QUORAX_METHOD(Find);
    // Its body is in the header and returns the object itself, so this entry involves no engine
    // call.
    QUORAX_METHOD(get_gameObject);
}
