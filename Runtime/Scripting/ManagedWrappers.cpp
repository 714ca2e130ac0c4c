/*
 * Creates managed objects and ties them to native ones. Allocation and construction go through
 * QuoraxRuntimeInvoke with two hand-made method records, so a managed exception comes back as a
 * value instead of unwinding native code. GetOrCreateManagedWrapper looks for a live wrapper, then
 * picks a class from the object's type chain and passes it to CreateManagedWrapper, which
 * allocates and leaves the binding to ConnectScriptingWrapperToObject. Constructors run only
 * through ScriptingObjectInvokeDefaultConstructor.
 */
#include "Runtime/Scripting/ManagedWrappers.h"

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingCasts.h"

class ManagedBehaviour;

using namespace scripting_detail;

namespace
{
    // Runtime operations that raise managed exceptions (abstract classes, missing
    // constructors) run as methods of their own, so the invocation primitive catches them.
    QuoraxObject* InvokeNewObject(const MethodInfo*, void* klass, void**)
    {
        // The invoker's object slot carries the class here, since there is no instance yet.
        return QuoraxObjectNew(static_cast<const QuoraxClass*>(klass));
    }

    QuoraxObject* InvokeDefaultConstructor(const MethodInfo*, void* object, void**)
    {
        QuoraxObjectRunDefaultConstructor(static_cast<QuoraxObject*>(object));
        return nullptr;
    }

    constexpr MethodInfo MakeGuardedCall(const char* name, QuoraxInvoker invoker)
    {
        // Only the name and the invoker are filled in, so these records serve QuoraxRuntimeInvoke
        // alone and describe no real managed method.
        return MethodInfo{name, nullptr, nullptr, 0, nullptr, 0u, invoker, 0u, 0, nullptr, 0, nullptr, nullptr, 0};
    }
    constexpr MethodInfo kNewObject = MakeGuardedCall("ScriptingObjectNew", &InvokeNewObject);
    constexpr MethodInfo kDefaultConstructor = MakeGuardedCall(".ctor", &InvokeDefaultConstructor);

    const TypeRecord* TypeOfObject(const Object& object)
    {
        const TypeRegistry* registry = GetTypeRegistryIfExists();
        const TypeRecord* type = registry != nullptr ? registry->GetTypeByRuntimeTypeIndex((int32_t)object.GetCachedTypeIndex()) : nullptr;
        // Without a registry, or with a type index it does not know, the object's own type record
        // is used.
        return type != nullptr ? type : object.GetTypeRecord();
    }
}

// [SECTION] Plain managed objects
ScriptingObjectPtr ScriptingAsyncOperationNew(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingObjectNewOrNull(GetCoreManagedClassLookup()->asyncOperation);
    if (wrapper == nullptr)
    {
        // The caller has handed over its reference even when no wrapper results, so after a null
        // answer it must neither release nor use the operation.
        operation->Release();
        return nullptr;
    }
    SetCachedNativePointer(wrapper, operation);
    return wrapper;
}

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    QuoraxObject* exception = nullptr;
    QuoraxObject* object = QuoraxRuntimeInvoke(&kNewObject, const_cast<QuoraxClass*>(Q(klass)), nullptr, &exception);
    if (exception != nullptr)
        LogManagedException(O(exception), 0);
    return O(object);
}

ScriptingObjectPtr ScriptingObjectNewOrNull(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

bool ScriptingObjectInvokeDefaultConstructor(ScriptingObjectPtr object, ScriptingExceptionPtr& exception)
{
    QuoraxObject* thrown = nullptr;
    QuoraxRuntimeInvoke(&kDefaultConstructor, Q(object), nullptr, &thrown);
    // Written on success too, so an earlier exception in the caller's variable is replaced by
    // null.
    exception = O(thrown);
    return thrown == nullptr;
}

void ScriptingObjectConstructLogged(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    if (!ScriptingObjectInvokeDefaultConstructor(object, exception))
        LogManagedException(exception, 0);
}

// [SECTION] Wrappers of engine objects
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    // Held until return, so the search for an existing wrapper and the binding are one step;
    // otherwise two threads could both find none and bind twice.
    ObjectTableAutoLock lock;
    if (ScriptingObjectPtr existing = object->GetManagedWrapper().Resolve())
        return existing;
    object->SetManagedWrapper(wrapper);
    // Read back because SetManagedWrapper returns nothing here: only a handle that yields this
    // very wrapper proves the binding holds.
    if (object->GetManagedWrapper().LoadStrongObject() == wrapper)
        return wrapper;
    ErrorStringObject("The managed wrapper of the object could not be held", object->GetInstanceID());
    return nullptr;
}

ScriptingObjectPtr CreateManagedWrapper(ScriptingClassPtr klass, Object* object)
{
    if (klass == nullptr || object == nullptr)
        return nullptr;
    // A null from the allocation needs no test here, as the connect step answers null for it.
    return ConnectScriptingWrapperToObject(ScriptingObjectNew(klass), object);
}

ScriptingObjectPtr InstantiateManagedWrapper(ScriptingClassPtr klass, Object* object, ScriptingExceptionPtr& exception)
{
    exception = nullptr;
    ScriptingObjectPtr wrapper = CreateManagedWrapper(klass, object);
    if (wrapper != nullptr)
        ScriptingObjectInvokeDefaultConstructor(wrapper, exception);
    // The wrapper is returned even when its constructor threw, so callers must look at exception
    // and not only at the result.
    return wrapper;
}

ScriptingObjectPtr GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Engine objects hold their wrapper strongly: read without the lock.
    if (ScriptingObjectPtr wrapper = object->GetManagedWrapper().LoadStrongObject())
        return wrapper;
    // Tested after the live wrapper, so a script component that already has its managed object
    // still gets it; only creation is refused.
    if (object->Is<ManagedBehaviour>())
        return nullptr;
    const ManagedManager* manager = GetManagedManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    const TypeRecord* objectType = ::TypeOf<Object>();
    // Walks from the most derived type towards the base and stops before Object. For a chain C, B,
    // Object where only B has a managed class, C is tried first, then B's class is used.
    for (const TypeRecord* type = TypeOfObject(*object); type != nullptr && type != objectType; type = type->base)
    {
        if (ScriptingClassPtr klass = manager->ClassForNativeType(type))
            return CreateManagedWrapper(klass, object);
    }
    return nullptr;
}

ScriptingObjectPtr ScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    return GetOrCreateManagedWrapper(ResolveInstanceID(instanceID));
}

ScriptingObjectPtr GetOrCreateTrackedReferenceWrapper(ScriptingGCHandle& holder, ScriptingClassPtr klass)
{
    if (ScriptingObjectPtr alive = holder.Resolve())
        return alive;
    // Frees the dead handle before a new one is acquired; if the allocation then fails, the holder
    // stays empty and a later call can try again.
    holder.Release();
    ScriptingObjectPtr wrapper = ScriptingObjectNewOrNull(klass);
    if (wrapper == nullptr)
        return nullptr;
    holder.Acquire(wrapper, ScriptingGCHandle::kStrong);
    // The wrapper keeps the holder's address, not a copy, so the holder must stay at the same
    // place for as long as the wrapper may use it.
    SetCachedNativePointer(wrapper, &holder);
    return wrapper;
}
