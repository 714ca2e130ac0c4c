/*
 * Destroys components, whole game-object hierarchies and other objects, after checks that can
 * refuse with a logged error. A hierarchy is scanned for undestroyable objects, deactivated,
 * marked from the top down, unlinked from its parent and then batched from the bottom up; the
 * marking pass also counts the objects, which sizes the batch, so it has to come first. A single
 * component is checked against the classes that require it, deactivated, told, taken off its game
 * object and deleted. Deactivation and the destroy notices can run script code, so instance IDs
 * taken beforehand decide whether the work may go on.
 */
#include "Runtime/Core/Objects/DestroyRules.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Objects/BatchDelete.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Transform/Transform.h"

class AssetBundle;
class ManagedBehaviour;

namespace
{
    const char* const kDestroyingMultipleTimes =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    const char* const kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

    // One hook for the whole process; PreDestroyRecursive tests it for null before each call.
    GameObjectWillDestroyHook s_WillDestroyHook = nullptr;

    // Compares addresses and never reads through object, so it may be given a pointer whose object
    // is already gone. The ID has to be read before the call that may destroy the object, since
    // reading it afterwards would touch freed memory.
    bool StillResolvesTo(InstanceID instanceID, const Object* object)
    {
        return Object::IDToPointer(instanceID) == object;
    }

    GameObject* GameObjectOfTransform(const Transform* transform)
    {
        return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }

