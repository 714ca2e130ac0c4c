#pragma once
// [SECTION] The chip table's room options window (prefab "room_panel_10"): the variant (A, the
// compare game, or B, the banker game), the rounds and, for B, its stakes and order of play.
//   - B opens the room as B's own hall entry (kBankerEntryId), whose table scene is B's;
//     A keeps the entry the room screen was opened from.
//   - The option text is padded with '0' to kChipOptionLength first: the tables read their
//     digits from position 51 on (A to 58), and B's reading of a shorter text fails.
//   - Positions written: 52 the stakes ('1' the small amounts, B only), 53 the order ('3'
//     the four-card order, B only); A writes '0' to both. Every other position stays.
//   - ShowRoom shows a room's rules (read-only for a room the user is in): B when its entry
//     is B's, and B's two digits.
//   - Cost: rounds / the premium price (0 for price 0).

#include "Game/Session/Room/RoomOptionHelper.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class ChipRoomOptionsWindow : public RoomOptionHelper
    {
        QUORAX_CLASS(ChipRoomOptionsWindow, "", "ChipRoomOptionsWindow", RoomOptionHelper)

    public:
        using ToggleRef = Ref<MorvaEngine::UI::Toggle>;
        using Toggles = Ref<Array<ToggleRef>>;

        static constexpr int32_t kBankerEntryId = 101;
        static constexpr int32_t kChipOptionLength = 59;
        static constexpr int32_t kStakesPosition = 52;
        static constexpr int32_t kOrderPosition = 53;
        static constexpr char16_t kFourCardOrder = u'3';
        static constexpr char16_t kFiveCardOrder = u'0';
        static constexpr int32_t kSeats = 5;

        ChipRoomOptionsWindow() {}
        int32_t RoundsStep() override { return 4; }
        void RefreshCost() override;
        void ShowRoom(Ref<RoomInfo> room) override;
        bool FillRules(Ref<RoomRule>& rules) override;
        bool BankerChosen();
        int32_t RoundsFromToggles();
        // The value-changed target of the variant toggles: B's options shown with B only.
        void ShowVariantOptions();
        // text padded with '0' to kChipOptionLength (a null text: all '0').
        static StringRef PaddedOptionText(StringRef text);

        Toggles VariantToggles;  // A, B
        Toggles RoundToggles;    // 4, 8, 12
        Toggles StakeToggles;    // the plain amounts, the small amounts
        Toggles OrderToggles;    // the bidding first, four cards first
        Ref<MorvaEngine::GameObject> BankerOptions;
    };
}
