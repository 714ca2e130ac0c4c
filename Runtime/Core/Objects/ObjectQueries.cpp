/*
 * Looks up live game objects and components by message, tag, type or script, and builds texts that
 * describe an object. Tag searches walk the list of tagged active game objects, while component
 * searches walk a game object's own slots and follow transforms up or down the hierarchy. Type
 * tests go by type index and accept derived classes. The functions that fill a list append to it
 * and leave earlier entries in place.
 */
#include "Runtime/Core/Objects/ObjectQueries.h"

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"

class Camera;
class ManagedBehaviour;

namespace
{
    enum : uint16_t { kMainCameraTag = 5 };

    // Null at the top of a hierarchy, and also when the game object has no transform or the parent
    // transform has no game object; callers simply stop climbing.
    GameObject* ParentGameObject(GameObject& gameObject)
    {
        Transform* transform = gameObject.QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }

    void AppendComponentsOfType(GameObject& gameObject, const TypeRecord& type, dynamic_array<Morva::Component*>& list)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (TypeRecord::IsTypeIndexDerivedFrom((uint32_t)gameObject.GetComponentTypeIndexAtIndex(i), type))
                list.PushBack(gameObject.GetComponentPtrAtIndex(i));
    }

    void CollectInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord& type,
                           dynamic_array<Morva::Component*>& list)
    {
        // An inactive game object loses only its own components here; the walk still goes on to
        // its children, each tested by itself. Results come parent first, then child by child.
        if (includeInactive || gameObject.IsActiveInHierarchy())
            AppendComponentsOfType(gameObject, type, list);
        if (Transform* transform = gameObject.QueryTransform())
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    CollectInChildren(*child, includeInactive, type, list);
    }
}

// [SECTION] Broadcast
void SendMessageToAllGameObjects(const EngineMessage& message, const MessageData& argument)
{
    // IDs are gathered instead of pointers because a message handler may destroy game objects that
    // are still to come. Each ID is resolved just before its turn, and one that no longer resolves
    // is skipped.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindObjectIDsOfType(::TypeOf<GameObject>(), ids);
    for (InstanceID id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<GameObject>())
            continue;
        GameObject& gameObject = *static_cast<GameObject*>(object);
        // Tested at its turn, so a game object that an earlier handler deactivated gets no
        // message.
        if (!gameObject.IsActiveInHierarchy())
            continue;
        // A fresh copy for each game object, so nothing a receiver writes into it reaches the next
        // one.
        MessageData data = argument;
        gameObject.SendMessageToComponents(message, data);
    }
}

// [SECTION] Tags and the main camera
GameObject* FindGameObjectWithTag(uint16_t tag)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    // The first match in list order wins. Inactive game objects are not on this list and so are
    // never found.
    for (GameObjectListNode* node = lists->tagged.front(); node != nullptr; node = lists->tagged.next(*node))
        if (node->GetOwner()->GetTag() == tag)
            return node->GetOwner();
    return nullptr;
}

void FindGameObjectsWithTag(uint16_t tag, dynamic_array<GameObject*>& list)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    for (GameObjectListNode* node = lists->tagged.front(); node != nullptr; node = lists->tagged.next(*node))
        if (node->GetOwner()->GetTag() == tag)
            list.PushBack(node->GetOwner());
}

Behaviour* FindMainCamera()
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (GameObjectListNode* node = lists->tagged.front(); node != nullptr; node = lists->tagged.next(*node))
    {
        GameObject& gameObject = *node->GetOwner();
        // Several game objects may carry this tag. One whose camera is missing or disabled does
        // not end the search; the next is tried.
        if (gameObject.GetTag() != kMainCameraTag)
            continue;
        Morva::Component* camera = gameObject.QueryComponentByType(::TypeOf<Camera>());
        // Camera is only declared here, so the compiler cannot check this cast; it relies on
        // Camera deriving from Behaviour.
        if (camera != nullptr && camera->GetEnabled())
            return static_cast<Behaviour*>(camera);
    }
    return nullptr;
}

int TagFromScriptName(ScriptingString* name)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    if (name == nullptr)
    {
        hooks.RaiseNullReferenceException("Tag: tag name is null.");
        return -1;
    }
    core::string text(kMemTempAlloc);
    hooks.StringToCore(name, text);
    const TagManager* tags = GetTagManagerIfExists();
    // A missing tag manager is treated like an undefined tag: -1, with the exception below raised.
    const int tag = tags != nullptr ? tags->StringToTag(text) : -1;
    if (tag == -1)
        hooks.RaiseMorvaException("Tag: %s is not defined.", text.c_str());
    return tag;
}

