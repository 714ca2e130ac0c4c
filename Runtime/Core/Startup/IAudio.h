#pragma once
// [SECTION] What other modules ask of the audio module (GetIAudio; null while it is absent).
// The VR device selects the audio drivers its headset asks for. Main thread only.

#include <stdint.h>

class IAudio
{
public:
    virtual ~IAudio() = default;

    // A 16-byte driver identifier; null selects the default driver.
    virtual bool SetActiveOutputDriver(const uint8_t* identifier) = 0;
    virtual bool SetActiveInputDriver(const uint8_t* identifier) = 0;
    virtual bool IsAudioDisabled() const = 0;
};
