#include "Game/Games/CardGame3/CardGame3View.h"

#include "Game/Common/CallRecord.h"
#include "Game/Common/GameText.h"
#include "Managed/Api/Animation/Animator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    CardGame3View::CardGame3View()
        : positionAnimators(Array<Ref<MorvaEngine::Animator>>::New(kPositionCount)),
          extraParamHash(MorvaEngine::Animator::StringToHash(game::Text(kExtraParameter))),
          positionParamHash(MorvaEngine::Animator::StringToHash(game::Text(kPositionParameter))),
          positionValues(Array<int32_t>::New(kPositionCount)),
          panelHiddenPosition(11.2f, -37.8f, 0.0f)
    {
    }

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
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnPickAction);
}
