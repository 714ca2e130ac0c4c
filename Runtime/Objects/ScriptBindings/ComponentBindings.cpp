#include "Runtime/Objects/ScriptBindings/ComponentBindings.h"

#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ComponentQueries.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    Morva::Component& ComponentOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Morva::Component>(self); }

    // The component's game object; a detached component raises like a destroyed one.
    GameObject& Owner(ScriptingObjectPtr self)
    {
        GameObject* gameObject = ComponentOf(self).GetGameObjectPtr();
        if (gameObject == nullptr)
            RaiseNullExceptionForObject();
        return *gameObject;
    }
}

namespace ComponentBindings
{
    ScriptingObjectPtr get_transform(ScriptingObjectPtr self)
    {
        GameObject* gameObject = ComponentOf(self).GetGameObjectPtr();
        if (gameObject == nullptr)
            RaiseMorvaException("The component is not attached to any game object!");
        return gameObject->GetComponentCount() > 0 ? GetOrCreateManagedWrapper(gameObject->GetComponentPtrAtIndex(0)) : nullptr;
    }

    ScriptingObjectPtr get_gameObject(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(ComponentOf(self).GetGameObjectPtr()); }

    ScriptingObjectPtr GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue)
    {
        ScriptingObjectPtr* slot = static_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue) - 1;
        Morva::Component* component = ScriptingOptionalObjectToNative<Morva::Component>(self);
        GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            *slot = nullptr;
            RaiseNullExceptionForObject();
        }
        ScriptingObjectPtr result = QueryComponentByManagedType(*gameObject, type);
        *slot = result;
        return result;
    }

    ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
    {
        GameObject& gameObject = Owner(self);
        ScriptingStringArgument name(type);
        return GetComponentByName(gameObject, name.c_str());
    }

    void GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr resultList)
    {
        ComponentQuery query;
        query.gameObject = &Owner(self);
        query.type = searchType;
        query.resultList = resultList;
        query.includeInactive = true;
        GetComponentsImplementation(query);
    }

    ScriptingBool CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
    {
        GameObject& gameObject = Owner(self);
        const int value = TagFromScriptName(tag);
        return ScriptingBoolFromNative(value >= 0 && (uint16_t)value == gameObject.GetTag());
    }

    void SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = Owner(self);
        ScriptingStringArgument name(methodName);
        gameObject.SendMessageUpwards(name.c_str(), value, options);
    }

    void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = Owner(self);
        ScriptingStringArgument name(methodName);
        gameObject.SendMessageToScripts(name.c_str(), value, options);
    }

    void BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = Owner(self);
        ScriptingStringArgument name(methodName);
        gameObject.BroadcastMessage(name.c_str(), value, options);
    }
}
