// MahjongTable: the short timed coroutines of the hand end and the countdown. The countdown
// counts real time, so a fast game clock never shortens it.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::Collections::IEnumerator;

    Ref<IEnumerator> MahjongTable::ShowItemNotices()
    {
        Ref<MahjongTable> self(this);
        const int32_t count = GetItemIds()->get_Length();
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t id = GetItemIds()->at(i);
            // The id indexes both the counts and the notice texts. An id with a count below 1 is
            // passed over without a wait: counts of 2, 0 and 1 give two notices, each followed by
            // one gap.
            if (result.detail.itemCounts->at(id) < 1)
                continue;
            NoticeService::get_Instance()->Show(GetItemObjects()->at(id));
            co_yield New<MorvaEngine::WaitForSeconds>(kNoticeGap);
        }
    }

    Ref<IEnumerator> MahjongTable::HookAfterDelay()
    {
        Ref<MahjongTable> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kHookDelay);
        OnCleanUp();
    }

    Ref<IEnumerator> MahjongTable::ResetViewsLater()
    {
        Ref<MahjongTable> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kResetViewsDelay);
        CleanUpHandEnd();
    }

    // Ends the hand on the table first and in the current game last; without a current game only
    // the table's own part runs. ResetViewsLater calls this after its delay.
    void MahjongTable::CleanUpHandEnd()
    {
        Ref<TableUiHub> hud = GetHud();
        if (MorvaEngine::Object::op_Implicit(hud->seatViews))
            hud->seatViews->ResetOffset();
        for (const char* name : kHandEndRoutines)
            StopCoroutine(Ref<System::String>(QuoraxStringNew(name)));
        OnCleanUp();
        hud->actionPanel->countdownB->SetActive(false);
        ShowWildTile(-1);
        if (Ref<MahjongGame> game = get_Current(); game.Get() != nullptr)
            game->CleanUpHand();
    }

    Ref<IEnumerator> MahjongTable::RefreshSeatViews()
    {
        Ref<MahjongTable> self(this);
        Ref<SeatInfoList> views = GetHud()->seatViews;
        // The entry must have finished before BindAll fills the views.
        co_yield StartCoroutine(views->PlayEntry());
        views->BindAll();
    }

    Ref<IEnumerator> MahjongTable::MarkSeatLater(int32_t position)
    {
        Ref<MahjongTable> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kMarkDelay);
        GetScene()->board->MarkPositivePieces(position, kWinnerGroup);
    }

    Ref<IEnumerator> MahjongTable::RunCountdown()
    {
        Ref<MahjongTable> self(this);
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        // The whole seconds become a float so that the fractions between two wake-ups add up
        // instead of being lost.
        float left = (float)countdownSeconds;
        panel->countdown->SetActive(true);
        if (RoomSeated())
            panel->countdownB->SetActive(true);
        while (true)
        {
            const float now = MorvaEngine::Time::get_realtimeSinceStartup();
            // Subtracts the real time since countdownTick, a field that outlives this routine. It
            // must hold the start time when the countdown begins, or the first pass also takes off
            // the time before it. With 10 seconds and a tick 1.2 seconds old, 8.8 are left.
            left -= now - countdownTick;
            countdownTick = now;
            if (left < 0.0f)
                break;
            // The cast cuts the fraction off: 8.8 shows 8, and 0.4 still shows 0 for one step.
            // Only a value below zero ends the loop, so a negative number never reaches the
            // digits.
            panel->ShowDigits((int32_t)left);
            // A negative Attr0 of the own player ends the countdown early, after the digits of
            // this pass were drawn.
            if (RequestApi::get_Instance()->get_MyPlayer()->Attr0 < 0)
                break;
            co_yield New<MorvaEngine::WaitForSeconds>(kCountdownStep);
        }
        // Both ways out of the loop come here. Only countdownB is switched off; the countdown
        // object itself stays active.
        panel->countdownB->SetActive(false);
    }
}
