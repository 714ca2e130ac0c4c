/*
 * Shows tallies on a table: a result card, an overlay, seat counts and the matching pieces. A
 * tally comes either from a block that OnResultRead cuts out of the result values, which
 * ShowStoredResult later plays once, or from SweepKinds, which goes through the tile kinds and
 * reveals one tally after another. The flows are coroutines that wait for each other, so their
 * order on screen is the order of their yields. The other methods build result texts from the same
 * result values and play the sounds of flagged items. View parts may be absent, and the display
 * helpers then skip their step while the flow goes on.
 */
#include "Game/Games/Common/Mahjong/TallyTable.h"

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/TableTexts.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/PieceReveal.h"
#include "Game/Games/Common/Mahjong/ResultArea.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace
    {
        // Three number suits of nine, the four winds, the three dragons.
        constexpr uint8_t kTallyKindCodes[TallyTable::kTileKinds] = {
            11, 12, 13, 14, 15, 16, 17, 18, 19,  //
            21, 22, 23, 24, 25, 26, 27, 28, 29,  //
            31, 32, 33, 34, 35, 36, 37, 38, 39,  //
            71, 72, 73, 74, 77, 78, 79,
        };
    }

    namespace tally_table
    {
        Ref<System::String> FlowText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

        // A table without a sound player stays silent, so the flows can call this without a check
        // of their own.
        void PlayClip(TallyTable& table, const char* clip)
        {
            if (Ref<TableSound> sound = table.GetSound(); sound.Get() != nullptr)
                sound->PlayEffect(FlowText(clip));
        }

        // A missing view and a view without a result area both give null, so the helpers below
        // need a single test for either case.
        Ref<ResultArea> AreaOf(const Ref<TallyView>& view)
        {
            return MorvaEngine::Object::op_Implicit(view) && MorvaEngine::Object::op_Implicit(view->resultArea) ? view->resultArea : Ref<ResultArea>();
        }

        void ShowOverlay(const Ref<TallyView>& view, bool on)
        {
            if (Ref<ResultArea> area = AreaOf(view); area.Get() != nullptr)
                area->ShowOverlay(on);
        }

        // Hides the card without a closing clip, unlike ShowResultCard(false), for the paths that
        // tidy up rather than play a closing step.
        void HideCard(const Ref<TallyView>& view)
        {
            Ref<ResultArea> area = AreaOf(view);
            if (area.Get() != nullptr && MorvaEngine::Object::op_Implicit(area->resultCard) && MorvaEngine::Object::op_Implicit(area->resultCard->cardRoot))
                area->resultCard->cardRoot->get_gameObject()->SetActive(false);
        }

        Ref<ResultCard> CardOf(const Ref<TallyView>& view)
        {
            Ref<ResultArea> area = AreaOf(view);
            // Only the area is checked here, so the card itself can still be missing and the
            // caller has to test it, as ShowResultCard does.
            return area.Get() != nullptr ? area->resultCard : Ref<ResultCard>();
        }

        Ref<PieceReveal> RevealOf(const Ref<TallyView>& view)
        {
            Ref<ResultArea> area = AreaOf(view);
            // The reveal is tested here as well, so callers can rely on a plain null check of the
            // result.
            return area.Get() != nullptr && MorvaEngine::Object::op_Implicit(area->pieceReveal) ? area->pieceReveal : Ref<PieceReveal>();
        }
    }
    using namespace tally_table;

    TallyTable::TallyTable()
    {
        // The codes are copied into a managed array that belongs to this table. The list above
        // holds 27 suit codes and 7 honour codes, 34 in all, and SweepKinds addresses them by
        // index, so their order sets the order of the sweep.
        kindTable = Array<uint8_t>::New(kTileKinds);
        for (int32_t i = 0; i < kTileKinds; ++i)
            kindTable->at(i) = kTallyKindCodes[i];
    }

    Ref<MorvaEngine::ManagedBehaviour> TallyTable::GetCoroutineHost() { return Ref<MorvaEngine::ManagedBehaviour>(this); }

    // The opening of this table is the stored result; the caller's flag is passed straight on and
    // is raised there, also when nothing is stored.
    Ref<System::Collections::IEnumerator> TallyTable::PlayOpening(Ref<DoneFlag> done) { return ShowStoredResult(done); }

    // [SECTION] The tally flows
    Ref<TallyView> TallyTable::get_TallyView()
    {
        // The view is looked up on each call and not cached. The coroutines ask for it again after
        // their waits, so they don't hold on to a view from before the wait.
        Ref<VariantViewController> view = GetTallyOwner();
        return MorvaEngine::Object::op_Implicit(view) ? view->GetComponent<TallyView>() : Ref<TallyView>();
    }

    Ref<MorvaEngine::Sprite> TallyTable::GetTitleSprite(int32_t number)
    {
        // An empty sprite name means the number has no title picture, so nothing is loaded and the
        // caller gets null.
        return System::String::IsNullOrEmpty(GetSpriteName(number)) ? Ref<MorvaEngine::Sprite>() : LoadNamedSprite(number);
    }

    Ref<CentreBoard> TallyTable::GetCentreBoard()
    {
        Ref<TallyView> view = get_TallyView();
        return MorvaEngine::Object::op_Implicit(view) ? view->centreBoard : Ref<CentreBoard>();
    }

    void TallyTable::MarkSeat(int32_t seat, int32_t count)
    {
        // The count is passed on even when it is 0; only the marker on the centre board needs a
        // count above 0.
        ShowSeatCount(kSeatCountMode, seat, count);
        Ref<CentreBoard> centre = GetCentreBoard();
        if (count > 0 && MorvaEngine::Object::op_Implicit(centre))
            centre->PlayMarker(seat);
    }

    void TallyTable::ShowResultCard(bool show)
    {
        using MorvaEngine::Object;
        Ref<TallyView> view = get_TallyView();
        Ref<ResultCard> card = CardOf(view);
        if (Object::op_Implicit(card))
        {
            if (Object::op_Implicit(card->cardRoot))
                card->cardRoot->get_gameObject()->SetActive(show);
            // The extra part is switched off both on opening and on closing, so it does not carry
            // over from an earlier card.
            if (Object::op_Implicit(card->cardExtra))
                card->cardExtra->SetActive(false);
        }
        // The animation and the title picture matter only on opening. They belong to the view and
        // not to the card, so they are set even when the card is missing.
        if (show && Object::op_Implicit(view))
        {
            if (Object::op_Implicit(view->cardAnimator))
                view->cardAnimator->Play(FlowText(kCardState));
            if (Object::op_Implicit(view->cardImage))
                view->cardImage->set_sprite(GetTitleSprite(kCardTitle));
        }
        // The clip plays whether or not a card or view was found.
        PlayClip(*this, show ? kCardOpenClip : kCardCloseClip);
    }

    void TallyTable::CloseResult()
    {
        Ref<TallyView> view = get_TallyView();
        HideCard(view);
        if (Ref<PieceReveal> reveal = RevealOf(view); reveal.Get() != nullptr)
            reveal->Clear();
        ShowOverlay(view, false);
        // Comes last, once the card, the revealed pieces and the overlay are gone, and runs even
        // when there is no view to tidy.
        FinishResult();
    }

    void TallyTable::LeaveTable()
    {
        // The base leaves first and the view is tidied afterwards. Unlike CloseResult, this path
        // neither clears the piece reveal nor calls FinishResult.
        MahjongTable::LeaveTable();
        Ref<TallyView> view = get_TallyView();
        ShowOverlay(view, false);
        HideCard(view);
    }

    void TallyTable::ApplyRecord(TableEvent& record)
    {
        // An overlay still up from a reveal is taken down before the event is handled, so it does
        // not cover what the event shows.
        ShowOverlay(get_TallyView(), false);
        MahjongTable::ApplyRecord(record);
    }

    // Plays one tally from start to end: clip, card, overlay, seat counts, pieces, overlay off.
    // The flag is handed down through RevealPieces to PickSeatPieces, where it decides whether
    // hands are shuffled before the pieces are picked.
    Ref<System::Collections::IEnumerator> TallyTable::RevealTally(Ref<TileTally> tally, bool flag)
    {
        // Keeps a reference to the table in the coroutine's frame, since the body goes on using
        // the table after each wait.
        Ref<TallyTable> self(this);
        PlayClip(*this, kRevealClip);
        co_yield StartCoroutine(ResultCard::Show(CardOf(get_TallyView()), tally, GetTitleSprite(tally->titleNumber), kCardMode));
        ShowOverlay(get_TallyView(), true);
        // Empty seats are passed over, so they get neither a count nor a marker.
        for (int32_t i = 0; i < TileTally::kSeats; ++i)
            if (seatPanels.Get() != nullptr && seatPanels->HasPlayerAt(i))
                MarkSeat(i, tally->seats->at(i)->total);
        co_yield StartCoroutine(RevealPieces(tally, flag));
        ShowOverlay(get_TallyView(), false);
        // Title 0 and titles above kLastKeptTitle stop here, which leaves the piece values as
        // PlaceSeatPieces wrote them. For the other titles the board is refreshed once for each of
        // the reset modes.
        if (tally->titleNumber > kLastKeptTitle || tally->titleNumber == 0)
            co_return;
        Ref<TileBoard> board = GetBoard();
        if (board.Get() == nullptr)
            co_return;
        for (int32_t mode : kResetModes)
            board->RefreshAll(mode);
    }

    Ref<System::Collections::IEnumerator> TallyTable::RevealPieces(Ref<TileTally> tally, bool flag)
    {
        Ref<TallyTable> self(this);
        if (Ref<ResultArea> area = AreaOf(get_TallyView()); area.Get() != nullptr)
            area->ShowSeatMarkers(seatPanels, tally);
        // Two codes count as a match: the tally's own tile and the one NextTileCode gives for it.
        // A seat's pieces of either code are picked.
        Ref<Array<int32_t>> codes = Array<int32_t>::New(2);
        codes->at(0) = tally->tileCode;
        codes->at(1) = SeatUtil::NextTileCode(tally->tileCode);
        for (int32_t g = 0; g < TileTally::kSeats; ++g)
            if (seatPanels.Get() != nullptr && seatPanels->HasPlayerAt(g))
                PlaceSeatPieces(g, PickSeatPieces(g, codes, flag));
        // RevealTally takes the overlay down as soon as this coroutine ends, so this wait is the
        // time the placed pieces stay on view under it.
        co_yield New<MorvaEngine::WaitForSeconds>(kPiecesSeconds);
    }

    void TallyTable::OnResultRead()
    {
        // Cleared before the checks, so a result without a block cannot replay the block of an
        // earlier one.
        storedBlock = nullptr;
        // The tests run in this order so that the code is read only from an array long enough to
        // hold a whole block. A length of exactly kResultBlockStart + kBlockLength is enough, as
        // the last index copied is one less. A block code of 0 means there is nothing to show.
        if (resultValues.Get() == nullptr || resultValues->get_Length() < kResultBlockStart + TileTally::kBlockLength ||
            resultValues->at(kResultBlockStart + TileTally::kBlockCode) == 0)
            return;
        // The block is copied, so it no longer depends on resultValues when the opening plays it
        // later.
        storedBlock = Array<int32_t>::New(TileTally::kBlockLength);
        for (int32_t i = 0; i < TileTally::kBlockLength; ++i)
            storedBlock->at(i) = resultValues->at(kResultBlockStart + i);
    }

    Ref<System::Collections::IEnumerator> TallyTable::PlayOpeningAndHold(Ref<DoneFlag> done)
    {
        Ref<TallyTable> self(this);
        // The opening gets a flag of its own. Passing the caller's flag would raise it when the
        // opening ends, before HoldResultPanel has run.
        co_yield StartCoroutine(PlayOpening(New<DoneFlag>()));
        co_yield StartCoroutine(HoldResultPanel(done));
    }

    Ref<System::Collections::IEnumerator> TallyTable::ShowStoredResult(Ref<DoneFlag> done)
    {
        Ref<TallyTable> self(this);
        if (storedBlock.Get() == nullptr)
        {
            // With nothing stored the flag still has to be raised, or a caller waiting for it
            // would wait on.
            done->done = true;
            co_return;
        }
        Ref<TileTally> tally = TileTally::FromBlock(storedBlock, viewSeat);
        Ref<PieceReveal> reveal = RevealOf(get_TallyView());
        // The callback is assigned and not combined, so showing several results does not pile up
        // handlers. It is set before the reveal starts, so it is in place whenever the reveal
        // finishes.
        if (reveal.Get() != nullptr)
            reveal->onFinished = System::Action<>::Bind<&TallyTable::OnRevealFinished>(self);
        PlayClip(*this, kRevealClip);
        co_yield StartCoroutine(ResultCard::Show(CardOf(get_TallyView()), tally, GetTitleSprite(tally->titleNumber), kCardMode));
        // Without a piece reveal the card alone is shown, and the overlay stays untouched.
        if (reveal.Get() != nullptr)
        {
            ShowOverlay(get_TallyView(), true);
            co_yield StartCoroutine(PieceReveal::ShowStored(reveal, resultPlayers, storedBlock, get_TileState(), viewSeat));
            ShowOverlay(get_TallyView(), false);
        }
        // The block is dropped only after the reveal that reads it has ended. Another call then
        // takes the early exit above until OnResultRead stores a new block.
        storedBlock = nullptr;
        co_yield New<MorvaEngine::WaitForSeconds>(kStoredCloseSeconds);
        // Raised after the closing wait, so whoever waits on the flag goes on only once the result
        // has had its time on screen.
        done->done = true;
    }

    // [SECTION] Result texts and voices
    Ref<System::String> TallyTable::BuildItemText(int32_t position, int32_t& total)
    {
        // When noSeatText is 1 the answer is null, not an empty text, and the total is left as it
        // was.
        return noSeatText == 1 ? Ref<System::String>() : SectionItemsText(position, total, true);
    }

    Ref<System::String> TallyTable::SectionItemsText(int32_t position, int32_t& total, bool lastSection)
    {
        using namespace table_texts;
        const int32_t slot = ResultSlot(position);
        Ref<System::String> text = System::String::Empty();
        // Adds one labelled item to the text and its value to the total, and skips a value of 0
        // altogether. With 3 in section A, 0 in B, 2 in C and no extra text, the result holds the
        // items for 3 and 2 without a label for B, and the total grows by 5. The total is added to
        // and not reset, so the caller sets its starting value.
        auto append = [&](int32_t start, const char* label) {
            const int32_t value = ResultValue(start, slot);
            if (value == 0)
                return;
            text = System::String::Concat(text, FlowText(label), GetItemName(value), FlowText(kItemSeparator));
            total += value;
        };
        append(SeatUtil::get_tuning2(), kSectionLabelA);
        // The extra text has its fixed place between sections A and B. It receives the total by
        // reference, so it can add to it as well.
        text = System::String::Concat(text, GetExtraItemText(slot, total));
        append(SeatUtil::get_tuning3(), kSectionLabelB);
        append(SeatUtil::get_tuning4(), kSectionLabelC);
        if (lastSection)
            append(SeatUtil::get_tuning5(), kSectionLabelD);
        return text;
    }

    Ref<System::String> TallyTable::GetExtraItemText(int32_t slot, int32_t& total)
    {
        (void)slot, (void)total;
        // Empty text and an unchanged total mean that there is no extra item.
        return System::String::Empty();
    }

    Ref<System::String> TallyTable::GetBlockText(int32_t seat, int32_t& total)
    {
        using System::String;
        for (int32_t k = 0; k < kBlocks; ++k)
        {
            const int32_t start = kBlockStart + TileTally::kBlockLength * k;
            // A block whose first value is not 0 is passed over; the first one with 0 decides the
            // answer, even if the seat's value in it is 0. If block 0 starts with 5 and block 1
            // with 0, the seat's value is read from block 1, kBlockLength places further on. The
            // method counts on resultValues being filled and covering these blocks.
            if (resultValues->at(start) != 0)
                continue;
            const int32_t value = resultValues->at(start + kBlockSeatValue + seat);
            total += value;
            return value == 0 ? String::Empty() : String::Concat(FlowText(kItemPrefix), GetItemName(value), FlowText(table_texts::kItemSeparator));
        }
        return String::Empty();
    }

    void TallyTable::PlayFlaggedSounds(int32_t seat, Ref<Array<int32_t>> flags)
    {
        Ref<TallyTable> self(this);
        Ref<Array<int32_t>> codes = GetItemIds();
        int32_t number = 0;
        // The number comes from the finished hand's seats and stays 0 when the seat is out of
        // range or has no player.
        if (resultPlayers.Get() != nullptr && resultPlayers->seats.Get() != nullptr && seat >= 0 && seat < resultPlayers->seats->get_Length())
            if (Ref<SeatPlayer> player = resultPlayers->seats->at(seat); player.Get() != nullptr)
                number = player->get_playerState();
        MorvaEngine::Debug::Log(System::String::Concat(FlowText(kFlaggedLog), System::ToString(number)));
        using Names = System::Collections::Generic::List<Ref<System::String>>;
        Ref<Names> names = New<Names>();
        for (int32_t i = 0; codes.Get() != nullptr && i < codes->get_Length(); ++i)
        {
            const int32_t code = codes->at(i);
            // A code serves as an index into the flags, so it is range-checked first. With codes
            // 4, 7 and 9 and eight flags of which only flag 4 is 1, just "4" is added: flag 7 is
            // not 1 and 9 is past the end. The clips keep the order of the codes.
            if (code >= 0 && flags.Get() != nullptr && code < flags->get_Length() && flags->at(code) == 1)
                names->Add(System::ToString(code));
        }
        Ref<TableSound> sound = GetSound();
        if (names->get_Count() == 0 || sound.Get() == nullptr)
            return;
        // The sequence is started but not waited for, so this method returns while the clips are
        // still playing.
        StartCoroutine(sound->PlaySequence(kFlaggedAction, number, names, System::Action<Ref<System::String>>::Bind<&TallyTable::OnFlaggedSound>(self)));
    }

    // [SECTION] The kind sweep

    uint8_t TallyTable::SweepMode() { return roomOptions.Get() != nullptr && roomOptions->get_Length() > 0 ? roomOptions->at(0) : 0; }

    Ref<System::String> TallyTable::WriteSweepLine(int32_t position, Ref<System::String> written)
    {
        using System::String;
        auto text = [](const char* value) { return Ref<String>(QuoraxStringNew(value)); };
        Ref<RoomSession> rooms = RoomSession::get_Instance();
        Ref<RoomInfo> room = rooms.Get() != nullptr ? rooms->CurrentRoom : Ref<RoomInfo>();
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(7);
        // Starts with the text of the earlier lines, which is null on a sweep's first call. The
        // second call therefore writes lines one and two, the third writes all three.
        parts->at(0) = written.Get() != nullptr ? written : String::Empty();
        parts->at(1) = room.Get() != nullptr ? room->RoomKey : String::Empty();
        // The parts are joined without separators, so hour 9 and round 3 appear as "93". Without a
        // room the key is empty and both numbers are 0.
        parts->at(2) = System::ToString(room.Get() != nullptr ? room->StartTime.get_Hour() : 0);
        parts->at(3) = System::ToString(room.Get() != nullptr ? room->CurrentRound : 0);
        parts->at(4) = text(kSweepLogLiteral);
        parts->at(5) = System::ToString(position);
        parts->at(6) = text("\n");
        Ref<String> log = String::Concat(parts);
        // The host writes whole files: the sweep's earlier lines go with each new one.
        Ref<String> path = String::Concat(MorvaEngine::Application::get_persistentDataPath(), text(kSweepLogSeparator), extraText);
        BaseFun::WriteFile(path, log);
        // The caller has to pass this text in again on its next call, or the earlier lines are
        // lost from the file.
        return log;
    }

    // The start is an index into kindTable and not a tile code: 0 begins at code 11, 27 at code
    // 71. A start at or past the table's length reveals nothing.
    Ref<System::Collections::IEnumerator> TallyTable::SweepKinds(int32_t start)
    {
        Ref<TallyTable> self(this);
        bool found = false;
        Ref<System::String> written;
        for (int32_t p = start; p < kindTable->get_Length(); ++p)
        {
            const int32_t code = kindTable->at(p);
            if (!HasHeavyTile(code, false))
                continue;
            found = true;
            // The mode is read again for each kind, so a change of the room options during a long
            // sweep takes effect at the next one.
            const bool logging = SweepMode() == kSweepLogMode;
            if (logging)
                written = WriteSweepLine(p, written);
            // The logging flag does double duty: it is also the reveal's flag, so in log mode the
            // hands of seats other than 0 are shuffled before their pieces are picked. Waiting
            // here keeps the reveals from overlapping.
            co_yield StartCoroutine(RevealTally(TallyTile(code, kSweepTitle, false), logging));
        }
        if (SweepMode() != kSweepNoticeMode)
            co_return;
        // One notice covers the whole sweep: the found text if at least one kind was revealed,
        // else the none text. The wait after it lasts as long as the notice.
        NoticeService::get_Instance()->ShowTimed(Ref<System::String>(QuoraxStringNew(found ? kSweepFoundText : kSweepNoneText)), kSweepNoticeSeconds);
        co_yield New<MorvaEngine::WaitForSeconds>(kSweepNoticeSeconds);
    }

    // [SECTION] Seat pieces
    bool TallyTable::Contains(Ref<Array<int32_t>> values, int32_t value)
    {
        // A null array counts as empty, so the answer is false.
        for (int32_t i = 0; values.Get() != nullptr && i < values->get_Length(); ++i)
            if (values->at(i) == value)
                return true;
        return false;
    }

    Ref<TallyTable::PieceList> TallyTable::PickSeatPieces(int32_t seat, Ref<Array<int32_t>> codes, bool shuffle)
    {
        Ref<TileBoard> board = GetScene()->board;
        // Seat 0 keeps its order even when a shuffle is asked for.
        if (seat != 0 && shuffle)
        {
            Ref<System::Collections::Generic::List<int8_t>> hand = get_TileState()->get_SeatTiles()->at(seat)->hand;
            const int32_t n = hand->get_Count();
            for (int32_t i = 0; i < kShuffleSwaps; ++i)
            {
                const int32_t p = BaseFun::RandomRange(0, n);
                const int32_t q = BaseFun::RandomRange(0, n);
                // Each round swaps two places of the hand, so the order changes while the tiles
                // and their number stay the same. Drawing the same place twice leaves the hand as
                // it was.
                const int8_t held = hand->get_Item(p);
                hand->set_Item(p, hand->get_Item(q));
                hand->set_Item(q, held);
            }
            // The refresh has to come after the swaps and before the pieces are read below, so
            // that the board is brought up to date with the new order first.
            board->RefreshSeat(0, seat);
        }
        // The list holds references to the board's own pieces and not copies, which lets
        // PlaceSeatPieces blank them where they lie.
        Ref<PieceList> picked = New<PieceList>();
        Ref<Array<Ref<PieceGroup>>> groups = board->get_Seats()->at(seat)->groups;
        Ref<PieceList> handPieces = groups->at(TileBoard::kHand)->pieces;
        for (int32_t i = 0; i < handPieces->get_Count(); ++i)
            if (Contains(codes, handPieces->get_Item(i)->GetValue()))
                picked->Add(handPieces->get_Item(i));
        Ref<PieceList> extra = groups->at(TileBoard::kDrawn)->pieces;
        // Only the first drawn piece is considered, and it goes after the hand pieces. The count
        // is tested first, as the drawn group can be empty.
        if (extra->get_Count() > 0 && Contains(codes, extra->get_Item(0)->GetValue()))
            picked->Add(extra->get_Item(0));
        return picked;
    }

    void TallyTable::PlaceSeatPieces(int32_t seat, Ref<PieceList> pieces)
    {
        const int32_t n = pieces->get_Count();
        for (int32_t i = 0; i < n; ++i)
        {
            // Selection sort, lowest value first: values 23, 22, 23 become 22, 23, 23 after the
            // first swap. It has to run before the copy below, which sets the pieces' values to
            // -1.
            int32_t least = i;
            for (int32_t j = i + 1; j < n; ++j)
                if (pieces->get_Item(j)->GetValue() < pieces->get_Item(least)->GetValue())
                    least = j;
            Ref<PieceView> held = pieces->get_Item(i);
            pieces->set_Item(i, pieces->get_Item(least));
            pieces->set_Item(least, held);
        }
        Ref<PieceList> row = GetScene()->board->get_Seats()->at(seat)->groups->at(TileBoard::kDiscards)->pieces;
        for (int32_t j = 0; j < n; ++j)
        {
            // The first kRowSlots pieces fill slots from 0 on. The piece with j equal to kRowSlots
            // has remainder 0 and goes to kSecondRowSlot, the next to the slot after it. The
            // discard row must already hold a piece at each slot used, since only values are
            // written.
            const int32_t slot = j < kRowSlots ? j : j % kRowSlots + kSecondRowSlot;
            // The value is copied to the discard row before the source piece is set to -1; in the
            // other order the row would receive -1.
            row->get_Item(slot)->SetValue(pieces->get_Item(j)->GetValue());
            pieces->get_Item(j)->SetValue(-1);
        }
    }
}

