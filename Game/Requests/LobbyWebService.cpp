#include "Game/Requests/LobbyWebService.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/SupportFiles.h"
#include "Game/Lobby/LobbyCounters.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = LobbyWebService::StringRef;
    using Routine = LobbyWebService::Routine;
    using MorvaEngine::WWW;
    using MorvaEngine::WWWForm;

    namespace
    {
        constexpr const char* kNoCallback = "LobbyWebService: a post without its callback or text was not sent";
        constexpr const char* kReplyA = "LobbyWebService: code reply ";
        constexpr const char* kReplyBRaw = "LobbyWebService: address reply as sent: ";
        constexpr const char* kReplyBError = "LobbyWebService: address post failed: ";
        constexpr const char* kReplyBEmpty = "LobbyWebService: empty address reply";
        constexpr const char* kReplyEmpty = "LobbyWebService: empty reply";
        constexpr const char* kReplySimple = "LobbyWebService: sign reply ";
        constexpr const char* kReplyClaim = "LobbyWebService: claim reply ";
        constexpr const char* kListError = "LobbyWebService: the list post failed";
        constexpr const char* kRecordsError = "LobbyWebService: the records post failed";
        constexpr const char* kRecords = "LobbyWebService: records reply ";

        StringRef Text(const char* utf8) { return StringRef(QuoraxStringNew(utf8)); }
        bool Is(StringRef text, const char* fixed) { return String::op_Equality(text, Text(fixed)); }
        void LogError(StringRef text) { MorvaEngine::Debug::LogError(text); }

        void Add(Ref<WWWForm> form, const char* name, StringRef value)
        {
            form->AddField(Text(name), value, LobbyWebService::GetTextEncoding());
        }
    }

    // [SECTION] WebListRecord
    WebListRecord::WebListRecord(Ref<System::String> text) : number4(0), number1(0), number3(0)
    {
        Ref<Array<StringRef>> pieces = text->Split(u'\'');
        if (pieces->get_Length() != 4)
            return;
        System::TryParse<int32_t>(pieces->at(0), number1);
        text2 = pieces->at(1);
        System::TryParse<int32_t>(pieces->at(2), number3);
        System::TryParse<int32_t>(pieces->at(3), number4);
    }

    // [SECTION] Shared parts of the posts
    Ref<System::Text::Encoding> LobbyWebService::GetTextEncoding()
    {
        if (textEncoding.Get() == nullptr)
            textEncoding = BaseFun::GetTextEncoding();
        return textEncoding;
    }

    StringRef LobbyWebService::AddressOf(int32_t post) { return Text(kAddresses[post][SupportFiles::get_AlternateHost() ? 1 : 0]); }

    Ref<WWWForm> LobbyWebService::NewForm(StringRef action)
    {
        Ref<WWWForm> form = New<WWWForm>();
        if (action.Get() != nullptr)
            Add(form, kActionField, action);
        Add(form, kUserIdField, System::ToString(RequestApi::get_Instance()->myPlayer->UserId));
        return form;
    }

    StringRef LobbyWebService::Decode(Ref<WWW> request)
    {
        Ref<Array<uint8_t>> bytes = request->get_bytes();
        if (bytes.Get() == nullptr)
            return String::Empty();
        return GetTextEncoding()->GetString(bytes);
    }

    void LobbyWebService::ReplyC(Ref<TextCallback> callback, StringRef text, const char* logText)
    {
        if (text->get_Length() == 0)
            LevelLog::Error(Text(kReplyEmpty));
        LogError(String::Concat(Text(logText), text));
        callback->Invoke(text);
    }

    // [SECTION] The posts
    Routine LobbyWebService::PostText(Ref<TextCallback> callback, StringRef text)
    {
        if (callback.Get() == nullptr || text.Get() == nullptr)
        {
            LogError(Text(kNoCallback));
            co_return;
        }
        Ref<WWWForm> form = NewForm(Text(TableViewBase::kStateText1));
        Add(form, kTextField, text);
        Ref<WWW> request = New<WWW>(AddressOf(kPostText), form);
        co_yield request;
        const StringRef reply = Decode(request);
        if (!Is(reply, TableViewBase::kStateText0) && !Is(reply, kErrorMarker))
            LogError(String::Concat(Text(kReplyA), reply));
        callback->Invoke(reply);
    }

    Routine LobbyWebService::PostTable(Ref<TextCallback> callback, Ref<ConfigTable> table)
    {
        if (callback.Get() == nullptr)
        {
            LogError(Text(kNoCallback));
            co_return;
        }
        Ref<WWWForm> form = NewForm(nullptr);
        for (const char* field : kTableFields)
            Add(form, field, table->GetValue(Text(field)));
        Ref<WWW> request = New<WWW>(AddressOf(kPostTable), form);
        co_yield request;
        LogError(String::Concat(Text(kReplyBRaw), request->get_text()));
        const StringRef error = request->get_error();
        if (!String::IsNullOrEmpty(error))
        {
            LogError(String::Concat(Text(kReplyBError), error));
            callback->Invoke(nullptr);
            co_return;
        }
        const StringRef reply = Decode(request);
        if (reply->get_Length() == 0)
            LogError(Text(kReplyBEmpty));
        callback->Invoke(reply);
    }

    Routine LobbyWebService::PostSimpleA(Ref<TextCallback> callback)
    {
        if (callback.Get() == nullptr)
        {
            LevelLog::Error(Text(kNoCallback));
            co_return;
        }
        Ref<WWW> request = New<WWW>(AddressOf(kPostSimpleA), NewForm(Text(kActionA)));
        co_yield request;
        ReplyC(callback, Decode(request), kReplySimple);
    }

    Routine LobbyWebService::PostForList(Ref<TextsCallback> callback)
    {
        if (callback.Get() == nullptr)
        {
            LogError(Text(kNoCallback));
            co_return;
        }
        Ref<WWW> request = New<WWW>(AddressOf(kPostForList), NewForm(Text(kActionB)));
        co_yield request;
        const StringRef reply = Decode(request);
        if (Is(reply, kErrorMarker))
        {
            LevelLog::Error(Text(kListError));
            callback->Invoke(nullptr);
        }
        else if (Is(reply, TableViewBase::kStateText0))
            callback->Invoke(Array<StringRef>::New(0));
        else if (Is(reply, kFillText))
        {
            Ref<Array<StringRef>> copies = Array<StringRef>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                copies->at(i) = reply;
            callback->Invoke(copies);
        }
        else
            callback->Invoke(reply->Split(u'\''));
    }

    Routine LobbyWebService::PostTextB(Ref<TextCallback> callback, StringRef text)
    {
        if (callback.Get() == nullptr)
        {
            LogError(Text(kNoCallback));
            co_return;
        }
        Ref<WWWForm> form = NewForm(Text(kActionC));
        Add(form, kTextFieldB, text);
        Ref<WWW> request = New<WWW>(AddressOf(kPostTextB), form);
        co_yield request;
        ReplyC(callback, Decode(request), kReplyClaim);
    }

    Routine LobbyWebService::PostForRecords(Ref<RecordsCallback> callback)
    {
        using Records = Array<Ref<WebListRecord>>;
        if (callback.Get() == nullptr)
        {
            LevelLog::Error(Text(kNoCallback));
            co_return;
        }
        Ref<WWW> request = New<WWW>(AddressOf(kPostForRecords), NewForm(Text(TableViewBase::kStateText1)));
        co_yield request;
        const StringRef own = request->get_text();
        if (Is(own, kErrorMarker))
        {
            LevelLog::Error(Text(kRecordsError));
            callback->Invoke(nullptr);
            co_return;
        }
        if (Is(own, kEmptyListText))
        {
            callback->Invoke(Records::New(0));
            co_return;
        }
        const StringRef reply = Decode(request);
        Ref<Array<StringRef>> separators = Array<StringRef>::New(1);
        separators->at(0) = Text(kRecordSeparator);
        Ref<Array<StringRef>> pieces = reply->Split(separators, System::StringSplitOptions::None);
        LogError(String::Concat(Text(kRecords), reply));
        Ref<Records> records = Records::New(pieces->get_Length());
        for (int32_t i = 0; i < pieces->get_Length(); ++i)
            records->at(i) = New<WebListRecord>(pieces->at(i));
        callback->Invoke(records);
    }

    // [SECTION] Features
    bool LobbyWebService::MayOpenFeature(StringRef name)
    {
        if (name.Get() == nullptr)
            return true;
        if (Is(name, kFeature1))
            return LobbyCounters::get_Shared()->Count(2) <= 0;
        if (Is(name, kFeature3))
        {
            if (RequestApi::get_Instance()->myPlayer->get_Coins() >= kFeature3Coins)
                return false;
            return LobbyCounters::get_Shared()->Count(0) < 3;
        }
        return true;  // feature 2 and any other name
    }
}

