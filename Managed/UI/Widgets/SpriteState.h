#pragma once
// [SECTION] MorvaEngine.UI.SpriteState: the sprites a selectable's sprite swap shows when
// highlighted, pressed and disabled (a value type; the normal state shows the image's own
// sprite). Equal when all three are by engine-object equality. It holds references, so it
// never crosses to native code by value (Marshalling::SpriteStateToNative refuses).

#include "Managed/UI/UICommon.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    struct SpriteState
    {
        QUORAX_STRUCT(SpriteState, "MorvaEngine.UI", "SpriteState")

        Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
        void set_highlightedSprite(Ref<Sprite> value) { m_HighlightedSprite = value; }
        Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
        void set_pressedSprite(Ref<Sprite> value) { m_PressedSprite = value; }
        Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
        void set_disabledSprite(Ref<Sprite> value) { m_DisabledSprite = value; }

        bool Equals(const SpriteState& other) const;
        bool Equals(Ref<System::Object> other) const;  // false for anything but a sprite state
        int32_t GetHashCode() const { return 0; }     // equality reads destroyed sprites as none

        Ref<Sprite> m_HighlightedSprite;
        Ref<Sprite> m_PressedSprite;
        Ref<Sprite> m_DisabledSprite;
    };
}

namespace MorvaEngine::Marshalling
{
    // MarshalDirectiveException: the record holds references.
    [[noreturn]] void SpriteStateToNative(const UI::SpriteState& state);
}
