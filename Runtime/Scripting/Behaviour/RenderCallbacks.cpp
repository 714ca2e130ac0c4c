// The script methods the renderer and the GUI call: OnRenderObject from the render manager's
// list, OnRenderImage as one of the camera's image filters, OnGUI through the GUI module.
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Text/ObjectGUIState.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    // The address is part of the filter's identity: AddImageFilter stores it and RemoveImageFilter
    // passes the same one with the behaviour, so both must take it from here.
    void* FilterFunction() { return reinterpret_cast<void*>(&RenderImageFilter); }

    // The camera beside the behaviour, or null.
    Camera* CameraOf(const ManagedBehaviour& behaviour)
    {
        GameObject* gameObject = behaviour.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    }

    // A null attribute class gives false, so the flag it decides stays off.
    bool MethodHasAttribute(ScriptingMethod method, ScriptingClassPtr attribute)
    {
        return attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
    }
}

void ManagedBehaviour::RenderObject()
{
    // Taken before Start, whose script code may destroy the object; the check afterwards compares
    // against this instance.
    ScriptingObjectPtr instance = GetInstance();
    if (m_Methods == nullptr || instance == nullptr)
        return;
    CallDelayedStart();
    // Start may also have deactivated the game object, so activity is tested after it.
    if (IsInstanceBoundTo(instance) && IsActiveInHierarchy())
        CallRowIfPresent(kScriptMethodOnRenderObject, instance);
}

bool ManagedBehaviour::DoGUI(int displayIndex, int layoutType, int skinMode)
{
    ScriptingObjectPtr instance = GetInstance();
    const ScriptingMethod onGUI = GetMethod(kScriptMethodOnGUI);
    if (instance == nullptr || !onGUI)
        return false;
    // Copied before Start runs, as the method was above: m_Methods is a table only while an
    // instance exists, so it must not be indexed once script code has had a chance to end that.
    const uint8_t flags = m_Methods[kScriptMethodOnGUI].flags;
    CallDelayedStart();
    IIMGUI* gui = GetIIMGUI();
    if (gui == nullptr || !IsInstanceBoundTo(instance))
        return false;
    // The GUI state is allocated on demand here, after the checks, so a behaviour that fails one
    // of them does not get a state from this call.
    return gui->DoGUI(displayIndex, GetGUIState(), layoutType, skinMode, onGUI.method, flags, GetInstanceID());
}

ObjectGUIState& ManagedBehaviour::GetGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = new ObjectGUIState();
    return *m_GUIState;
}

void ManagedBehaviour::AddImageFilter()
{
    // GetMethod gives null without an instance too, so this one test covers both cases.
    ScriptingMethod method = GetMethod(kScriptMethodOnRenderImage);
    if (!method)
        return;
    Camera* camera = CameraOf(*this);
    if (camera == nullptr)
        return;
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    ImageFilter filter;
    filter.component = this;
    filter.method = FilterFunction();
    // Without the class lookup both flags are false, but the filter is still added.
    filter.opaqueOnly = core != nullptr && MethodHasAttribute(method, core->imageEffectOpaque);
    filter.transformsToLDR = core != nullptr && MethodHasAttribute(method, core->imageEffectTransformsToLDR);
    camera->AddImageFilter(filter);
}

void ManagedBehaviour::RemoveImageFilter()
{
    // The script is not asked for OnRenderImage here, so removal does not depend on the method or
    // the instance still being there.
    if (Camera* camera = CameraOf(*this))
        camera->RemoveImageFilter(this, FilterFunction());
}

void RenderImageFilter(Object& object, RenderTexture* source, RenderTexture* destination)
{
    if (!object.Is<ManagedBehaviour>())
        return;
    ManagedBehaviour& behaviour = static_cast<ManagedBehaviour&>(object);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (!behaviour.HasInstance())
        return;
    behaviour.CallDelayedStart();
    if (!behaviour.IsInstanceBoundTo(instance))
        return;
    // Looked up only after Start and the binding check, so it comes from the table as Start left
    // it.
    ScriptingMethod method = behaviour.GetMethod(kScriptMethodOnRenderImage);
    if (!method)
        return;
    ScriptingInvocation invocation(instance, method);
    invocation.AddObject(GetOrCreateManagedWrapper(source));
    invocation.AddObject(GetOrCreateManagedWrapper(destination));
    // Set before the invoke so that an exception is logged against this behaviour.
    invocation.logContext = behaviour.GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(exception);
}

void AddScriptImageFiltersToCamera(Camera& camera)
{
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The count and the slot are read again on each pass, and an empty slot is skipped.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Object* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && component->Is<ManagedBehaviour>())
        {
            ManagedBehaviour* behaviour = static_cast<ManagedBehaviour*>(component);
            // Behaviours outside the managers are passed over; AddImageFilter itself drops those
            // without OnRenderImage.
            if (behaviour->IsAddedToManager())
                behaviour->AddImageFilter();
        }
    }
}
