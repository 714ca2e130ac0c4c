#include "Game/Common/DebugMenuItem.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    DebugMenuItem::DebugMenuItem(int32_t kindNumber, StringRef labelText, StringRef value)
    {
        kind = kindNumber;
        label = labelText;
        valueText = value;
        children = New<System::Collections::Generic::List<Ref<DebugMenuItem>>>();
    }
}

QUORAX_REGISTER(game::DebugMenuItem, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(label);
    QUORAX_FIELD(valueText, QUORAX_PROTECTED);
    QUORAX_FIELD(children, QUORAX_PROTECTED);
    QUORAX_CONSTRUCTOR(int32_t, Ref<System::String>, Ref<System::String>);
    QUORAX_METHOD(get_ValueText);
    QUORAX_METHOD(set_ValueText);
    QUORAX_METHOD(Draw);
}