QUORAX_REGISTER(game::WebListRecord, game::kGameImage)
{
    QUORAX_FIELD(number4);
    QUORAX_FIELD(number1);
    QUORAX_FIELD(text2);
    QUORAX_FIELD(number3);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
    QUORAX_METHOD(get_Number4);
    QUORAX_METHOD(set_Number4);
    QUORAX_METHOD(get_Number1);
    QUORAX_METHOD(set_Number1);
    QUORAX_METHOD(get_Text2);
    QUORAX_METHOD(set_Text2);
    QUORAX_METHOD(get_Number3);
    QUORAX_METHOD(set_Number3);
}
QUORAX_REGISTER(game::LobbyWebService, game::kGameImage)
{
    QUORAX_FIELD(textEncoding);
    QUORAX_METHOD(PostText);
    QUORAX_METHOD(PostTable);
    QUORAX_METHOD(PostSimpleA);
    QUORAX_METHOD(PostForList);
    QUORAX_METHOD(PostTextB);
    QUORAX_METHOD(PostForRecords);
    QUORAX_METHOD(GetTextEncoding);
    QUORAX_METHOD(MayOpenFeature);
    QUORAX_METHOD(AddressOf);
    QUORAX_METHOD(NewForm, QUORAX_PRIVATE);
    QUORAX_METHOD(Decode, QUORAX_PRIVATE);
    QUORAX_METHOD(ReplyC, QUORAX_PRIVATE);
}
