#pragma once
// [SECTION] The rule texts of RoomRuleRecord (the room rules of game type 22), chosen once.

namespace game::room_rule_record_texts
{
    inline constexpr const char* kValueA[] = { "Landlord by turns", "Landlord by bidding" };  // A = 0, 1
    inline constexpr const char* kValueB[] = { "No bomb limit", "At most 1 bomb", "At most 2 bombs", "At most 3 bombs",
                                               "At most 4 bombs" };  // B = 0 to 4
    // Flags 1 to 3 while A is not 0, and while it is.
    inline constexpr const char* kFlagsWithA[] = { "Doubling", "Cards shown", "Spring counts double" };
    inline constexpr const char* kFlagsWithoutA[] = { "Redeal when nobody bids", "Last hand shown", "Jokers as wild cards" };
}
