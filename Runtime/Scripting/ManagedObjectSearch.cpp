/*
 * Answers a managed search by type with an array of wrappers, in two passes. The first asks the
 * object system for objects of the engine type behind the class, then drops those the mode
 * excludes and those whose wrapper is not of the class. The second fills an array sized to what
 * was left. The mode filter looks at hide flags, persistence and, for scene searches, whether the
 * object's game object is active.
 */
#include "Runtime/Scripting/ManagedObjectSearch.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    constexpr int kHideFlagDontSave = 4;

    bool IsInActiveScene(Object& object)
    {
        if (object.Is<GameObject>())
            return static_cast<GameObject&>(object).IsActiveInHierarchy();
        if (!object.Is<Morva::Component>())
            return true;  // a run-time object of another kind (a material made by code)
        // A scriptable object is also a ManagedBehaviour here; without this case one that has no
        // game object would fail the test below and drop out of scene searches.
        if (object.Is<ManagedBehaviour>() &&
            static_cast<ManagedBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObject)
            return true;
        GameObject* gameObject = static_cast<Morva::Component&>(object).GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }

    bool Keep(Object& object, int32_t mode)
    {
        // One bit is tested: flags 5 (4 + 1) exclude the object, flags 3 do not.
        if (mode != kFindAnything && (object.GetHideFlags() & kHideFlagDontSave) != 0)
            return false;
        if (mode == kFindSceneObjects && (object.IsPersistent() || !IsInActiveScene(object)))
            return false;
        return true;
    }
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode)
{
    ScriptingClassPtr klass = ScriptingClassFromTypeObject(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const TypeRecord* type = NativeTypeForManagedClass(klass);
    if (type == nullptr)
    {
        core::string message("FindAllObjectsOfType: The type has to be derived from MorvaEngine.Object. Type is ", kMemTempAlloc);
        message += ScriptingClassGetName(klass);
        message += ".";
        ErrorString(message.c_str());
        return nullptr;
    }

    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(type, objects, true);
    // Wrappers are held by their objects: keeping them here between the passes is safe.
    dynamic_array<Object*> kept(kMemTempAlloc);
    kept.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (!Keep(*objects[i], mode))
            continue;
        // Several managed classes can share one engine type, so the wrapper's own class decides.
        ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(objects[i]);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            kept.push_back(objects[i]);
    }
    // With nothing kept this is an array of length 0, not null.
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), (int32_t)kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        ScriptingArraySetElement(array, (int32_t)i, GetOrCreateManagedWrapper(kept[i]));
    return array;
}
