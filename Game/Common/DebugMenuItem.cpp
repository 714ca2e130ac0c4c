/*
 * Builds a menu entry with its own child list and turns a width and height into the options array
 * a layout call takes.
 */
#include "Game/Common/DebugMenuItem.h"

#include "Managed/Api/GUI/GUILayout.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    DebugMenuItem::DebugMenuItem(int32_t kindNumber, StringRef labelText, StringRef value)
    {
        kind = kindNumber;
        label = labelText;
        valueText = value;
        // The list is made here for each entry, so entries start with separate empty lists and not
        // a null one.
        children = New<System::Collections::Generic::List<Ref<DebugMenuItem>>>();
    }

    Ref<Array<Ref<MorvaEngine::GUILayoutHint>>> DebugMenuItem::LayoutOptions(int32_t width, int32_t height)
    {
        // One side at 0 or less drops both: 200 by 0 gives an empty array, not a width alone.
        if (width <= 0 || height <= 0)
            return MorvaEngine::GUILayoutHints::New(0);
        Ref<MorvaEngine::GUILayoutHints> hints = MorvaEngine::GUILayoutHints::New(2);
        hints->at(0) = MorvaEngine::GUIAutoLayout::Width((float)width);
        hints->at(1) = MorvaEngine::GUIAutoLayout::Height((float)height);
        return hints;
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
    QUORAX_METHOD(LayoutOptions);
}
