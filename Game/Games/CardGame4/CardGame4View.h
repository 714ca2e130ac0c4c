#pragma once
// [SECTION] CardGame4View: the table view of card table game 4, as far as its rules reach it.
// Every operation the rules call is a virtual that notes its call in CallRecord
// ("CardGame4View.PlayHand(0, 12/34, flat)") and does what the rules rely on at once: the
// countdown routine starts the rules' start countdown, the delayed pass sends the pass, the
// dealer draw clears the state's turn mode. Drawing, animation, the delays and the view's
// lifecycle beyond binding the rules come with the table view.
// Main thread only.

#include <initializer_list>

#include "Game/Requests/TableViewBase.h"

namespace game::cardgame4
{
    class CardGame4Rules;

    class CardGame4View : public TableViewBase
    {
        QUORAX_CLASS(CardGame4View, "CardGame4", "CardGame4View", TableViewBase)

    public:
        CardGame4View() {}

        // The current rules object, made and registered when none is current, with this view
        // set as its view.
        Ref<CardGame4Rules> BindRules();
        Ref<CardGame4Rules> Rules();

        int32_t SeatCount() override;
        void OnRecordReceived() override;
        virtual void SetSeatHighlight(int32_t viewPosition, int32_t kind, int32_t value);
        virtual void PlayHand(int32_t viewIndex, StringRef cards, StringRef style);
        virtual void PopIn(ObjectRef object);
        virtual void PlaySeatEffect(int32_t kind, int32_t viewPosition);
        virtual void ShowFinished();
        virtual void RulesRefreshLater();  // my pass, later
        virtual void DealerDraw(int32_t viewPosition);
        virtual void CountdownLater();  // the next start countdown, later
        virtual void CountdownEnd();
        virtual void EnableVoiceButton();
        virtual void HideHandEffects();
        virtual void DisableSeatEffects();
        virtual void ShowSeatStateMarks();
        virtual void ResetTable();
        virtual void SetIdle();  // the seat group and the item list
        virtual void CheckFirstSeatItem();
        virtual void ShowSettleHighlight(int32_t viewIndex, bool shown);
        virtual void ShowResultObject(int32_t viewIndex, bool shown);
        virtual void HideResultObjects();
        virtual bool IsRowAnimating(int32_t viewIndex);  // the row's animator plays a throw

        ObjectRef statusObject;      // hidden in a room session and by the reset
        ObjectRef settlementObject;  // hidden by the round reset

    protected:
        void Note(const char* call, std::initializer_list<StringRef> arguments);
    };
}
