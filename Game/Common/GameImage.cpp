/*
 * Supplies the graphic system with a texture and the layout system with sizes, both taken from one
 * active sprite. The setters mark the graphic dirty on a real change, after which the getters are
 * read again; nothing is cached here, so they follow the current sprites and canvas.
 */
#include "Game/Common/GameImage.h"

#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Sprite;
    using MorvaEngine::UI::SetPropertyUtility;

    namespace
    {
        constexpr float kDefaultPixelsPerUnit = 100.0f;
    }

    void GameImage::set_sprite(Ref<Sprite> value)
    {
        // SetClass stores the value and reports whether it differed, so setting the same sprite
        // again causes no rebuild.
        if (SetPropertyUtility::SetClass(sprite, value))
            SetAllDirty();
    }

    // Setting null ends the override and brings the base sprite back.
    void GameImage::set_overrideSprite(Ref<Sprite> value)
    {
        if (SetPropertyUtility::SetClass(overrideSprite, value))
            SetAllDirty();
    }

    // A liveness test rather than a null check, so a destroyed override also falls back to the
    // base sprite.
    Ref<Sprite> GameImage::get_activeSprite() { return Object::op_Implicit(overrideSprite) ? overrideSprite : sprite; }

    Ref<MorvaEngine::Texture> GameImage::get_mainTexture()
    {
        Ref<Sprite> active = get_activeSprite();
        if (!Object::op_Implicit(active))
            return MaskableGraphic::get_mainTexture();
        return active->get_texture();
    }

    // A sprite of 200 pixels per unit on a canvas with a reference of 100 gives 2, so a sprite 64
    // pixels wide prefers a width of 32. An override shown without a base sprite is measured with
    // the default of 100.
    float GameImage::get_pixelsPerUnit()
    {
        float spritePixelsPerUnit = kDefaultPixelsPerUnit;
        if (Object::op_Implicit(sprite))
            spritePixelsPerUnit = sprite->get_pixelsPerUnit();
        float referencePixelsPerUnit = kDefaultPixelsPerUnit;
        Ref<MorvaEngine::Canvas> c = get_canvas();
        if (Object::op_Implicit(c))
            referencePixelsPerUnit = c->get_referencePixelsPerUnit();
        return spritePixelsPerUnit / referencePixelsPerUnit;
    }

    float GameImage::get_preferredWidth()
    {
        Ref<Sprite> active = get_activeSprite();
        // Without a live sprite the image asks for no space, and get_rect is not called on a
        // missing object.
        if (!Object::op_Implicit(active))
            return 0.0f;
        return active->get_rect().get_width() / get_pixelsPerUnit();
    }

    float GameImage::get_preferredHeight()
    {
        Ref<Sprite> active = get_activeSprite();
        if (!Object::op_Implicit(active))
            return 0.0f;
        return active->get_rect().get_height() / get_pixelsPerUnit();
    }

    // No point is filtered out, so transparent pixels take hits too.
    bool GameImage::IsRaycastLocationValid(MorvaEngine::Vector2, Ref<MorvaEngine::Camera>) { return true; }

    // The default quad: its texture coordinates span the whole texture.
    void GameImage::OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> vh) { MaskableGraphic::OnPopulateMesh(vh); }
}

QUORAX_REGISTER(game::GameImage, game::kGameImage)
{
    QUORAX_FIELD(sprite, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // Private and without the serialize attribute, so an override lasts only at run time.
    QUORAX_FIELD(overrideSprite, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_sprite);
    QUORAX_METHOD(set_sprite);
    QUORAX_METHOD(get_overrideSprite);
    QUORAX_METHOD(set_overrideSprite);
    QUORAX_METHOD(get_activeSprite);
    QUORAX_METHOD(get_mainTexture);
    QUORAX_METHOD(get_pixelsPerUnit);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
    QUORAX_METHOD(IsRaycastLocationValid);
    QUORAX_METHOD(OnPopulateMesh, QUORAX_PROTECTED);
}
