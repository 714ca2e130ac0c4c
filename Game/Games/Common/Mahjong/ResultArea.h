#pragma once
// [SECTION] ResultArea: the result area of a tally variant's view. ShowSeatMarkers starts, on
// the board marker of every seat index below the markers' count whose seat has a player,
// that marker's show routine with the tally's entry of the seat; a seat without a player or
// without a live marker starts nothing.
// The area's overlay is shown while pieces are revealed; its card and piece reveal are the
// tally flows' (TallyTable.h).
// SeatMarkerBoard: one seat's board marker. Its show marks an excess above 0 and a single
// holder, writes the total (a plus sign before 0 and above), and shows the flash for 1.5 s.
// ResultCard: the card that shows one tally. Show (card, tally, title sprite, mode) shows the
// card (cardRoot's object on, cardExtra off), the title sprite on titleImage, the tally's
// tile and its follower on tileNumbers, keeps the mode, and holds kShowSeconds; a missing
// card ends at once. Its parts are optional.
// TallyView: the tally part of a tally variant's view: the card's animator and image, the
// centre board and the result area. Main thread only.

#include "Game/Games/Common/Mahjong/TableElements.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class Animator;
    class Sprite;
    namespace UI
    {
        class Image;
    }
}

namespace game
{
    class CentreBoard;
    class PieceReveal;
    class SpriteNumber;
    class SeatTally;
    class TextLabel;
    class TileSeatBoard;
    class TileTally;

    class SeatMarkerBoard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SeatMarkerBoard, "", "SeatMarkerBoard", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kPlusSign = "+";
        static constexpr float kFlashSeconds = 1.5f;

        SeatMarkerBoard() {}
        void Show(Ref<SeatTally> entry);
        virtual Ref<System::Collections::IEnumerator> StartShow(Ref<SeatTally> entry);
        void Reset() {}

        Ref<MorvaEngine::GameObject> excessMark;
        Ref<MorvaEngine::Behaviour> holderMark;
        Ref<TextLabel> totalLabel;
        Ref<MorvaEngine::Component> flash;
    };

    class ResultCard : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ResultCard, "", "ResultCard", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kShowSeconds = 1.0f;

        ResultCard() {}
        static Ref<System::Collections::IEnumerator> Show(Ref<ResultCard> card, Ref<TileTally> tally, Ref<MorvaEngine::Sprite> title,
                                                          int32_t mode);

        Ref<MorvaEngine::Component> cardRoot;
        Ref<MorvaEngine::GameObject> cardExtra;
        Ref<MorvaEngine::UI::Image> titleImage;
        Ref<Array<Ref<SpriteNumber>>> tileNumbers;
        int32_t shownMode;
    };

    class ResultArea : public TablePanelBase
    {
        QUORAX_CLASS(ResultArea, "", "ResultArea", TablePanelBase)

    public:
        ResultArea() {}
        void ShowSeatMarkers(Ref<TileSeatBoard> seats, Ref<TileTally> tally);
        void ShowOverlay(bool on);  // no overlay: nothing

        Ref<MorvaEngine::GameObject> overlay;
        Ref<Array<Ref<SeatMarkerBoard>>> boardMarkers;
        Ref<ResultCard> resultCard;
        Ref<PieceReveal> pieceReveal;
    };

    class TallyView : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TallyView, "", "TallyView", MorvaEngine::ManagedBehaviour)

    public:
        TallyView() {}

        Ref<MorvaEngine::Animator> cardAnimator;
        Ref<MorvaEngine::UI::Image> cardImage;
        Ref<CentreBoard> centreBoard;
        Ref<ResultArea> resultArea;
    };
}
