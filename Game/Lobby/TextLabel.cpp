/*
 * Keeps a label's text and hands it to its text component when it changes.
 */
#include "Game/Lobby/TextLabel.h"

#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace game
{
    void TextLabel::SetText(Ref<TextLabel> label, Ref<System::String> text)
    {
        if (System::String::op_Equality(label->Text, text))
            return;
        label->Text = text;
        label->Refresh();
    }

    void TextLabel::Refresh()
    {
        // Without a live target the text is still stored, and a later Refresh can show it.
        if (MorvaEngine::Object::op_Implicit(Target))
            Target->set_text(Text);
    }
}

QUORAX_REGISTER(game::TextLabel, game::kGameImage)
{
    QUORAX_FIELD(Text);
    QUORAX_FIELD(Style);
    QUORAX_FIELD(Target);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetText);
    QUORAX_METHOD(Refresh);
}
