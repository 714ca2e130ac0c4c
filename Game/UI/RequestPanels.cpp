/*
 * Checks what the player entered on three lobby panels, sends it over HTTP and turns the answers
 * into notices, reward items and balance changes. A click reaches OnClick, which closes the panel
 * or goes on to Submit or Share. The code and share-reward replies come back through callbacks
 * bound to an object, while the registration's answer arrives on its own in OnResult, because that
 * request carries no callback. The panels share the helpers in request_panels, the player record
 * of RequestApi and the counter in CounterStore. A share takes two rounds, first the share result
 * and then the reward request, and only a granted reward marks the day.
 */
#include "Game/UI/RequestPanels.h"

#include "Game/Common/ContentFilter.h"
#include "Game/Common/CounterStore.h"
#include "Game/Common/GameText.h"
#include "Game/Common/Panels/PanelTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/UI/ClientUi.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/UI/DailyState.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace request_panels
    {
        namespace texts = panel_texts;
        using System::String;
        using RewardList = System::Collections::Generic::List<Ref<RewardItem>>;

        // Compares only the first of the item's name parts; any further parts make no difference
        // here.
        bool NameIs(const Ref<UiItem>& item, const char* name) { return String::op_Equality(item->get_NameParts()->at(0), Text(name)); }
        void Plain(const char* text) { NoticeService::get_Instance()->Show(Text(text)); }
        void Styled(const char* text, int32_t style) { NoticeService::get_Instance()->ShowStyled(Text(text), style); }

        // The owner view's reward panel gets the items, then the reward page opens; without
        // an owner view there is no panel to show them.
        void HandOver(const Ref<MorvaEngine::Component>& ownerView, const Ref<RewardList>& items)
        {
            if (!MorvaEngine::Object::op_Implicit(ownerView))
                return;
            ClientUi::NotifyPanelAndLoadScene(ownerView->get_gameObject(), 0, Text(texts::kRewardCall), items);
        }

        // The close and submit buttons of the code and registration panels, while the panel is
        // shown and the click gate open.
        template<class P>
        bool CloseOrSubmit(P* panel, const Ref<UiItem>& item)
        {
            // False means the click was not handled here. The two tests come before the names, so
            // a hidden or locked panel claims no click at all.
            if (!panel->get_gameObject()->get_activeInHierarchy() || PanelBase::IsInputLockedB())
                return false;
            if (NameIs(item, texts::kCloseButton))
                panel->Close();
            else if (NameIs(item, texts::kSubmitButton))
                panel->Submit();
            else
                return false;
            return true;
        }

        int32_t Attempts() { return CounterStore::get_Instance()->GetInt(CounterStore::kRegistrationAttempts); }
        // Reads the stored count and writes it back one higher. There is no upper limit here;
        // Submit alone compares the count with maxAttempts.
        void CountAttempt() { CounterStore::get_Instance()->SetInt(CounterStore::kRegistrationAttempts, Attempts() + 1); }
    }

    // [SECTION] CodeEntryPanel
    void CodeEntryPanel::Submit()
    {
        using namespace request_panels;
        StringRef code = codeInput->get_text();
        if (String::IsNullOrEmpty(code))
        {
            Plain(texts::kCodeMissing);
            return;
        }
        Ref<Req60008> body = New<Req60008>(RequestApi::get_Instance()->get_MyPlayer()->UserId, code);
        // The callback holds a reference to this panel, so the object still exists when the reply
        // arrives, even if the player has closed the panel by then.
        HttpApi::get_Instance()->Send(New<MsgHead>(kRequestId), body,
                                      HttpApi::ReplyCallback::Bind<&CodeEntryPanel::OnHttpReply>(Ref<CodeEntryPanel>(this)), true);
    }

    void CodeEntryPanel::OnHttpReply(Ref<PackHead>, StringRef text)
    {
        // A failed request is recognised by its text, which is compared with HttpApi's failure
        // text; OnReply then never tries to read it as JSON.
        OnReply(!System::String::op_Equality(text, Text(HttpApi::kFailureText)), text);
    }

    void CodeEntryPanel::OnReply(bool ok, StringRef text)
    {
        using namespace request_panels;
        // A failed request and a reply that gives no object both end as null here, so one test
        // below covers them.
        Ref<CodeReply> reply = ok ? PackUtil::FromJson<CodeReply>(text) : Ref<CodeReply>();
        if (reply.Get() == nullptr)
        {
            Styled(texts::kCodeFailed, kStyleRefused);
            return;
        }
        // A positive result is itself the number of coins: 50 gives one item of 50 and 50 more
        // coins. A refusal from -1 to -5 picks its notice by -result - 1, so -1 reads entry 0, -3
        // entry 2 and -5 entry 4. The range tests keep every other value away from the table.
        const int32_t result = reply->result;
        if (result >= 1)
        {
            Ref<RewardList> items = New<RewardList>();
            items->Add(New<RewardItem>(result));
            HandOver(ownerView, items);
            // The coins are added whether or not an owner view was there to show the item.
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            me->set_Coins(me->get_Coins() + result);
        }
        else if (result == -1 || result == -5)
            Styled(texts::kCodeRefusals[-result - 1], kStyleRefused);
        else if (result <= -2 && result >= -4)
            Plain(texts::kCodeRefusals[-result - 1]);
        else
            MorvaEngine::Debug::LogError(String::Concat(Text(texts::kCodeUnknownReply), System::ToString(result)));
    }

    bool CodeEntryPanel::OnClick(Ref<UiItem> item) { return request_panels::CloseOrSubmit(this, item); }

    // [SECTION] RegistrationPanel
    void RegistrationPanel::OnEnable() { textInput->set_text(System::String::Empty()); }

    // The checks run from the cheapest to the content filter, and the first that fails shows its
    // notice and ends the call. Nothing is sent or counted before all of them pass, so a refused
    // entry costs no attempt.
    void RegistrationPanel::Submit()
    {
        using namespace request_panels;
        // With the default limit of 5, counts 0 to 4 may send. An accepted registration raises the
        // count twice, once here and once in OnResult, so from 0 it leaves 2.
        if (Attempts() >= maxAttempts)
            return Styled(texts::kTooManyAttempts, kStyleRefused);
        StringRef text = textInput->get_text();
        StringRef number = numberInput->get_text();
        StringRef name = nameInput->get_text();
        if (String::IsNullOrEmpty(text))
            return Styled(texts::kTextMissing, kStyleRefused);
        // A null number or name counts as length 0. An empty name is allowed, but an empty number
        // still fails the parse below.
        const int32_t numberLength = number.Get() != nullptr ? number->get_Length() : 0;
        const int32_t nameLength = name.Get() != nullptr ? name->get_Length() : 0;
        if (numberLength > kMaxNumberLength)
            return Styled(texts::kNumberInvalid, kStyleRefused);
        if (nameLength > kMaxNameLength)
            return Styled(texts::kNameTooLong, kStyleRefused);
        int32_t value = 0;
        // The length test alone does not make a valid number: 999999999999 has 12 characters but
        // is beyond int32, so it is refused here with the same notice.
        if (!System::TryParse<int32_t>(number, value))
            return Styled(texts::kNumberInvalid, kStyleRefused);
        // Text and name are joined and tested in one pass, so a match that spans the end of one
        // and the start of the other is refused too.
        if (!ContentFilter::IsClean(String::Concat(text, name)))
            return Styled(texts::kContentRefused, kStyleRefused);
        Ref<Req60037> body = New<Req60037>();
        // The request's fields go by position: the name belongs in Text1 and the text in Text2,
        // the reverse of the order in which they are read above.
        body->Int1 = value;
        body->Text1 = name;
        body->Text2 = text;
        HttpApi::get_Instance()->Send(New<MsgHead>(kRequestId), body, nullptr, true);
        // Counted as soon as the request is handed over, without waiting for an answer, so a send
        // that is later turned down uses up an attempt too.
        CountAttempt();
        Close();
    }

    void RegistrationPanel::OnResult(StringRef result)
    {
        using namespace request_panels;
        if (String::op_Equality(result, Text(texts::kRegistrationTaken)))
            Styled(texts::kRegistrationTakenNotice, kStyleTaken);
        else if (String::op_Equality(result, Text(texts::kRegistrationDone)))
        {
            CountAttempt();
            textInput->set_text(String::Empty());
            Styled(texts::kRegistrationDoneNotice, kStyleDone);
        }
        else
            MorvaEngine::Debug::LogError(Text(texts::kRegistrationUnknown));
        // The text is emptied after every outcome, also after an unknown answer; the number and
        // the name stay as typed.
        textInput->set_text(String::Empty());
    }

    bool RegistrationPanel::OnClick(Ref<UiItem> item) { return request_panels::CloseOrSubmit(this, item); }

    // [SECTION] ShareRewardPanel
    bool ShareRewardPanel::OnClick(Ref<UiItem> item)
    {
        using namespace request_panels;
        if (!get_gameObject()->get_activeInHierarchy() || IsInputLockedB())
            return false;
        if (NameIs(item, texts::kCloseButton))
            Close();
        else if (NameIs(item, texts::kShareButton))
        {
            // Set before Share, because Share is static and passes no panel along; get_Current is
            // how the panel can be found again when the result comes.
            s_Current = Ref<ShareRewardPanel>(this);
            Share();
            Close();
        }
        else
            return false;
        return true;
    }

    void ShareRewardPanel::Share()
    {
        using namespace request_panels;
        // The day is marked only in OnRewardReply, so a share that was cancelled or refused can be
        // tried again on the same day.
        if (ShareDayRecord::get_Instance()->HasSharedToday(RequestApi::get_Instance()->GetNow()))
            return Styled(texts::kSharedToday, kStyleRefused);
        if (lobbyHooks.shareLink == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Nothing registered shares the invitation link."));
            return;
        }
        lobbyHooks.shareLink(kShareKind, Text(texts::kShareTitle), Text(texts::kShareDescription), kShareScene, Text(texts::kShareTag));
    }

    void ShareRewardPanel::OnShareResult(Ref<System::Object> requester, StringRef tag, int32_t code)
    {
        using namespace request_panels;
        MorvaEngine::Debug::Log(String::Concat(Text(texts::kShareLine), tag, Text(texts::kShareLineCode), System::ToString(code)));
        // Results with another tag belong to other shares and are ignored, as is any code but
        // kShared.
        if (!String::op_Equality(tag, Text(texts::kShareTag)) || code != kShared)
            return;
        // A requester that is null or not a ShareRewardPanel becomes a null panel. The reward is
        // still asked for and credited; only the view's part falls away.
        Ref<ShareRewardRequest> request = New<ShareRewardRequest>(As<ShareRewardPanel>(requester));
        HttpApi::get_Instance()->Send(New<MsgHead>(kRequestId), nullptr,
                                      HttpApi::ReplyCallback::Bind<&ShareRewardRequest::OnReply>(request), true);
    }

    void ShareRewardRequest::OnReply(Ref<PackHead>, Ref<System::String> text)
    {
        ShareRewardPanel::OnRewardReply(panel, PackUtil::FromJson<ShareRewardReply>(text));
    }

    void ShareRewardPanel::OnRewardReply(Ref<ShareRewardPanel> panel, Ref<ShareRewardReply> reply)
    {
        using namespace request_panels;
        if (reply.Get() == nullptr || reply->values.Get() == nullptr || reply->values->get_Length() == 0)
        {
            MorvaEngine::Debug::LogError(Text(texts::kShareNoReply));
            return;
        }
        // The values are status, coins and second amount, in that order. A refusal needs only the
        // first, so the amounts are read in the granted branch alone.
        const int32_t status = reply->values->at(0);
        if (status == kRefused)
            Plain(texts::kShareRefused);
        else if (status == kGranted)
        {
            // Without the two amounts the index error ends the handling.
            const int32_t coins = reply->values->at(1);
            // Both amounts are read before anything changes, so a reply that is too short credits
            // nothing and leaves the day unmarked.
            const int32_t second = reply->values->at(2);
            Ref<RewardList> items = New<RewardList>();
            // An amount of 0 makes no item: the values 1, 50, 0 hand over a single item of 50.
            if (coins > 0)
                items->Add(New<RewardItem>(coins));
            if (second > 0)
                items->Add(New<RewardItem>(second, RewardItem::kCardBalance));
            HandOver(panel.Get() != nullptr ? panel->ownerView : Ref<MorvaEngine::Component>(), items);
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            me->set_Coins(me->get_Coins() + coins);
            // The amount shown as kCardBalance is the one kept in ValueD, so the item's kind and
            // this field must change together.
            me->ValueD += second;
            ShareDayRecord::get_Instance()->MarkShared(RequestApi::get_Instance()->GetNow());
        }
        else
            return;
        // Reached after a refusal as well as after a grant, so the hint is updated in both cases;
        // an unknown status has already returned.
        if (panel.Get() == nullptr || panel->ownerView.Get() == nullptr)
            return;
        if (lobbyHooks.updateShareHint == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered updates the lobby's share hint."));
        else
            lobbyHooks.updateShareHint();
    }
}

