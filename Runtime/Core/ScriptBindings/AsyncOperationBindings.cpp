#include "Runtime/Core/ScriptBindings/AsyncOperationBindings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/AsyncOperation.h"

namespace
{
    AsyncOperation& AsyncOperationOf(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<AsyncOperation>(self); }
}

namespace AsyncOperationBindings
{
    void InternalDestroy(ScriptingObjectPtr self)
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(GetCachedNativePointer(self));
        if (operation == nullptr)
            return;
        // Cleared first: a second destroy must not give the reference back twice.
        SetCachedNativePointer(self, nullptr);
        operation->Release();
    }

    ScriptingBool get_isDone(ScriptingObjectPtr self) { return ScriptingBoolFromNative(AsyncOperationOf(self).IsDone()); }
    float get_progress(ScriptingObjectPtr self) { return AsyncOperationOf(self).GetProgress(); }
    int32_t get_priority(ScriptingObjectPtr self) { return AsyncOperationOf(self).GetPriority(); }

    void set_priority(ScriptingObjectPtr self, int32_t priority)
    {
        if (priority < 0)
        {
            ErrorString("Priority can't be set to negative value");
            priority = 0;
        }
        AsyncOperationOf(self).SetPriority(priority);
    }

    ScriptingBool get_allowSceneActivation(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(AsyncOperationOf(self).GetAllowSceneActivation());
    }

    void set_allowSceneActivation(ScriptingObjectPtr self, ScriptingBool allow)
    {
        AsyncOperationOf(self).SetAllowSceneActivation(ScriptingBoolToNative(allow));
    }
}
