/*
 * Passes label, button and toggle calls to the immediate-mode controls, against the GUI state that
 * is current at the call. The content goes through the shared temporary record, so it holds only
 * until the next conversion, and the style pointer is resolved by the style bindings, which raise
 * on null.
 */
#include "Runtime/Text/ScriptBindings/GUIBindings.h"

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Scripting/ScriptingRaise.h"
#include "Runtime/Text/GUIControls.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/ScriptBindings/GUIContentArgument.h"
#include "Runtime/Text/ScriptBindings/GUIStyleBindings.h"

namespace GUIBindings
{
    void set_changed(bool value) { GetCurrentGUIState().changed = value; }

    void INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style)
    {
        IMGUI::DoLabel(GetCurrentGUIState(), *position, ScriptingGUIContentToTemp(content), GUIStyleBindings::StyleOf(style));
    }

    bool INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style)
    {
        return IMGUI::DoButton(GetCurrentGUIState(), *position, ScriptingGUIContentToTemp(content), GUIStyleBindings::StyleOf(style));
    }

    bool INTERNAL_CALL_DoToggle(const Rectf* position, int32_t controlID, bool value, ScriptingObjectPtr content, void* style)
    {
        // The control ID comes from the caller here; the label and button calls take none.
        return IMGUI::DoToggle(GetCurrentGUIState(), *position, controlID, value, ScriptingGUIContentToTemp(content),
                               GUIStyleBindings::StyleOf(style));
    }
}
