#pragma once
// [SECTION] ClientInfo: the client's version text (a fixed text of the build).

#include "Game/GameImages.h"

namespace game
{
    class ClientInfo final : public System::Object
    {
        QUORAX_CLASS(ClientInfo, "", "ClientInfo", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr const char* kVersionText = "1.0.87";
        static Ref<System::String> get_VersionText() { return Ref<System::String>(QuoraxStringNew(kVersionText)); }
    };
}
