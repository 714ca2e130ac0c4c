#include "Game/Games/CardGame3/CardGame3View.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/GameText.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Animation/Animator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    CardGame3View::CardGame3View()
        : positionAnimators(Array<Ref<MorvaEngine::Animator>>::New(kPositionCount)),
          extraParamHash(MorvaEngine::Animator::StringToHash(game::Text(kExtraParameter))),
          positionParamHash(MorvaEngine::Animator::StringToHash(game::Text(kPositionParameter))),
          positionValues(Array<int32_t>::New(kPositionCount)),
          panelHiddenPosition(11.2f, -37.8f, 0.0f), revealCounter(0)
    {
    }

    namespace
    {
        void RecordCall(const char* name, Ref<System::String> arguments = nullptr)
        {
            Ref<System::String> call = System::String::Concat(QUORAX_STR("CardGame3View."), game::Text(name), QUORAX_STR("("));
            if (arguments.Get() != nullptr)
                call = System::String::Concat(call, arguments);
            CallRecord::Add(System::String::Concat(call, QUORAX_STR(")")));
        }

        Ref<System::String> NameOf(Ref<MorvaEngine::GameObject> object)
        {
            return MorvaEngine::Object::op_Implicit(object) ? object->get_name() : QUORAX_STR("null");
        }
    }

    void CardGame3View::HideRevealObjects() { RecordCall("HideRevealObjects"); }

    void CardGame3View::ResetTabs()
    {
        Ref<cardgame3::CardGame3Rules> rules = cardgame3::CardGame3Rules::get_Current();
        if (rules.Get() == nullptr)
            return;
        rules->selectedTab = 0;
        for (int32_t i = 0; rules->tabMarks.Get() != nullptr && i < rules->tabMarks->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(rules->tabMarks->at(i)))
                rules->tabMarks->at(i)->SetActive(false);
    }

    void CardGame3View::ResetFaceCards() { RecordCall("ResetFaceCards"); }

    void CardGame3View::Announce(Ref<System::String> text) { RecordCall("Announce", text); }

    void CardGame3View::ShowNameList(Ref<Array<Ref<System::String>>> names)
    {
        RecordCall("ShowNameList", System::ToString(names.Get() != nullptr ? names->get_Length() : 0));
    }

    void CardGame3View::HideNameList() { RecordCall("HideNameList"); }

    void CardGame3View::OpenPanel(Ref<MorvaEngine::GameObject> panel, MorvaEngine::Vector3 targetScale)
    {
        RecordCall("OpenPanel", System::String::Concat(NameOf(panel), QUORAX_STR(", "), System::ToString(targetScale.x)));
    }

    void CardGame3View::ClosePanel(Ref<MorvaEngine::GameObject> panel) { RecordCall("ClosePanel", NameOf(panel)); }

    void CardGame3View::ResetCountdown() { RecordCall("ResetCountdown"); }
    void CardGame3View::ResetHandResults() { RecordCall("ResetHandResults"); }
    void CardGame3View::ResetHandPanels() { RecordCall("ResetHandPanels"); }
    void CardGame3View::HideBettingPanels() { RecordCall("HideBettingPanels"); }
    void CardGame3View::ShowHandResult(int32_t hand, int32_t displayMode)
    {
        RecordCall("ShowHandResult", System::String::Concat(System::ToString(hand), QUORAX_STR(", "), System::ToString(displayMode)));
    }
    void CardGame3View::ShowAreaWin(int32_t area) { RecordCall("ShowAreaWin", System::ToString(area)); }
    void CardGame3View::SettlementCleanUp() { RecordCall("SettlementCleanUp"); }
    void CardGame3View::RoundEnd() { RecordCall("RoundEnd"); }
    void CardGame3View::EndOfRound() { RecordCall("EndOfRound"); }
    void CardGame3View::ShowDealerMarker(bool visible) { RecordCall("ShowDealerMarker", System::ToString(visible ? 1 : 0)); }
    void CardGame3View::ShowBankerObject(bool visible) { RecordCall("ShowBankerObject", System::ToString(visible ? 1 : 0)); }
    void CardGame3View::StartDiceAnimation() { RecordCall("StartDiceAnimation"); }
    void CardGame3View::AfterFourthPass() { RecordCall("AfterFourthPass"); }
    void CardGame3View::RevealNextHand() { RecordCall("RevealNextHand"); }
    void CardGame3View::NoticeStep() { RecordCall("NoticeStep"); }
    void CardGame3View::ShowNoBetHint() { RecordCall("ShowNoBetHint"); }
    void CardGame3View::ShowAutoPlaySign(bool visible) { RecordCall("ShowAutoPlaySign", System::ToString(visible ? 1 : 0)); }
    void CardGame3View::RefreshSeatView(int32_t seatView, int32_t state)
    {
        RecordCall("RefreshSeatView", System::String::Concat(System::ToString(seatView), QUORAX_STR(", "), System::ToString(state)));
    }

    void CardGame3View::AddChatLine(Ref<System::String> line) { RecordCall("AddChatLine", line); }

    void CardGame3View::OnPickAction(int32_t number)
    {
        CallRecord::Add(System::String::Concat(QUORAX_STR("CardGame3View.OnPickAction("), System::ToString(number), QUORAX_STR(")")));
    }
}

QUORAX_REGISTER(game::CardGame3View, game::kGameImage)
{
    QUORAX_FIELD(positionAnimators);
    QUORAX_FIELD(extraParamHash);
    QUORAX_FIELD(positionParamHash);
    QUORAX_FIELD(positionValues);
    QUORAX_FIELD(panelHiddenPosition);
    QUORAX_FIELD(viewMarker);
    QUORAX_FIELD(revealCounter);
    QUORAX_FIELD(bankerPlayer);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnPickAction);
    QUORAX_METHOD(HideRevealObjects);
    QUORAX_METHOD(ResetTabs);
    QUORAX_METHOD(ResetFaceCards);
    QUORAX_METHOD(Announce);
    QUORAX_METHOD(ShowNameList);
    QUORAX_METHOD(HideNameList);
    QUORAX_METHOD(OpenPanel);
    QUORAX_METHOD(ClosePanel);
    QUORAX_METHOD(ResetCountdown);
    QUORAX_METHOD(ResetHandResults);
    QUORAX_METHOD(ResetHandPanels);
    QUORAX_METHOD(HideBettingPanels);
    QUORAX_METHOD(ShowHandResult);
    QUORAX_METHOD(ShowAreaWin);
    QUORAX_METHOD(SettlementCleanUp);
    QUORAX_METHOD(RoundEnd);
    QUORAX_METHOD(EndOfRound);
    QUORAX_METHOD(ShowDealerMarker);
    QUORAX_METHOD(ShowBankerObject);
    QUORAX_METHOD(StartDiceAnimation);
    QUORAX_METHOD(AfterFourthPass);
    QUORAX_METHOD(RevealNextHand);
    QUORAX_METHOD(NoticeStep);
    QUORAX_METHOD(ShowNoBetHint);
    QUORAX_METHOD(ShowAutoPlaySign);
    QUORAX_METHOD(RefreshSeatView);
    QUORAX_METHOD(AddChatLine);
}
