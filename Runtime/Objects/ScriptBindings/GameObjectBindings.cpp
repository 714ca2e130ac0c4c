/*
 * Turns calls on a managed game object into work on the native one. Nearly every function first
 * resolves self, then either calls the GameObject directly or packs the request into a
 * ComponentQuery for GetComponentsImplementation; the fast path has its own lookup. Components and
 * game objects go back to script as managed wrappers, and native text as new managed strings. Self
 * has to be connected by Internal_CreateGameObject, or otherwise own a native object, before the
 * other calls can resolve it.
 */
#include "Runtime/Objects/ScriptBindings/GameObjectBindings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ComponentQueries.h"
#include "Runtime/Scripting/ManagedComponentCreation.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    // Hands out a reference, so callers do no null check of their own: a null or destroyed self
    // raises inside the conversion. GetComponentFastPath uses the optional conversion instead
    // because it has a result slot to clear first.
    GameObject& GameObjectOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<GameObject>(self); }

    // Shared by the three lookups that answer one component; they differ only in the recursive,
    // includeInactive and direction arguments. GetComponentsInternal builds its query itself
    // because it also carries a result list and the array typing.
    ScriptingObjectPtr Single(GameObject& gameObject, ScriptingObjectPtr type, bool recursive, bool includeInactive, int32_t direction)
    {
        return GetComponentsImplementation(MakeSingleComponentQuery(gameObject, type, recursive, includeInactive, direction));
    }
}

