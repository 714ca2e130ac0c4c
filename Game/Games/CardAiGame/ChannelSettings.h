#pragma once
// [SECTION] ChannelSettings: the client's alternate-channel switch. First cut: UseAlternate,
// set once when the type initialises: true when the marker file is in the persistent data
// folder.
// No filed issue completes the first cuts in this file.

#include "Game/GameImages.h"

namespace game
{
    class ChannelSettings final : public System::Object
    {
        QUORAX_CLASS(ChannelSettings, "", "ChannelSettings", System::Object)
        QUORAX_CCTOR(ChannelSettings)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kMarkerFile = "alternate_channel";

        static bool get_UseAlternate();
        // Tests: reads the marker again.
        static void ResetForTests() { StaticConstructor(); }

        static inline bool UseAlternate;
    };
}
