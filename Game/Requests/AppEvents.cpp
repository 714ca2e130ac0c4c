#include "Game/Requests/AppEvents.h"

#include "Game/Requests/AccountFormPanel.h"
#include "Game/Common/AccountFormTexts.h"
#include "Managed/Api/Core/Time.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Requests/ChatUserInfo.h"
#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/PackJson.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Game/Session/Pack/PackHead.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    namespace
    {
        constexpr int32_t kSignInScene = 0;
        constexpr int32_t kLobbyScene = 1;
    }

    void AppEvents::add_Reply50002Accepted(Ref<System::Action<>> handler) { Reply50002Accepted.Add(handler); }
    void AppEvents::remove_Reply50002Accepted(Ref<System::Action<>> handler) { Reply50002Accepted.Remove(handler); }
    void AppEvents::add_RecordListsReady(Ref<ListsHandler> handler) { RecordListsReady.Add(handler); }
    void AppEvents::remove_RecordListsReady(Ref<ListsHandler> handler) { RecordListsReady.Remove(handler); }

    void AppEvents::add_Reply70029(Ref<SendResultHandler> handler) { Reply70029.Add(handler); }
    void AppEvents::remove_Reply70029(Ref<SendResultHandler> handler) { Reply70029.Remove(handler); }
    void AppEvents::add_Reply70030(Ref<PageHandler> handler) { Reply70030.Add(handler); }
    void AppEvents::remove_Reply70030(Ref<PageHandler> handler) { Reply70030.Remove(handler); }
    void AppEvents::add_Reply70031(Ref<UserInfoHandler> handler) { Reply70031.Add(handler); }
    void AppEvents::remove_Reply70031(Ref<UserInfoHandler> handler) { Reply70031.Remove(handler); }

    void AppEvents::RaiseReply50002Accepted() { Reply50002Accepted.Invoke(); }

    void AppEvents::RaiseRecordListsReady(bool ok)
    {
        if (!RecordListsReady)
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        const bool hasRecords = api->listEntries.Get() != nullptr && api->listEntries->get_Length() > 0;
        RecordListsReady.Invoke(hasRecords, ok);
    }

    void AppEvents::LogOut()
    {
        GameRoot::get_Instance()->BeginDelayedAction();
        Ref<RequestApi> api = RequestApi::get_Instance();
        api->ChangeScene(kSignInScene, -1);
        api->get_MyPlayer()->State = 0;
        if (lobbyHooks.resetCountdown == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered resets the lobby's countdown."));
        else
            lobbyHooks.resetCountdown();
        SocketClient::get_Instance()->Close(false);
    }

    void AppEvents::TakeRecordLists(Ref<System::String> text)
    {
        namespace app = app_texts;
        using System::String;
        auto fail = [](bool ok) {
            reply50001Seen = true;
            RaiseRecordListsReady(ok);
        };
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (api.Get() == nullptr || String::IsNullOrEmpty(text))
            return fail(false);
        if (String::op_Equality(text, Text(app::kNoRecordLists)))
            return RaiseRecordListsReady(false);
        MorvaEngine::Debug::Log(String::Concat(Text(app::kRecordListsLog), System::ToString(text->get_Length())));
        using EntryList = System::Collections::Generic::List<Ref<RecordListEntry>>;
        using GroupList = System::Collections::Generic::List<Ref<RecordListGroup>>;
        Ref<EntryList> entries = New<EntryList>();
        Ref<GroupList> groups = New<GroupList>();
        Ref<RecordListsText> parsed = PackUtil::FromJson<RecordListsText>(text);
        if (parsed.Get() == nullptr || parsed->notice.Get() == nullptr)
            return fail(false);
        api->listNotice = parsed->notice->ToString();
        if (String::IsNullOrEmpty(api->listNotice))
        {
            MorvaEngine::Debug::LogError(Text(app::kRecordListsNoNotice));
            api->listNotice = Text(app::kRecordListsDefaultNotice);
        }
        if (parsed->lists.Get() == nullptr)
            return fail(true);
        Ref<JsonToken> lists = Cast<JsonToken>(parsed->lists);
        if (lists->Kind != JsonToken::kObject)
            Throw(New<System::InvalidCastException>());
        Ref<String> entryFragment = Text(app::kEntryFragment);
        Ref<String> groupFragment = Text(app::kGroupFragment);
        for (int32_t i = 0; i < lists->Names->get_Length(); ++i)
        {
            Ref<String> name = lists->Names->at(i);
            Ref<System::Object> value = lists->Values->at(i);
            Ref<String> valueText = value.Get() != nullptr ? value->ToString() : Ref<String>();
            if (name->Contains(entryFragment))
                entries->Add(PackUtil::FromJson<RecordListEntry>(valueText));
            else if (name->Contains(groupFragment))
                groups->Add(PackUtil::FromJson<RecordListGroup>(valueText));
        }
        if (entries->get_Count() == 0 || groups->get_Count() == 0)
            return fail(false);
        api->listGroups = groups->ToArray();
        api->listEntries = entries->ToArray();
        RaiseRecordListsReady(true);
    }

    // [SECTION] OnHttpReply: the default callback of HttpApi.Send
    namespace
    {
        namespace app = app_texts;
        using StringRef = Ref<System::String>;

        // The platform's reply ids.
        enum ReplyId : int32_t
        {
            kServerNotice = 1,
            kRoomEntry = 2,
            kNoticeText = 7,
            kConnectionLost = 8,
            kSignInLists = 50001,
            kRegister = lobby_texts::kRegisterId,
            kAccountNotice = 50003,
            kSignIn = 50004,
            kAccountStatus = AccountFormPanel::kRequestId,
            kLoginReport = 50009,
            kClubForm = lobby_texts::hall::kClubFormId,
            kUserQuery = lobby_texts::hall::kUserQueryId,
            kSwitchQuery = 50021,
            kReply60014 = 60014,
            kReply60017 = 60017,
            kReply60018 = 60018,
            kMailList = 60023,
            kReply60025 = 60025,
            kReply60026 = 60026,
            kRegistrationBox = 60037,
            kNoResult60038 = 60038,
            kNoResult60039 = 60039,
            kFormRequest = lobby_texts::hall::kFormRequestId,
            kDailyCheck = 60040,
            kNoResult60042 = 60042,
            kNoResult60043 = 60043,
            kBonusClaim = 60045,
            kDailyTexts = lobby_texts::hall::kDailyRecordsId,
            kText60052 = 60052,
            kCode60053 = 60053,
            kChatSend = 70029,
            kChatPage = 70030,
            kChatUser = 70031,
        };
        // OperationResult kinds.
        constexpr int32_t kOperationMain = 0;
        constexpr int32_t kOperationDone = 1;
        constexpr int32_t kOperationSwitch = 2;
        constexpr int32_t kBoxValue = -1;
        constexpr int32_t kBoxMode = 1;
        constexpr int32_t kStyleDone = 0;
        constexpr int32_t kStyleWarning = 1;
        constexpr int32_t kStyleRefused = 2;
        constexpr int32_t kBonusCountText = 2;
        constexpr int32_t kAccountBoxValue = 2;
        constexpr int32_t kAccountChanged = 1;
        constexpr int32_t kNoRoom = -1;

        bool HasAny(const Ref<Array<int32_t>>& a) { return a.Get() != nullptr && a->get_Length() > 0; }
        bool HasAny(const Ref<Array<StringRef>>& a) { return a.Get() != nullptr && a->get_Length() > 0; }
        bool Failed(const StringRef& body) { return System::String::op_Equality(body, Text(HttpApi::kFailureText)); }
        void Plain(StringRef text) { NoticeService::get_Instance()->Show(text); }
        void Log(StringRef text) { MorvaEngine::Debug::Log(text); }
        void LogWith(const char* prefix, StringRef rest) { Log(System::String::Concat(Text(prefix), rest)); }
        void NetworkFailure() { Plain(Text(app::kNetworkFailure)); }

        void ShowFirstText(const Ref<PackHead>& header)
        {
            if (HasAny(header->Texts))
                Plain(header->Texts->at(0));
        }

        // Replies whose handling reads the reply's header (its codes and texts). When such a
        // request fails, the header at hand is the request's own: read as a reply it would
        // act on the request's arguments (or show nothing), so the failure is said instead.
        bool ReadsReplyHeader(int32_t id)
        {
            switch (id)
            {
            case kRegister:
            case kAccountStatus:
            case kClubForm:
            case kUserQuery:
            case kSwitchQuery:
            case kFormRequest:
            case kDailyCheck:
            case kBonusClaim:
            case kDailyTexts:
            case kText60052:
            case kCode60053: return true;
            default: return false;
            }
        }

        void LogUnlessFailed(const StringRef& body, const char* prefix)
        {
            if (Failed(body))
                NetworkFailure();
            else
                LogWith(prefix, body);
        }

        void LogChatPage(const Ref<ChatPageReply>& page)
        {
            if (page.Get() == nullptr)
                return;
            const int32_t count = page->Messages.Get() != nullptr ? page->Messages->get_Count() : 0;
            Log(System::String::Concat(Text(app::kChatPageLog), System::ToString(page->UserId), Text(app::kChatPageCount),
                                       System::ToString(count)));
        }

        void OnRoomEntry(const StringRef& body)
        {
            Ref<EntryResult> entry = PackUtil::FromJson<EntryResult>(body);
            if (entry.Get() == nullptr || entry->Result < 0)
                return;
            int32_t joined = kNoRoom;
            Ref<RequestApi> api = RequestApi::get_Instance();
            Ref<RoomEntry> room = api->FindRoomById(entry->Result);
            if (room.Get() != nullptr && api->get_CurrentTable().Get() == nullptr)
            {
                if (AppEvents::lobbyHooks.joinRoom == nullptr)
                {
                    LevelLog::Error(QUORAX_STR("Nothing registered joins the platform's room."));
                }
                else
                {
                    AppEvents::lobbyHooks.joinRoom(System::ToString(room->Id));
                    joined = room->Id;
                }
            }
            LogWith(app::kRoomEntryJoined, System::ToString(joined));
        }

        // The body and the player record carry session data: only the body's length and the
        // player's id go to the log.
        void OnSignIn(const StringRef& body)
        {
            Log(Text(app::kSignInReplyLine));
            Ref<RequestApi> api = RequestApi::get_Instance();
            api->signInPlayer = New<PlayerInfo>();
            LogWith(app::kSignInReplyBody, System::ToString(body.Get() != nullptr ? body->get_Length() : 0));
            Ref<SignInReply> reply = PackUtil::FromJson<SignInReply>(body);
            if (reply.Get() == nullptr || reply->Player.Get() == nullptr)
                return;
            // Signed out there is no own record yet: the fresh one becomes it.
            Ref<PlayerInfo> me = api->get_MyPlayer();
            if (me.Get() == nullptr)
            {
                me = api->signInPlayer;
                api->set_MyPlayer(me);
            }
            me->CopyFrom(reply->Player);
            LogWith(app::kSignInPlayer, System::ToString(reply->Player->UserId));
            if (AppEvents::lobbyHooks.keepSignInJson == nullptr)
                LevelLog::Error(QUORAX_STR("Nothing registered keeps the sign-in's extra record."));
            else
                AppEvents::lobbyHooks.keepSignInJson(PackUtil::ToJson(reply->Player->Extra));
            // Another user signing in must not see the last one's clubs.
            const bool otherUser = api->userId != me->UserId;
            api->userId = me->UserId;
            if (otherUser && AppEvents::lobbyHooks.forgetClubs == nullptr)
                LevelLog::Error(QUORAX_STR("Nothing registered forgets the last user's clubs."));
            else if (otherUser)
                AppEvents::lobbyHooks.forgetClubs();
            if (api->get_SceneIndex() == kSignInScene)
            {
                Log(Text(app::kSignInToLobby));
                api->ChangeScene(kLobbyScene, -1);
            }
            const float now = MorvaEngine::Time::get_time();
            const float elapsed = now - AppEvents::loginMark;
            AppEvents::loginMark = now;
            if (elapsed > AppEvents::loginReportInterval)
                HttpApi::get_Instance()->Send(New<MsgHead>(kLoginReport), nullptr, nullptr, true);
            Log(Text(app::kSignInDone));
        }

        void ShowAccountBox(int32_t key)
        {
            GameUtil::ShowMessageBox(Text(app::kBoxKeys[key]), Text(app::kAccountStatusTitle), Text(app::kAccountStatusText),
                                     kBoxMode, kAccountBoxValue, nullptr);
        }

        // Two steps, both always run: for code 1 the log-out runs twice and the second box
        // stays; any other code's notice is replaced at once by the second step's.
        void OnAccountStatus(const Ref<Array<int32_t>>& codes)
        {
            // Without a code the index error ends the handling; the runner logs it.
            const int32_t code = codes->at(0);
            MorvaEngine::Debug::LogError(System::String::Concat(Text(app::kAccountStatusPrefix), System::ToString(code)));
            Ref<NoticeService> notices = NoticeService::get_Instance();
            switch (code)
            {
            case -3: notices->ShowStyled(Text(account_form_texts::kRefusedNotice), kStyleWarning); break;
            case -2: notices->ShowStyled(Text(account_form_texts::kNoAccountNotice), kStyleWarning); break;
            case -1: notices->ShowStyled(Text(account_form_texts::kWrongOldNotice), kStyleWarning); break;
            case kAccountChanged:
                AppEvents::LogOut();
                ShowAccountBox(app::kKeyInfo);
                break;
            default: break;
            }
            if (code == kAccountChanged)
            {
                AppEvents::LogOut();
                ShowAccountBox(app::kKeyPlain);
            }
            else
                notices->ShowStyled(Text(app::kAccountStatusNotice), kStyleWarning);
        }

        void NoteEmptyChatBody(const StringRef& body)
        {
            if (System::String::IsNullOrEmpty(body))
                Log(Text(app::kChatEmptyBody));
        }
    }

    void AppEvents::OnHttpReply(Ref<PackHead> header, Ref<System::String> body)
    {
        const Ref<Array<int32_t>>& codes = header->Args;
        const Ref<Array<StringRef>>& texts = header->Texts;
        if (Failed(body) && ReadsReplyHeader(header->MsgId))
        {
            NetworkFailure();
            return;
        }
        switch (header->MsgId)
        {
        case kServerNotice:
            Log(Text(app::kServerNoticeLine));
            if (Ref<ServerText> notice = PackUtil::FromJson<ServerText>(body); notice.Get() != nullptr)
                Plain(notice->ToString());
            break;
        case kRoomEntry: OnRoomEntry(body); break;
        case kNoticeText: ShowFirstText(header); break;
        case kConnectionLost: RequestApi::get_Instance()->CloseWithMessage(); break;
        case kSignInLists:
            reply50001Seen = true;
            if (Failed(body))
                NetworkFailure();
            else
            {
                Log(Text(app::kReply50001Line));
                // The body carries session data: its length only.
                MorvaEngine::Debug::LogError(System::String::Concat(
                    Text(app::kReply50001Error), System::ToString(body.Get() != nullptr ? body->get_Length() : 0)));
            }
            break;
        case kRegister:
            if (!HasAny(codes))
                break;
            if (codes->at(0) == lobby_texts::kRegisterAccepted)
                Reply50002Accepted.Invoke();
            else
            {
                Log(Text(app::kReply50002Line));
                ShowFirstText(header);
            }
            break;
        case kAccountNotice:
            if (Failed(body))
                NetworkFailure();
            else
            {
                Log(Text(app::kReply50003Line));
                ShowFirstText(header);
            }
            break;
        case kSignIn: OnSignIn(body); break;
        case kAccountStatus: OnAccountStatus(codes); break;
        case kLoginReport:
        case kNoResult60038:
        case kNoResult60039:
        case kNoResult60042:
        case kNoResult60043: break;  // sent without waiting for a result
        case kClubForm:
            if (!HasAny(codes) || !HasAny(texts))
                break;
            if (codes->at(0) < 0)
                Plain(System::String::Concat(Text(app::kOperationPrefix), texts->at(0)));
            else if (codes->at(0) == 0)
            {
                OperationResult.Invoke(kOperationMain, true);
                Reply50010Done.Invoke();
            }
            break;
        case kUserQuery:
            if (!HasAny(codes) || !HasAny(texts))
                break;
            if (codes->at(0) < 0)
            {
                Plain(System::String::Concat(Text(app::kOperationPrefix), texts->at(0)));
                OperationResult.Invoke(kOperationMain, false);
            }
            else if (codes->at(0) == 0)
            {
                Log(Text(app::kReply50011Refused));
                OperationResult.Invoke(kOperationMain, false);
            }
            else if (codes->at(0) == 1)
            {
                Log(Text(app::kReply50011Accepted));
                OperationResult.Invoke(kOperationMain, true);
            }
            OperationResult.Invoke(kOperationDone, true);
            break;
        case kSwitchQuery:
            if (!HasAny(codes) || !HasAny(texts))
                break;
            if (codes->at(0) < 0)
                Plain(System::String::Concat(Text(app::kOperationPrefix), texts->at(0)));
            else
                OperationResult.Invoke(kOperationSwitch, true);
            break;
        case kReply60014: Log(Text(app::kReply60014Line)); break;
        case kReply60017: LogUnlessFailed(body, app::kReply60017Prefix); break;
        case kReply60025: LogUnlessFailed(body, app::kReply60025Prefix); break;
        case kReply60018: LogWith(app::kReply60018Prefix, body); break;
        case kMailList: LogWith(app::kReply60023Prefix, body); break;
        case kReply60026: LogWith(app::kReply60026Prefix, body); break;
        case kRegistrationBox:
            GameUtil::ShowMessageBox(Text(app::kBoxKeys[app::kKeyPlain]), Text(app::kReply60037Title), Text(app::kReply60037Text),
                                     kBoxMode, kBoxValue, nullptr);
            break;
        case kDailyCheck:
            // Without a code the index error ends the handling; the runner logs it.
            if (codes->at(0) == 1)
            {
                LogOut();
                NoticeService::get_Instance()->ShowStyled(Text(app::kDailyCheckDone), kStyleDone);
            }
            else
                NoticeService::get_Instance()->ShowStyled(Text(app::kDailyCheckRefused), kStyleRefused);
            break;
        case kBonusClaim:
        {
            if (!HasAny(texts))
                break;
            Ref<System::String> key = Text(app::kBoxKeys[app::kKeyPlain]);
            if (System::String::op_Equality(texts->at(0), Text(SettingsStore::kTrueText)))
            {
                const int32_t n = System::Parse<int32_t>(texts->at(kBonusCountText));
                Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
                me->Counter += n;
                GameUtil::ShowMessageBox(key, Text(app::kBonusTitle),
                                         System::String::Concat(Text(app::kBonusPrefix), System::ToString(n), Text(app::kBonusSuffix)),
                                         kBoxMode, kBoxValue, nullptr);
            }
            else
                GameUtil::ShowMessageBox(key, Text(app::kBonusRefusedTitle), texts->at(1), kBoxMode, kBoxValue, nullptr);
            break;
        }
        case kFormRequest: Reply60041.Invoke(header); break;
        case kDailyTexts:
            if (texts.Get() == nullptr)
                break;
            LogWith(app::kReply60050Line, System::ToString(texts->get_Length()));
            Reply60050Texts.Invoke(texts);
            break;
        case kText60052:
        {
            if (!HasAny(texts))
                break;
            Ref<RequestApi> api = RequestApi::get_Instance();
            api->textA = texts->at(0);
            LogWith(app::kReply60052Prefix, api->textA);
            break;
        }
        case kCode60053:
        {
            if (codes.Get() == nullptr || codes->get_Length() < 2)
                break;
            Ref<RequestApi> api = RequestApi::get_Instance();
            api->textB = System::ToString(codes->at(1));
            LogWith(app::kReply60053Prefix, api->textB);
            break;
        }
        case kChatSend:
        {
            NoteEmptyChatBody(body);
            Ref<ChatPageReply> page = PackUtil::FromJson<ChatPageReply>(body);
            Reply70029.Invoke(header, page);
            LogChatPage(page);
            break;
        }
        case kChatPage:
        {
            NoteEmptyChatBody(body);
            Ref<ChatPageReply> page = PackUtil::FromJson<ChatPageReply>(body);
            Reply70030.Invoke(page);
            LogChatPage(page);
            break;
        }
        case kChatUser:
            NoteEmptyChatBody(body);
            Reply70031.Invoke(PackUtil::FromJson<ChatUserInfo>(body));
            break;
        default:
            MorvaEngine::Debug::LogError(System::String::Concat(Text(app::kUnknownReply), System::ToString(header->MsgId)));
            break;
        }
    }

    void AppEvents::ResetForTests()
    {
        Reply50002Accepted.Clear();
        RecordListsReady.Clear();
        Reply70029.Clear();
        Reply70030.Clear();
        Reply70031.Clear();
        Reply60041.Clear();
        Reply60050Texts.Clear();
        OperationResult.Clear();
        Reply50010Done.Clear();
    }
}

