// [SECTION] SessionController.Dispatch: the room and session messages (codes 5016 to 5020,
// 5024 to 5029, 5033 to 5036, 5041, 5042; any other code the router passes is a room update).
// A body that does not read is logged with the message id and changes nothing.

#include "Game/Common/UiBroadcast.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        void Notice(Ref<String> text) { NoticeService::get_Instance()->Show(text); }

        // The full message id goes into the log rather than the four-digit code, so the leading
        // digits that Dispatch drops can still be found there.
        void Unreadable(Ref<String> what, int32_t id) { LevelLog::Error(String::Concat(what, System::ToString(id))); }
    }

    // Messages take one of two paths. Codes such as 5017, 5018, 5019 and 5041 change single fields
    // of the RoomInfo already held as CurrentRoom, while 5042 and the default case hand the body
    // to UpdateRoom, which puts a new RoomInfo in its place. Each case returns by itself, so
    // nothing runs after the switch.
    void SessionController::Dispatch(Ref<MsgHead> header, StringRef body)
    {
        const int32_t id = header->MsgId;
        // Only the last four decimal digits select the case: 15017 and 5017 both give 5017. The
        // untouched id is kept for the error logs.
        const int32_t code = Rem(id, 10000);
        LevelLog::Info(String::Concat(QUORAX_STR("Room message "), System::ToString(code)));
        Ref<RoomSession> session = RoomSession::get_Instance();
        switch (code)
        {
            case 5017:
            {
                Ref<RoomMembersUpdate> update = PackUtil::FromJson<RoomMembersUpdate>(body);
                if (update.Get() == nullptr)
                {
                    Unreadable(QUORAX_STR("Unreadable room member or vote message: "), id);
                    return;
                }
                Ref<RoomInfo> room = session->CurrentRoom;
                // The four member fields are replaced together, whatever the mode, so they all
                // come from the same message. The RoomInfo object itself stays, and with it its
                // rounds, owner and vote state.
                room->Members = update->Members;
                room->MemberSeats = update->MemberSeats;
                room->MemberVotes = update->MemberVotes;
                room->MemberExtra = update->MemberExtra;
                // Mode only decides which notice the player sees; the member data is already
                // stored, so an unknown mode still updates the room and is merely logged.
                switch (update->Mode)
                {
                    case 1:
                        LevelLog::Info(String::Format(QUORAX_STR("Member joined: {0}"), Box(update->Value)));
                        Notice(String::Concat(texts::MemberJoinedA(), update->Text, texts::MemberJoinedB()));
                        break;
                    case 2:
                        LevelLog::Info(String::Format(QUORAX_STR("Member left: {0}"), Box(update->Value)));
                        Notice(String::Concat(texts::MemberLeftA(), update->Text, texts::MemberLeftB()));
                        break;
                    default:
                        LevelLog::Info(String::Concat(QUORAX_STR("Member update of mode "), System::ToString(update->Mode)));
                        break;
                }
                // Board and page are redone after the fields above are assigned, so anything they
                // read from CurrentRoom is already the new membership.
                BuildCurrentBoard(false);
                ShowRoomPage();
                return;
            }
            case 5018:
            {
                Ref<RoundsUpdate> update = PackUtil::FromJson<RoundsUpdate>(body);
                if (update.Get() == nullptr)
                {
                    Unreadable(QUORAX_STR("Unreadable round or query message: "), id);
                    return;
                }
                if (CurrentScores.Get() != nullptr)
                    LevelLog::Info(String::Concat(QUORAX_STR("Score board entries: "), System::ToString(CurrentScores->get_Length())));
                Ref<RoomInfo> room = session->CurrentRoom;
                // Mode 1 merges a single round, taken from the first entry of the list, while mode
                // 0 swaps the whole list. Any other mode leaves the rounds as they are.
                if (update->Mode == 1)
                {
                    Ref<RoundRecord> round = update->Rounds->get_Item(0);
                    int32_t found = -1;
                    // The search stops at the first round with the same number. With rounds 1, 2,
                    // 3 held and round 2 arriving, found becomes 1 and that entry is overwritten,
                    // so the count stays 3; round 4 leaves found at -1 and is appended. A round
                    // sent twice therefore does not appear twice.
                    for (int32_t i = 0; i < room->Rounds->get_Count() && found < 0; ++i)
                        if (room->Rounds->get_Item(i)->RoundNumber == round->RoundNumber)
                            found = i;
                    if (found >= 0)
                        room->Rounds->set_Item(found, round);
                    else
                        room->Rounds->Add(round);
                    // Scores and totals are worked out again only once the round is in the list,
                    // so a corrected round counts with its new values.
                    RefillSeatScores();
                    RecomputeTotals(nullptr);
                }
                else if (update->Mode == 0)
                {
                    LevelLog::Info(QUORAX_STR("All rounds replaced."));
                    room->Rounds = update->Rounds;
                }
                return;
            }
            case 5019:
            {
                Ref<RoomStatusReply> reply = PackUtil::FromJson<RoomStatusReply>(body);
                if (reply.Get() == nullptr)
                {
                    Unreadable(QUORAX_STR("Unreadable room member or vote message: "), id);
                    return;
                }
                Ref<RoomInfo> room = session->CurrentRoom;
                // The slots match placeholders {0} to {5} in the log formats of modes 1 and 2, so
                // their order must follow those texts. Numbers and flags are boxed because the
                // array holds objects; Text is stored as it is.
                Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(6);
                parts->at(0) = Box(reply->Mode);
                parts->at(1) = Box(reply->Value);
                parts->at(2) = reply->Text;
                parts->at(3) = Box(reply->Count);
                parts->at(4) = Box(reply->Flag);
                parts->at(5) = Box(CurrentUserId());
                switch (reply->Mode)
                {
                    case 1:
                        LevelLog::Info(String::Format(QUORAX_STR("Vote cast: mode {0} by {1} text {2} count {3} open {4} me {5}"), parts));
                        // The vote state is stored before the prompt below, so the room already
                        // holds it when the player is asked.
                        room->VoteOpen = reply->Flag;
                        room->VoteValue = reply->Count;
                        // Value is the id of the user who cast the vote. If it is 9 and this user
                        // is 7, the prompt opens; if it is 7, the player has just voted and is not
                        // asked again.
                        if (reply->Value != CurrentUserId())
                            PromptRoomVote();
                        return;
                    case 2:
                        LevelLog::Info(String::Format(QUORAX_STR("Vote failed: mode {0} by {1} text {2} count {3} open {4} me {5}"), parts));
                        Notice(String::Concat(texts::VoteFailedA(), reply->Text, texts::VoteFailedB()));
                        return;
                    case 3:
                    {
                        LevelLog::Info(QUORAX_STR("Vote passed."));
                        Notice(String::Concat(texts::VotePassedA(), reply->Text, texts::VotePassedB()));
                        room->VoteOpen = false;
                        Ref<Array<int32_t>> votes = room->MemberVotes;
                        // The votes are cleared in place, so the array keeps its length and the
                        // next vote starts from zeros.
                        for (int32_t i = 0; i < votes->get_Length(); ++i)
                            votes->at(i) = 0;
                        // Raised last, so a handler that looks at the room finds the vote closed
                        // and the member votes cleared.
                        UiBroadcast::Raise(texts::VotePassedEvent(), true);
                        return;
                    }
                    default:
                        return;
                }
            }
            case 5020:
            {
                // The raw body is logged before it is parsed, so it can be inspected even when
                // parsing fails.
                LevelLog::Info(body);
                Ref<ReqG5020> reply = PackUtil::FromJson<ReqG5020>(body);
                if (reply.Get() == nullptr)
                {
                    Unreadable(QUORAX_STR("Unreadable round or query message: "), id);
                    return;
                }
                // A reply can be readable and still carry no room. That case only shows a notice
                // and keeps the previous LastQuery.
                if (reply->Room.Get() != nullptr)
                {
                    LevelLog::Info(String::Concat(QUORAX_STR("Queried room: "), reply->Room->RoomKey));
                    // ApplyQueryReply takes no argument, so the reply is handed over through the
                    // session and has to be stored first.
                    session->LastQuery = reply;
                    session->ApplyQueryReply();
                }
                else
                {
                    Notice(texts::NoQueriedRoom());
                }
                return;
            }
            case 5035:
            {
                // This message carries its number in the header arguments and the body is not
                // read. Without arguments it is ignored silently.
                if (header->Args.Get() == nullptr)
                    return;
                const int32_t change = header->Args->at(0);
                LevelLog::Info(String::Concat(QUORAX_STR("Card change: "), System::ToString(change)));
                // The argument is a difference, not a new total: a value of 50 with a change of -8
                // becomes 42.
                SessionState::get_Instance()->get_MyPlayer()->ValueD += change;
                Notice(String::Concat(texts::ScoreChangeA(), System::ToString(change), texts::ScoreChangeB()));
                return;
            }
            case 5036:
                LevelLog::Info(QUORAX_STR("Server text."));
                if (header->Texts.Get() != nullptr)
                    Notice(header->Texts->at(0));
                return;
            case 5041:
                // Only this one field changes, here from the header arguments, whereas 5017 fills
                // it from the body. It is set before the event so that handlers see the new
                // values.
                session->CurrentRoom->MemberExtra = header->Args;
                Code5041Received.Invoke();
                return;
            case 5042:
                LevelLog::Info(QUORAX_STR("Room rebuilt by the server."));
                UpdateRoom(code, header, body);
                return;
            default:
                UpdateRoom(code, header, body);
                return;
        }
    }

    // Parsing comes first, so an unreadable body leaves the current room in place. After that the
    // order is fixed: store the room, rebuild what is derived from it, and only then send notices
    // and callbacks, which therefore run against the new state.
    void SessionController::UpdateRoom(int32_t code, Ref<MsgHead> header, StringRef body)
    {
        Ref<RoomInfo> room = PackUtil::FromJson<RoomInfo>(body);
        if (room.Get() == nullptr)
        {
            Unreadable(QUORAX_STR("Unreadable room update: "), header->MsgId);
            return;
        }
        Ref<RoomSession> session = RoomSession::get_Instance();
        // The whole object is exchanged, so a RoomInfo reference taken from the session earlier
        // still points to the old room and must be fetched again.
        session->CurrentRoom = room;
        // The format names {1} before {0}, so the arguments stand in the opposite order to the
        // printed text.
        LevelLog::Info(String::Format(QUORAX_STR("Room update {1}, members missing: {0}"), Box(room->Members.Get() == nullptr),
                                      Box(header->MsgId)));
        // The flag is true only for 5042, the rebuild message; other codes, like the member update
        // in Dispatch, pass false.
        BuildCurrentBoard(code == 5042);
        RoomStatusItem->Refresh();
        RecomputeTotals(nullptr);
        // This switch only adds what is special to a code. One without a case has still replaced
        // the room and refreshed the display above.
        switch (code)
        {
            case 5024:
                LevelLog::Info(QUORAX_STR("Room state."));
                break;
            case 5025:
                Code5025Callback.Invoke();
                LevelLog::Info(QUORAX_STR("Room state with callback."));
                break;
            case 5026:
                LevelLog::Info(QUORAX_STR("Room rules changed."));
                Notice(texts::RoomNotice5026());
                break;
            case 5027:
                LevelLog::Info(QUORAX_STR("Room seats changed."));
                Notice(texts::RoomNotice5027());
                break;
            case 5028:
                Notice(texts::RoomNotice5028());
                break;
            case 5034:
                Notice(texts::RoomNotice5034());
                break;
            case 5029:
                MemberLeft(header);
                break;
            case 5033:
                // The member's id is the first header argument, not part of the room body.
                Notice(String::Concat(session->GetMemberName(header->Args->at(0)), texts::MemberOffline()));
                break;
            case 5042:
                LevelLog::Info(QUORAX_STR("Room rebuild raised."));
                Code5042Received.Invoke();
                break;
            default:
                break;
        }
    }

    // Called from UpdateRoom after the new room is stored, so the owner and the begun state read
    // here are those sent with this message.
    void SessionController::MemberLeft(Ref<MsgHead> header)
    {
        LevelLog::Info(QUORAX_STR("A member left the room."));
        const int32_t leaver = header->Args->at(0);
        Ref<RoomSession> session = RoomSession::get_Instance();
        Ref<RoomInfo> room = session->CurrentRoom;
        // The owner's client saves before any of the early returns below, so it does so whoever
        // left and whether or not play has begun.
        if (room->OwnerId == CurrentUserId())
            SaveRoom();
        const bool notBegun = room->IsNotBegun();
        LevelLog::Info(String::Concat(QUORAX_STR("Room not begun: "), System::ToString(notBegun)));
        // When this user is the one who left, the view is reset and neither the notice nor the
        // callback follows.
        if (leaver == CurrentUserId())
        {
            ShownRoomView = 0;
            return;
        }
        // Before play begins, another member's departure needs no more than the board refresh
        // UpdateRoom has already done.
        if (notBegun)
            return;
        Notice(String::Concat(session->GetMemberName(leaver), texts::LeftBegunRoom()));
        // Reached only when somebody else leaves a room where play has begun.
        Code5029Callback.Invoke();
    }
}
