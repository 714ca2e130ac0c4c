#pragma once
// [SECTION] IIMGUI: what other modules ask of the immediate-mode GUI module.
// Reached through GetIIMGUI() (ModuleInterfaces.h), null while the module is absent; the
// module grows this interface as its callers need more of it.

#include <stdint.h>

class Texture2D;
struct BehaviourListNode;  // a script component's GUI node (BehaviourManager.h)
struct ScriptingClass;     // a managed class
struct Vector2f;

class IIMGUI
{
public:
    virtual ~IIMGUI() {}

    // Makes the texture, with its hotspot in pixels, the default and the current cursor and
    // marks the cursor as changed (the cursor state is created on first use). A null
    // texture changes nothing.
    virtual void SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot) = 0;
    // Empties the developer console (Debug.ClearDeveloperConsole).
    virtual void ClearDeveloperConsole() = 0;
    // The managed GUIStyle class: script fields of that class serialize as styles. Null
    // while the managed classes are not loaded.
    virtual ScriptingClass* GetGUIStyleClass() = 0;

    // [SECTION] Scripts with OnGUI, as they are enabled
    // The displays OnGUI draws on for the script class (its GUITarget attribute for "OnGUI";
    // 1 when that cannot be asked or the call fails).
    virtual int32_t GetGUITargetDisplays(ScriptingClass* scriptClass) = 0;
    // The script component's GUI node joins the front of the GUI list; the component
    // unlinks it when it is disabled.
    virtual void AddGUIBehaviour(BehaviourListNode& node) = 0;
};
