#pragma once
// [SECTION] TextLabel: the game's label. First cut: its text, shown by its text component,
// and its style, which screens set directly. SetText changes a label only when the text
// differs, then shows it.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace MorvaEngine::UI
{
    class Text;
}

namespace game
{
    class TextLabel : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TextLabel, "", "TextLabel", MorvaEngine::ManagedBehaviour)

    public:
        TextLabel() {}
        static void SetText(Ref<TextLabel> label, Ref<System::String> text);
        void Refresh();

        Ref<System::String> Text;
        Ref<System::Object> Style;
        Ref<MorvaEngine::UI::Text> Target;  // may be null
    };
}
