#include "Game/Requests/AccountFormPanel.h"

#include "Game/Common/AccountFormTexts.h"
#include "Game/Common/GameText.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    namespace account_texts = account_form_texts;

    void AccountFormPanel::OnEnable() { ClearInputs(); }

    void AccountFormPanel::ClearInputs()
    {
        for (int32_t i = 0; i < inputs->get_Length(); ++i)
            inputs->at(i)->set_text(String::Empty());
    }

    Ref<System::Text::RegularExpressions::Regex> AccountFormPanel::Pattern()
    {
        if (s_Pattern.Get() == nullptr)
            s_Pattern = New<System::Text::RegularExpressions::Regex>(Text(account_texts::kPattern));
        return s_Pattern;
    }

    int32_t AccountFormPanel::Validate()
    {
        for (int32_t i = 1; i < inputs->get_Length(); ++i)
            if (!Pattern()->IsMatch(inputs->at(i)->get_text()))
                return kInvalid;
        return String::op_Inequality(inputs->at(2)->get_text(), inputs->at(1)->get_text()) ? kDiffer : kValid;
    }

    void AccountFormPanel::Submit()
    {
        const int32_t result = Validate();
        if (result == kInvalid)
        {
            NoticeService::get_Instance()->ShowStyled(Text(account_texts::kInvalidNotice), kNoticeStyle);
            return;
        }
        if (result == kDiffer)
        {
            NoticeService::get_Instance()->ShowStyled(Text(account_texts::kMismatchNotice), kNoticeStyle);
            return;
        }
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<Req50007> body = New<Req50007>();
        body->Int1 = api->get_MyPlayer()->UserId;
        body->Text1 = api->sessionText;
        body->Text2 = inputs->at(0)->get_text();
        body->Text3 = inputs->at(1)->get_text();
        HttpApi::get_Instance()->Send(New<MsgHead>(kRequestId), body, nullptr, true);
        Debug::LogError(Text(account_texts::kSentLine));
    }

    void AccountFormPanel::HandleReply(StringRef code)
    {
        Debug::Log(String::Concat(Text(account_texts::kReplyPrefix), code));
        StringRef notice = String::Empty();
        bool styled = true;
        if (String::op_Equality(code, Text(account_texts::kWrongOldCode)))
            notice = Text(account_texts::kWrongOldNotice);
        else if (String::op_Equality(code, Text(account_texts::kNoAccountCode)))
        {
            notice = Text(account_texts::kNoAccountNotice);
            Debug::Log(Text(account_texts::kNoAccountLine));
        }
        else if (String::op_Equality(code, Text(account_texts::kRefusedCode)))
            notice = Text(account_texts::kRefusedNotice);
        else if (String::op_Equality(code, Text(account_texts::kSuccessCode)))
        {
            notice = Text(account_texts::kSuccessNotice);
            styled = false;
            RequestApi::get_Instance()->ChangeScene(0, -1);
            // The saved password is the old one: forget it.
            RequestApi::get_Instance()->ForgetSavedPassword();
        }
        else
            Debug::LogError(String::Concat(Text(account_texts::kUnknownReplyPrefix), code));
        NoticeService::get_Instance()->ShowStyled(notice, styled ? kNoticeStyle : kPlainNoticeStyle);
    }

    bool AccountFormPanel::OnClick(Ref<MorvaEngine::Object> clicked)
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return false;
        const StringRef name = clicked->get_name();
        if (String::op_Equality(name, Text(account_texts::kCloseButton)))
        {
            OnCloseButton(name);
            return true;
        }
        if (String::op_Equality(name, Text(account_texts::kSubmitButton)))
        {
            Submit();
            return true;
        }
        return false;
    }

    void AccountFormPanel::OnCloseButton(StringRef) { get_gameObject()->SetActive(false); }
}

QUORAX_REGISTER(game::AccountFormPanel, game::kGameImage)
{
    QUORAX_FIELD(inputs);
    QUORAX_FIELD(s_Pattern, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(ClearInputs);
    QUORAX_METHOD(Validate);
    QUORAX_METHOD(Submit);
    QUORAX_METHOD(HandleReply);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnCloseButton);
}
