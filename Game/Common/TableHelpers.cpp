#include "Game/Common/TableHelpers.h"

#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void VoiceButton::SetEnabled(bool on)
    {
        keyEnabled = on;
        if (changed.Get() != nullptr)
            changed->Invoke(on);
    }
}

QUORAX_REGISTER(game::ColourPicker, game::kGameImage)
{
    QUORAX_FIELD(target);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetTarget);
}

QUORAX_REGISTER(game::MaterialColorUtil, game::kGameImage)
{
    QUORAX_FIELD(colorChanged);
    QUORAX_FIELD(lastApplied);
    QUORAX_METHOD(ApplySavedColor);
}

QUORAX_REGISTER(game::VoiceButton, game::kGameImage)
{
    QUORAX_FIELD(keyEnabled);
    QUORAX_FIELD(changed);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetEnabled);
}

QUORAX_REGISTER(game::IntPair, game::kGameImage)
{
    QUORAX_FIELD(First);
    QUORAX_FIELD(Second);
    QUORAX_CONSTRUCTOR();
}
