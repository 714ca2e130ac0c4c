#include "Game/Common/ValueText.h"

#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void ValueText::SetValue(int32_t value) { text->set_text(System::ToString(value)); }
}

QUORAX_REGISTER(game::ValueText, game::kGameImage)
{
    QUORAX_FIELD(text);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetValue);
}
