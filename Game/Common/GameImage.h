#pragma once
// [SECTION] GameImage: the game's own image graphic. It shows its active sprite (the override
// sprite while that is a live object, else the sprite) as one plain quad over the whole
// texture, atlas or not, and reports its layout sizes from that sprite. The pixels per unit
// read only the sprite (100 without one), over the canvas's reference pixels per unit (100
// without a canvas). Changing either sprite marks the whole graphic dirty.
//   image->set_sprite(icon);   // once per real change

#include "Game/GameImages.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/MaskableGraphic.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class GameImage : public MorvaEngine::UI::MaskableGraphic
    {
        QUORAX_CLASS(GameImage, "", "GameImage", MorvaEngine::UI::MaskableGraphic, MorvaEngine::ICanvasRaycastFilter,
                     MorvaEngine::ISerializationCallbackReceiver)

    public:
        GameImage() {}

        Ref<MorvaEngine::Sprite> get_sprite() { return sprite; }
        void set_sprite(Ref<MorvaEngine::Sprite> value);
        Ref<MorvaEngine::Sprite> get_overrideSprite() { return overrideSprite; }
        void set_overrideSprite(Ref<MorvaEngine::Sprite> value);
        Ref<MorvaEngine::Sprite> get_activeSprite();

        Ref<MorvaEngine::Texture> get_mainTexture() override;
        float get_pixelsPerUnit();

        // The layout element's values.
        float get_minWidth() { return 0.0f; }
        float get_preferredWidth();
        float get_flexibleWidth() { return -1.0f; }
        float get_minHeight() { return 0.0f; }
        float get_preferredHeight();
        float get_flexibleHeight() { return -1.0f; }
        int32_t get_layoutPriority() { return 0; }
        void CalculateLayoutInputHorizontal() {}
        void CalculateLayoutInputVertical() {}

        void OnBeforeSerialize() {}
        void OnAfterDeserialize() {}
        // Everywhere in the rectangle.
        bool IsRaycastLocationValid(MorvaEngine::Vector2 screenPoint, Ref<MorvaEngine::Camera> eventCamera);

    protected:
        void OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> vh) override;

    private:
        Ref<MorvaEngine::Sprite> sprite;
        Ref<MorvaEngine::Sprite> overrideSprite;
    };
}
