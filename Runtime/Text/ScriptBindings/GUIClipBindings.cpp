/*
 * Applies a script's matrix to the current clip stack; a current event must be set, as it is
 * dereferenced.
 */
#include "Runtime/Text/ScriptBindings/GUIClipBindings.h"

#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIState.h"

namespace GUIClipBindings
{
    void INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
    {
        GUIState& state = GetCurrentGUIState();
        GUIClip::SetMatrix(state.clip, *state.event, *matrix);
    }
}