// [SECTION] Component queries
Morva::Component* GetComponentInParent(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return nullptr;
    // Starts at the game object itself, so its own component wins over one on an ancestor. Whether
    // a game object is active plays no part.
    for (GameObject* go = &gameObject; go != nullptr; go = ParentGameObject(*go))
        if (Morva::Component* component = go->QueryComponentByType(type))
            return component;
    return nullptr;
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const TypeRecord* type,
                             dynamic_array<Morva::Component*>& list)
{
    if (type != nullptr)
        CollectInChildren(gameObject, includeInactive, *type, list);
}

void GetComponentsInChildrenAll(GameObject& gameObject, const TypeRecord* type, dynamic_array<Morva::Component*>& list)
{
    GetComponentsInChildren(gameObject, true, type, list);
}

Morva::Component* GetComponentOfScript(GameObject& gameObject, const TypeRecord* type, Object* script)
{
    // script matters only for the exact ManagedBehaviour type; any other type is an ordinary
    // lookup that ignores it.
    if (type != ::TypeOf<ManagedBehaviour>())
        return gameObject.QueryComponentByType(type);
    const ScriptingHooks& hooks = GetScriptingHooks();
    ScriptingClass* scriptClass = script != nullptr ? hooks.ScriptGetClass(script) : nullptr;
    // Without a script class nothing matches; going on would leave no way to tell one behaviour
    // from another.
    if (scriptClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!TypeRecord::IsTypeIndexDerivedFrom((uint32_t)gameObject.GetComponentTypeIndexAtIndex(i), *type))
            continue;
        Morva::Component* behaviour = gameObject.GetComponentPtrAtIndex(i);
        ScriptingObject* instance = hooks.BehaviourGetInstance(behaviour);
        // A behaviour with no managed instance has no class to compare and is passed over. The
        // subclass test lets the script of a base class find a component of a derived class.
        if (instance != nullptr && hooks.ClassIsSubclassOf(hooks.ObjectGetClass(instance), scriptClass))
            return behaviour;
    }
    return nullptr;
}

int CountComponentsOfType(GameObject& gameObject, const TypeRecord* type)
{
    if (type == nullptr)
        return 0;
    int count = 0;
    // Each test adds 0 or 1. For a base type, a game object with two components derived from it
    // and one unrelated gives 2.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        count += TypeRecord::IsTypeIndexDerivedFrom((uint32_t)gameObject.GetComponentTypeIndexAtIndex(i), *type);
    return count;
}

// [SECTION] Transforms, paths and descriptions
Transform* GetTransformOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->Is<Morva::Component>())
    {
        GameObject* gameObject = static_cast<Morva::Component*>(object)->GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }
    if (object->Is<GameObject>())
        return static_cast<GameObject*>(object)->QueryTransform();
    return nullptr;
}

core::string GetHierarchyPath(Object* object)
{
    core::string path(kMemTempAlloc);
    // Climbs from the object to the root, putting each name in front: "Arm", then "Body/Arm", then
    // "Root/Body/Arm". An object without a transform gives an empty path.
    for (Transform* t = GetTransformOf(object); t != nullptr; t = t->GetParent())
    {
        core::string joined(t->GetName(), kMemTempAlloc);
        if (!path.empty())
        {
            joined += "/";
            joined += path;
        }
        path = joined;
    }
    return path;
}

core::string GetHierarchyPathText(Object* object)
{
    core::string path = GetHierarchyPath(object);
    core::string text(kMemTempAlloc);
    // No path gives empty text instead of a sentence around empty quotes.
    if (path.empty())
        return text;
    text = "Scene hierarchy path \"";
    text += path;
    text += "\"";
    return text;
}

core::string DescribeObject(Object* object)
{
    if (object == nullptr)
        return core::string("null", kMemTempAlloc);
    core::string className(kMemTempAlloc);
    // Scripts share one engine class, so theirs is replaced by the script's full class name. An
    // engine component reads like "Main (MorvaEngine.Camera)".
    if (object->GetTypeRecord() == ::TypeOf<ManagedBehaviour>())
        GetScriptingHooks().BehaviourGetScriptFullClassName(object, className);
    else
        className = Format("MorvaEngine.%s", object->GetClassName());
    return Format("%s (%s)", object->GetName(), className.c_str());
}
