#pragma once
// [SECTION] WireSettings: the connection's settings, with the defaults of WireConstants.h.
// The salt is a secret: it is never logged. The caps bound what one receive may hold: a
// binary frame's payload, text without a terminator, an inflated payload.

#include "Game/GameImages.h"

namespace game
{
    class WireSettings final : public System::Object
    {
        QUORAX_CLASS(WireSettings, "", "WireSettings", System::Object)
        QUORAX_CCTOR(WireSettings)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        static Ref<System::String> get_Salt();
        static void set_Salt(Ref<System::String> value);  // null restores the default
        static int32_t get_ConnectTimeoutMilliseconds();
        static void set_ConnectTimeoutMilliseconds(int32_t value);  // -1: the system's own
        static int32_t get_MaxFramePayload();
        static void set_MaxFramePayload(int32_t value);
        static int32_t get_MaxTextFrameBytes();
        static void set_MaxTextFrameBytes(int32_t value);
        static int32_t get_MaxInflatedBytes();
        static void set_MaxInflatedBytes(int32_t value);

    private:
        static inline Ref<System::String> s_Salt;
        static inline int32_t s_ConnectTimeoutMilliseconds;
        static inline int32_t s_MaxFramePayload;
        static inline int32_t s_MaxTextFrameBytes;
        static inline int32_t s_MaxInflatedBytes;
    };
}
