#include "Game/Games/CardGame4/CardGame4View.h"

#include "Game/Common/CallRecord.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4
{
    namespace
    {
        using StringRef = Ref<System::String>;
        StringRef ViewNum(int32_t value) { return System::ToString(value); }
        StringRef ViewFlag(bool value) { return value ? QUORAX_STR("true") : QUORAX_STR("false"); }
        StringRef ViewName(const Ref<MorvaEngine::GameObject>& object)
        {
            return MorvaEngine::Object::op_Implicit(object) ? object->get_name() : QUORAX_STR("null");
        }
    }

    Ref<CardGame4Rules> CardGame4View::BindRules()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        if (rules.Get() == nullptr)
        {
            rules = New<CardGame4Rules>();
            CardGame4Rules::SetCurrent(rules);
        }
        rules->set_View(Ref<System::Object>(this));
        return rules;
    }

    Ref<CardGame4Rules> CardGame4View::Rules()
    {
        Ref<CardGame4Rules> rules = CardGame4Rules::get_Current();
        return rules.Get() != nullptr && rules->get_View().Get() == this ? rules : Ref<CardGame4Rules>();
    }

    void CardGame4View::Note(const char* call, std::initializer_list<StringRef> arguments)
    {
        Ref<Array<StringRef>> parts = Array<StringRef>::New((int32_t)arguments.size() * 2 + 3);
        int32_t i = 0;
        parts->at(i++) = System::String::Concat(QUORAX_STR("CardGame4View."), StringRef(QuoraxStringNew(call)));
        parts->at(i++) = QUORAX_STR("(");
        bool first = true;
        for (const StringRef& argument : arguments)
        {
            if (!first)
                parts->at(i++) = QUORAX_STR(", ");
            parts->at(i++) = argument.Get() != nullptr ? argument : QUORAX_STR("null");
            first = false;
        }
        parts->at(i++) = QUORAX_STR(")");
        CallRecord::Add(System::String::Join(System::String::Empty(), parts, 0, i));
    }

    int32_t CardGame4View::SeatCount() { return CardGame4Rules::kSeats; }
    void CardGame4View::OnRecordReceived() { Note("OnRecordReceived", {}); }
    void CardGame4View::SetSeatHighlight(int32_t viewPosition, int32_t kind, int32_t value)
    {
        Note("SetSeatHighlight", { ViewNum(viewPosition), ViewNum(kind), ViewNum(value) });
    }
    void CardGame4View::PlayHand(int32_t viewIndex, StringRef cards, StringRef style) { Note("PlayHand", { ViewNum(viewIndex), cards, style }); }
    void CardGame4View::PopIn(ObjectRef object)
    {
        Note("PopIn", { ViewName(object) });
        if (MorvaEngine::Object::op_Implicit(object))
            object->SetActive(true);
    }
    void CardGame4View::PlaySeatEffect(int32_t kind, int32_t viewPosition) { Note("PlaySeatEffect", { ViewNum(kind), ViewNum(viewPosition) }); }
    void CardGame4View::ShowFinished() { Note("ShowFinished", {}); }
    void CardGame4View::RulesRefreshLater()
    {
        Note("RulesRefreshLater", {});
        if (Ref<CardGame4Rules> rules = Rules(); rules.Get() != nullptr)
            rules->SendPlay(false);
    }
    void CardGame4View::DealerDraw(int32_t viewPosition)
    {
        Note("DealerDraw", { ViewNum(viewPosition) });
        if (Ref<CardGame4Rules> rules = Rules(); rules.Get() != nullptr)
            rules->state.turnMode = 0;
    }
    void CardGame4View::CountdownLater()
    {
        Note("CountdownLater", {});
        if (Ref<CardGame4Rules> rules = Rules(); rules.Get() != nullptr)
        {
            rules->countdownRunning = true;
            rules->countdownTicks = 0;
        }
    }
    void CardGame4View::CountdownEnd() { Note("CountdownEnd", {}); }
    void CardGame4View::EnableVoiceButton() { Note("EnableVoiceButton", {}); }
    void CardGame4View::HideHandEffects() { Note("HideHandEffects", {}); }
    void CardGame4View::DisableSeatEffects() { Note("DisableSeatEffects", {}); }
    void CardGame4View::ShowSeatStateMarks() { Note("ShowSeatStateMarks", {}); }
    void CardGame4View::ResetTable() { Note("ResetTable", {}); }
    void CardGame4View::SetIdle() { Note("SetIdle", {}); }
    void CardGame4View::CheckFirstSeatItem() { Note("CheckFirstSeatItem", {}); }
    void CardGame4View::ShowSettleHighlight(int32_t viewIndex, bool shown) { Note("ShowSettleHighlight", { ViewNum(viewIndex), ViewFlag(shown) }); }
    void CardGame4View::ShowResultObject(int32_t viewIndex, bool shown) { Note("ShowResultObject", { ViewNum(viewIndex), ViewFlag(shown) }); }
    void CardGame4View::HideResultObjects() { Note("HideResultObjects", {}); }
    bool CardGame4View::IsRowAnimating(int32_t) { return false; }
}

QUORAX_REGISTER(game::cardgame4::CardGame4View, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(statusObject);
    QUORAX_FIELD(settlementObject);
    QUORAX_METHOD(BindRules);
    QUORAX_METHOD(SetSeatHighlight);
    QUORAX_METHOD(PlayHand);
    QUORAX_METHOD(PopIn);
    QUORAX_METHOD(PlaySeatEffect);
    QUORAX_METHOD(ShowFinished);
    QUORAX_METHOD(RulesRefreshLater);
    QUORAX_METHOD(DealerDraw);
    QUORAX_METHOD(CountdownLater);
    QUORAX_METHOD(CountdownEnd);
    QUORAX_METHOD(EnableVoiceButton);
}