QUORAX_REGISTER(game::RewardItem, game::kGameImage)
{
    QUORAX_FIELD(amount);
    QUORAX_FIELD(kind);
    QUORAX_CONSTRUCTOR(int32_t, int32_t);
}

QUORAX_REGISTER(game::CodeEntryPanel, game::kGameImage)
{
    QUORAX_FIELD(codeInput);
    QUORAX_FIELD(ownerView);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Submit);
    QUORAX_METHOD(OnReply);
    QUORAX_METHOD(OnHttpReply);
    QUORAX_METHOD(OnClick);
}

QUORAX_REGISTER(game::RegistrationPanel, game::kGameImage)
{
    QUORAX_FIELD(numberInput);
    QUORAX_FIELD(nameInput);
    QUORAX_FIELD(textInput);
    QUORAX_FIELD(maxAttempts);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(Submit);
    QUORAX_METHOD(OnResult);
    QUORAX_METHOD(OnClick);
}

QUORAX_REGISTER(game::ShareRewardPanel, game::kGameImage)
{
    QUORAX_FIELD(ownerView);
    QUORAX_FIELD(s_Current, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(Share);
    QUORAX_METHOD(OnShareResult);
    QUORAX_METHOD(OnRewardReply);
    QUORAX_METHOD(get_Current);
}

QUORAX_REGISTER(game::ShareRewardRequest, game::kGameImage)
{
    QUORAX_FIELD(panel);
    QUORAX_CONSTRUCTOR(Ref<game::ShareRewardPanel>);
    QUORAX_METHOD(OnReply);
}
