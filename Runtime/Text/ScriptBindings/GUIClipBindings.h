#pragma once
// Internal calls of MorvaEngine.GUIClip.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Matrix4x4f;

namespace GUIClipBindings
{
    // The GUI matrix of the current GUI state's clip stack, with its current event.
    void INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix);
}
