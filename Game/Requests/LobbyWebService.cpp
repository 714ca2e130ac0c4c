#include "Game/Requests/LobbyWebService.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/SupportFiles.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Common/ScreenCalls.h"
#include "Game/Requests/LobbyCounters.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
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
        constexpr const char* kDefaultPicture = "LobbyWebService: default picture ";
        constexpr const char* kPictureGaveUp = "LobbyWebService: the picture download gave up";

        bool IsFixedText(StringRef text, const char* fixed) { return String::op_Equality(text, Text(fixed)); }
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

    StringRef LobbyWebService::AddressOf(int32_t post) { return get_Addresses()->at(post * 2 + (SupportFiles::get_AlternateHost() ? 1 : 0)); }

    Ref<Array<StringRef>> LobbyWebService::get_Addresses()
    {
        if (addresses.Get() == nullptr)
        {
            addresses = Array<StringRef>::New(kPostCount * 2);
            for (int32_t i = 0; i < kPostCount * 2; ++i)
                addresses->at(i) = Text(kAddresses[i / 2][i % 2]);
        }
        return addresses;
    }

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
        if (!IsFixedText(reply, TableViewBase::kStateText0) && !IsFixedText(reply, kErrorMarker))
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
        if (IsFixedText(reply, kErrorMarker))
        {
            LevelLog::Error(Text(kListError));
            callback->Invoke(nullptr);
        }
        else if (IsFixedText(reply, TableViewBase::kStateText0))
            callback->Invoke(Array<StringRef>::New(0));
        else if (IsFixedText(reply, kFillText))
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
        if (IsFixedText(own, kErrorMarker))
        {
            LevelLog::Error(Text(kRecordsError));
            callback->Invoke(nullptr);
            co_return;
        }
        if (IsFixedText(own, kEmptyListText))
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

    // [SECTION] The user's own attributes and picture
    bool LobbyWebService::BindMyInfo(Ref<UiItem> item)
    {
        Ref<Array<StringRef>> parameters = item->parameters;
        if (parameters.Get() == nullptr || parameters->get_Length() == 0 || parameters->at(0).Get() == nullptr)
            return false;
        if (bindKeys.Get() == nullptr)
        {
            bindKeys = New<System::Collections::Generic::Dictionary<StringRef, int32_t>>();
            for (int32_t i = 0; i < kBindKeyCount; ++i)
                bindKeys->set_Item(Text(kBindKeys[i]), i);
        }
        int32_t key = -1;
        if (!bindKeys->TryGetValue(parameters->at(0), key))
            return false;
        Ref<PlayerInfo> p = RequestApi::get_Instance()->myPlayer;
        StringRef text;
        switch (key)
        {
            case 0: text = AmountFormat::ToShortText(p->get_Coins()); break;
            case 1: text = System::ToString(p->ValueA); break;
            case 2:
            case 3: text = System::ToString(p->ValueB); break;
            case 4: text = p->Nickname; break;
            case 5: text = String::Concat(Text(kLevelPrefix), System::ToString(GameUtil::FindRangeIndex(p->Experience))); break;
            case 6: text = System::ToString(p->UserId); break;
            case 7: text = p->ExtraText; break;
            case 8: text = Text(kKindTexts[p->AvatarKind != 0 ? 0 : 1]); break;
            default:
            {
                Ref<MorvaEngine::Sprite> picture = AvatarCache::get_Instance()->GetPicture(p->UserId, p->AvatarUrl, p->AvatarKind);
                if (!MorvaEngine::Object::op_Implicit(item->image))
                {
                    Ref<GameImage> own = item->GetComponent<GameImage>();
                    if (MorvaEngine::Object::op_Implicit(own))
                        own->set_sprite(picture);
                }
                else
                    item->image->set_sprite(picture);
                return true;
            }
        }
        GameUtil::SetItemVisual(item, nullptr, text, false, nullptr);
        return true;
    }

    Ref<PlayerInfo> LobbyWebService::LoadMyDefaultPicture()
    {
        Ref<PlayerInfo> p = RequestApi::get_Instance()->myPlayer;
        const StringRef shortName = String::Concat(Text(kPictureShortPrefix), System::ToString(p->AvatarKind));
        Ref<MorvaEngine::Object> asset =
            AssetLoader::Load(String::Concat(Text(kPicturePrefix), shortName, Text(kPictureSuffix)), shortName, 3, true);
        myDefaultPicture = As<MorvaEngine::Texture2D>(asset);
        MorvaEngine::Debug::Log(String::Concat(Text(kDefaultPicture), shortName));
        return p;
    }

    void LobbyWebService::OnPictureResult(StringRef address, int32_t id, bool success, Ref<MorvaEngine::Object> picture)
    {
        if (success)
        {
            if (id == pictureId)
                myDefaultPicture = picture;
            return;
        }
        const int32_t n = pictureAttempts;
        pictureAttempts = n + 1;
        if (n >= kPictureAttemptLimit)
        {
            MorvaEngine::Debug::Log(Text(kPictureGaveUp));
            return;
        }
        if (pictureCallback.Get() == nullptr)
            pictureCallback = PictureResultCallback::Bind<&LobbyWebService::OnPictureResult>();
        GameRoot::get_Instance()->StartCoroutine(AmountFormat::LoadPicture(address, pictureId, 2 * (n + 1), pictureCallback));
    }

    // [SECTION] Screens
    void LobbyWebService::OpenScreen(Ref<MorvaEngine::GameObject> target, const char* screen)
    {
        ScreenCalls::SendToPanel(target, Text(screen), Array<Ref<System::Object>>::New(0));
        GameRoot::LoadScene(Text(screen), 1, String::Empty());
    }

    void LobbyWebService::OpenScreenA(Ref<MorvaEngine::GameObject> target) { OpenScreen(target, kScreenA); }

    void LobbyWebService::OpenScreenB(Ref<MorvaEngine::GameObject> target) { OpenScreen(target, kScreenB); }

    void LobbyWebService::RunThenLoad(Ref<System::Action<Ref<System::Object>>> callback, Ref<System::Object> argument)
    {
        AmountFormat::InvokeAndLoadScene(callback, argument);
    }

    // [SECTION] Features
    bool LobbyWebService::MayOpenFeature(StringRef name)
    {
        if (name.Get() == nullptr)
            return true;
        if (IsFixedText(name, kFeature1))
            return LobbyCounters::get_Shared()->Count(2) <= 0;
        if (IsFixedText(name, kFeature3))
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
    QUORAX_FIELD(myDefaultPicture);
    QUORAX_FIELD(pictureAttempts);
    QUORAX_FIELD(pictureId);
    QUORAX_FIELD(textEncoding);
    QUORAX_FIELD(bindKeys);
    QUORAX_FIELD(pictureCallback);
    QUORAX_METHOD(PostText);
    QUORAX_METHOD(PostTable);
    QUORAX_METHOD(PostSimpleA);
    QUORAX_METHOD(PostForList);
    QUORAX_METHOD(PostTextB);
    QUORAX_METHOD(PostForRecords);
    QUORAX_METHOD(GetTextEncoding);
    QUORAX_METHOD(BindMyInfo);
    QUORAX_METHOD(LoadMyDefaultPicture);
    QUORAX_METHOD(get_MyDefaultPicture);
    QUORAX_METHOD(OnPictureResult);
    QUORAX_METHOD(OpenScreenA);
    QUORAX_METHOD(OpenScreenB);
    QUORAX_METHOD(RunThenLoad);
    QUORAX_METHOD(MayOpenFeature);
    QUORAX_METHOD(OpenScreen, QUORAX_PRIVATE);
    QUORAX_METHOD(AddressOf);
    QUORAX_METHOD(get_Addresses);
    QUORAX_FIELD(addresses);
    QUORAX_METHOD(NewForm, QUORAX_PRIVATE);
    QUORAX_METHOD(Decode, QUORAX_PRIVATE);
    QUORAX_METHOD(ReplyC, QUORAX_PRIVATE);
}
