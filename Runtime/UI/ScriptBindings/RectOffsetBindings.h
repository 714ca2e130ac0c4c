#pragma once
// Internal calls of MorvaEngine.RectOffset, a pointer wrapper owning a native RectOffset
// (left, right, top, bottom). Every accessor raises "GetRef" once the offsets are gone.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;

namespace RectOffsetBindings
{
    void Init(ScriptingObjectPtr self);
    // Nothing when the offsets are already gone.
    void Cleanup(ScriptingObjectPtr self);
    int32_t get_left(ScriptingObjectPtr self);
    void set_left(ScriptingObjectPtr self, int32_t value);
    int32_t get_right(ScriptingObjectPtr self);
    void set_right(ScriptingObjectPtr self, int32_t value);
    int32_t get_top(ScriptingObjectPtr self);
    void set_top(ScriptingObjectPtr self, int32_t value);
    int32_t get_bottom(ScriptingObjectPtr self);
    void set_bottom(ScriptingObjectPtr self, int32_t value);
    int32_t get_horizontal(ScriptingObjectPtr self);
    int32_t get_vertical(ScriptingObjectPtr self);
    // The rect with the offsets taken off its sides.
    void INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf* rect, Rectf* result);
}
