/*
 * Turns server messages into changes of the session state held by RequestApi, scene changes,
 * notices and message boxes. Register gives MessageRouter one handler for each of five message
 * kinds, and the larger handlers then switch on an id in the header or on a type in the parsed
 * body. Table data has the longest path: it goes to the first taker that is ready, or waits in
 * RequestApi's pending list. Player records from messages are copied into the session's own
 * records before use, and the handlers update those records before they tell the table view.
 */
#include "Game/Lobby/LobbyMessages.h"

#include "Game/Common/GameText.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Lobby/LobbySignIn.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RouterGameBase.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/SocketClient.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;
    namespace
    {
        // The message id modulo 10000, as RouteGameMessage compares it; OnTableMessage adds it to
        // the id base again when it queues a body.
        constexpr int32_t kTableMessageCode = 5004;
        constexpr int32_t kFirstSeatedState = 2;  // 2 and 3 are seated; 4 is at the table
        constexpr int32_t kTableState = 4;
        // The two switch values OnTableMessage acts on while the user is not yet at the table.
        // With another value the message passes and State stays as it is.
        constexpr int32_t kSwitchDrop = 0;
        constexpr int32_t kSwitchEnter = 1;
    }
    using PlayerList = RequestApi::PlayerList;

    namespace
    {
        void Notice(Ref<String> text) { NoticeService::get_Instance()->Show(text); }
        void Box1(Ref<String> text) { GameUi::ShowMessageBox(Ref<String>(), session_texts::BoxTitle(), text, -1, 1, nullptr); }
        void Box2(Ref<String> text, int32_t value) { GameUi::ShowMessageBox(Ref<String>(), session_texts::BoxTitle(), text, value, 2, nullptr); }
        // The seat list may come before the table scene exists (the table then reads it as it starts).
        void RefreshSeatIfShown(int32_t seat)
        {
            Ref<TableViewBase> view = RequestApi::get_Instance()->tableView;
            if (view.Get() != nullptr)
                view->RefreshSeat(seat);
        }
        // Returns nothing, so a handler can log the id and leave in one statement, as in return
        // Unreadable(id).
        void Unreadable(int32_t id) { LevelLog::Error(String::Concat(QUORAX_STR("Unreadable message body: "), System::ToString(id))); }

        Ref<Array<int32_t>> CopyInts(Ref<Array<int32_t>> from)
        {
            // A null array stays null in the copy, so code that reads Slots or Marks can meet null
            // if the message left them out.
            if (from.Get() == nullptr)
                return from;
            // The integers go into a new array because assigning the reference would let a later
            // change to a player's Slots reach into the message's record as well.
            Ref<Array<int32_t>> copy = Array<int32_t>::New(from->get_Length());
            for (int32_t i = 0; i < from->get_Length(); ++i)
                copy->at(i) = from->at(i);
            return copy;
        }

        // Every field of a player record; the arrays and the location record are copied too,
        // so the table's records never share state with the message that brought them.
        void CopyPlayer(Ref<PlayerInfoBase> to, Ref<PlayerInfoBase> from)
        {
            // The target is overwritten in place, so whoever already holds it sees the new values.
            // The fields are listed by hand: one added to the base record needs its own line here,
            // or it keeps its old value in a reused target.
            to->PlayerId = from->PlayerId;
            to->Place = from->Place;
            to->UserId = from->UserId;
            to->AvatarKind = from->AvatarKind;
            to->Nickname = from->Nickname;
            to->AvatarUrl = from->AvatarUrl;
            to->Coins = from->Coins;
            to->ValueA = from->ValueA;
            to->ValueB = from->ValueB;
            to->Text2 = from->Text2;
            to->Experience = from->Experience;
            to->Kind = from->Kind;
            to->ValueC = from->ValueC;
            to->ValueD = from->ValueD;
            to->State = from->State;
            to->Slots = CopyInts(from->Slots);
            to->Value64 = from->Value64;
            to->FlagB = from->FlagB;
            to->Counter = from->Counter;
            to->TableValue = from->TableValue;
            to->Marks = CopyInts(from->Marks);
            to->LookCode = from->LookCode;
            to->ValueE = from->ValueE;
            // A source without a location clears the target's. Without this, a reused record, such
            // as the user's own in OnSignIn, would keep the location of an earlier message.
            if (from->Extra.Get() == nullptr)
            {
                to->Extra = nullptr;
                return;
            }
            Ref<LocationInfo> extra = New<LocationInfo>();
            Ref<LocationInfo> source = from->Extra;
            extra->Kind = source->Kind;
            extra->ValueA = source->ValueA;
            extra->ValueB = source->ValueB;
            extra->X = source->X;
            extra->Y = source->Y;
            extra->TextA = source->TextA;
            extra->TextB = source->TextB;
            extra->DeviceId = source->DeviceId;
            extra->TextD = source->TextD;
            extra->TextE = source->TextE;
            extra->TextF = source->TextF;
            extra->TextG = source->TextG;
            extra->TextH = source->TextH;
            to->Extra = extra;
        }

        // A table's player record: every field, and the record's player id as its second id
        // (the attribute the tile tables address a seat's player by).
        void CopyTablePlayer(Ref<PlayerInfo> to, Ref<PlayerInfoBase> from)
        {
            CopyPlayer(to, from);
            to->SecondaryId = from->PlayerId;
        }

        // Makes a table record from a message's base record. The source must not be null, which is
        // why the whole-table case of OnPlayerListChange deals with empty seats before it calls
        // this.
        Ref<PlayerInfo> FreshCopy(Ref<PlayerInfoBase> from)
        {
            Ref<PlayerInfo> copy = New<PlayerInfo>();
            CopyTablePlayer(copy, from);
            return copy;
        }

        // A table opened from the hall has no room session: nobody is seated in a room there.
        bool RouterIsSeated()
        {
            // The controller is tested first, so get_IsSeated is not called without one and the
            // answer is then false.
            Ref<SessionController> controller = SessionController::Instance;
            return MorvaEngine::Object::op_Implicit(controller) && controller->get_IsSeated();
        }
    }

    // There is room for one sink: a later call replaces the earlier one, and null switches the
    // step off in OnTableMessage. The sink returns true when it has taken the body; false sends
    // the body on to the pending list.
    void LobbyMessages::SetGameTableSink(GameTableSink sink) { s_GameTableSink = sink; }

    // Ties each message kind to its handler. The table, coded text and player list handlers are
    // not registered here, because they are reached through RouteGameMessage after it has read the
    // code.
    void LobbyMessages::Register()
    {
        MessageRouter::SetHandler(MessageRouter::Kind::Club, &LobbyMessages::OnClubMessage);
        MessageRouter::SetHandler(MessageRouter::Kind::Server, &LobbyMessages::OnSmallId);
        // The router's handlers take a header and a body; the lambda drops the header, which
        // OnSessionReply has no use for.
        MessageRouter::SetHandler(MessageRouter::Kind::SessionReply,
                                  [](Ref<MsgHead>, Ref<String> body) { LobbyMessages::OnSessionReply(body); });
        MessageRouter::SetHandler(MessageRouter::Kind::SessionCheck, [](Ref<MsgHead>, Ref<String>) { LobbyMessages::OnSessionCheck(); });
        MessageRouter::SetHandler(MessageRouter::Kind::Game, &LobbyMessages::RouteGameMessage);
    }

    void LobbyMessages::OnClubMessage(Ref<MsgHead> header, Ref<String> body)
    {
        ClubService::get_Instance()->Dispatch(header, body);
    }

    // Handles messages by their whole id, unlike RouteGameMessage, which first reduces it modulo
    // 10000. Ids outside 1 to 8 are only logged.
    void LobbyMessages::OnSmallId(Ref<MsgHead> header, Ref<String> body)
    {
        const int32_t id = header->MsgId;
        Ref<RequestApi> api = RequestApi::get_Instance();
        switch (id)
        {
            case 1:
            {
                LevelLog::Info(QUORAX_STR("Server notice."));
                Ref<ServerText> text = PackUtil::FromJson<ServerText>(body);
                if (text.Get() == nullptr)
                    return Unreadable(id);
                Notice(text->ToString());
                return;
            }
            case 2:
            {
                LevelLog::Info(body);
                Ref<EntryResult> entry = PackUtil::FromJson<EntryResult>(body);
                if (entry.Get() == nullptr)
                    return Unreadable(id);
                // Result is compared with Expected to choose between refusal, entry and a question
                // about another room. Result 0 is a refusal. Result 4 with Expected 4 opens scene
                // 6, and 2 with 2 sends the login. Result 4 with Expected 2 shows the refusal box
                // carrying 4, while 3 with Expected 2 looks up room 3 to name it in the box.
                if (entry->Result < 1)
                {
                    LevelLog::Info(QUORAX_STR("The room entry was refused."));
                    // The lobby view may not exist when the refusal arrives; then there is nothing
                    // to refresh and the log line is all that remains.
                    Ref<LobbyView> view = LobbyView::get_Instance();
                    if (MorvaEngine::Object::op_Implicit(view))
                        view->Refresh();
                }
                else if (entry->Result == entry->Expected)
                {
                    if (entry->Result == 4)
                        api->ChangeScene(6, -1);
                    else
                        api->SendLogin();
                }
                else if (entry->Result == 4)
                {
                    Box2(session_texts::EntryRefused(), entry->Result);
                }
                else
                {
                    // Here Result is used as a room id. A known room puts its name in the text and
                    // its id in the box; an unknown one gets the plain box, which carries no id.
                    Ref<RoomEntry> room = api->FindRoomById(entry->Result);
                    if (room.Get() != nullptr)
                        Box2(String::Format(session_texts::RoomEntryFormat(), room->Name), entry->Result);
                    else
                        Box1(session_texts::RoomEntryUnknown());
                }
                return;
            }
            case 3:
                return OnSignIn(header, body);
            case 4:
            {
                LevelLog::Info(QUORAX_STR("Server record."));
                Ref<ServerText> text = PackUtil::FromJson<ServerText>(body);
                if (text.Get() == nullptr)
                    return Unreadable(id);
                LevelLog::Info(text->ToString());
                return;
            }
            case 5:
                LevelLog::Info(QUORAX_STR("Back to the lobby."));
                api->ChangeScene(1, -1);
                Notice(session_texts::ServerNotice());
                return;
            case 6:
            {
                api->ChangeScene(1, -1);
                // The amount is fixed in the code and the body is not read. The change is made on
                // the session's own record of the user.
                Ref<PlayerInfo> me = api->get_MyPlayer();
                me->Coins = me->Coins - 2000000000LL;
                Box1(session_texts::CoinsTaken());
                return;
            }
            case 7:
                // This text travels in the header rather than the body. Only the first entry is
                // shown, and a missing or empty array shows nothing.
                if (header->Texts.Get() != nullptr && header->Texts->get_Length() >= 1)
                    Notice(header->Texts->at(0));
                return;
            case 8:
                api->CloseWithMessage();
                return;
            default:
                LevelLog::Info(String::Concat(QUORAX_STR("Server message "), System::ToString(id)));
                return;
        }
    }

    // Applies a sign-in reply in a fixed order: the user's record is updated first, then Type
    // picks the scene, then the code in the header becomes a notice. The order matters because the
    // cases read and change the record, for example the first slot that case 2 hands to its scene.
    void LobbyMessages::OnSignIn(Ref<MsgHead> header, Ref<String> body)
    {
        Ref<SignInResult> result = PackUtil::FromJson<SignInResult>(body);
        if (result.Get() == nullptr)
            return Unreadable(header->MsgId);
        LevelLog::Info(String::Concat(QUORAX_STR("Sign-in reply of type "), System::ToString(result->Type)));
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        // The values go into the existing record instead of replacing it, so references to the
        // user's record stay good. A reply without a player leaves the record as it was.
        if (result->Player.Get() != nullptr)
            CopyTablePlayer(me, result->Player);
        if (result->Type == 2 || result->Type == 3)
            SettingsStore::SetFlag(0, result->Player->TableValue > 0);
        switch (result->Type)
        {
            case 0:
                api->ChangeScene(1, -1);
                // Reset after the copy above, which would otherwise leave the message's Kind in
                // the record.
                me->Kind = 0;
                break;
            case 1:
            {
                // To the room list of the game entered: that game's room is the current table,
                // whose seats the list offers (a seat's pick names it).
                Ref<RoomEntry> room = api->currentEntry.Get() != nullptr ? api->FindRoomById(api->currentEntry->GameId) : Ref<RoomEntry>();
                // Having no current entry ends up here with an empty room, the same as a game that
                // has no room record: currentRoom is kept and scene 2 opens either way.
                if (room.Get() != nullptr)
                    api->currentRoom = room;
                else
                    LevelLog::Info(QUORAX_STR("The room list's game has no room record: the current table stays."));
                api->ChangeScene(2, -1);
                break;
            }
            // The room comes first: if the user is in it and its rules name a non-zero game, that
            // game's entry is followed. Otherwise the table record's game is followed, unless
            // tableAsked is set. When neither applies no entry is followed, and the scene still
            // opens. The entry is followed before the scene change so that the scene is opened for
            // the right game.
            case 2:
                // Seated back at a table of a sibling entry (game 1's two seats after the hall's
                // tile of three): the table entry reply names it, and its scene opens. A room's
                // table is the room's own entry (the chip room of variant B opened from A's tile).
                if (Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
                    SessionController::IsUserInRoom(room) && room->Rules.Get() != nullptr && room->Rules->GameId != 0)
                    api->FollowTableEntry(room->Rules->GameId);
                else if (Ref<TableConfig> table = api->get_TableConfig(); table.Get() != nullptr && !api->tableAsked)
                    api->FollowTableEntry(table->gameId);
                // The first slot of the record just copied goes along as the scene's second
                // argument, where the other scene changes here pass -1.
                api->ChangeScene(4, me->Slots->at(0));
                break;
            case 3:
                LevelLog::Error(QUORAX_STR("The sign-in reply asks for a table that cannot be resumed."));
                break;
            case -1:
                api->ChangeScene(0, -1);
                break;
            default:
                break;
        }
        // The cases above leave the switch by break, not return, so this runs for every type,
        // unknown ones included. The notice needs both arguments; with one or none there is only a
        // log line.
        if (header->Args.Get() != nullptr && header->Args->get_Length() >= 2)
            Notice(New<CodeNotice>(header->Args->at(0), header->Args->at(1))->ToString());
        else
            LevelLog::Info(QUORAX_STR("The sign-in reply carries no code."));
    }

    void LobbyMessages::OnSessionCheck()
    {
        LevelLog::Info(QUORAX_STR("Answering the session check."));
        RequestApi::get_Instance()->SendService1();
    }

    void LobbyMessages::OnSessionReply(Ref<String> body)
    {
        Ref<SessionReply> reply = PackUtil::FromJson<SessionReply>(body);
        // An unreadable reply is dropped without a log line; this handler receives no header whose
        // id could be reported.
        if (reply.Get() == nullptr)
            return;
        switch (reply->Type)
        {
            case 1:
                LevelLog::Info(QUORAX_STR("The session was accepted."));
                // Resumes what the socket client has been holding until the session was accepted.
                // The other reply types do not reach this call.
                SocketClient::get_Instance()->RunPendingCallback();
                return;
            // These three replies end the connection before the box appears and differ only in its
            // text: -1 rejected, -3 elsewhere, -4 expired.
            case -1:
            case -3:
            case -4:
                RequestApi::get_Instance()->Disconnect();
                Box1(reply->Type == -1 ? session_texts::SessionRejected() : reply->Type == -3 ? session_texts::SessionElsewhere() : session_texts::SessionExpired());
                return;
            // A busy session is not disconnected here, unlike the three above. The box gets 0 and
            // 2 where Box1 passes -1 and 1.
            case -2:
                GameUi::ShowMessageBox(Ref<String>(), session_texts::BoxTitle(), session_texts::SessionBusy(), 0, 2, nullptr);
                return;
            default:
                return;
        }
    }

    // Delivers one body of table data to the first taker in this order: the table view, the card
    // game bound as the current table, the registered sink. If none takes it, the body is queued.
    // The state check comes before all of them, so a body refused there is neither delivered nor
    // queued.
    void LobbyMessages::OnTableMessage(Ref<String> body)
    {
        namespace app = app_texts;
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        if (me.Get() == nullptr)
            return;
        if (me->State != kTableState)
        {
            // The table record decides what happens to a user who is not yet at the table. In
            // state 2 with switch 1, the state becomes 4 and the body is delivered. With switch 0
            // it is logged and dropped. With switch 2 it is delivered while the state stays 2.
            const int32_t tableSwitch = api->get_TableConfig()->tableSwitch;
            if (tableSwitch == kSwitchEnter)
                me->State = kTableState;
            else if (tableSwitch == kSwitchDrop)
                return LevelLog::Error(Text(app::kTableSwitchOff));
        }
        // Once a view exists it takes every body that gets this far, and the takers below are not
        // asked.
        if (api->tableView.Get() != nullptr)
            return api->tableView->OnTableMessage(body);
        // Card tables without a table view take their texts through their game object, once
        // it is bound as the table (before that they wait, and the binding replays them).
        Ref<CardTableGameBase> cardGame = CardTableGameBase::get_Current();
        // A current card game is not enough: it must be the same object as the current table. The
        // cast gives both sides of the comparison the same pointer type.
        if (cardGame.Get() != nullptr && api->get_CurrentTable().Get() == static_cast<GameBase*>(cardGame.Get()))
            return cardGame->OnTableData(body);
        // A game that takes table data its own way (the 136-tile variants, once their start
        // has installed the record handler) registered its sink.
        if (s_GameTableSink != nullptr && s_GameTableSink(body))
            return;
        // Logged before the body is added, so the first one to wait reports 0.
        LevelLog::Info(String::Concat(Text(app::kTableQueued), System::ToString(api->pendingMessages->get_Count())));
        // Only the body reaches this method, so the queued message needs a new header. With an id
        // base of 20000 its id becomes 25004, which RouteGameMessage would reduce to 5004 again.
        api->pendingMessages->Add(New<ReceivedMessage>(RequestApi::NewHead(api->get_IdBase() + kTableMessageCode), body));
        // Overwritten with each queued body, so it holds the user's id as of the latest one.
        api->queuedPlayerId = me->PlayerId;
    }

    // Builds the text to show from a coded message and hands it to the table view with its kind.
    // The message is logged before the state is checked, so one that is not shown still leaves a
    // trace.
    void LobbyMessages::OnCodedText(Ref<String> body)
    {
        namespace app = app_texts;
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerInfo> me = api->get_MyPlayer();
        if (me.Get() == nullptr)
            return;
        Ref<TableCodedText> coded = PackUtil::FromJson<TableCodedText>(body);
        if (coded.Get() == nullptr)
            return LevelLog::Error(Text(app::kCodedUnreadable));
        LevelLog::Info(String::Concat(Text(app::kCodedReceived),
                                      String::Format(QUORAX_STR("{0} {1} {2}"), Box(coded->Kind), coded->Value, coded->Text)));
        // Both ends are included: states 2, 3 and 4 go on, while 1 or 5 stops here.
        if (me->State < kFirstSeatedState || me->State > kTableState)
            return;
        // A kind outside the three handled below keeps this starting text and is still passed to
        // the view.
        Ref<String> text = QUORAX_STR("");
        if (coded->Kind == app::kCodedWhole)
            text = String::Concat(Text(app::kCodedPrefix), coded->Text);
        else if (coded->Kind == app::kCodedReplaceFirst || coded->Kind == app::kCodedReplaceThird)
        {
            Ref<String> separator = Text(app::kCodedSeparator);
            Ref<Array<Ref<String>>> separators = Array<Ref<String>>::New(1);
            separators->at(0) = separator;
            // None keeps empty pieces, so two separators in a row do not shift the later parts and
            // index 2 remains the third part.
            Ref<Array<Ref<String>>> parts = coded->Text->Split(separators, System::StringSplitOptions::None);
            // The server's texts of these kinds have three parts; a shorter one is not shown.
            if (parts->get_Length() < 3)
                return LevelLog::Error(Text(app::kCodedTooFewParts));
            // Value replaces one part and the text is joined again with the same separator.
            // Writing the separator as #, the text a#b#c with value X becomes a#b#X for the
            // third-part kind and X#b#c for the first-part kind. Parts after the third are not put
            // back.
            if (coded->Kind == app::kCodedReplaceThird)
                parts->at(2) = coded->Value;
            if (coded->Kind == app::kCodedReplaceFirst)
                parts->at(0) = coded->Value;
            text = String::Concat(String::Concat(parts->at(0), separator, parts->at(1)), separator, parts->at(2));
        }
        // Card tables without a table view (the landlord's) show no coded texts.
        if (api->tableView.Get() != nullptr)
            api->tableView->OnCodedText(text, coded->Kind);
    }

    void LobbyMessages::OnPlayerRemoved(Ref<String> body)
    {
        LevelLog::Info(Text(app_texts::kPlayerRemoved));
        int32_t index = 0;
        if (body.Get() == nullptr || !System::TryParse<int32_t>(body, index))
            index = 0;
        Ref<PlayerList> players = RequestApi::get_Instance()->get_Players();
        // The body holds a position in the player list, not a user id. With four records 0 to 3
        // pass; 4 or a negative number throws before the list is touched.
        if (index < 0 || index >= players->get_Count())
            Throw(New<System::ArgumentOutOfRangeException>());
        // The records behind it move down by one, so their positions change. Change kind 1 in
        // OnPlayerListChange instead leaves null in the place and keeps the others where they are.
        players->RemoveAt(index);
    }

    // Routes game messages by the last four digits of their id. Bodies that need several steps go
    // to their own handlers, and short changes to the player list are made right here.
    void LobbyMessages::RouteGameMessage(Ref<MsgHead> header, Ref<String> body)
    {
        // The remainder removes a game's id base, so ids such as 15004 and 25004 both arrive at
        // 5004.
        const int32_t code = Rem(header->MsgId, 10000);
        Ref<RequestApi> api = RequestApi::get_Instance();
        switch (code)
        {
            case 5002:
            {
                LevelLog::Info(QUORAX_STR("Table entry reply."));
                Ref<TableConfig> table = PackUtil::FromJson<TableConfig>(body);
                if (table.Get() == nullptr)
                    return Unreadable(header->MsgId);
                // The table record and the session text are stored before OnTableJoined, so they
                // are in place for whatever that step reads.
                api->set_TableConfig(table);
                if (table->ruleText.Get() == nullptr)
                    LevelLog::Info(QUORAX_STR("The table record carries no rules."));
                api->sessionText = header->Session;
                LobbySignIn::OnTableJoined();
                return;
            }
            case kTableMessageCode:
                return OnTableMessage(body);
            case 5005:
                return OnPlayerListChange(body);
            // Sets all players present to Kind 4 and brings the room's round number up to date
            // before the view hears of it. Empty seats are skipped.
            case 5008:
            {
                Ref<PlayerList> players = api->get_Players();
                for (int32_t i = 0; i < players->get_Count(); ++i)
                    if (players->get_Item(i).Get() != nullptr)
                        players->get_Item(i)->Kind = 4;
                // Taken from the third slot of the user's own record, which therefore needs at
                // least three entries.
                api->roundSlot = api->get_MyPlayer()->Slots->at(2);
                if (RouterIsSeated())
                {
                    // The current round is worked out from the finished ones rather than counted
                    // up, so a repeated message does not advance it twice: with 3 finished it is 4
                    // each time.
                    if (Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom; room.Get() != nullptr)
                        room->CurrentRound = room->FinishedRounds + 1;
                    // Refreshed after the round number is set, so a status item that reads it gets
                    // the new one.
                    if (Ref<RoomStatusItem> status = SessionController::Instance->RoomStatusItem; MorvaEngine::Object::op_Implicit(status))
                        status->Refresh();
                }
                if (api->tableView.Get() != nullptr)
                    api->tableView->OnRoundEnd();
                // Runs with or without a table view, unlike the call above.
                api->RefreshTable();
                return;
            }
            case 5009:
            {
                Ref<PlayerList> players = api->get_Players();
                // Asked once before the loop, because the answer applies to the whole table: all
                // players present get Kind 2 in a room and 1 outside one.
                const bool seated = RouterIsSeated();
                for (int32_t i = 0; i < players->get_Count(); ++i)
                {
                    Ref<PlayerInfoBase> player = players->get_Item(i);
                    if (player.Get() == nullptr)
                        continue;
                    player->Slots->at(5) = -1;
                    player->Kind = seated ? 2 : 1;
                }
                return;
            }
            // Changes the state of one player, found by the value in slot 4 and not by list
            // position. The first match ends the search; if nobody matches, nothing changes and
            // nothing is logged.
            case 5010:
            {
                Ref<PlayerStateChange> change = PackUtil::FromJson<PlayerStateChange>(body);
                if (change.Get() == nullptr)
                    return Unreadable(header->MsgId);
                Ref<PlayerList> players = api->get_Players();
                for (int32_t i = 0; i < players->get_Count(); ++i)
                {
                    Ref<PlayerInfoBase> player = players->get_Item(i);
                    // The null test stands first because an empty seat has no Slots to read.
                    if (player.Get() == nullptr || player->Slots->at(4) != change->Key)
                        continue;
                    player->Kind = change->Kind;
                    // Kind 3 also puts -1 in slot 5, the same value that 5009 gives all players
                    // present.
                    if (change->Kind == 3)
                        player->Slots->at(5) = -1;
                    // The view is told after the record has changed and gets only the key, so it
                    // must look up the new state itself.
                    if (api->tableView.Get() != nullptr)
                        api->tableView->OnPlayerState(change->Key);
                    return;
                }
                return;
            }
            // These codes share one call, so the header goes along for the session controller to
            // tell them apart.
            case 5016: case 5017: case 5018: case 5019: case 5020:
            case 5024: case 5025: case 5026: case 5027: case 5028: case 5029:
            case 5033: case 5034: case 5035: case 5036:
            case 5041: case 5042:
                SessionController::Instance->Dispatch(header, body);
                return;
            case 5021:
                ResumeState::get_Instance()->ApplyRecord(body);
                return;
            case 5030:
                return OnCodedText(body);
            // Brings location records for the whole table in one array. An unreadable body is
            // logged here as information, not as an error.
            case 5038:
            {
                Ref<Array<Ref<LocationInfo>>> extras = PackUtil::FromJson<Array<Ref<LocationInfo>>>(body);
                if (extras.Get() == nullptr)
                {
                    LevelLog::Info(String::Concat(QUORAX_STR("Unreadable extra player data: "), System::ToString(header->MsgId)));
                    return;
                }
                Ref<PlayerList> players = api->get_Players();
                for (int32_t i = 0; i < extras->get_Length(); ++i)
                {
                    // Position is the only link between the two lists: entry i belongs to the
                    // player at index i. An empty seat is logged and the remaining entries are
                    // still applied.
                    Ref<PlayerInfoBase> player = players->get_Item(i);
                    if (player.Get() != nullptr)
                        player->SetExtra(extras->at(i));
                    else
                        LevelLog::Error(String::Concat(QUORAX_STR("No player record at index "), System::ToString(i)));
                }
                return;
            }
            case 5039:
                VoiceManager::get_Instance()->OnVoiceMessage(header, body);
                return;
            // An unknown code is dropped without a log line, unlike an unknown id in OnSmallId.
            default:
                return;
        }
    }

    // Applies a change to the table's player list: kind 0 puts in one player, 1 empties a seat and
    // 2 replaces the whole list. Positions in the list stand for seats, so an empty seat is kept
    // as null.
    void LobbyMessages::OnPlayerListChange(Ref<String> body)
    {
        LevelLog::Info(QUORAX_STR("Player list change."));
        Ref<PlayerListChange> change = PackUtil::FromJson<PlayerListChange>(body);
        // The code is written out because this method receives no header to take the id from.
        if (change.Get() == nullptr)
            return Unreadable(5005);
        LevelLog::Info(String::Format(QUORAX_STR("Player list change of kind {0} at seat {1}"), Box(change->Kind), Box(change->Seat)));
        // Filled only by kind 2; the other two kinds change the current list in place.
        Ref<PlayerList> fresh = New<PlayerList>();
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlayerList> players = api->get_Players();
        // Used for log lines only; the user's own record is handled like the others.
        const int32_t me = SessionController::CurrentUserId();
        switch (change->Kind)
        {
            case 0:
            {
                Ref<PlayerInfo> player = FreshCopy(change->Players->get_Item(0));
                if (player->UserId == me)
                    LevelLog::Info(String::Concat(QUORAX_STR("The user sits at view position "), System::ToString(player->Place)));
                // The search is by user id and stops at the first match, so a user already in the
                // list is replaced where they are and not entered twice. If user 70 is at index 2,
                // the new record goes to 2; without a match same stays -1 and the message's seat
                // is used.
                int32_t same = -1;
                for (int32_t i = 0; i < players->get_Count() && same < 0; ++i)
                    if (players->get_Item(i).Get() != nullptr && players->get_Item(i)->UserId == player->UserId)
                        same = i;
                players->set_Item(same >= 0 ? same : change->Seat, player);
                RefreshSeatIfShown(change->Seat);
                return;
            }
            case 1:
                // Null is written instead of removing the entry, so the seats after this one keep
                // their numbers.
                players->set_Item(change->Seat, nullptr);
                RefreshSeatIfShown(change->Seat);
                return;
            case 2:
            {
                // One record (or none) keeps the table's list; the seats are refreshed anyway.
                if (change->Players->get_Count() > 1)
                {
                    LevelLog::Info(String::Concat(QUORAX_STR("Whole table: "), System::ToString(change->Players->get_Count())));
                    for (int32_t i = 0; i < change->Players->get_Count(); ++i)
                    {
                        Ref<PlayerInfoBase> record = change->Players->get_Item(i);
                        if (record.Get() == nullptr)
                        {
                            // An empty seat needs its own entry, or the players after it would
                            // move to lower seats.
                            fresh->Add(nullptr);
                            continue;
                        }
                        if (record->UserId == me)
                            LevelLog::Info(QUORAX_STR("The user's own record is in the table list."));
                        fresh->Add(FreshCopy(record));
                    }
                    // The new list is handed over only when complete, so the session never holds a
                    // half-filled one.
                    api->set_Players(fresh);
                }
                // Passes -1 instead of a seat number, as the change is not limited to one seat.
                RefreshSeatIfShown(-1);
                return;
            }
            default:
                LevelLog::Error(String::Concat(QUORAX_STR("Unknown player list change kind "), System::ToString(change->Kind)));
                return;
        }
    }
}

namespace game
{
    namespace
    {
        // The lobby's handlers are in place before the first message: registered at start-up.
        struct LobbyMessagesRegistration
        {
            // Runs in the constructor of a static object, so no other code has to call Register at
            // start-up.
            LobbyMessagesRegistration() { LobbyMessages::Register(); }
        } s_LobbyMessagesRegistration;
    }
}

QUORAX_REGISTER(game::LobbyMessages, game::kGameImage)
{
    QUORAX_METHOD(Register);
    QUORAX_METHOD(OnClubMessage);
    QUORAX_METHOD(RouteGameMessage);
    QUORAX_METHOD(OnSessionReply);
    QUORAX_METHOD(OnSessionCheck);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(OnCodedText);
    QUORAX_METHOD(OnPlayerRemoved);
    QUORAX_METHOD(OnSmallId);
    // Marked private, as is OnPlayerListChange below: both are steps of the public handlers
    // OnSmallId and RouteGameMessage.
    QUORAX_METHOD(OnSignIn, QUORAX_PRIVATE);
    QUORAX_METHOD(OnPlayerListChange, QUORAX_PRIVATE);
}
