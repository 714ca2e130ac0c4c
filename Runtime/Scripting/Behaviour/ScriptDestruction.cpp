/*
 * Carries out a script's destroy requests, either deferred through ScheduleDestroyObject or at
 * once, and both ways pass CheckDestroyAllowed first. The deferred way is keyed by instance ID
 * rather than pointer, because switching behaviours off can run script code that destroys the
 * object being handled.
 */
#include "Runtime/Scripting/Behaviour/ScriptDestruction.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    void DisableBehaviours(GameObject& gameObject)
    {
        // The count is read again on each turn, since SetEnabled can run script code that changes
        // the component list.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component != nullptr && component->Is<Behaviour>())
                static_cast<Behaviour*>(component)->SetEnabled(false);
        }
    }

    // The object and its direct children stop taking part in the frame; deeper descendants
    // go with the destroy itself.
    void LeaveFrame(Object& object)
    {
        // A lone behaviour is switched off by itself; its game object and sibling components keep
        // running.
        if (object.Is<Behaviour>())
        {
            static_cast<Behaviour&>(object).SetEnabled(false);
            return;
        }
        if (!object.Is<GameObject>())
            return;
        GameObject& gameObject = static_cast<GameObject&>(object);
        const InstanceID id = gameObject.GetInstanceID();
        DisableBehaviours(gameObject);
        Transform* transform = gameObject.QueryTransform();
        for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        {
            if (Object::IDToPointer(id) != &gameObject)
                return;  // a script's OnDisable destroyed it
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                DisableBehaviours(*child);
        }
    }
}

void DestroyObjectDelayed(InstanceID instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
                    "Also think twice if you really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    // A positive delay, such as 2.0, skips this block, so the object stays enabled while it waits.
    if (delay <= 0.0f)
    {
        LeaveFrame(*object);
        // The old pointer may be dangling after LeaveFrame, so only a fresh lookup decides whether
        // anything is left to destroy.
        object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
    }
    if (!CheckDestroyAllowed(object))
        return;
    ScheduleDestroyObject(instanceID, delay);
}

void DestroyObjectImmediateChecked(Object* object, bool)
{
    // The null test comes first, so CheckDestroyAllowed gets a real object here.
    if (object == nullptr || !CheckDestroyAllowed(object))
        return;
    DestroyObjectImmediate(object);
}
