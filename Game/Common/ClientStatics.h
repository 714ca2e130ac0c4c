#pragma once
// [SECTION] ClientStatics: settings of this client run that the lobby and the request layer
// read: the device text the sign-in carries, the build setting (0 and up: the hall is the home
// scene) and the alternate-server switch (its poll and version codes, the debug overlay).

#include "Game/GameImages.h"

namespace game
{
    class ClientStatics final : public System::Object
    {
        QUORAX_CLASS(ClientStatics, "", "ClientStatics", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static inline Ref<System::String> deviceText;
        static inline int32_t buildSetting;
        static inline bool alternateServer;  // the alternate server's codes (60005, 10302)
    };
}
