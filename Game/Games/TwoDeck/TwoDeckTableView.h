#pragma once
// [SECTION] TwoDeckTableView: the view of the two-deck (108-card) table: the card image
// index and card faces, the 36 hand cards, the scene objects it hands to the rules, the
// one-second tick, and the seat display (a seat's played cards on its card slots, the
// played-cards holder with a random play variant, seat badges, no-trump marks, the trick
// slots put back at their start-up places). Still empty here, with the play animation,
// camera, effects and hand-end sequence to come: the hand end, the view reset, the point
// and play effects, popups, the bid text, the points popup, seat states, the outcome and
// the hand result.
//   - Hand cards lie 25 apart from depth 3.8 down by 0.1 (the first is made from 3.9); the
//     view without a server table gives them random faces 8-13 of suits 1-4 and table kind 8.
//   - Play variants 1-4; variant 4 only for plays of up to 3 cards.
//   - Card image index: face - 1 + 13 x (suit - 1) for suits 1-4 (face 14 counts as 1), 52
//     the small joker, 53 the big joker, 54 the card back for the empty card and anything
//     else; image names use index + 1.
// Main thread only.

#include "Game/Common/Records/TwoDeckRecords.h"
#include "Game/Requests/TableViewBase.h"

namespace MorvaEngine
{
    class Animator;
    class Transform;
    class Component;
    class GameObject;
    namespace UI
    {
        class Selectable;
    }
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

        static constexpr int32_t kPlayVariants = 4;
        static constexpr int32_t kShortPlayVariant = 4;  // only for plays of up to kShortPlayCards
        static constexpr int32_t kShortPlayCards = 3;

        static constexpr int32_t kHandCards = 36;
        static constexpr int32_t kHandCardSpacing = 25;
        static constexpr float kFirstCardDepth = 3.9f;
        static constexpr float kCardDepthReset = 3.5f;

        TwoDeckTableView();
        float DefaultCardDepth() override { return kCardDepthReset; }
        MorvaEngine::Vector3 CardScale() override { return MorvaEngine::Vector3(34.0f, 30.0f, 1.0f); }
        void AllocHandCards();
        // Hands the scene objects to the current rules and the hand cards to the card picker.
        void BindRulesObjects();
        // The repeating one-second tick: the current rules' countdowns, none without a server table.
        void Tick();
        void CreateHandCards();

        using ObjectArray = Ref<Array<Ref<MorvaEngine::GameObject>>>;
        using ComponentRef = Ref<MorvaEngine::Component>;
        using ComponentArray = Ref<Array<ComponentRef>>;

        static int32_t CardImageIndex(Card card);
        // Shows or hides the card object; a shown one gets the face of image number - 1
        // (the decimal text of image index + 1).
        static void SetCardFace(StringRef imageNumber, Ref<MorvaEngine::Component> card, bool show);
        virtual void OnHandEnd() {}
        // The trick slots of row 1-4 back at their start-up places; the angles of rows 2-4 follow
        // the shown seat.
        virtual void PlaceSeatCards(int32_t row);
        virtual void SetNoTrumpMark(int32_t position, bool show);  // view position 0-3
        virtual void ResetTableView() {}
        // Shows the holder of view position 0-3 with a random play variant; the top-down camera
        // lays the cards straight into the trick area instead.
        virtual void ShowPlay(int32_t position, const CardList& cards);
        // The shown seat's card slots: the shown cards from the first slot on, the rest hidden.
        void ShowSeatCards(bool show);
        void SetSeatVariant(int32_t position, bool second, bool show);
        static int32_t SlotRank(int32_t a, int32_t b);
        virtual void ShowPointEffect(bool) {}               // false: 40 above the bid, true: 80
        virtual void ShowPlayEffect(int32_t, int32_t) {}    // (1, 0) run of pairs, (0, 1) a trump played
        virtual void ShowSeatPopup(int32_t) {}              // popup number 1-4
        virtual void ShowBidText() {}
        virtual void ShowPointsPopup() {}
        virtual void ResetSeatItemAnims() {}
        virtual void SetSeatState(int32_t, int32_t, bool) {}  // view position 1-4, state, on turn
        virtual void ShowOutcome(int32_t) {}                  // outcome code 97-103
        virtual void EndHandState() {}
        virtual void ShowHandResult() {}
        // The own seat's element (seat view 0) gets the state of the negated flag: true for a
        // compact hand row, false for a wide one.
        void ToggleOwnSeatState(bool compact);

        bool topView;  // the top-down camera; false: the tilted one
        int32_t selectedBid;
        Ref<TextLabel> bidValueText;
        Ref<UiItem> bidTierImage;
        Ref<MorvaEngine::Component> recordPanel;
        ObjectArray seatResultObjects;  // per view position 0-3
        Ref<Array<Ref<TextLabel>>> bidChoiceButtons;  // the bid panel's three value labels
        Ref<MorvaEngine::UI::Selectable> bidLowerButton;
        ObjectArray bonusHints;  // two
        Ref<MorvaEngine::GameObject> tweenTarget;
        Ref<MorvaEngine::GameObject> tweenHome;
        Ref<MorvaEngine::GameObject> kittyToggleObject;
        Ref<Array<Ref<MorvaEngine::Animator>>> playedSlots;  // per view position 1-4
        int32_t playAnimHash;
        // Local positions and Euler angles of the trick slots as found at start-up, one row
        // per view position.
        Ref<Array<Ref<Array<MorvaEngine::Vector3>>>> cardLocalPositions;
        Ref<Array<Ref<Array<MorvaEngine::Vector3>>>> cardLocalAngles;
        Ref<Array<Ref<Array<Ref<MorvaEngine::Component>>>>> seatCardObjects;  // per view position 0-3
        Ref<Array<ObjectArray>> seatVariants;  // per view position 0-3, two badges
        ObjectArray noTrumpMarks;              // per view position 0-3
        int32_t shownSeat;                     // view position 0-3 of the last play shown
        CardList shownCards;
        int32_t shownCardsCount;
        Ref<MorvaEngine::Transform> handCardParent;
        ObjectArray handCardObjects;
        bool standaloneMode;  // no server table: no rules tick, random hand faces
        // Scene objects the rules drive (BindRulesObjects).
        ObjectRef autoPlayMask;
        ObjectArray revealFrames;
        ComponentArray pointCardItems;
        ComponentRef buryButton;
        ComponentRef concedeButton;
        ComponentRef playButton;
        ComponentRef hintButton;
        ComponentRef trumpSuitItem;
        ComponentArray declarerMarks;
        ObjectRef trumpPanel;
        ObjectRef bidPanel;
        ComponentArray passMarkers;
        ComponentRef tableInfoObject;
        ComponentArray trickSlotRow1;
        ComponentArray trickSlotRow2;
        ComponentArray trickSlotRow3;
        ComponentArray trickSlotRow4;
        ComponentRef kittyPanel;
        ComponentArray kittySlots;
        ComponentRef readyMark;
        ObjectArray phaseObjects;
        ObjectArray bidMarkers;
        ObjectArray bidEffects;
        ObjectRef pointsPopup;
        ComponentRef openingBidLabel;
        ObjectArray extraObjects;
    };
}
