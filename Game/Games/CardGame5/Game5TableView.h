#pragma once
// [SECTION] Game5TableView: the view of card table game 5. First cut (completed by issue
// 211): the operations its rules object calls, each recorded in CallRecord as
// "Game5TableView.<Name>(<arguments>)"; the view's start, binding, input, hand cards and
// effects come with that issue.
// Main thread only.

#include "Game/Requests/TableViewBase.h"

namespace game::cardgame5
{
    class Game5TableView : public TableViewBase
    {
        QUORAX_CLASS(Game5TableView, "CardGame5", "Game5TableView", TableViewBase)

    public:
        Game5TableView() {}

        void OnRecordReceived() override;
        virtual void SetSeatState(int32_t viewPosition, int32_t kind, int32_t variant);
        virtual void PlaySeatAnim(int32_t viewPosition, int32_t effect);
        virtual void CloseResult();
        virtual void SendStateLater();  // a pass after one second
        virtual void ShowSeatRecordText(StringRef text);
    };
}
