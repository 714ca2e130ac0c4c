#pragma once
// [SECTION] TwoDeckTableView: the view of the two-deck (108-card) table. First cut: the card
// image index, the operations the rules' record dispatch and resets call (hand end, seat
// cards, no-trump marks, the view reset, empty here), the
// camera mode flag, the bid choice with its label and tier image, the record panel and the
// own seat's state toggle; the view's start, input, animation and buttons come with issue 197.
//   - Card image index: face - 1 + 13 x (suit - 1) for suits 1-4 (face 14 counts as 1), 52
//     the small joker, 53 the big joker, 54 the card back for the empty card and anything
//     else; image names use index + 1.
// Main thread only.

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Requests/TableViewBase.h"

namespace MorvaEngine
{
    class GameObject;
}

namespace game
{
    class TextLabel;
    class UiItem;
}

namespace game::twodeck
{
    class TwoDeckTableView : public TableViewBase
    {
        QUORAX_CLASS(TwoDeckTableView, "TwoDeck", "TwoDeckTableView", TableViewBase)

    public:
        static constexpr int32_t kSmallJokerImage = 52;
        static constexpr int32_t kBigJokerImage = 53;
        static constexpr int32_t kCardBackImage = 54;

        TwoDeckTableView() : topView(false), selectedBid(0) {}

        static int32_t CardImageIndex(Card card);
        virtual void OnHandEnd() {}
        virtual void PlaceSeatCards(int32_t) {}
        virtual void SetNoTrumpMark(int32_t, bool) {}  // view position 0-3
        virtual void ResetTableView() {}
        // The own seat's element (seat view 0) gets the state of the negated flag: true for a
        // compact hand row, false for a wide one.
        void ToggleOwnSeatState(bool compact);

        bool topView;  // the top-down camera; false: the tilted one
        int32_t selectedBid;
        Ref<TextLabel> bidValueText;
        Ref<UiItem> bidTierImage;
        Ref<MorvaEngine::Component> recordPanel;
        Ref<Array<Ref<MorvaEngine::GameObject>>> seatResultObjects;  // per view position 0-3
    };
}