QUORAX_REGISTER(game::AppEvents, game::kGameImage)
{
    QUORAX_FIELD(Reply50002Accepted, QUORAX_PRIVATE);
    QUORAX_FIELD(RecordListsReady, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply70029, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply70030, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply70031, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply60041, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply60050Texts, QUORAX_PRIVATE);
    QUORAX_FIELD(OperationResult, QUORAX_PRIVATE);
    QUORAX_FIELD(Reply50010Done, QUORAX_PRIVATE);
    QUORAX_FIELD(loginReportInterval);
    QUORAX_FIELD(loginMark);
    QUORAX_FIELD(reply50001Seen);
    QUORAX_METHOD(add_Reply50002Accepted);
    QUORAX_METHOD(remove_Reply50002Accepted);
    QUORAX_METHOD(add_RecordListsReady);
    QUORAX_METHOD(remove_RecordListsReady);
    QUORAX_METHOD(RaiseReply50002Accepted);
    QUORAX_METHOD(RaiseRecordListsReady);
    QUORAX_METHOD(LogOut);
    QUORAX_METHOD(TakeRecordLists);
    QUORAX_METHOD(add_Reply60041);
    QUORAX_METHOD(remove_Reply60041);
    QUORAX_METHOD(add_Reply60050Texts);
    QUORAX_METHOD(remove_Reply60050Texts);
    QUORAX_METHOD(add_OperationResult);
    QUORAX_METHOD(remove_OperationResult);
    QUORAX_METHOD(add_Reply50010Done);
    QUORAX_METHOD(remove_Reply50010Done);
    QUORAX_METHOD(add_Reply70029);
    QUORAX_METHOD(remove_Reply70029);
    QUORAX_METHOD(add_Reply70030);
    QUORAX_METHOD(remove_Reply70030);
    QUORAX_METHOD(add_Reply70031);
    QUORAX_METHOD(remove_Reply70031);
    QUORAX_METHOD(OnHttpReply);
}
