#pragma once
// The landlord game's fixed texts.

namespace game::landlord::texts
{
    inline constexpr const char* kSeatName = "Player";  // a seat's name until the table names it
}
