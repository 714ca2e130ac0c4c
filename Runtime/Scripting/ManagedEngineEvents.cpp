/*
 * Carries engine events into managed code through rows of the core class lookup. Installing sets
 * the scene receiver and the rect transform hook; scene notifications then arrive at one static
 * receiver, which forwards them to InvokeInts. Low memory and the mouse pass take the same route
 * from their own functions. The rect transform event has a separate route because it passes a
 * managed object instead of integers.
 */
#include "Runtime/Scripting/ManagedEngineEvents.h"

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Scenes/SceneNotifications.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // The core table once a scripting manager exists; null before.
    const CoreManagedClassLookup* Lookup()
    {
        return GetManagedManagerIfExists() != nullptr ? GetCoreManagedClassLookup() : nullptr;
    }

    // The row is a pointer to member, so the method is read from the current table at each call
    // and a rebuilt table is picked up without installing again. argumentCount decides how many of
    // a and b are passed; callers give 0 for the rest.
    void InvokeInts(ScriptingMethod CoreManagedClassLookup::*row, int argumentCount, int32_t a, int32_t b)
    {
        const CoreManagedClassLookup* lookup = Lookup();
        if (lookup == nullptr || !(lookup->*row))
            return;
        ScriptingInvocation invocation(lookup->*row);
        if (argumentCount > 0)
            invocation.AddInt(a);
        if (argumentCount > 1)
            invocation.AddInt(b);
        invocation.Invoke();
    }

    class ManagedSceneNotifications final : public SceneNotificationReceiver
    {
    public:
        void SceneLoaded(int32_t sceneHandle, int32_t loadMode) override
        {
            InvokeInts(&CoreManagedClassLookup::sceneManager_Internal_SceneLoaded, 2, sceneHandle, loadMode);
        }
        void SceneUnloaded(int32_t sceneHandle) override
        {
            InvokeInts(&CoreManagedClassLookup::sceneManager_Internal_SceneUnloaded, 1, sceneHandle, 0);
        }
        void ActiveSceneChanged(int32_t previousHandle, int32_t newHandle) override
        {
            InvokeInts(&CoreManagedClassLookup::sceneManager_Internal_ActiveSceneChanged, 2, previousHandle, newHandle);
        }
    };

    ManagedSceneNotifications s_SceneNotifications;
}

void InstallManagedEngineEvents()
{
    SetSceneNotificationReceiver(&s_SceneNotifications);
    GetScriptingHooks().sendReapplyDrivenProperties = &SendManagedReapplyDrivenProperties;
}

void RemoveManagedEngineEvents()
{
    // A receiver that other code has set in the meantime stays in place.
    if (GetSceneNotificationReceiver() == &s_SceneNotifications)
        SetSceneNotificationReceiver(nullptr);
    GetScriptingHooks().sendReapplyDrivenProperties = nullptr;
}

void SendManagedLowMemory()
{
    InvokeInts(&CoreManagedClassLookup::application_CallLowMemory, 0, 0, 0);
}

void SendManagedMouseEvents()
{
    // 1: the pass of the frame, not of a single event.
    InvokeInts(&CoreManagedClassLookup::sendMouseEvents_DoSendMouseEvents, 1, 1, 0);
}

void SendManagedReapplyDrivenProperties(Object* rectTransform)
{
    const CoreManagedClassLookup* lookup = Lookup();
    if (rectTransform == nullptr || lookup == nullptr || !lookup->rectTransform_SendReapplyDrivenProperties)
        return;
    // Asked for only once the method is known to exist, so no wrapper is created for a call that
    // cannot be made.
    ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(rectTransform);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(lookup->rectTransform_SendReapplyDrivenProperties);
    invocation.AddObject(wrapper);
    // Ties an exception logged by the invocation to this transform.
    invocation.logContext = rectTransform->GetInstanceID();
    invocation.Invoke();
}