QUORAX_REGISTER(game::TallyTable, game::kGameImage)
{
    QUORAX_FIELD(kindTable);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCoroutineHost);
    QUORAX_METHOD(PlayOpening);
    QUORAX_METHOD(HasHeavyTile);
    QUORAX_METHOD(SweepKinds);
    QUORAX_METHOD(RevealTally);
    QUORAX_METHOD(RevealPieces);
    QUORAX_METHOD(GetTallyOwner);
    QUORAX_METHOD(get_TallyView);
    QUORAX_METHOD(GetCentreBoard);
    QUORAX_METHOD(GetTitleSprite);
    QUORAX_METHOD(GetBlockTitleSprite);
    QUORAX_METHOD(ShowSeatCount);
    QUORAX_METHOD(MarkSeat);
    QUORAX_METHOD(ShowResultCard);
    QUORAX_METHOD(CloseResult);
    QUORAX_METHOD(LeaveTable);
    QUORAX_METHOD(ShowStoredResult);
    QUORAX_METHOD(OnResultRead);
    QUORAX_METHOD(PlayOpeningAndHold);
    QUORAX_METHOD(OnRevealFinished);
    QUORAX_METHOD(BuildItemText);
    QUORAX_METHOD(SectionItemsText);
    QUORAX_METHOD(GetExtraItemText);
    QUORAX_METHOD(GetBlockText);
    QUORAX_METHOD(PlayFlaggedSounds);
    QUORAX_METHOD(OnFlaggedSound);
    QUORAX_METHOD(Contains);
    QUORAX_METHOD(PickSeatPieces);
    QUORAX_METHOD(PlaceSeatPieces);
}
