// The user's seat, the seat plates, the turn mark, the seat bubbles and the chat lines.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableChatMenu.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using namespace table_texts;
    using MorvaEngine::Object;
    using System::String;

    namespace table_seats
    {
        constexpr int32_t kSeatCount = 4;

        // Takes the panels as a plain object and gives null for another type, a missing seat array
        // or a position out of range, so callers need a single null check.
        Ref<SeatPlayer> ModelAt(Ref<System::Object> panels, int32_t position)
        {
            Ref<TileSeatBoard> board = As<TileSeatBoard>(panels);
            if (board.Get() == nullptr || board->seats.Get() == nullptr || position < 0 || position >= board->seats->get_Length())
                return nullptr;
            return board->seats->at(position);
        }

        // The sender cannot break the line's frame: the separators become spaces.
        Ref<String> ChatSafe(Ref<String> content)
        {
            // A null message becomes an empty one. The text "a/b#c" is sent as "a b c", which
            // keeps the receiver's splits on those two characters aligned.
            if (content.Get() == nullptr)
                return String::Empty();
            return content->Replace(u'/', u' ')->Replace(u'#', u' ');
        }

        // The room must not be null, though its member list may be. The result is an index into
        // Members, the same numbering that a round's Seats entries use, or -1 for an absent user.
        int32_t MemberIndex(int32_t userId, Ref<RoomInfo> room)
        {
            for (int32_t i = 0; room->Members.Get() != nullptr && i < room->Members->get_Length(); ++i)
                if (room->Members->at(i).Get() != nullptr && room->Members->at(i)->UserId == userId)
                    return i;
            return -1;
        }
    }
    using namespace table_seats;

    // Returns the first live plugin of the asked type, so when two of one type are registered
    // their list order decides. The engine test is used besides the null test because a destroyed
    // object can still have a reference.
    template<class Plugin>
    Ref<Plugin> MahjongTable::FindPlugin()
    {
        Ref<TableUiHub> hud = GetHud();
        if (!Object::op_Implicit(hud) || hud->plugins.Get() == nullptr)
            return nullptr;
        for (int32_t i = 0; i < hud->plugins->get_Count(); ++i)
            if (Ref<Plugin> plugin = As<Plugin>(hud->plugins->get_Item(i)); Object::op_Implicit(plugin))
                return plugin;
        return nullptr;
    }

    Ref<TableChatMenu> MahjongTable::GetChatMenu() { return FindPlugin<TableChatMenu>(); }

    // Folds a missing or destroyed hub or list into a plain null reference, which lets callers
    // test only Get().
    Ref<SeatInfoList> MahjongTable::GetSeatViews()
    {
        Ref<TableUiHub> hud = GetHud();
        return Object::op_Implicit(hud) && Object::op_Implicit(hud->seatViews) ? hud->seatViews : Ref<SeatInfoList>();
    }

    // [SECTION] The user's seat
    void MahjongTable::DetermineMySeat()
    {
        Ref<ResumeState> resume = ResumeState::get_Instance();
        const bool resuming = resume.Get() != nullptr && resume->isPlayback;
        if (resuming)
        {
            Ref<SessionController> session = SessionController::Instance;
            if (Object::op_Implicit(session) && session->OpenedFromRecord)
                mySeat = 0;
            else
                mySeat = ResumedSeat(resume);
        }
        else
        {
            mySeat = SeatUtil::ToTableSeat(GameBase::GetPlayerNumber(GetMyPlayerId(), kSeatAttribute));
            LevelLog::Info(String::Concat(TableText(kMySeatLog), ToText(mySeat)));
        }
        if (mySeat < 0 || mySeat >= kSeatCount)
        {
            // Puts the seat, the resume flag, the player id and the stored seat value into one log
            // line, so the source of the wrong seat can be traced.
            Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(8);
            parts->at(0) = TableText(kBadSeatLog);
            parts->at(1) = ToText(mySeat);
            parts->at(2) = TableText(kBadSeatResumeLog);
            parts->at(3) = System::ToString(resuming);
            parts->at(4) = TableText(kBadSeatPlayerLog);
            parts->at(5) = ToText(GetMyPlayerId());
            parts->at(6) = TableText(kBadSeatStateLog);
            parts->at(7) = ToText(GameBase::GetMySeatValue());
            LevelLog::Error(String::Concat(parts));
        }
        Ref<TableScene> scene = GetScene();
        if (Object::op_Implicit(scene) && Object::op_Implicit(scene->board))
            scene->board->SetSeatMarkers(mySeat);
    }

    // Goes from user to member index to seat, using the round given by dealIndex, since seats are
    // recorded per round. If the user is member 2 and the round's Seats are 0, 2, 1, 3, the match
    // is at index 1, which ToTableSeat converts. Missing records give -1, which DetermineMySeat
    // reports.
    int32_t MahjongTable::ResumedSeat(Ref<ResumeState> resume)
    {
        Ref<RoomInfo> room = resume->GetRoomRecord();
        if (room.Get() == nullptr || room->Members.Get() == nullptr)
            return -1;
        const int32_t me = MemberIndex(SessionController::CurrentUserId(), room);
        const int32_t round = resume->dealIndex;
        if (room->Rounds.Get() == nullptr || round < 0 || round >= room->Rounds->get_Count())
            return -1;
        Ref<RoundRecord> entry = room->Rounds->get_Item(round);
        if (entry.Get() == nullptr || entry->Seats.Get() == nullptr)
            return -1;
        // Bounded by both arrays, as the member list and the seat list may differ in length.
        for (int32_t i = 0; i < room->Members->get_Length() && i < entry->Seats->get_Length(); ++i)
            if (entry->Seats->at(i) == me)
                return SeatUtil::ToTableSeat(i);
        return -1;
    }

    // [SECTION] Plates and the turn mark
    void MahjongTable::SetSeatIndicator(int32_t position, int32_t kind, bool on)
    {
        // The view may stay null, for instance before the hub exists. Each case tests it
        // separately, because the quick bar and the voice do not depend on it.
        Ref<SeatInfoList> list = GetSeatViews();
        Ref<SeatInfoView> view;
        if (list.Get() != nullptr && list->views.Get() != nullptr && position >= 0 && position < list->views->get_Length())
            view = list->views->at(position);
        switch (kind)
        {
            case kIndicatorB:
                // The quick bar follows this indicator only for position 0; the plate icon follows
                // it for every position.
                if (position == 0)
                    if (Ref<TableQuickBar> bar = FindPlugin<TableQuickBar>(); bar.Get() != nullptr)
                        bar->SetVisible(on);
                if (Object::op_Implicit(view))
                    view->SetExtraIconB(on);
                break;
            case kIndicatorStatus:
                // The voice plays only when the status is switched on, and it plays even if the
                // plate is missing.
                if (on)
                    if (Ref<TableController> controller = GetController(); controller.Get() != nullptr)
                        controller->PlayVoice(kStatusEffectKind, position, TableText(kStatusEffectName));
                if (Object::op_Implicit(view))
                    view->SetStatus(on);
                break;
            case kIndicatorMarkA:
                if (Object::op_Implicit(view))
                    view->SetMarkA(on);
                break;
            case kIndicatorMarkB:
                if (Object::op_Implicit(view))
                    view->SetMarkB(on);
                break;
            case kIndicatorMarkC:
                if (Object::op_Implicit(view))
                    view->SetMarkC(on);
                break;
            default:
                break;
        }
    }

    // Takes a position, or kTurnFromRound to read it from the round data. Without round data that
    // marker value itself is passed on to the board and the plates.
    void MahjongTable::MarkTurn(int32_t position)
    {
        if (position == kTurnFromRound)
        {
            Ref<MahjongRoundState> round = GetRoundData();
            position = round.Get() != nullptr ? round->get_TurnPosition() : kTurnFromRound;
        }
        // Remembered so that DimTurnView later dims the plate that was marked, even if the round's
        // turn has moved on since.
        shownTurnPosition = position;
        Ref<TableScene> scene = GetScene();
        if (Object::op_Implicit(scene) && Object::op_Implicit(scene->board))
            scene->board->LightSeat(position);
        if (Ref<SeatInfoList> list = GetSeatViews(); list.Get() != nullptr)
            list->MarkTurnView(position);
    }

    void MahjongTable::DimTurnView()
    {
        if (Ref<SeatInfoList> list = GetSeatViews(); list.Get() != nullptr)
            list->DimView(shownTurnPosition);
    }

    // Missing round data, missing bytes and a position out of range all read as false.
    bool MahjongTable::SeatByteF(int32_t position)
    {
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<Array<uint8_t>> bytes = round.Get() != nullptr ? round->get_SeatBytesF() : Ref<Array<uint8_t>>();
        return bytes.Get() != nullptr && position >= 0 && position < bytes->get_Length() && bytes->at(position) != 0;
    }

    void MahjongTable::RefreshSeatModels()
    {
        if (Ref<TileSeatBoard> panels = As<TileSeatBoard>(seatPanels); panels.Get() != nullptr)
            panels->BuildSeats(viewSeat);
    }

    void MahjongTable::RefreshAllRoomMarkers()
    {
        if (Ref<SeatInfoList> list = GetSeatViews(); list.Get() != nullptr)
            list->RefreshRoomMarkers();
    }

    // Takes a seat rather than a position and turns it relative to mySeat, so DetermineMySeat must
    // have run first. A call with show false changes nothing.
    void MahjongTable::ShowSeatBubble(int32_t unused, int32_t seat, float seconds, bool show)
    {
        (void)unused;
        if (!show)
            return;
        if (Ref<SeatInfoList> list = GetSeatViews(); list.Get() != nullptr)
            list->ShowBubbleText(SeatUtil::RelativeSeat(seat, mySeat), TableText(kSeatBubbleText), seconds);
    }

    // [SECTION] Chat lines: "content#kind/seat/name"
    void MahjongTable::ShowChatLine(Ref<String> text, int32_t unused)
    {
        (void)unused;
        if (text.Get() == nullptr)
            return;
        Ref<Array<Ref<String>>> parts = text->Split(u'/');
        if (parts->get_Length() < kChatParts)
            return;
        int32_t seat = 0;
        if (!System::TryParse<int32_t>(parts->at(1), seat) || seat < 0 || seat >= kSeatCount)
            return;  // a sender that is no table seat: the line may be forged
        const int32_t position = SeatUtil::RelativeSeat(seat, mySeat);
        Ref<SeatPlayer> model = ModelAt(seatPanels, position);
        // A line from a position with no seated player is dropped.
        if (model.Get() == nullptr || !model->IsSeated())
            return;
        Ref<Array<Ref<String>>> content = parts->at(0)->Split(u'#');
        if (content->get_Length() < 2)
            return;
        int32_t kind = 0;
        if (!System::TryParse<int32_t>(content->at(1), kind))
        {
            LevelLog::Error(String::Concat(TableText(kChatKindLog), content->at(1)));
            return;
        }
        Ref<String> line = String::Concat(chatNamePrefix, parts->at(2), chatNameSuffix);
        Ref<SeatInfoList> list = GetSeatViews();
        Ref<String> shown;
        if (kind == kChatPhrase)
        {
            // A phrase travels as an index, and the text comes from this client's current list. An
            // index outside that list drops the line before anything is shown or played.
            Ref<SeatUtil::Texts> phrases = SeatUtil::CurrentNameList();
            int32_t index = -1;
            if (!System::TryParse<int32_t>(content->at(0), index) || phrases.Get() == nullptr || index < 0 || index >= phrases->get_Length())
                return;
            shown = phrases->at(index);
            AddChatLine(String::Concat(line, shown));
            if (list.Get() != nullptr)
                list->ShowBubbleText(position, shown, SeatInfoList::kBubbleSeconds);
            // The voice gets the index text as it was received, not the phrase looked up for it.
            if (Ref<TableController> controller = GetController(); controller.Get() != nullptr)
                controller->PlayVoice(kPhraseVoiceKind, position, content->at(0));
        }
        else if (kind == kChatFree)
        {
            // Free text is shown as received and has no voice. Kinds other than these two fall
            // through without output.
            shown = content->at(0);
            AddChatLine(String::Concat(line, shown));
            if (list.Get() != nullptr)
                list->ShowBubbleText(position, shown, SeatInfoList::kBubbleSeconds);
        }
    }

    void MahjongTable::AddChatLine(Ref<String> line)
    {
        if (Ref<TableChatMenu> chat = GetChatMenu(); chat.Get() != nullptr)
            chat->AddChatLine(line);
    }

    // Hides the input field before sending; the text is still sent when the menu or its field is
    // missing.
    void MahjongTable::SendChatText(Ref<String> content)
    {
        Ref<TableChatMenu> chat = GetChatMenu();
        if (chat.Get() != nullptr && Object::op_Implicit(chat->inputField))
            chat->inputField->get_gameObject()->SetActive(false);
        SendChat(content, kChatFreeSeparator);
    }

    void MahjongTable::SendChatPhrase(Ref<String> content) { SendChat(content, kChatPhraseSeparator); }

    // Both senders meet here and differ only in the separator, which tells the receiver the kind.
    // The seat goes through ScaleForMode, the same conversion ResultSlot applies for the server's
    // numbering.
    void MahjongTable::SendChat(Ref<String> content, const char* separator)
    {
        Ref<String> text = String::Concat(ChatSafe(content), TableText(separator), ToText(SeatUtil::ScaleForMode(mySeat)), TableText(kChatClosing));
        GameUtil::SendTableRequest(text, kChatRequest);
    }


}
