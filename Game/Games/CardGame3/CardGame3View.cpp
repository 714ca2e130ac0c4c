#include "Game/Games/CardGame3/CardGame3View.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/GameText.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Lobby/TextLabel.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Animation/Animator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    CardGame3View::CardGame3View()
        : resultSignAnims(Array<Ref<MorvaEngine::Animator>>::New(kPositionCount)),
          diceParamHash(MorvaEngine::Animator::StringToHash(game::Text(kDiceParameter))),
          signParamHash(MorvaEngine::Animator::StringToHash(game::Text(kSignParameter))),
          handValues(Array<int32_t>::New(kPositionCount)),
          menuShowTo(11.2f, -37.8f, 0.0f), activeHand(0), revealCounter(0)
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

    // [SECTION] Life cycle
    void CardGame3View::OnStart()
    {
        instance = Ref<CardGame3View>(this);
        chatEntries = New<System::Collections::Generic::List<Ref<System::String>>>();
        Ref<cardgame3::CardGame3Rules> rules = cardgame3::CardGame3Rules::EnsureCurrent();
        BindRules();
        rules->Start();
        InvokeRepeating(game::Text(kTimerMethod), kFirstTimer, kTimerRate);
        InvokeRepeating(game::Text(kDealTickMethod), kFirstDealTick, kDealTickRate);
    }

    void CardGame3View::OnDestroy()
    {
        CancelInvoke(game::Text(kTimerMethod));
        CancelInvoke(game::Text(kDealTickMethod));
        if (instance.Get() == this)
            instance = nullptr;
    }

    void CardGame3View::StopTimers() { CancelInvoke(game::Text(kTimerMethod)); }

    void CardGame3View::OnTimer()
    {
        if (Ref<cardgame3::CardGame3Rules> rules = cardgame3::CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->TimerTick();
    }

    void CardGame3View::OnDealTick()
    {
        if (Ref<cardgame3::CardGame3Rules> rules = cardgame3::CardGame3Rules::get_Current(); rules.Get() != nullptr)
            rules->DealStep();
    }

    namespace
    {
        Ref<MorvaEngine::Animator> AnimatorOf(Ref<MorvaEngine::GameObject> object)
        {
            return MorvaEngine::Object::op_Implicit(object) ? object->GetComponent<MorvaEngine::Animator>() : nullptr;
        }

        void ShowIfLive(Ref<MorvaEngine::GameObject> object, bool visible)
        {
            if (MorvaEngine::Object::op_Implicit(object))
                object->SetActive(visible);
        }
    }

    void CardGame3View::BindRules()
    {
        Ref<cardgame3::CardGame3Rules> r = cardgame3::CardGame3Rules::EnsureCurrent();
        r->set_View(Ref<System::Object>(this));
        r->handCards1 = handCards1, r->handCards2 = handCards2, r->handCards3 = handCards3, r->handCards4 = handCards4, r->handCards5 = handCards5;
        r->viewRefA = viewRefA, r->countdownViews = countdownViews, r->resetObjectA = resetObjectA, r->areaMarkers = areaMarkers;
        r->areaTotalLabels = areaTotalLabels, r->areaChipMarksA = areaChipMarksA, r->resultObjects = resultObjects, r->handPanels = handPanels;
        r->offerPanel = offerPanel, r->viewRefD = viewRefD, r->resultPanel = resultPanel, r->resetObjectC = resetObjectC;
        r->resetObjectD = resetObjectD, r->betAreaObjects = betAreaObjects, r->diceObjects = diceObjects, r->chipPrefab = chipPrefab;
        r->chipParent = chipParent, r->chipButtonParent = chipButtonParent, r->viewRefE = viewRefE, r->viewRefF = viewRefF;
        r->viewRefG = viewRefG, r->autoBetAmountField = autoBetAmountField, r->viewRefH = viewRefH, r->viewRefI = viewRefI;
        r->chipButtons = chipButtons, r->chipBar = chipBar, r->viewRefN = viewRefN, r->viewRefO = viewRefO, r->resetObjectE = resetObjectE;
        r->cardAnchorsClosed1 = cardAnchorsClosed1, r->cardAnchorsClosed2 = cardAnchorsClosed2, r->cardAnchorsClosed3 = cardAnchorsClosed3;
        r->cardAnchorsClosed4 = cardAnchorsClosed4, r->cardAnchorsClosed5 = cardAnchorsClosed5;
        r->cardAnchorsOpen1 = cardAnchorsOpen1, r->cardAnchorsOpen2 = cardAnchorsOpen2, r->cardAnchorsOpen3 = cardAnchorsOpen3;
        r->cardAnchorsOpen4 = cardAnchorsOpen4, r->cardAnchorsOpen5 = cardAnchorsOpen5;
        r->dealFlyCard = dealFlyCard, r->viewRefL = viewRefL, r->resetObjectList = resetObjectList, r->tabMarks = tabMarks;
        r->timedObjectA = timedObjectA, r->betErrorBanners = betErrorBanners, r->areaChipSlots = areaChipSlots, r->viewRefT = viewRefT;
        r->viewRefU = viewRefU, r->timedObjectB = timedObjectB, r->noticeLabel = noticeLabel, r->countdownPanelB = countdownPanelB;
        r->countdownDigitsB = countdownDigitsB, r->areaChipSlots2 = areaChipSlots2, r->areaChipMarksB = areaChipMarksB;
        r->viewRefW = viewRefW, r->trendCells = trendCells, r->autoPlayToggle = autoPlayToggle, r->autoBetToggle = autoBetToggle;
        diceStage1Anim = AnimatorOf(diceStage1);
        diceStage2Anim = AnimatorOf(diceStage2);
        diceStage3Anim = AnimatorOf(diceStage3);
        Objects rows[5] = { cardGridRow1, cardGridRow2, cardGridRow3, cardGridRow4, cardGridRow5 };
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; rows[row].Get() != nullptr && column < 5 && column < rows[row]->get_Length(); ++column)
                r->cardGrid->at(row)->at(column) = rows[row]->at(column);
        peekAnimsA = Array<Ref<MorvaEngine::Animator>>::New(kPeekHands);
        peekAnimsB = Array<Ref<MorvaEngine::Animator>>::New(kPeekHands);
        for (int32_t i = 0; peekObjectsA.Get() != nullptr && i < peekObjectsA->get_Length() && i < kPeekHands; ++i)
        {
            peekAnimsA->at(i) = AnimatorOf(peekObjectsA->at(i));
            if (peekObjectsB.Get() != nullptr && i < peekObjectsB->get_Length())
                peekAnimsB->at(i) = AnimatorOf(peekObjectsB->at(i));
        }
        peekAnimA5 = AnimatorOf(peekObjectA5);
        peekAnimB5 = AnimatorOf(peekObjectB5);
    }

    void CardGame3View::ClearResultSigns()
    {
        for (int32_t i = 0; resultSigns.Get() != nullptr && i < resultSigns->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(resultSigns->at(i)))
            {
                MorvaEngine::Object::Destroy(resultSigns->at(i));
                resultSigns->at(i) = nullptr;
            }
    }

    void CardGame3View::HideRevealObjects()
    {
        for (int32_t i = 0; peekObjectsA.Get() != nullptr && i < peekObjectsA->get_Length(); ++i)
        {
            ShowIfLive(peekObjectsA->at(i), false);
            if (peekObjectsB.Get() != nullptr && i < peekObjectsB->get_Length())
                ShowIfLive(peekObjectsB->at(i), false);
        }
        ShowIfLive(peekObjectA5, false);
        ShowIfLive(peekObjectB5, false);
        ClearResultSigns();
    }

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
    QUORAX_FIELD(handCards1);
    QUORAX_FIELD(handCards2);
    QUORAX_FIELD(handCards3);
    QUORAX_FIELD(handCards4);
    QUORAX_FIELD(handCards5);
    QUORAX_FIELD(viewRefA);
    QUORAX_FIELD(countdownViews);
    QUORAX_FIELD(resetObjectA);
    QUORAX_FIELD(areaMarkers);
    QUORAX_FIELD(areaTotalLabels);
    QUORAX_FIELD(areaChipMarksA);
    QUORAX_FIELD(resultObjects);
    QUORAX_FIELD(handPanels);
    QUORAX_FIELD(offerPanel);
    QUORAX_FIELD(viewRefD);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(resetObjectC);
    QUORAX_FIELD(resetObjectD);
    QUORAX_FIELD(betAreaObjects);
    QUORAX_FIELD(diceObjects);
    QUORAX_FIELD(chipPrefab);
    QUORAX_FIELD(chipParent);
    QUORAX_FIELD(chipButtonParent);
    QUORAX_FIELD(viewRefE);
    QUORAX_FIELD(viewRefF);
    QUORAX_FIELD(viewRefG);
    QUORAX_FIELD(viewRefH);
    QUORAX_FIELD(viewRefI);
    QUORAX_FIELD(chipButtons);
    QUORAX_FIELD(chipBar);
    QUORAX_FIELD(viewRefN);
    QUORAX_FIELD(viewRefO);
    QUORAX_FIELD(resetObjectE);
    QUORAX_FIELD(cardAnchorsClosed1);
    QUORAX_FIELD(cardAnchorsClosed2);
    QUORAX_FIELD(cardAnchorsClosed3);
    QUORAX_FIELD(cardAnchorsClosed4);
    QUORAX_FIELD(cardAnchorsClosed5);
    QUORAX_FIELD(cardAnchorsOpen1);
    QUORAX_FIELD(cardAnchorsOpen2);
    QUORAX_FIELD(cardAnchorsOpen3);
    QUORAX_FIELD(cardAnchorsOpen4);
    QUORAX_FIELD(cardAnchorsOpen5);
    QUORAX_FIELD(dealFlyCard);
    QUORAX_FIELD(viewRefL);
    QUORAX_FIELD(resetObjectList);
    QUORAX_FIELD(tabMarks);
    QUORAX_FIELD(timedObjectA);
    QUORAX_FIELD(betErrorBanners);
    QUORAX_FIELD(areaChipSlots);
    QUORAX_FIELD(viewRefT);
    QUORAX_FIELD(viewRefU);
    QUORAX_FIELD(timedObjectB);
    QUORAX_FIELD(noticeLabel);
    QUORAX_FIELD(countdownPanelB);
    QUORAX_FIELD(countdownDigitsB);
    QUORAX_FIELD(areaChipSlots2);
    QUORAX_FIELD(areaChipMarksB);
    QUORAX_FIELD(viewRefW);
    QUORAX_FIELD(trendCells);
    QUORAX_FIELD(autoPlayToggle);
    QUORAX_FIELD(autoBetToggle);
    QUORAX_FIELD(autoBetAmountField);
    QUORAX_FIELD(cardGridRow1);
    QUORAX_FIELD(cardGridRow2);
    QUORAX_FIELD(cardGridRow3);
    QUORAX_FIELD(cardGridRow4);
    QUORAX_FIELD(cardGridRow5);
    QUORAX_FIELD(diceStage1);
    QUORAX_FIELD(diceStage2);
    QUORAX_FIELD(diceStage3);
    QUORAX_FIELD(diceStage1Anim);
    QUORAX_FIELD(diceStage2Anim);
    QUORAX_FIELD(diceStage3Anim);
    QUORAX_FIELD(peekObjectsA);
    QUORAX_FIELD(peekObjectsB);
    QUORAX_FIELD(peekObjectA5);
    QUORAX_FIELD(peekObjectB5);
    QUORAX_FIELD(peekAnimsA);
    QUORAX_FIELD(peekAnimsB);
    QUORAX_FIELD(peekAnimA5);
    QUORAX_FIELD(peekAnimB5);
    QUORAX_FIELD(resultSignPrefabs);
    QUORAX_FIELD(resultSignAnchors);
    QUORAX_FIELD(resultSigns);
    QUORAX_FIELD(activeHand);
    QUORAX_FIELD(resultSignAnims);
    QUORAX_FIELD(diceParamHash);
    QUORAX_FIELD(signParamHash);
    QUORAX_FIELD(handValues);
    QUORAX_FIELD(menuShowTo);
    QUORAX_FIELD(viewMarker);
    QUORAX_FIELD(revealCounter);
    QUORAX_FIELD(bankerPlayer);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnPickAction);
    QUORAX_METHOD(OnStart);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(StopTimers);
    QUORAX_METHOD(OnTimer);
    QUORAX_METHOD(OnDealTick);
    QUORAX_METHOD(ClearResultSigns);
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
