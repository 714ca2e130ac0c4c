#include "Game/Games/CardAiGame/AiCardGameView.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/GameText.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Managed/Api/Animation/Animator.h"

namespace game::aicard
{
    namespace
    {
        using StringRef = Ref<System::String>;

        StringRef AiViewCall(const char* name, std::initializer_list<StringRef> arguments)
        {
            StringRef text = System::String::Concat(game::Text("AiCardGameView."), game::Text(name), game::Text("("));
            bool first = true;
            for (const StringRef& argument : arguments)
            {
                text = first ? System::String::Concat(text, argument) : System::String::Concat(text, game::Text(", "), argument);
                first = false;
            }
            return System::String::Concat(text, game::Text(")"));
        }
        StringRef AiViewFlag(bool value) { return game::Text(value ? "true" : "false"); }
    }

    AiCardGameView::AiCardGameView()
        : throwAnimParam(MorvaEngine::Animator::StringToHash(game::Text(kThrowParameter))), tweenTargets(Array<MorvaEngine::Vector3>::New(kSeats))
    {
    }

    void AiCardGameView::OnRecordReceived() { CallRecord::Add(AiViewCall("OnRecordReceived", {})); }

    void AiCardGameView::PlaySeatEffect(ObjectRef roleIcon)
    {
        CallRecord::Add(AiViewCall("PlaySeatEffect", { MorvaEngine::Object::op_Implicit(roleIcon) ? roleIcon->get_name() : game::Text("null") }));
    }

    void AiCardGameView::PlayHand(int32_t viewIndex, StringRef cards, StringRef throwKind)
    {
        CallRecord::Add(AiViewCall("PlayHand", { System::ToString(viewIndex), cards, throwKind }));
    }

    void AiCardGameView::ShowHandEffect(int32_t handType, int32_t viewIndex)
    {
        CallRecord::Add(AiViewCall("ShowHandEffect", { System::ToString(handType), System::ToString(viewIndex) }));
    }

    void AiCardGameView::ShowResultBanner(bool special, bool userIsLandlord, bool landlordWon)
    {
        CallRecord::Add(AiViewCall("ShowResultBanner", { AiViewFlag(special), AiViewFlag(userIsLandlord), AiViewFlag(landlordWon) }));
    }

    void AiCardGameView::ShowSeatTimer(int32_t position, int32_t kind, int32_t turnOrVariant)
    {
        CallRecord::Add(AiViewCall("ShowSeatTimer", { System::ToString(position), System::ToString(kind), System::ToString(turnOrVariant) }));
    }

    void AiCardGameView::StartCountdown() { CallRecord::Add(AiViewCall("StartCountdown", {})); }

    void AiCardGameView::ContinueGame() { CallRecord::Add(AiViewCall("ContinueGame", {})); }

    bool AiCardGameView::GetResultLayout(int32_t position, int32_t slot, MorvaEngine::Vector3& localPosition, MorvaEngine::Vector3& localEuler)
    {
        constexpr int32_t kNextPosition = 2, kPreviousPosition = 3;
        const Vectors places = position == kNextPosition ? rowHomePosNext : position == kPreviousPosition ? rowHomePosPrev : nullptr;
        const Vectors angles = position == kNextPosition ? rowHomeEulerNext : position == kPreviousPosition ? rowHomeEulerPrev : nullptr;
        if (places.Get() == nullptr || angles.Get() == nullptr || slot < 0 || slot >= places->get_Length() || slot >= angles->get_Length())
            return false;
        localPosition = places->at(slot);
        localEuler = angles->at(slot);
        return true;
    }
}

QUORAX_REGISTER(game::aicard::AiCardGameView, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(throwAnimParam);
    QUORAX_FIELD(tweenTargets);
    QUORAX_FIELD(rowHomePosSelf);
    QUORAX_FIELD(rowHomePosNext);
    QUORAX_FIELD(rowHomePosPrev);
    QUORAX_FIELD(rowHomeEulerSelf);
    QUORAX_FIELD(rowHomeEulerNext);
    QUORAX_FIELD(rowHomeEulerPrev);
    QUORAX_METHOD(SeatCount);
    QUORAX_METHOD(OnRecordReceived);
    QUORAX_METHOD(PlaySeatEffect);
    QUORAX_METHOD(PlayHand);
    QUORAX_METHOD(ShowHandEffect);
    QUORAX_METHOD(ShowResultBanner);
    QUORAX_METHOD(ShowSeatTimer);
    QUORAX_METHOD(StartCountdown);
    QUORAX_METHOD(ContinueGame);
}
