/*
 * Reports one constant cursor flash speed, the same on every call.
 */
#include "Runtime/Text/ScriptBindings/GUISettingsBindings.h"

namespace GUISettingsBindings
{
    float Internal_GetCursorFlashSpeed() { return 2.0f; }
}
