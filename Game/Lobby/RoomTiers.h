#pragma once
// [SECTION] The lobby's room tiers: a tier groups three consecutive rows of the room table
// (RequestApi.get_RoomTable's level records: tier i holds rows 3i to 3i + 2), and its item
// shows it for the signed-in player.
//   - RoomEntry copies one row (zeros when the table has no such row). A row's coins range
//     is [minimum, maximum); a maximum of int32's maximum has no upper bound, so no amount
//     of coins is too many for it.
//   - CheckCoins: 2 at or above entry 2's bound, 3 below entry 0's minimum, 1 otherwise;
//     FindEntry: the first entry whose range holds the coins, -1 when none (a gap between
//     ranges) or when CheckCoins is not 1.
//   - IsOpen: the tier's third row exists and its open code is 1.
// The texts are RoomTierTexts.h's. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine::UI
{
    class Graphic;
    class Text;
}

namespace game
{
    class LevelRecord;
    class TextLabel;
    class UiItem;
}

namespace game::tiers
{
    class RoomEntry final : public System::Object
    {
        QUORAX_CLASS(RoomEntry, "", "RoomEntry", System::Object)

    public:
        static constexpr int32_t kNoUpperBound = 2147483647;

        explicit RoomEntry(int32_t rowIndex);
        bool HasUpperBound() { return MaxCoins != kNoUpperBound; }
        bool Holds(int64_t coins) { return coins >= MinCoins && (!HasUpperBound() || coins < MaxCoins); }

        int32_t RowIndex;
        int32_t Rate;
        int32_t MaxCoins;  // exclusive
        int32_t MinCoins;  // inclusive
        int32_t BaseAmount;
        int32_t Fee;
        Ref<Array<int32_t>> VariantIds;
    };

    class RoomTier final : public System::Object
    {
        QUORAX_CLASS(RoomTier, "", "RoomTier", System::Object)

    public:
        static constexpr int32_t kEntriesPerTier = 3;
        static constexpr int32_t kInRange = 1;
        static constexpr int32_t kTooMany = 2;
        static constexpr int32_t kTooFew = 3;

        explicit RoomTier(int32_t index);  // level index + 1, entries still to fill
        // Tier index's entries from its rows of the room table.
        static Ref<RoomTier> FromTable(int32_t index);

        bool IsOpen();
        int32_t CheckCoins();
        int32_t FindEntry();  // 0 to 2, or -1

        Ref<Array<Ref<RoomEntry>>> Entries;
        int32_t Level;  // from 1; 0 is a placeholder item

    private:
        static int64_t PlayerCoins();
    };

    class RoomTierItem final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(RoomTierItem, "", "RoomTierItem", MorvaEngine::ManagedBehaviour)
        QUORAX_CCTOR(RoomTierItem)

    public:
        RoomTierItem() {}
        void Show(Ref<RoomTier> tier);  // null does nothing

        static MorvaEngine::Color get_AffordableColor() { TypeInit<RoomTierItem>(); return affordableColor; }
        static MorvaEngine::Color get_UnaffordableColor() { TypeInit<RoomTierItem>(); return unaffordableColor; }

        Ref<MorvaEngine::GameObject> placeholder;
        Ref<MorvaEngine::GameObject> content;
        Ref<UiItem> picture;
        Ref<MorvaEngine::UI::Graphic> tint;
        Ref<MorvaEngine::UI::Text> rangeText;
        Ref<TextLabel> baseAmountLabel;
        Ref<MorvaEngine::Behaviour> openSwitch;

        static inline MorvaEngine::Color affordableColor;
        static inline MorvaEngine::Color unaffordableColor;
    };
}
