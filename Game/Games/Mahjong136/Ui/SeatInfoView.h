#pragma once
// [SECTION] SeatInfoView: the on-screen plate of one seat at a tile table, drawing its
// SeatPlayer. First cut, with what the table's round views call: Bind (a seated model shows
// the plate with its coins, slot value and hand score; anything else hides it), the slot
// value (kSlotValuePrefix + value, kZeroSlotText for 0), the hand score, the coin text
// (AmountFormat.ToShortText) and the dealer icon. WildTileDisplay: the table plug-in that
// shows a marker tile code and its follower as two sprite numbers; it is active exactly for
// codes of 0 and above. Main thread only.

#include "Game/Games/Mahjong136/Ui/TableUiHub.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class SeatPlayer;
    class SpriteNumber;

    class SeatInfoView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatInfoView, "", "SeatInfoView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kSlotValuePrefix = "x";
        static constexpr const char* kZeroSlotText = "-";

        SeatInfoView() {}
        void Bind(Ref<SeatPlayer> player);
        void SetSlotValue(int32_t value);
        void SetHandScore(int32_t value);
        void SetCoinText(int32_t value);
        void SetExtraIconA(bool on);

        Ref<MorvaEngine::GameObject> root;
        Ref<MorvaEngine::Behaviour> extraIconA;
        Ref<MorvaEngine::UI::Text> slotValueLabel;
        Ref<MorvaEngine::UI::Text> coinText;
        Ref<MorvaEngine::UI::Text> handScoreText;
        Ref<SeatPlayer> model;
    };

    class WildTileDisplay : public TableUiPlugin
    {
        QUORAX_CLASS(WildTileDisplay, "", "WildTileDisplay", TableUiPlugin)

    public:
        WildTileDisplay() {}
        void Show(int32_t code);

        Ref<Array<Ref<SpriteNumber>>> numbers;  // at least two
    };
}