namespace GameObjectBindings
{
    // The wrapper already exists here, so the native object is attached to it rather than given a
    // new one. With a null self the game object is still created but no wrapper is connected.
    void Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        GameObject* gameObject;
        // A null name is passed on as null and not turned into an empty string, so the creation
        // code can tell the two apart.
        if (name == nullptr)
            gameObject = CreateGameObjectFromScript(nullptr);
        else
        {
            // The c_str() pointer is used only while text is in scope; keep the creation call
            // inside this block.
            ScriptingStringArgument text(name);
            gameObject = CreateGameObjectFromScript(text.c_str());
        }
        if (gameObject != nullptr && self != nullptr)
            ConnectScriptingWrapperToObject(self, gameObject);
    }

    ScriptingObjectPtr Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType)
    {
        return AddComponentWithType(GameObjectOf(self), componentType);
    }

    // Looks at this game object alone (recursive is false) and accepts inactive ones, so a
    // component is found on a deactivated object too.
    ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return Single(GameObjectOf(self), type, false, true, kComponentQueryChildren);
    }

    // Gives its result twice, through the slot and as the return value, and both must agree.
    ScriptingObjectPtr GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue)
    {
        // The argument points one element past the slot, hence the step back by one pointer: with
        // 8-byte pointers, 0x1008 gives the slot at 0x1000.
        ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue) - 1;
        GameObject* gameObject = ScriptingOptionalObjectToNative<GameObject>(self);
        if (gameObject == nullptr)
        {
            *slot = nullptr;
            // Must not return, since the lookup below dereferences gameObject. The slot is cleared
            // beforehand so that it holds no stale reference when the exception leaves.
            RaiseNullExceptionForObject();
        }
        ScriptingObjectPtr result = QueryComponentByManagedType(*gameObject, type);
        *slot = result;
        return result;
    }

    ScriptingObjectPtr GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingBool includeInactive)
    {
        return Single(GameObjectOf(self), type, true, ScriptingBoolToNative(includeInactive), kComponentQueryChildren);
    }

    // Walks towards the parents and, unlike GetComponent, passes false for includeInactive; script
    // has no argument here to change that.
    ScriptingObjectPtr GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return Single(GameObjectOf(self), type, true, false, kComponentQueryParents);
    }

    // The general form behind the plural lookups: each managed flag is converted and copied into
    // the query, and resultList is handed over unchanged, null or not.
    ScriptingObjectPtr GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingBool useSearchTypeAsArrayReturnType,
                                             ScriptingBool recursive, ScriptingBool includeInactive, ScriptingBool reverse,
                                             ScriptingObjectPtr resultList)
    {
        ComponentQuery query;
        query.gameObject = &GameObjectOf(self);
        query.type = type;
        query.resultList = resultList;
        query.recursive = ScriptingBoolToNative(recursive);
        query.includeInactive = ScriptingBoolToNative(includeInactive);
        // Reverse selects the direction of the search, towards the parents, not the order of a
        // finished result.
        query.direction = ScriptingBoolToNative(reverse) ? kComponentQueryParents : kComponentQueryChildren;
        query.typedArray = ScriptingBoolToNative(useSearchTypeAsArrayReturnType);
        return GetComponentsImplementation(query);
    }

    // Relies on the transform being the component at index 0; whatever sits there is what script
    // receives. A game object with no components yet answers null.
    ScriptingObjectPtr get_transform(ScriptingObjectPtr self)
    {
        GameObject& gameObject = GameObjectOf(self);
        return gameObject.GetComponentCount() > 0 ? GetOrCreateManagedWrapper(gameObject.GetComponentPtrAtIndex(0)) : nullptr;
    }

    int32_t get_layer(ScriptingObjectPtr self) { return (int32_t)GameObjectOf(self).GetLayer(); }

    void set_layer(ScriptingObjectPtr self, int32_t value) { GameObjectOf(self).SetLayer((uint32_t)value); }

    void SetActive(ScriptingObjectPtr self, ScriptingBool value) { GameObjectOf(self).SetActive(ScriptingBoolToNative(value)); }

    ScriptingBool get_activeSelf(ScriptingObjectPtr self) { return ScriptingBoolFromNative(GameObjectOf(self).IsSelfActive()); }

    ScriptingBool get_activeInHierarchy(ScriptingObjectPtr self) { return ScriptingBoolFromNative(GameObjectOf(self).IsActiveInHierarchy()); }

    ScriptingStringPtr get_tag(ScriptingObjectPtr self)
    {
        GameObject& gameObject = GameObjectOf(self);
        const TagManager* tags = GetTagManagerIfExists();
        core::string text = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : core::string();
        // Empty text covers two cases: no tag manager, and a tag number the manager has no name
        // for. Both raise.
        if (text.empty())
            RaiseMorvaException("GameObject has undefined tag!");
        return ScriptingStringNew(text.c_str());
    }

    // The tag is checked before self is resolved. A bad tag is therefore logged against the
    // instance ID even when the native object is gone, and the game object keeps its old tag.
    void set_tag(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        const InstanceID owner = ScriptingWrapperGetInstanceID(self);
        if (value == nullptr)
        {
            ErrorStringObject("Tag: tag name is null.", owner);
            return;
        }
        core::string text(kMemTempAlloc);
        ScriptingStringToCoreString(value, text);
        const TagManager* tags = GetTagManagerIfExists();
        // A missing tag manager counts as an undefined tag. The -1 has to be caught before the
        // cast below, which would turn it into 65535.
        const int tag = tags != nullptr ? tags->StringToTag(text) : -1;
        if (tag == -1)
        {
            ErrorStringObject(Format("Tag: %s is not defined.", text.c_str()).c_str(), owner);
            return;
        }
        GameObjectOf(self).SetTag((uint16_t)tag);
    }

    ScriptingObjectPtr FindGameObjectWithTag(ScriptingStringPtr tag)
    {
        const int value = TagFromScriptName(tag);
        // The leading :: is needed: without it the name would find this function, which takes a
        // managed string, and not the global search by tag number. Negative tag values answer null
        // without searching.
        return value >= 0 ? GetOrCreateManagedWrapper(::FindGameObjectWithTag((uint16_t)value)) : nullptr;
    }

    ScriptingObjectPtr Find(ScriptingStringPtr name)
    {
        ScriptingStringArgument path(name);
        // The search starts at the root transforms, so the argument is a path and not just a name.
        // It yields a transform, from which the game object is taken.
        Transform* transform = Transform::FindFromRoots(path.c_str());
        return transform != nullptr ? GetOrCreateManagedWrapper(transform->GetGameObjectPtr()) : nullptr;
    }

    void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = GameObjectOf(self);
        ScriptingStringArgument name(methodName);
        gameObject.SendMessageToScripts(name.c_str(), value, options);
    }
}
