/*
 * Keeps the connection's settings in static fields that the whole process shares. Each accessor
 * calls TypeInit first, so the defaults are in place before a getter reads, and cannot later
 * overwrite what a setter stored. Setters correct an out-of-range value instead of raising.
 * FrameCodec asks for the caps as it works, so a change applies from the next frame on.
 */
#include "Game/Session/Wire/WireSettings.h"

#include "Game/Session/Wire/WireConstants.h"

namespace game
{
    // The fields have no initialisers of their own: a new setting without a line here would start
    // as 0 or null.
    void WireSettings::StaticConstructor()
    {
        s_Salt = Ref<System::String>(QuoraxStringNew(wire::kDefaultSalt));
        s_ConnectTimeoutMilliseconds = wire::kConnectTimeoutMilliseconds;
        s_MaxFramePayload = wire::kMaxFramePayload;
        s_MaxTextFrameBytes = wire::kMaxTextFrameBytes;
        s_MaxInflatedBytes = wire::kMaxInflatedBytes;
    }

    Ref<System::String> WireSettings::get_Salt()
    {
        TypeInit<WireSettings>();
        return s_Salt;
    }

    void WireSettings::set_Salt(Ref<System::String> value)
    {
        TypeInit<WireSettings>();
        s_Salt = value.Get() != nullptr ? value : Ref<System::String>(QuoraxStringNew(wire::kDefaultSalt));
    }

    int32_t WireSettings::get_ConnectTimeoutMilliseconds()
    {
        TypeInit<WireSettings>();
        return s_ConnectTimeoutMilliseconds;
    }

    void WireSettings::set_ConnectTimeoutMilliseconds(int32_t value)
    {
        TypeInit<WireSettings>();
        // -500 becomes -1, while 0 and 2500 are kept.
        s_ConnectTimeoutMilliseconds = value < -1 ? -1 : value;
    }

    int32_t WireSettings::get_MaxFramePayload()
    {
        TypeInit<WireSettings>();
        return s_MaxFramePayload;
    }

    void WireSettings::set_MaxFramePayload(int32_t value)
    {
        TypeInit<WireSettings>();
        // The floor is 1 because TryDecode refuses lengths of 0 or less anyway. There is no upper
        // limit.
        s_MaxFramePayload = value < 1 ? 1 : value;
    }

    int32_t WireSettings::get_MaxTextFrameBytes()
    {
        TypeInit<WireSettings>();
        return s_MaxTextFrameBytes;
    }

    void WireSettings::set_MaxTextFrameBytes(int32_t value)
    {
        TypeInit<WireSettings>();
        s_MaxTextFrameBytes = value < 1 ? 1 : value;
    }

    int32_t WireSettings::get_MaxInflatedBytes()
    {
        TypeInit<WireSettings>();
        return s_MaxInflatedBytes;
    }

    void WireSettings::set_MaxInflatedBytes(int32_t value)
    {
        TypeInit<WireSettings>();
        // Unlike the two receive caps above, this one may be 0.
        s_MaxInflatedBytes = value < 0 ? 0 : value;
    }
}

QUORAX_REGISTER(game::WireSettings, game::kGameImage)
{
    QUORAX_FIELD(s_Salt, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_ConnectTimeoutMilliseconds, QUORAX_PRIVATE);
    QUORAX_FIELD(s_MaxFramePayload, QUORAX_PRIVATE);
    QUORAX_FIELD(s_MaxTextFrameBytes, QUORAX_PRIVATE);
    QUORAX_FIELD(s_MaxInflatedBytes, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Salt);
    QUORAX_METHOD(set_Salt);
    QUORAX_METHOD(get_ConnectTimeoutMilliseconds);
    QUORAX_METHOD(set_ConnectTimeoutMilliseconds);
    QUORAX_METHOD(get_MaxFramePayload);
    QUORAX_METHOD(set_MaxFramePayload);
    QUORAX_METHOD(get_MaxTextFrameBytes);
    QUORAX_METHOD(set_MaxTextFrameBytes);
    QUORAX_METHOD(get_MaxInflatedBytes);
    QUORAX_METHOD(set_MaxInflatedBytes);
}
