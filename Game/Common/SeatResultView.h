#pragma once
// [SECTION] The table screens' per-seat pieces: the mahjong table's seat result view and the
// plain per-seat records two card games keep in their rules objects.
//   - SeatResultView shows one seat's score in sprite digits (the digit set by its sign) and
//     two texts in its detail panel; Hide puts both away and leaves what they showed.
//   - A missing label, panel or text, or a style array without the needed element, raises at
//     the call that uses it.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class TextLabel;
    class TextLabelSprites;

    class SeatResultView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatResultView, "", "SeatResultView", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr int32_t kPositiveStyle = 0;  // scores of 0 and above
        static constexpr int32_t kNegativeStyle = 1;

        SeatResultView() {}
        // The detail panel, then the view itself, go inactive.
        void Hide();
        // Activates the view and shows the score in decimal with the style of its sign.
        void ShowScore(int32_t score);
        void ShowTexts(StringRef first, StringRef second);

        Ref<TextLabel> scoreLabel;
        Ref<Array<Ref<TextLabelSprites>>> scoreStyles;
        Ref<MorvaEngine::GameObject> detailPanel;
        Ref<MorvaEngine::UI::Text> firstText;
        Ref<MorvaEngine::UI::Text> secondText;
    };

    // One seat's score of the sprite-card table game: the total and its three parts.
    class SeatScoreRecord final : public System::Object
    {
        QUORAX_CLASS(SeatScoreRecord, "", "SeatScoreRecord", System::Object)

    public:
        SeatScoreRecord() {}
        int32_t total;
        int32_t first;
        int32_t second;
        int32_t third;
    };

    // One seat's result of the record-list card game; flag is 1 for the one seat the game marks.
    class SeatResultRecord final : public System::Object
    {
        QUORAX_CLASS(SeatResultRecord, "", "SeatResultRecord", System::Object)

    public:
        SeatResultRecord() {}
        int32_t first;
        int32_t second;
        int32_t third;
        int32_t fourth;
        int32_t fifth;
        int32_t flag;
    };
}