    // [SECTION] Hierarchies
    // The first object of the hierarchy that may not be destroyed now, or null.
    Object* FindUndestroyableObject(GameObject& gameObject)
    {
        // The search goes through the game object itself, its components, then each child's
        // subtree, depth first. It changes nothing, so the whole request can still be refused on
        // what it finds.
        if ((gameObject.GetHideFlags() & kHideFlagDontAllowDestruction) != 0)
            return &gameObject;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component != nullptr && (component->GetHideFlags() & kHideFlagDontAllowDestruction) != 0)
                return component;
        }
        if (Transform* transform = gameObject.QueryTransform())
        {
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    if (Object* found = FindUndestroyableObject(*child))
                        return found;
        }
        return nullptr;
    }

    // Parent before children; marks each game object and tells its components, counting
    // the objects the batch will take.
    void PreDestroyRecursive(GameObject& gameObject, size_t& count)
    {
        // Returning here skips the children as well, so nothing at or below this game object is
        // marked or counted by this call.
        if (gameObject.IsActivating())
        {
            ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
            return;
        }
        if (s_WillDestroyHook != nullptr)
            s_WillDestroyHook(gameObject);
        gameObject.MarkBeingDestroyed();
        // The game object plus its components: three components add 3 + 1 = 4. Null slots are
        // counted although the second pass skips them, so the total is a capacity for the batch,
        // not an exact number.
        count += (size_t)gameObject.GetComponentCount() + 1;
        // Indexed and re-read: a destroy method may take children away.
        if (Transform* transform = gameObject.QueryTransform())
        {
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    PreDestroyRecursive(*child, count);
        }
    }

    // Children before their parent, components before their game object.
    void DestroyGameObjectRecursive(GameObject& gameObject, BatchDelete& batch)
    {
        if (Transform* transform = gameObject.QueryTransform())
        {
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    DestroyGameObjectRecursive(*child, batch);
        }
        if (gameObject.IsActivating())
        {
            ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
            return;
        }
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component == nullptr)
                continue;
            // Only logs: the component goes into the batch whatever the answer. The whole
            // hierarchy was tested for the flag before any of it was touched, so this reports a
            // flag set since then.
            CheckDestroyAllowed(component);
            BatchDeleteObjectInternal(component, batch);
        }
        CheckDestroyAllowed(&gameObject);
        BatchDeleteObjectInternal(&gameObject, batch);
    }

    void DestroyGameObjectHierarchy(GameObject& gameObject)
    {
        // An object marked as in use anywhere below keeps the whole hierarchy alive: taking
        // the rest would leave it with a destroyed game object or parent.
        if (Object* undestroyable = FindUndestroyableObject(gameObject))
        {
            // Called for its error text, which names the flagged object found and not the root of
            // the request.
            CheckDestroyAllowed(undestroyable);
            return;
        }

        // Copied out before any script can run; after Deactivate or the marking pass the game
        // object may no longer be there to ask.
        const InstanceID instanceID = gameObject.GetInstanceID();
        gameObject.Deactivate(kDeactivateWillDestroyGameObject);
        if (!StillResolvesTo(instanceID, &gameObject))
            return;

        size_t count = 0;
        PreDestroyRecursive(gameObject, count);
        if (!StillResolvesTo(instanceID, &gameObject))
            return;
        // Only the root is unlinked. Its surviving parent must not keep a child that is about to
        // be deleted, while the links inside the hierarchy have to stay, because the second pass
        // walks down through them. Coming after the marking pass, it lets destroy methods still
        // see the parent.
        if (Transform* transform = gameObject.QueryTransform())
            transform->RemoveFromParentForDestruction();

        if (count == 0)
            return;
        BatchDelete batch = CreateBatchDelete(count);
        DestroyGameObjectRecursive(gameObject, batch);
        CommitBatchDelete(batch);
    }

    // Each test here comes before the first change to the hierarchy, so a refusal at this stage
    // leaves the game object, its components and its children as they were.
    void DestroyGameObject(GameObject& gameObject)
    {
        const InstanceID instanceID = gameObject.GetInstanceID();
        if ((GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents) != 0)
        {
            ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                              "event callbacks or OnValidate. You must use Destroy instead.",
                              instanceID);
            return;
        }
        // A destroy method that asks for the same game object again ends up here, because the
        // marking pass sets this state before anything is deleted.
        if (gameObject.IsBeingDestroyed())
        {
            ErrorString(kDestroyingMultipleTimes);
            return;
        }
        if (gameObject.IsActivating())
        {
            ErrorStringObject("Cannot destroy GameObject while it is being activated or deactivated.", instanceID);
            return;
        }
        const Transform* transform = gameObject.QueryTransform();
        if (const GameObject* parent = GameObjectOfTransform(transform != nullptr ? transform->GetParent() : nullptr))
        {
            // Destroying this game object unlinks it, which would change the parent's child list
            // in the middle of the parent's pass over its children. Only the direct parent is
            // looked at.
            if ((parent->GetActivationState() & (GameObject::kActivatingChildren | GameObject::kDeactivatingChildren)) != 0)
            {
                ErrorStringObject("Cannot destroy GameObject while it's parent is being activated or deactivated.", instanceID);
                return;
            }
        }
        DestroyGameObjectHierarchy(gameObject);
    }

    // [SECTION] Components
    void DestroyComponent(Morva::Component& component, bool force)
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        const InstanceID instanceID = component.GetInstanceID();
        // A component destroyed on its own leaves its game object unmarked, so the
        // IsBeingDestroyed test below would not notice a script that destroys itself again from
        // its destroy method. The hook answers for that case.
        if (component.Is<ManagedBehaviour>() && hooks.IsDestroyStarted(&component))
        {
            ErrorString(kDestroyingMultipleTimes);
            return;
        }
        GameObject* gameObject = component.GetGameObjectPtr();
        // With no game object there is no list to leave and no other component to depend on this
        // one, so the checks below do not apply. The component is still told, and the ID is tested
        // in case that notice already destroyed it.
        if (gameObject == nullptr)
        {
            component.GameObjectWillBeDestroyed();
            if (StillResolvesTo(instanceID, &component))
                DeleteObjectInternal(&component);
            return;
        }
        if ((GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents) != 0)
        {
            ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation "
                              "event callbacks or OnValidate. You must use Destroy instead.",
                              instanceID);
            return;
        }
        if (gameObject->IsBeingDestroyed())
        {
            ErrorString(kDestroyingMultipleTimes);
            return;
        }
        if (gameObject->IsActivating())
        {
            ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                              gameObject->GetInstanceID());
            return;
        }
        // force skips this check and no other; restrictions, activation and the transform refusal
        // below hold for forced calls too.
        if (!force)
        {
            core::string error(kMemTempAlloc);
            if (!CanRemoveComponent(component, &error))
            {
                // The text is empty when CanRemoveComponent refuses because the component is not
                // in its game object's list; nothing is logged then.
                if (!error.empty())
                    ErrorStringObject(error.c_str(), instanceID);
                return;
            }
        }
        // Reached by a forced call, or by a class derived from Transform: CanRemoveComponent
        // compares the exact class, whereas this test takes in derived classes.
        if (component.Is<Transform>())
        {
            const char* className = component.GetClassName();
            ErrorStringObject(Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please call "
                                     "'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                                     className, gameObject->GetName(), className)
                                  .c_str(),
                              instanceID);
            return;
        }

        if (gameObject->IsActiveInHierarchy())
        {
            component.Deactivate(kDeactivateWillDestroyComponent);
            if (!StillResolvesTo(instanceID, &component))
                return;
        }
        // Told only after deactivation and while still attached, so the component can reach its
        // game object in both calls. Each of them may end in its deletion, hence a separate ID
        // test after each.
        component.GameObjectWillBeDestroyed();
        if (!StillResolvesTo(instanceID, &component))
            return;

        // Read again because the calls above may have detached the component or shifted the list.
        // An index taken earlier could remove a neighbour instead.
        gameObject = component.GetGameObjectPtr();
        const int index = gameObject != nullptr ? gameObject->IndexOfComponent(&component) : -1;
        if (index < 0)
            ErrorString("Component Removing internal failure");
        else
            gameObject->RemoveComponentAtIndex(index);
        // Runs even when the component was not found in the list. In the normal case it has been
        // removed by now, so the game object never holds a pointer to a deleted component.
        DeleteObjectInternal(&component);
    }
}

