#pragma once
// [SECTION] CardViewBase: the abstract base of the card table views that lay their cards out
// as rows of card objects (CardView). No state; its eleven operations in slot order: the ten
// row operations (SetAllActive .. CreateCard) and the leave operation.
// SeatArea: one seat's place on the table, scene data the views read: the seat number it
// shows, the height a play is thrown from, the card objects shown for the seat and the anchor
// a play lands on.

#include "Game/Common/CardListUtil.h"
#include "Game/Common/PanelBase.h"

namespace MorvaEngine
{
    class GameObject;
    class Transform;
}

namespace game
{
    class CardView;
    class SeatPanel;

    class SeatArea final : public System::Object
    {
        QUORAX_CLASS(SeatArea, "", "SeatArea", System::Object)

    public:
        using CardObjects = System::Collections::Generic::List<Ref<CardView>>;

        SeatArea() : seat(0), throwHeight(0.0f) {}

        int32_t seat;
        float throwHeight;
        Ref<CardObjects> cards;
        Ref<MorvaEngine::Transform> anchor;
    };

    class CardViewBase : public ScreenBase
    {
        QUORAX_CLASS(CardViewBase, "", "CardViewBase", ScreenBase)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using CardObjects = SeatArea::CardObjects;
        using Players = GrowableList<Ref<PlayerHand>>;

        CardViewBase() {}
        virtual void SetAllActive(Ref<CardObjects> cards, bool active) = 0;
        virtual void CreateHand(Ref<CardObjects> hand, Ref<Players> players, int32_t seat) = 0;
        virtual void TakeBottomCards(Ref<CardObjects> hand, Ref<Players> players, Ref<CardList> bottom, int32_t seat) = 0;
        virtual Ref<CardList> GetRaisedCards(Ref<CardObjects> cards) = 0;
        virtual void RemovePlayedCards(Ref<CardObjects> hand, Ref<PlayerHand> player) = 0;
        virtual void LayoutRow(Ref<CardObjects> cards, float step) = 0;
        virtual void FillRow(Ref<CardObjects> cards, Ref<CardList> shown) = 0;
        virtual void AssignSeats(int32_t count, Ref<Array<Ref<SeatPanel>>> panels, Ref<Array<Ref<SeatArea>>> areas) = 0;
        virtual void RefreshSeatPanels() = 0;
        virtual void CreateCard(Ref<MorvaEngine::GameObject> parent, Ref<CardObjects> cards, int32_t index, Ref<Card> card, bool active,
                                float x0, float y, float step, float scaleX, float scaleY) = 0;
        virtual void OnLeave() = 0;
    };
}
