// MahjongTable: the end of a hand: the result awaited, the win or the drawn hand shown, the
// hands revealed, the variant's reveal awaited and the scores applied. The reveal runs on the
// view set, so a table reset leaves it running; the hand end waits for its flag, or for its
// end when it never sets it.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Games/Common/Mahjong/PlayTexts.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Games/Common/Mahjong/TableUiBase.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;
    using System::Collections::IEnumerator;
    using System::String;

    namespace
    {
        constexpr int32_t kDiscarderSources = 10;  // win sources 0-9 name the discarding seat
        constexpr int32_t kNoTurnMark = -1;        // MarkTurnView: no plate marked
        constexpr int32_t kAllSeats = -1;          // BindMeldGroups: every seat

        // Gives a null reference when the hub or its effects object is gone, so the hand end needs
        // one test on the result before each effect.
        Ref<TableEffects> HandEndEffects(Ref<TableUiHub> hud)
        {
            return Object::op_Implicit(hud) && Object::op_Implicit(hud->effects) ? hud->effects : Ref<TableEffects>();
        }

        // A table without a sound object stays silent; the hand end goes on.
        void PlayEndSound(Ref<TableSound> sound, const char* name)
        {
            if (sound.Get() != nullptr)
                sound->PlayEffect(TableText(name));
        }

        // Runs the reveal and marks `ended` when it is over, however it ends.
        Ref<IEnumerator> WatchReveal(Ref<IEnumerator> reveal, Ref<DoneFlag> ended)
        {
            // The destructor runs when the body finishes, when an exception leaves it and when the
            // suspended coroutine is destroyed. A line after the loop would miss the last two, and
            // AwaitResultReveal would go on waiting for a reveal that is gone.
            struct MarkOnExit
            {
                Ref<DoneFlag> flag;
                ~MarkOnExit() { flag->done = true; }
            } onExit{ ended };
            // The reveal is stepped by hand and each value it yields is passed on, so its waits
            // still reach the engine that runs this outer coroutine.
            while (reveal->MoveNext())
                co_yield reveal->get_Current();
        }

        // A variant's coroutine by its name; the engine logs the name when the table has none.
        void StartNamedRoutine(Ref<MahjongTable> table, MahjongTable::HandEndRoutine which)
        {
            table->StartCoroutine(Ref<String>(QuoraxStringNew(MahjongTable::kHandEndRoutines[which])));
        }

        bool HandEndResuming()
        {
            Ref<ResumeState> resume = ResumeState::get_Instance();
            return resume.Get() != nullptr && resume->isPlayback;
        }
    }

    namespace
    {
        // Where a board object stands: the board's rows and columns stand unscaled and
        // unturned under it, so their offsets add up.
        Vector3 OnBoard(Ref<MorvaEngine::Transform> transform)
        {
            Vector3 at = transform->get_localPosition();
            // Climbs to the root, whose parent is null. A group at y 0.2 under a board at y 1.0
            // gives 1.2; a scaled or turned parent would make this sum wrong.
            for (Ref<MorvaEngine::Transform> parent = transform->get_parent(); Object::op_Implicit(parent); parent = parent->get_parent())
            {
                const Vector3 offset = parent->get_localPosition();
                at = Vector3(at.x + offset.x, at.y + offset.y, at.z + offset.z);
            }
            return at;
        }

        // Compares the rest positions of the first two pieces, so a piece that is moved for the
        // moment does not change the answer. Equal spreads count as a row, and fewer than two
        // pieces are never a column.
        bool IsColumn(Ref<PieceGroup> group)
        {
            if (group->pieces.Get() == nullptr || group->pieces->get_Count() < 2)
                return false;
            const Vector3 first = group->pieces->get_Item(0)->restPosition;
            const Vector3 second = group->pieces->get_Item(1)->restPosition;
            return MorvaEngine::Mathf::Abs(second.y - first.y) > MorvaEngine::Mathf::Abs(second.x - first.x);
        }
    }

    // Gives the drawn piece the hand's scale and stretches its distance from the hand's origin by
    // the same factor, so the gap grows with the tiles. With scale 1.5 and the drawn group 2.0 to
    // the right, it moves a further 2.0 * 0.5 = 1.0 and ends 3.0 away. Beside a column it changes
    // nothing.
    void MahjongTable::LayEndDrawn(Ref<PieceGroup> hand, Ref<PieceGroup> drawn)
    {
        if (!Object::op_Implicit(hand) || !Object::op_Implicit(drawn) || hand->pieces.Get() == nullptr || hand->pieces->get_Count() < 2 ||
            IsColumn(hand))
            return;
        // Read back from the hand, so the caller must have scaled the hand first.
        const float scale = hand->get_transform()->get_localScale().x;
        const Vector3 origin = OnBoard(hand->get_transform());
        Ref<MorvaEngine::Transform> transform = drawn->get_transform();
        const Vector3 at = OnBoard(transform);
        const Vector3 local = transform->get_localPosition();
        // The shift is measured in board coordinates but added to a local position, which works
        // only while the parents are unscaled and unturned, as OnBoard assumes. Depth is kept.
        transform->set_localPosition(Vector3(local.x + (at.x - origin.x) * (scale - 1.0f), local.y + (at.y - origin.y) * (scale - 1.0f), local.z));
        transform->set_localScale(Vector3(scale, scale, scale));
    }

    // Closes up a column's pieces to an even step, shrinks the whole column if it is too long,
    // then centres it. The scale must come before the centring, which uses the final scale to find
    // the middle.
    void MahjongTable::LayEndColumn(Ref<PieceGroup> hand)
    {
        Ref<System::Collections::Generic::List<Ref<PieceView>>> pieces = hand->pieces;
        if (pieces.Get() == nullptr || pieces->get_Count() < 2)
            return;
        if (!IsColumn(hand))
            return;  // a row across the screen keeps its layout
        const Vector3 first = pieces->get_Item(0)->restPosition;
        // Keeps the way the column already runs, up or down, so the order of the tiles on screen
        // does not flip.
        const float direction = pieces->get_Item(1)->restPosition.y > first.y ? 1.0f : -1.0f;
        const int32_t count = pieces->get_Count();
        const float step = pieces->get_Item(0)->restScale.y * kEndColumnGap;
        for (int32_t k = 0; k < count; ++k)
        {
            Ref<MorvaEngine::Transform> piece = pieces->get_Item(k)->get_transform();
            const Vector3 at = piece->get_localPosition();
            // Measured from the first piece's rest height and not from each piece's present one,
            // so uneven heights do not carry over. Only y changes.
            piece->set_localPosition(Vector3(at.x, first.y + direction * step * (float)k, at.z));
        }
        Ref<MorvaEngine::Transform> transform = hand->get_transform();
        // The scale already on the hand is the upper limit; the span can only lower it. With a
        // step of 0.1 and 13 pieces the column is 1.3 long, and the scale drops once 1.3 times it
        // exceeds kEndColumnSpan.
        const float scale = MorvaEngine::Mathf::Min(transform->get_localScale().y, kEndColumnSpan / (step * (float)count));
        transform->set_localScale(Vector3(scale, scale, scale));
        // The column's middle, first piece to last, on the centre line.
        const Vector3 local = transform->get_localPosition();
        // Uses count - 1 because 13 pieces have 12 gaps. With first.y 0.6, step 0.1 and a downward
        // column, the local middle is 0.6 - 0.1 * 12 * 0.5 = 0, so the group's own height is the
        // middle.
        const float middle = OnBoard(transform).y + scale * (first.y + direction * step * (float)(count - 1) * 0.5f);
        transform->set_localPosition(Vector3(local.x, local.y + kEndColumnCentre - middle, local.z));
    }

    // A reveal that only holds for a fixed time and then sets the flag it was given. The self
    // reference stays in the coroutine's frame during the wait.
    Ref<IEnumerator> MahjongTable::HoldResultPanel(Ref<DoneFlag> done)
    {
        Ref<MahjongTable> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kResultHoldSeconds);
        done->done = true;
    }

    // Sets the flag before it ends, so AwaitResultReveal leaves through the flag and logs no
    // warning.
    Ref<IEnumerator> MahjongTable::RunOpeningReveal(Ref<DoneFlag> done)
    {
        done->done = true;
        co_return;
    }

    // Runs the hand end as one sequence: wait for the result, show the win or the drawn hand, open
    // the hands, hold the result panel, apply the scores, then reset the table's state. Each step
    // waits for the one before it, so moving a yield changes what is on screen during the next
    // step.
    Ref<IEnumerator> MahjongTable::PlayHandEnd()
    {
        Ref<MahjongTable> self(this);
        // Listeners get false here and true only after a win has been shown; a drawn hand brings
        // no second call from this routine.
        if (onHandEndPhase.Get() != nullptr)
            onHandEndPhase->Invoke(false);
        Ref<TableUiHub> hud = GetHud();
        if (Object::op_Implicit(hud) && Object::op_Implicit(hud->actionPanel))
            hud->actionPanel->HideOptions();
        countdownTick = MorvaEngine::Time::get_realtimeSinceStartup();
        ClearTableViews();
        // The result state is set outside this coroutine, so it is polled. There is no time limit:
        // until one of the two shown states arrives, nothing below runs.
        while (resultState != kResultWinShown && resultState != kResultNoWinShown)
            co_yield New<MorvaEngine::WaitForSeconds>(kResultPoll);

        // Set before any effect plays, unlike the table's own handEnded, which is set near the end
        // of this routine.
        SeatUtil::set_handEnded(true);
        // From here on the state says only win or no win, and drawnHand is read from this new
        // value, so the conversion has to come first.
        resultState = resultState == kResultWinShown ? kResultWin : kResultNoWin;
        const bool drawnHand = resultState == kResultNoWin;
        int32_t winner = 0;
        Ref<TableEffects> effects = HandEndEffects(hud);
        // Both branches wait kOverlayTime, so a drawn hand takes equally long with or without an
        // effects object.
        if (drawnHand && effects.Get() != nullptr)
        {
            effects->SetOverlay(true);
            co_yield New<MorvaEngine::WaitForSeconds>(kOverlayTime);
            effects->SetOverlay(false);
        }
        else if (drawnHand)
            co_yield New<MorvaEngine::WaitForSeconds>(kOverlayTime);

        Ref<TileBoard> board = GetBoard();
        Ref<PieceGroupSet> own = board->get_Seats()->at(0);
        // Only position 0 is moved to the result layer, its hand and its drawn piece, children
        // included. A group the seat lacks is skipped.
        for (const int32_t group : { (int32_t)TileBoard::kHand, (int32_t)TileBoard::kDrawn })
            if (Ref<PieceGroup> shown = own->groups->at(group); Object::op_Implicit(shown))
                TileBoard::SetLayerDeep(shown->get_transform(), kResultLayer);

        Ref<TableSound> sound = GetSound();
        if (!drawnHand)
        {
            // The result names seats of the table, while the board and the effects count from the
            // viewer, so the seat is converted once here.
            winner = SeatUtil::RelativeSeat(result.winnerSeat, viewSeat);
            const bool selfDrawn = result.winSource < 0;
            Ref<PieceView> piece;
            if (!selfDrawn)
                piece = FindWinningPiece();
            else
            {
                // On a self-drawn win the winning tile leaves the drawn place: the data is cleared
                // first, then that part is refreshed from it. The piece to clear later is the
                // first of the winner's set-aside group.
                PositionTiles(winner)->drawnTile = kNoTile;
                board->RefreshSeat(TileBoard::kRefreshDrawn, winner);
                piece = board->GetGroupPiece(winner, TileBoard::kSetAside, 0);
            }
            co_yield New<MorvaEngine::WaitForSeconds>(kWinStep);

            // With source 2 the effect plays at seat 2 as seen by the viewer. A negative source
            // has no discarder, and sources from 10 up are left to the winner's own effect below.
            if (effects.Get() != nullptr && result.winSource >= 0 && result.winSource < kDiscarderSources)
                effects->PlaySeatEffectAlt(SeatUtil::RelativeSeat(result.winSource, viewSeat), kDiscarderEffect);
            PlayEndSound(sound, play_texts::kWinSound);
            co_yield New<MorvaEngine::WaitForSeconds>(kWinStep);

            if (effects.Get() != nullptr)
            {
                // Three cases by source: below 0 is self-drawn, 0 to 9 is a win on a discard, and
                // 10 or more takes the meld effect. The order matters, since a negative source
                // would also pass the second test.
                if (selfDrawn)
                    effects->PlaySeatEffectAlt(winner, kSelfDrawnEffect);
                else if (result.winSource < kDiscarderSources)
                    effects->PlaySeatEffect(winner, kWinEffect);
                else
                    effects->PlaySeatEffectAlt(winner, kMeldWinEffect);
            }
            // FindMeldPiece returns null when the seat's records name no piece; the win is then
            // shown without clearing one.
            if (Object::op_Implicit(piece))
                piece->SetValue(PieceView::kNone);
            co_yield New<MorvaEngine::WaitForSeconds>(kWinLight);
            // The animation runs on the board and is awaited here. The refresh after it comes in
            // both cases, so the set-aside tiles are also brought up to date when hands are not
            // animated.
            if (board->HandAnimated())
                co_yield board->StartCoroutine(board->SetAsideFlow(result.winTile, winner));
            board->RefreshAll(kRefreshAside);
            // A plain result and a playback get no result items.
            if (result.plainResult != 1 && !HandEndResuming())
                OnResultItems(winner, result.detail.itemCounts);
            if (onHandEndPhase.Get() != nullptr)
                onHandEndPhase->Invoke(true);
        }

        RevealHandsAtEnd();
        // Started but not awaited, so it runs beside the steps that follow.
        if (!drawnHand)
            StartCoroutine(MarkSeatLater(winner));
        PlayEndSound(sound, play_texts::kRevealSound);
        board->BindMeldGroups(kAllSeats);
        // The marker and its follower, the wild tile (the round's wild codes hold the follower).
        if (!HasNoWildTiles())
            board->TintCodeAndNext(SeatUtil::PrevTileCode(GetRoundData()->get_WildTiles()->at(0)));
        co_yield New<MorvaEngine::WaitForSeconds>(kWinStep);

        for (Ref<PieceGroupSet> set : *board->get_Seats())
            if (Ref<PieceGroup> hand = set->groups->at(TileBoard::kHand); Object::op_Implicit(hand))
            {
                // The scale must be set before both calls: LayEndColumn takes it as its upper
                // limit and LayEndDrawn copies it to the drawn piece. A hand is a row or a column,
                // so at most one of the two moves anything.
                hand->get_transform()->set_localScale(Vector3(kEndScale, kEndScale, kEndScale));
                LayEndColumn(hand);
                LayEndDrawn(hand, set->groups->at(TileBoard::kDrawn));
            }
        co_yield New<MorvaEngine::WaitForSeconds>(kEndPause);

        // The panel opens filled with the result (its display, ShowResultPanel).
        Ref<MorvaEngine::GameObject> panel;
        if (Object::op_Implicit(hud) && Object::op_Implicit(hud->resultPanel))
        {
            // Kept so that the same object is hidden after the wait. Without a hub or panel it
            // stays null, and the reveal and the scores still run.
            panel = hud->resultPanel->get_gameObject();
            ShowResultPanel();
        }
        co_yield StartCoroutine(AwaitResultReveal());

        if (panel.Get() != nullptr)
            panel->SetActive(false);
        // The scores are applied before SaveRoomProgress, and the playing flags are reset only
        // after both.
        co_yield StartCoroutine(ApplyHandScores());
        SaveRoomProgress();
        pickEnabled = true;
        isPlaying = false;
        drawAnnounced = false;
        board->ResetLights();
        if (Ref<SeatInfoList> views = GetSeatViews(); views.Get() != nullptr)
            views->MarkTurnView(kNoTurnMark);
        // A playback or a seated room does not start the after-hand routine here.
        if (!HandEndResuming() && !RoomSeated())
            StartNamedRoutine(self, kAfterHandRoutine);
        resultShown = true;
        MorvaEngine::Resources::UnloadUnusedAssets();
        if (Ref<MahjongGame> game = get_Current(); game.Get() != nullptr)
            game->OnHandEnd();
        // Set after the scores, the resets and OnHandEnd, so code that sees it true finds those
        // steps done.
        handEnded = true;
        RequestApi::get_Instance()->EmptyHook();
    }

    Ref<IEnumerator> MahjongTable::AwaitResultReveal()
    {
        Ref<MahjongTable> self(this);
        // Cleared before the reveal starts, because RunOpeningReveal may set it at once; clearing
        // it later would lose that signal.
        resultDone->done = false;
        Ref<TableUiHub> hud = GetHud();
        // A new flag for each wait, so the watcher of an earlier reveal that is still running
        // cannot end this one.
        Ref<DoneFlag> revealEnded = New<DoneFlag>();
        Ref<MorvaEngine::ManagedBehaviour> host = Object::op_Implicit(hud) ? Ref<MorvaEngine::ManagedBehaviour>(hud) : Ref<MorvaEngine::ManagedBehaviour>(self);
        host->StartCoroutine(WatchReveal(RunOpeningReveal(resultDone), revealEnded));
        // The reveal's own flag is tested first. A reveal that sets it and ends in the same step
        // leaves quietly; the warning is for one that ended without setting it.
        while (!resultDone->done)
        {
            if (revealEnded->done)
            {
                LevelLog::Warning(TableText(play_texts::kRevealUnsetLog));
                co_return;
            }
            co_yield nullptr;
        }
    }

    Ref<IEnumerator> MahjongTable::ApplyHandScores()
    {
        Ref<MahjongTable> self(this);
        // Reset before the count routine starts, since each CountScore adds one when it finishes.
        scoreCountsDone = 0;
        Ref<Array<int32_t>> scores = GetFinalScores();
        OnScoresShown();
        StartNamedRoutine(self, kScoreCountRoutine);
        co_yield New<MorvaEngine::WaitForSeconds>(kWinStep);
        // In a playback or a seated room the scores are only shown; GameBase::ApplyScore is not
        // called.
        if (HandEndResuming() || RoomSeated())
            co_return;
        // Goes over at most four slots, fewer if the score array is shorter. A slot without a
        // player is skipped, so with slot 2 empty the scores of 0, 1 and 3 are still applied.
        for (int32_t slot = 0; slot < 4 && slot < scores->get_Length(); ++slot)
        {
            if (resultPlayers.Get() == nullptr || resultPlayers->seats.Get() == nullptr || slot >= resultPlayers->seats->get_Length() ||
                resultPlayers->seats->at(slot).Get() == nullptr)
                continue;
            MorvaEngine::Debug::Log(String::Concat(TableText(play_texts::kScoreLog), ToText(scores->at(slot))));
            GameBase::ApplyScore(resultPlayers->seats->at(slot)->get_PlayerId(), kScoreKind, scores->at(slot));
        }
    }

    // Runs a seat's shown number from start to start + delta by elapsed real time, then adds delta
    // to the seat's coins. From 1000 with delta -200 over 2 seconds, it shows 950 after half a
    // second (t = 0.25). A duration of 0 skips the loop, so nothing is divided by it and no number
    // is shown.
    Ref<IEnumerator> MahjongTable::CountScore(int32_t start, int32_t delta, int32_t slot, float duration)
    {
        Ref<MahjongTable> self(this);
        const float begin = MorvaEngine::Time::get_realtimeSinceStartup();
        const float end = begin + duration;
        const int32_t target = start + delta;
        if (duration > 0.0f)
            PlayEndSound(GetSound(), play_texts::kCountSound);
        while (MorvaEngine::Time::get_realtimeSinceStartup() < end)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kCountStep);
            // The wait can run past the end time; the clamp then gives t = 1, so the last number
            // shown is the target and not beyond it.
            const float t = MorvaEngine::Mathf::Clamp01((MorvaEngine::Time::get_realtimeSinceStartup() - begin) / duration);
            OnSeatNumber(slot, SeatPlayer::kCodeCoins, (int32_t)MorvaEngine::Mathf::Lerp((float)start, (float)target, t));
        }
        // The coins change only if the player of the result still sits in that slot, so someone
        // who took the seat meanwhile gets no part of the score. Delta is added to the present
        // coins, which keeps other changes made during the count.
        if (resultPlayers.Get() != nullptr && seatPanels.Get() != nullptr && resultPlayers->seats.Get() != nullptr && seatPanels->seats.Get() != nullptr &&
            slot < resultPlayers->seats->get_Length() && slot < seatPanels->seats->get_Length())
        {
            Ref<SeatPlayer> before = resultPlayers->seats->at(slot);
            Ref<SeatPlayer> now = seatPanels->seats->at(slot);
            if (before.Get() != nullptr && now.Get() != nullptr && before->get_PlayerId() == now->get_PlayerId())
                now->SetCoins(now->get_coins() + delta);
        }
        // Counts each finished run, also one that changed no coins.
        ++scoreCountsDone;
    }
}
