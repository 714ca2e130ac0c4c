// SendMessage, SendMessageUpwards and BroadcastMessage: a method by name on the script
// components of a game object, its ancestors or its subtree. Receivers may destroy anything,
// so the walk holds instance IDs and looks each object up again after every call.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    GameObject* LiveGameObject(InstanceID instanceID)
    {
        Object* object = Object::IDToPointer(instanceID);
        return object != nullptr ? static_cast<GameObject*>(object) : nullptr;
    }
}

bool GameObject::SendMessageToScripts(const char* methodName, ScriptingObjectPtr value, int /*options*/)
{
    if (!IsActiveInHierarchy())
        return false;
    if ((GetCallbackRestrictionFlags() & kCallbackRestrictionAwakeFromLoad) != 0)
        WarningStringObject("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", GetInstanceID());

    const InstanceID self = GetInstanceID();
    const int32_t scriptTypeIndex = ::TypeOf<ManagedBehaviour>()->runtimeTypeIndex;
    bool received = false;
    // The list may change under a receiver: re-read its size and entries every turn.
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        if (GetComponentTypeIndexAtIndex(i) != scriptTypeIndex)
            continue;
        ManagedBehaviour& behaviour = *static_cast<ManagedBehaviour*>(GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        ScriptingMethod method = FindMethodByNameCached(ScriptingObjectGetClass(instance), methodName);
        if (!method)
            continue;
        CallMethodOrStartCoroutine(behaviour, method, value);
        received = true;
        if (Object::IDToPointer(self) == nullptr)
            return true;
    }
    return received;
}

bool GameObject::SendMessageUpwards(const char* methodName, ScriptingObjectPtr value, int options)
{
    // Ancestors by ID: a receiver may destroy the chain above it.
    dynamic_array<InstanceID> chain(kMemTempAlloc);
    for (Transform* transform = QueryTransform(); transform != nullptr; transform = transform->GetParent())
        if (transform->GetGameObjectPtr() != nullptr)
            chain.push_back(transform->GetGameObjectPtr()->GetInstanceID());
    if (chain.empty())
        chain.push_back(GetInstanceID());

    bool received = false;
    for (size_t i = 0; i < chain.size(); ++i)
        if (GameObject* gameObject = LiveGameObject(chain[i]))
            received |= gameObject->SendMessageToScripts(methodName, value, options);
    return received;
}

bool GameObject::BroadcastMessage(const char* methodName, ScriptingObjectPtr value, int options)
{
    bool received = SendMessageToScripts(methodName, value, options);
    Transform* transform = QueryTransform();
    if (transform == nullptr || transform->GetChildrenCount() == 0)
        return received;

    // Children added during the broadcast are not visited; destroyed ones are skipped.
    dynamic_array<InstanceID> children(kMemTempAlloc);
    children.reserve(transform->GetChildrenCount());
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    for (size_t i = 0; i < children.size(); ++i)
        if (GameObject* child = LiveGameObject(children[i]))
            received |= child->BroadcastMessage(methodName, value, options);
    return received;
}
