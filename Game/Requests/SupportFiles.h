#pragma once
// [SECTION] SupportFiles: the card game's support files: the alternate-host switch,
// true when the marker file is in the persistent data folder (checked by the class
// initialiser and again by CheckMarker), and the daily check: RunDailyCheck (code) reads the
// date the code's marker file holds into lastDailyDate ("" without a file), writes today's
// date (the request API's clock, short form) and answers whether it was today's already.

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
        static constexpr const char* kDailyMarkerLead = "/daily_check_";
        static constexpr const char* kDailyMarkerTail = ".txt";
        static constexpr const char* kShortDate = "d";
        static bool RunDailyCheck(int32_t code);

        static inline bool alternateHost;
        static inline Ref<System::String> lastDailyDate;
    };
}
