#pragma once
// [SECTION] The immediate-mode GUI module: the IIMGUI interface over the GUI manager.
// Its start-up makes the module the IIMGUI interface, makes the manager and the eight
// display states, puts ProcessEvents in the player loop's GUI event slot (50) and Repaint in
// the display GUI hook (116), and suspends every OnGUI while a scene's objects are woken
// (the engine's before- and after-scene-awake lists); its shut-down undoes all of it.
// Registered by the player with RegisterIMGUIModule. Main thread only.
//
// The managed GUI entry points the module calls are resolved once into the GUI lookup
// table; every call is skipped while the scripting runtime is not ready or its row is
// missing. The slider state class is optional: the scripting API has none.
//
// Index: [SECTION] Lookups and managed calls, The module, Start-up and shut-down.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

struct GlobalCallbacks;

// [SECTION] Lookups and managed calls
#define MORVA_GUI_MANAGED_CLASS_ROWS(CLASS, METHOD)                                                           \
    METHOD(event_Internal_MakeMasterEventCurrent, "MorvaEngine", "Event", "Internal_MakeMasterEventCurrent", true) \
    METHOD(gui_CallWindowDelegate, "MorvaEngine", "GUI", "CallWindowDelegate", true)                            \
    CLASS(guiSkin, "MorvaEngine", "GUISkin", true)                                                              \
    CLASS(guiStyle, "MorvaEngine", "GUIStyle", true)                                                            \
    METHOD(guiTargetAttribute_GetGUITargetAttrValue, "MorvaEngine", "GUITargetAttribute", "GetGUITargetAttrValue", true) \
    METHOD(guiUtility_EndContainerGUIFromException, "MorvaEngine", "GUIUtility", "EndContainerGUIFromException", true) \
    METHOD(guiUtility_EndGUIFromException, "MorvaEngine", "GUIUtility", "EndGUIFromException", true)            \
    METHOD(guiUtility_ProcessEvent, "MorvaEngine", "GUIUtility", "ProcessEvent", true)                          \
    METHOD(guiUtility_BeginGUI, "MorvaEngine", "GUIUtility", "BeginGUI", true)                                  \
    METHOD(guiUtility_EndGUI, "MorvaEngine", "GUIUtility", "EndGUI", true)                                      \
    CLASS(sliderState, "MorvaEngine", "SliderState", false)

struct GUIManagedClassLookup
{
    MORVA_GUI_MANAGED_CLASS_ROWS(MORVA_LOOKUP_CLASS_FIELD, MORVA_LOOKUP_METHOD_FIELD)
};

// Built on first use once the scripting runtime is ready; null before.
const GUIManagedClassLookup* GetGUIManagedClassLookup();

namespace IMGUI
{
    // Event.Internal_MakeMasterEventCurrent(display).
    void MakeMasterEventCurrent(int displayIndex);
    // SendMouseEvents.SetMouseMoved(): the GUI took the mouse.
    void NotifyMouseMoved();
    // One OnGUI of a behaviour on the display's current event, between GUIUtility.BeginGUI
    // and EndGUI (EndGUIFromException when it threw, which decides whether the exception is
    // logged); the clip stack and the behaviour's control IDs frame the call. True when the
    // event ended used; false at once while suspended.
    bool DoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skinMode, ScriptingMethodPtr onGUI,
               int32_t instanceID);
    // The default skin's managed object: the built-in "GameSkin/GameSkin.guiskin", loaded
    // once and kept by instance ID; null when it does not load.
    ScriptingObjectPtr GetDefaultSkin();
}

// [SECTION] The module
class IMGUIModule : public IIMGUI
{
public:
    bool DoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skinMode, ScriptingMethodDescriptor* onGUI,
               uint8_t methodFlags, int32_t instanceID) override;
    void RegisterGUIBehaviour(BehaviourListNode& node) override;
    ScriptingClass* GetGUIStyleClass() override;
    int32_t GetGUITargetDisplayMask(ScriptingClass* scriptClass) override;
    void SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot) override;
    // This player has no developer console.
    void ClearDeveloperConsole() override {}

    // The cursor the player settings named last: the current one until a script sets one.
    struct Cursor
    {
        int32_t defaultTexture = 0;  // instance IDs
        Vector2f defaultHotspot{0, 0};
        int32_t currentTexture = 0;
        Vector2f currentHotspot{0, 0};
        bool changed = false;
    };
    const Cursor& GetCursor() const { return m_Cursor; }

private:
    Cursor m_Cursor;
};

// [SECTION] Start-up and shut-down
void RegisterIMGUIModule(GlobalCallbacks& callbacks);
void IMGUIModuleStart();
void IMGUIModuleStop();
