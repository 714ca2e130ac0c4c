#pragma once
// [SECTION] ChannelSettings: the client's alternate-channel switch. UseAlternate is set once
// when the type initialises: true when the marker file is in the persistent data folder.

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
