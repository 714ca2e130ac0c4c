#pragma once
// [SECTION] MorvaEngine.UI.Image: the maskable graphic that draws a sprite into its rect
// transform's rectangle, stretched whole (Simple, optionally keeping the sprite's aspect),
// nine-sliced by the sprite border (Sliced), tiled (Tiled) or partly revealed horizontally,
// vertically or by a 90, 180 or 360 degree sweep (Filled). It answers the layout queries
// from its sprite, picks the canvas material that takes a separate alpha texture when the
// sprite has one, and as a raycast filter lets hits through where the sprite's alpha is
// below alphaHitTestMinimumThreshold. The shown sprite is overrideSprite while one is set.
//   image->set_type(Image::Type::Filled);
//   image->set_fillMethod(Image::FillMethod::Radial360);  // fillOrigin back to 0
//   image->set_fillAmount(0.25f);                         // one quadrant
// Main thread only: the slice and fill scratch arrays are shared by every image.

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/MaskableGraphic.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Image : public MaskableGraphic
    {
        QUORAX_CLASS(Image, "MorvaEngine.UI", "Image", MaskableGraphic, ISerializationCallbackReceiver, ILayoutElement, ICanvasRaycastFilter)
        QUORAX_CCTOR(Image)

    public:
        enum class Type : int32_t
        {
            Simple = 0,
            Sliced = 1,
            Tiled = 2,
            Filled = 3,
        };
        friend QUORAX_ENUM(Type, "MorvaEngine.UI", "Type")
        enum class FillMethod : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
            Radial90 = 2,
            Radial180 = 3,
            Radial360 = 4,
        };
        friend QUORAX_ENUM(FillMethod, "MorvaEngine.UI", "FillMethod")

        Image();

        Ref<Sprite> get_sprite() { return m_Sprite; }
        void set_sprite(Ref<Sprite> value);
        // The sprite drawn: the override while one is set (a destroyed one counts as none).
        Ref<Sprite> get_overrideSprite();
        void set_overrideSprite(Ref<Sprite> value);
        Type get_type() { return m_Type; }
        void set_type(Type value);
        bool get_preserveAspect() { return m_PreserveAspect; }
        void set_preserveAspect(bool value);
        bool get_fillCenter() { return m_FillCenter; }
        void set_fillCenter(bool value);
        FillMethod get_fillMethod() { return m_FillMethod; }
        // A different method also puts fillOrigin back to 0.
        void set_fillMethod(FillMethod value);
        float get_fillAmount() { return m_FillAmount; }
        void set_fillAmount(float value);  // clamped to 0..1
        bool get_fillClockwise() { return m_FillClockwise; }
        void set_fillClockwise(bool value);
        int32_t get_fillOrigin() { return m_FillOrigin; }
        void set_fillOrigin(int32_t value);
        float get_alphaHitTestMinimumThreshold() { return m_AlphaHitTestMinimumThreshold; }
        void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
        float get_eventAlphaThreshold() { return 1.0f - m_AlphaHitTestMinimumThreshold; }
        void set_eventAlphaThreshold(float value) { m_AlphaHitTestMinimumThreshold = 1.0f - value; }

        // The sprite's pixels per unit over the canvas's reference pixels per unit (100 each
        // without a sprite or a canvas).
        float get_pixelsPerUnit();
        bool get_hasBorder();
        // The canvas material that samples a separate alpha texture, fetched once.
        static Ref<Material> get_defaultETC1GraphicMaterial();

        Ref<Texture> get_mainTexture() override;
        Ref<Material> get_material() override;
        void set_material(Ref<Material> value) override { Graphic::set_material(value); }
        // The sprite's own size in canvas units, the anchors collapsed onto their minimum.
        void SetNativeSize() override;

        void OnBeforeSerialize() {}
        // fillOrigin back into the method's range, fillAmount into 0..1.
        void OnAfterDeserialize();

        void CalculateLayoutInputHorizontal() {}
        void CalculateLayoutInputVertical() {}
        float get_minWidth() { return 0.0f; }
        float get_preferredWidth();
        float get_flexibleWidth() { return -1.0f; }
        float get_minHeight() { return 0.0f; }
        float get_preferredHeight();
        float get_flexibleHeight() { return -1.0f; }
        int32_t get_layoutPriority() { return 0; }

        // Whether the sprite's alpha under the point reaches the threshold; true when the
        // sprite's texture cannot be read (logged).
        bool IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera);

    protected:
        void UpdateMaterial() override;
        void OnPopulateMesh(Ref<VertexHelper> toFill) override;
        using Graphic::OnPopulateMesh;

    private:
        // Padded sprite rectangle in the graphic's space: left, bottom, right, top. The sprite
        // is the override sprite, read once by the caller.
        Vector4 GetDrawingDimensions(Ref<Sprite> sprite, bool shouldPreserveAspect);
        // Borders scaled with the rectangle, then shrunk so that they do not overlap.
        Vector4 GetAdjustedBorders(Vector4 border, Rect adjustedRect);
        void GenerateSimpleSprite(Ref<VertexHelper> vh, Ref<Sprite> sprite, bool preserveAspect);
        void GenerateSlicedSprite(Ref<VertexHelper> toFill);
        void GenerateTiledSprite(Ref<VertexHelper> toFill);
        void GenerateFilledSprite(Ref<VertexHelper> toFill, Ref<Sprite> sprite, bool preserveAspect);
        // The local point (from the rectangle's lower-left corner) in sprite pixels.
        Vector2 MapCoordinate(Vector2 local, Rect rect);

        Ref<Sprite> m_Sprite;
        Ref<Sprite> m_OverrideSprite;
        Type m_Type;
        bool m_PreserveAspect;
        bool m_FillCenter;
        FillMethod m_FillMethod;
        float m_FillAmount;
        bool m_FillClockwise;
        int32_t m_FillOrigin;
        float m_AlphaHitTestMinimumThreshold;

        static inline Ref<Material> s_ETC1DefaultUI;
        static inline Ref<Array<Vector2>> s_VertScratch;
        static inline Ref<Array<Vector2>> s_UVScratch;
        static inline Ref<Array<Vector3>> s_Xy;
        static inline Ref<Array<Vector3>> s_Uv;
    };
}
