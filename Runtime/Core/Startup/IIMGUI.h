#pragma once
// [SECTION] IIMGUI: what other modules ask of the immediate-mode GUI module.
// Reached through GetIIMGUI() (ModuleInterfaces.h), null while the module is absent.
// Main thread only.

#include <stdint.h>

class Texture2D;
struct BehaviourListNode;  // a script component's GUI node (BehaviourManager.h)
struct ObjectGUIState;     // a script component's control IDs (Runtime/Text/ObjectGUIState.h)
struct ScriptingClass;     // a managed class
struct ScriptingMethodDescriptor;  // a managed method (ScriptingMethodPtr)
struct Vector2f;

class IIMGUI
{
public:
    virtual ~IIMGUI() {}

    // [SECTION] Scripts with OnGUI
    // Runs the behaviour's OnGUI (onGUI, with its method flags) for the current event of the
    // display, with the behaviour's record; true when the event ended used. False at once
    // while the GUI is suspended.
    virtual bool DoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skinMode,
                       ScriptingMethodDescriptor* onGUI, uint8_t methodFlags, int32_t instanceID) = 0;
    // The script component's GUI node moves to the end of the GUI list (in registration
    // order); the component unlinks it when it is disabled.
    virtual void RegisterGUIBehaviour(BehaviourListNode& node) = 0;
    // The managed GUIStyle class: script fields of that class serialize as styles. Null
    // while the managed classes are not loaded.
    virtual ScriptingClass* GetGUIStyleClass() = 0;
    // The displays OnGUI draws on for the script class, as a bit mask (its GUITarget
    // attribute for "OnGUI"; 1 when that cannot be asked, the call fails or gives -1).
    virtual int32_t GetGUITargetDisplayMask(ScriptingClass* scriptClass) = 0;

    // [SECTION] Cursor and console
    // Makes the texture, with its hotspot in pixels, the default and the current cursor and
    // marks the cursor as changed (the cursor state is created on first use). A null
    // texture changes nothing.
    virtual void SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot) = 0;
    // Empties the developer console (Debug.ClearDeveloperConsole).
    virtual void ClearDeveloperConsole() = 0;
};
