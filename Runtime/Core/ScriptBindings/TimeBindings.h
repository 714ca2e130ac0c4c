#pragma once
// Internal calls of MorvaEngine.Time: the time manager's active clock (the fixed step's
// inside the fixed-update loop, the frame's elsewhere).

namespace TimeBindings
{
    float get_time();
    float get_deltaTime();
    float get_unscaledTime();
    float get_unscaledDeltaTime();
    // Out-of-range values (NaN included) are logged and keep the old scale.
    void set_timeScale(float value);
    float get_realtimeSinceStartup();
}