// [SECTION] Interface
void DestroyObjectImmediate(Object* object, bool force)
{
    if (object == nullptr)
        return;
    if (object->Is<Morva::Component>())
    {
        DestroyComponent(*static_cast<Morva::Component*>(object), force);
        return;
    }
    if (object->Is<GameObject>())
    {
        DestroyGameObject(*static_cast<GameObject*>(object));
        return;
    }
    if (object->Is<AssetBundle>())
    {
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                          "AssetBundle.",
                          object->GetInstanceID());
        return;
    }
    // Whatever is left belongs to no hierarchy and has no dependents to ask about, so it is
    // deleted directly and force has no effect.
    DeleteObjectInternal(object);
}

bool CheckDestroyAllowed(Object* object)
{
    // One bit is tested among the other hide flags: 65 (64 + 1) is refused, 63 is allowed.
    if (object == nullptr || (object->GetHideFlags() & kHideFlagDontAllowDestruction) == 0)
        return true;
    ErrorStringObject(Format("Destroying object \"%s\" is not allowed at this time.", object->GetName()).c_str(),
                      object->GetInstanceID());
    return false;
}

// Visits the components once, collecting the names of those that require this one and counting
// those of its own class, itself included.
bool CanRemoveComponent(Morva::Component& component, core::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // Answers false without writing to error, so the caller's text stays as it was.
    if (gameObject == nullptr || gameObject->IndexOfComponent(&component) < 0)
        return false;
    const TypeRecord& type = *component.GetTypeRecord();
    if (&type == ::TypeOf<Transform>())
    {
        if (error != nullptr)
            *error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                            "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                            gameObject->GetName());
        return false;
    }

    const ScriptingHooks& hooks = GetScriptingHooks();
    const bool isBehaviour = component.Is<ManagedBehaviour>();
    // All script components share one type record, so only the script class can tell two of them
    // apart. It stays null for engine components.
    ScriptingClass* scriptClass = isBehaviour ? hooks.BehaviourGetScriptClass(&component) : nullptr;
    core::string dependents(kMemTempAlloc);
    int sameClassCount = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Morva::Component* other = gameObject->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        const TypeRecord& otherType = *other->GetTypeRecord();
        if (IsComponentRequiredBy(otherType, type))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += otherType.className;
        }
        // For engine classes the same type record is enough; for scripts the script class must
        // match as well, otherwise two unrelated scripts would pass as replacements for each
        // other.
        if (&otherType == &type && (!isBehaviour || hooks.BehaviourGetScriptClass(other) == scriptClass))
            ++sameClassCount;
    }
    // The count includes the component itself, so 2 means that one remains after the removal. With
    // one dependent and two of the class the removal is allowed; with a single one it is refused.
    if (dependents.empty() || sameClassCount >= 2)
    {
        if (error != nullptr)
            error->clear();
        return true;
    }
    if (error != nullptr)
    {
        core::string name(kMemTempAlloc);
        if (isBehaviour)
        {
            name = hooks.ClassGetName(scriptClass);
            name += " (Script)";
        }
        else
        {
            name = type.className;
        }
        *error = Format("Can't remove %s because %s depends on it", name.c_str(), dependents.c_str());
    }
    return false;
}

void SetGameObjectWillDestroyHook(GameObjectWillDestroyHook hook)
{
    s_WillDestroyHook = hook;
}
