#pragma once
// Internal calls of MorvaEngine.Cursor.
#include <stdint.h>

namespace CursorBindings
{
    // The screen manager's cursor lock state (0, not locked, on a touch device).
    int32_t get_lockState();
}
