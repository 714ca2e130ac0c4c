#pragma once
// [SECTION] SupportFiles: the card game's support files. First cut: the alternate-host switch,
// true when the marker file is in the persistent data folder (checked by the class
// initialiser and again by CheckMarker).

#include "Game/GameImages.h"

namespace game
{
    class SupportFiles final : public System::Object
    {
        QUORAX_CLASS(SupportFiles, "", "SupportFiles", System::Object)
        QUORAX_CCTOR(SupportFiles)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kMarkerName = "/alternate_host.txt";
        static bool get_AlternateHost();
        static bool CheckMarker();  // sets and answers alternateHost

        static inline bool alternateHost;
    };
}
