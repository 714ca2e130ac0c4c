#pragma once
// The push helpers' object tags, one per view position (1 first).

namespace game::push_helper_texts
{
    inline constexpr const char* kFourSeatTags[] = { "PushSeat1", "PushSeat2", "PushSeat3", "PushSeat4" };
    inline constexpr const char* kFiveSeatTags[] = { "PushSeat1", "PushSeat2", "PushSeat3", "PushSeat4", "PushSeat5" };
}
