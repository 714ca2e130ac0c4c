#pragma once
// [SECTION] IIMGUI: what other modules ask of the immediate-mode GUI module.
// Reached through GetIIMGUI() (ModuleInterfaces.h), null while the module is absent; the
// module grows this interface as its callers need more of it.

class Texture2D;
struct Vector2f;
struct ScriptingClass;  // a managed class (ScriptingTypes.h)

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
};
