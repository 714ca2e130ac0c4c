/*
 * Serves the calls that work on any native object: cloning, destroying, searching, naming and
 * existence checks. Calls that need a live object use the raising conversion, while destruction,
 * DontDestroyOnLoad and ToString use forms that let null and destroyed references through. New
 * clones return to script through WrapperOf. DoesObjectWithInstanceIDExist works from a bare ID
 * and so needs no wrapper at all.
 */
#include "Runtime/Objects/ScriptBindings/ObjectBindings.h"

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Instantiate.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ScriptDestruction.h"
#include "Runtime/Scripting/ManagedObjectSearch.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    // Fixes the argument type to Object*, giving the four clone calls one common way to hand their
    // result back.
    ScriptingObjectPtr WrapperOf(Object* object) { return GetOrCreateManagedWrapper(object); }
}

namespace ObjectBindings
{
    ScriptingObjectPtr Internal_CloneSingle(ScriptingObjectPtr data)
    {
        return WrapperOf(CloneObject(*ScriptingObjectToNative<Object>(data)));
    }

    // Both references are resolved before anything is cloned, so a null or destroyed parent raises
    // without leaving a stray copy behind.
    ScriptingObjectPtr Internal_CloneSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent, ScriptingBool worldPositionStays)
    {
        Object& source = *ScriptingObjectToNative<Object>(data);
        Transform& under = *ScriptingObjectToNative<Transform>(parent);
        return WrapperOf(CloneObjectWithParent(source, under, ScriptingBoolToNative(worldPositionStays)));
    }

    // Position and rotation arrive by pointer and are dereferenced unchecked; the caller must pass
    // valid addresses for both.
    ScriptingObjectPtr INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position, const Quaternionf* rotation)
    {
        return WrapperOf(CloneObjectAt(*ScriptingObjectToNative<Object>(data), *position, *rotation));
    }

    ScriptingObjectPtr INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                                          const Vector3f* position, const Quaternionf* rotation)
    {
        Object& source = *ScriptingObjectToNative<Object>(data);
        Transform& under = *ScriptingObjectToNative<Transform>(parent);
        return WrapperOf(CloneObjectAtWithParent(source, under, *position, *rotation));
    }

    // The value has to come from the running build, as the offset follows the native class layout.
    // A constant on the managed side would read the wrong bytes once that layout changed.
    int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        return Object::GetInstanceIDOffset();
    }

    void EnsureRunningOnMainThread()
    {
        if (!CurrentThreadIsMainThread())
            RaiseMorvaException("EnsureRunningOnMainThread can only be called from the main thread");
    }

    // Goes by instance ID rather than by pointer, so a delayed destruction does not depend on a
    // pointer staying valid. A null reference becomes ID 0.
    void Destroy(ScriptingObjectPtr object, float delay)
    {
        DestroyObjectDelayed(ScriptingWrapperGetInstanceID(object), delay);
    }

    void DestroyObject(ScriptingObjectPtr object, float delay) { Destroy(object, delay); }

    // Unlike Destroy it takes no delay and passes the native pointer, which may be null; the
    // checked destruction function has to cope with that.
    void DestroyImmediate(ScriptingObjectPtr object, ScriptingBool allowDestroyingAssets)
    {
        DestroyObjectImmediateChecked(ScriptingOptionalObjectToNative<Object>(object), ScriptingBoolToNative(allowDestroyingAssets));
    }

    // Same search as FindSceneObjectsOfType, with assets left out;
    // FindObjectsOfTypeIncludingAssets is the one that widens it.
    ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type) { return FindAllObjectsOfType(type, kFindSceneObjects); }

    ScriptingArrayPtr FindSceneObjectsOfType(ScriptingObjectPtr type) { return FindAllObjectsOfType(type, kFindSceneObjects); }

    ScriptingArrayPtr FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
    {
        return FindAllObjectsOfType(type, kFindAssetsAndSceneObjects);
    }

    ScriptingStringPtr get_name(ScriptingObjectPtr self)
    {
        return ScriptingStringNew(ScriptingObjectToNative<Object>(self)->GetName());
    }

    // Self is resolved before the text is converted, and name stays in scope until SetName has
    // returned, as its c_str() pointer is used there.
    void set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        Object* object = ScriptingObjectToNative<Object>(self);
        ScriptingStringArgument name(value);
        object->SetName(name.c_str());
    }

    // Shows script the low seven bits only: native flags of 0x85 read as 0x05. The setter passes
    // its value on unmasked.
    int32_t get_hideFlags(ScriptingObjectPtr self) { return ScriptingObjectToNative<Object>(self)->GetHideFlags() & 0x7F; }

    void set_hideFlags(ScriptingObjectPtr self, int32_t value) { ScriptingObjectToNative<Object>(self)->SetHideFlags(value); }

    // Does nothing for a null or destroyed target, or when there is no scene manager.
    void DontDestroyOnLoad(ScriptingObjectPtr target)
    {
        Object* object = ScriptingOptionalObjectToNative<Object>(target);
        RuntimeSceneManager* scenes = GetSceneManagerPtr();
        if (object != nullptr && scenes != nullptr)
            scenes->MakeDontDestroyOnLoad(object);
    }

    ScriptingStringPtr ToString(ScriptingObjectPtr self)
    {
        return ScriptingStringNew(DescribeObject(ScriptingOptionalObjectToNative<Object>(self)).c_str());
    }

    // Checks memory first and the disk second, so a live object is reported without asking the
    // persistent manager. The none ID is turned away before either.
    ScriptingBool DoesObjectWithInstanceIDExist(int32_t instanceID)
    {
        if (instanceID == kInstanceIDNone)
            return 0;
        {
            // The lock covers the table lookup and is released at the end of this block, before
            // the disk query. The pointer is only compared with null and never kept, since it
            // could become stale once the lock is gone.
            ObjectTableAutoLock lock;
            if (Object::IDToPointer(instanceID) != nullptr)
                return 1;
        }
        PersistentManager* persistent = GetPersistentManager();
        return ScriptingBoolFromNative(persistent != nullptr && persistent->IsObjectAvailableOnDisk(instanceID));
    }
}
