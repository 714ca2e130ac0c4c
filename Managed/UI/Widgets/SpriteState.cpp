/*
 * Compares sprite states, in typed and boxed form, refuses to marshal them, and registers the
 * struct with its stored fields for the runtime.
 */
#include "Managed/UI/Widgets/SpriteState.h"

#include "Managed/Api/Core/Marshalling.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Sprite.h"

namespace MorvaEngine::UI
{
    bool SpriteState::Equals(const SpriteState& other) const
    {
        // The constant GetHashCode has to stay as long as this compares through CompareObjects: a
        // destroyed sprite and an unset one are equal here, so their hashes must match too.
        return Object::CompareObjects(m_HighlightedSprite, other.m_HighlightedSprite) && Object::CompareObjects(m_PressedSprite, other.m_PressedSprite) &&
               Object::CompareObjects(m_DisabledSprite, other.m_DisabledSprite);
    }

    bool SpriteState::Equals(Ref<System::Object> other) const
    {
        QuoraxObject* object = other.GetObject();
        // An empty reference has no object and a box of another class is refused, so Unbox below
        // is reached only with a boxed SpriteState.
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<SpriteState>())
            return false;
        return Equals(Unbox<SpriteState>(other));
    }
}

namespace MorvaEngine::Marshalling
{
    void SpriteStateToNative(const UI::SpriteState&) { ThrowCannotMarshalField("m_HighlightedSprite", "SpriteState", FieldKind::Reference); }
}

QUORAX_REGISTER(MorvaEngine::UI::SpriteState, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    // The older names let data saved under m_SelectedSprite or highlightedSprite still load into
    // this field; dropping one would leave such data unread.
    QUORAX_FIELD(m_HighlightedSprite, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_SelectedSprite"),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "highlightedSprite"));
    QUORAX_FIELD(m_PressedSprite, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "pressedSprite"));
    QUORAX_FIELD(m_DisabledSprite, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "disabledSprite"));
    QUORAX_METHOD(get_highlightedSprite);
    QUORAX_METHOD(set_highlightedSprite);
    QUORAX_METHOD(get_pressedSprite);
    QUORAX_METHOD(set_pressedSprite);
    QUORAX_METHOD(get_disabledSprite);
    QUORAX_METHOD(set_disabledSprite);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(GetHashCode);
}
