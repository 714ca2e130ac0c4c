#pragma once
// [SECTION] MorvaEngine.UI.Text, MorvaEngine.UI.Image and MorvaEngine.UI.InputField, first
// cuts: the text a text component shows (virtual setter), the sprite an image shows and the
// text an input field holds. The graphic's rebuild and
// the sprite type come with the UI system's graphics; until then a sprite is any engine
// object and setting one only marks the image dirty.

#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class Text : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Text, "MorvaEngine.UI", "Text", EventSystems::UIBehaviour)

    public:
        Text() {}
        virtual Ref<System::String> get_text() { return m_Text; }
        virtual void set_text(Ref<System::String> value) { m_Text = value; }

    protected:
        Ref<System::String> m_Text;
    };

    class Image : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Image, "MorvaEngine.UI", "Image", EventSystems::UIBehaviour)

    public:
        Image() {}
        Ref<Object> get_sprite() { return m_Sprite; }
        void set_sprite(Ref<Object> value)
        {
            m_Sprite = value;
            m_Dirty = true;
        }

    protected:
        Ref<Object> m_Sprite;
        bool m_Dirty;
    };

    class InputField : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(InputField, "MorvaEngine.UI", "InputField", EventSystems::UIBehaviour)

    public:
        InputField() {}
        Ref<System::String> get_text() { return m_Text; }
        void set_text(Ref<System::String> value) { m_Text = value; }

    protected:
        Ref<System::String> m_Text;
    };
}
