#include "Game/Common/Services/AppEvents.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackJson.h"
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
    }

    void AppEvents::add_Reply50002Accepted(Ref<System::Action<>> handler) { Reply50002Accepted.Add(handler); }
    void AppEvents::remove_Reply50002Accepted(Ref<System::Action<>> handler) { Reply50002Accepted.Remove(handler); }
    void AppEvents::add_RecordListsReady(Ref<ListsHandler> handler) { RecordListsReady.Add(handler); }
    void AppEvents::remove_RecordListsReady(Ref<ListsHandler> handler) { RecordListsReady.Remove(handler); }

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
        if (Ref<LobbyView> lobby = LobbyView::get_Instance(); lobby.Get() != nullptr)
            lobby->countdown->Reset();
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

    bool AppEvents::RaiseHallReply(Ref<PackHead> header)
    {
        namespace hall = lobby_texts::hall;
        switch (header->MsgId)
        {
            case hall::kFormRequestId: Reply60041.Invoke(header); return true;
            case hall::kDailyRecordsId: Reply60050Texts.Invoke(header->Texts); return true;
            case hall::kUserQueryId:
                if (header->Args.Get() != nullptr && header->Args->get_Length() >= 2)
                    OperationResult.Invoke(header->Args->at(0), header->Args->at(1));
                return true;
            case hall::kClubFormId: Reply50010Done.Invoke(); return true;
            default: return false;
        }
    }
}

QUORAX_REGISTER(game::AppEvents, game::kGameImage)
{
    QUORAX_FIELD(Reply50002Accepted, QUORAX_PRIVATE);
    QUORAX_FIELD(RecordListsReady, QUORAX_PRIVATE);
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
    QUORAX_METHOD(RaiseHallReply);
}
