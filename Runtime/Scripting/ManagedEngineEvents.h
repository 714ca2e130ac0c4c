#pragma once
// [SECTION] Engine events handed to managed code: scene loads, unloads and active-scene
// changes (SceneManager.Internal_*), low memory (Application.CallLowMemory), the mouse-event
// pass (SendMouseEvents.DoSendMouseEvents) and the re-application of driven rect transform
// values (RectTransform.SendReapplyDrivenProperties). Each goes through its row of the core
// managed class lookup and does nothing while no scripting manager exists or the row is
// missing; a managed exception is logged by the invocation. Main thread.

class Object;

// The scene receiver and the rect transform hook (InitializeScriptingManager), and their
// removal (CleanupScriptingManager).
void InstallManagedEngineEvents();
void RemoveManagedEngineEvents();

void SendManagedLowMemory();
// The mouse-event pass of a playing frame.
void SendManagedMouseEvents();
// rectTransform: a UI::RectTransform.
void SendManagedReapplyDrivenProperties(Object* rectTransform);
