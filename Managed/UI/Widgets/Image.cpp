/*
 * Draws a sprite inside a UI rectangle, whole, sliced by its borders, tiled or partly filled, and
 * supplies its texture, material, preferred size and hit test. Setters store a value and mark the
 * graphic dirty; the mesh is built later by OnPopulateMesh, which picks one builder by image type.
 * The builders start from the pixel-adjusted rectangle, scale borders to it and write quads to the
 * vertex helper. The hit test goes the other way, from a screen point through the same border
 * rules to a texture pixel. Static scratch arrays are shared by all images, so the builders that
 * use them must run on the main thread.
 */
#include "Managed/UI/Widgets/Image.h"

#include <math.h>
#include <stdint.h>

#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/UITexts.h"
#include "Managed/UI/Utility/MainThreadCheck.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // A UI mesh holds fewer than 65000 vertices: 16250 quads at most.
        constexpr int64_t kVertexLimit = 65000;
        constexpr double kMaxCentreTiles = 16250.0;
        constexpr double kMaxStripTiles = 16246.0;  // the four corners make up the rest
        constexpr float kHalfPi = 1.5707964f;

        // Component i of a left, bottom, right, top vector.
        float& Side(Vector4& v, int32_t i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }
        // Returns a reference into the vector, so a write through it changes the caller's vector.
        // MapCoordinate depends on this to update one axis at a time.
        float& AxisRef(Vector2& v, int32_t i) { return i == 0 ? v.x : v.y; }
        Vector4 Divided(Vector4 v, float d) { return Vector4(v.x / d, v.y / d, v.z / d, v.w / d); }

        void AddQuad(Ref<VertexHelper> vh, Vector3 posMin, Vector3 posMax, Color32 color, Vector2 uvMin, Vector2 uvMax)
        {
            // Depth is dropped: the helper takes flat corners.
            vh->AddQuad(Vector2(posMin.x, posMin.y), Vector2(posMax.x, posMax.y), color, uvMin, uvMax);
        }

        // The filled image's quads (four at most), handed to the helper at once.
        struct QuadBatch
        {
            // Room for four quads of four points, the most a radial fill over the full circle
            // makes. Neither Add nor Keep checks the limit, so a fill with more parts needs larger
            // arrays.
            Vector3 positions[16];
            Vector2 uvs[16];
            int32_t quads = 0;

            // The quad of the four-point scratch arrays (their data: always four points long).
            void Add(const Vector3* xy, const Vector3* uv)
            {
                // Quad n owns the slots from 4n to 4n + 3 in both arrays.
                Vector3* p = positions + 4 * quads;
                Vector2* t = uvs + 4 * quads;
                for (int32_t i = 0; i < 4; ++i)
                {
                    p[i] = xy[i];
                    // The scratch texture coordinates have three components so that they can be
                    // cut like positions; the third is not used.
                    t[i] = Vector2(uv[i].x, uv[i].y);
                }
                ++quads;
            }

            // The next quad's slots: the radial parts are made and cut in place, and kept by
            // Keep when any of them shows.
            Vector3* NextPositions() { return positions + 4 * quads; }
            // Until Keep is called, this and NextPositions return the same slots again. A part
            // that RadialCut rejects is thus simply overwritten by the next one.
            Vector2* NextUvs() { return uvs + 4 * quads; }
            void Keep() { ++quads; }
        };

        // Mathf.Lerp's arithmetic (t clamped to 0..1) without its class check per call: the
        // fill's corner cuts run it a few dozen times a mesh.
        inline float Lerp(float a, float b, float t)
        {
            // A NaN fails both tests and passes through to the result.
            if (t < 0.0f)
                t = 0.0f;
            else if (t > 1.0f)
                t = 1.0f;
            return (b - a) * t + a;
        }

        // Mathf.Clamp01's arithmetic (NaN stays NaN), likewise.
        inline float Clamp01(float value)
        {
            if (value < 0.0f)
                return 0.0f;
            if (value > 1.0f)
                return 1.0f;
            return value;
        }

        // The tiled builder measures from the rectangle's lower left corner; the offset is the
        // rectangle's own position and brings the point into the graphic's local space.
        Vector3 At(float x, float y, Vector2 offset) { return Vector3(x + offset.x, y + offset.y, 0.0f); }

        // Moves the points of a quad so that it shows the part of a quarter turn from the corner.
        // Only x and y move: the points are positions or texture coordinates.
        // The corner is 0..3 (checked by the caller).
        template<class Point> [[gnu::always_inline]] inline void RadialCutCorner(Point* p, float cos, float sin, bool invert, int32_t corner)
        {
            // Walks round the quad from the pivot corner: i0 is the pivot, i2 lies opposite, i1
            // and i3 are its neighbours. The mask wraps the index, so corner 3 gives 3, 0, 1, 2.
            const int32_t i0 = corner, i1 = (corner + 1) & 3, i2 = (corner + 2) & 3, i3 = (corner + 3) & 3;
            // Quads run lower left, upper left, upper right, lower right. From an odd corner, i1
            // lies across and i3 lies up or down; from an even corner it is the reverse. The two
            // branches are the same cut with these neighbours exchanged.
            if ((corner & 1) == 1)
            {
                // The cut is a ray from the pivot in the direction (cos, sin), measured in
                // fractions of the quad. Dividing by the larger part stretches the ray until it
                // meets the far edge: at 60 degrees, 0.5 and 0.866 become 0.577 and 1, a point
                // 0.577 of the way along the edge opposite in y.
                if (sin > cos)
                {
                    cos /= sin;
                    sin = 1.0f;
                    if (invert)
                    {
                        // The inverted cut keeps the part beside the vertical edge. Both points on
                        // the far side move to the ray's end, and the last step then folds i1 onto
                        // i2, which leaves a triangle.
                        p[i1].x = Lerp(p[i0].x, p[i2].x, cos);
                        p[i2].x = p[i1].x;
                    }
                }
                else if (cos > sin)
                {
                    sin /= cos;
                    cos = 1.0f;
                    if (!invert)
                    {
                        // The plain cut keeps the part beside the horizontal edge. With a flat
                        // ray, i2 and i3 take the height where it ends, and the last step folds i3
                        // onto i2.
                        p[i2].y = Lerp(p[i0].y, p[i2].y, sin);
                        p[i3].y = p[i2].y;
                    }
                }
                else
                {
                    // At exactly 45 degrees the ray runs through the opposite corner, so both
                    // fractions are 1 and i2 stays where it is.
                    cos = 1.0f;
                    sin = 1.0f;
                }
                // Moves the one neighbour that the ray passes. It must follow the division above,
                // since it needs the fractions at the quad's edge and not the raw cosine and sine.
                if (!invert)
                    p[i3].x = Lerp(p[i0].x, p[i2].x, cos);
                else
                    p[i1].y = Lerp(p[i0].y, p[i2].y, sin);
            }
            else
            {
                // The even corners: the same four cases, with i1 now above or below the pivot and
                // i3 beside it.
                if (cos > sin)
                {
                    sin /= cos;
                    cos = 1.0f;
                    if (!invert)
                    {
                        p[i1].y = Lerp(p[i0].y, p[i2].y, sin);
                        p[i2].y = p[i1].y;
                    }
                }
                else if (sin > cos)
                {
                    cos /= sin;
                    sin = 1.0f;
                    if (invert)
                    {
                        p[i2].x = Lerp(p[i0].x, p[i2].x, cos);
                        p[i3].x = p[i2].x;
                    }
                }
                else
                {
                    cos = 1.0f;
                    sin = 1.0f;
                }
                if (invert)
                    p[i3].y = Lerp(p[i0].y, p[i2].y, sin);
                else
                    p[i1].x = Lerp(p[i0].x, p[i2].x, cos);
            }
        }

        // Cuts the quad (positions and texture coordinates alike) to the revealed fraction of
        // a quarter turn; false when nothing of it shows.
        template<class UvPoint> [[gnu::always_inline]] inline bool RadialCut(Vector3* xy, UvPoint* uv, float fill, bool invert, int32_t corner)
        {
            // Too thin a slice to draw; the caller leaves the quad out.
            if (fill < 0.001f)
                return false;
            // Going round the quad, the edge at which a turn begins alternates between horizontal
            // and vertical. Flipping the flag at odd corners keeps one direction of turn for all
            // four.
            if ((corner & 1) == 1)
                invert = !invert;
            // A full quad needs no cut. An inverted one with fill 1 goes on, but its angle becomes
            // 0 and the cut leaves its points in place.
            if (!invert && fill > 0.999f)
                return true;
            // The quad's four points are indexed from the corner: another corner (an origin out
            // of the method's range) is outside them, as an array index past its end.
            if ((uint32_t)corner > 3u)
                quorax::detail::ThrowIndexOutOfRange();
            // The angle is measured from the horizontal edge, while the inverted cut keeps what
            // lies beside the vertical one, so its fraction is counted from the other end. A fill
            // of 0.25 gives 22.5 degrees, or 67.5 when inverted; both show a quarter of the right
            // angle.
            float angle = Clamp01(fill);
            if (invert)
                angle = 1.0f - angle;
            angle *= kHalfPi;
            const float cos = cosf(angle), sin = sinf(angle);
            // Both calls get the same cosine and sine by value: the first call's divisions do not
            // reach the second, and the texture is cut exactly as the shape is, without
            // distortion.
            RadialCutCorner(xy, cos, sin, invert, corner);
            RadialCutCorner(uv, cos, sin, invert, corner);
            return true;
        }

        // The radial fills cut the drawn and the texture rectangle at the fractions 0, 1/2 and 1
        // of each axis: the lerps to those points, made once a mesh.
        struct HalfPoints
        {
            // Index 0 is the low edge, 1 the middle and 2 the high edge. A rectangle from 10 to 50
            // in x gives 10, 30 and 50.
            float x[3], y[3], u[3], v[3];

            HalfPoints(Vector4 r, Vector4 t)
            {
                const float f[3] = { 0.0f, 0.5f, 1.0f };
#pragma GCC unroll 3
                for (int32_t i = 0; i < 3; ++i)
                {
                    x[i] = Lerp(r.x, r.z, f[i]);
                    y[i] = Lerp(r.y, r.w, f[i]);
                    u[i] = Lerp(t.x, t.z, f[i]);
                    v[i] = Lerp(t.y, t.w, f[i]);
                }
            }
        };

        // The quad over the points (x0..x1, y0..y1: 0 for 0, 1 for 1/2, 2 for 1) of the drawn
        // and the texture rectangle, at z 0.
        void SetQuadPart(Vector3* xy, Vector2* uv, const HalfPoints& h, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
        {
            // The point order, lower left, upper left, upper right, lower right, is what
            // RadialCutCorner assumes when it counts from a corner. Positions and texture
            // coordinates have to keep the same order.
            xy[0] = Vector3(h.x[x0], h.y[y0], 0.0f);
            xy[1] = Vector3(h.x[x0], h.y[y1], 0.0f);
            xy[2] = Vector3(h.x[x1], h.y[y1], 0.0f);
            xy[3] = Vector3(h.x[x1], h.y[y0], 0.0f);
            uv[0] = Vector2(h.u[x0], h.v[y0]);
            uv[1] = Vector2(h.u[x0], h.v[y1]);
            uv[2] = Vector2(h.u[x1], h.v[y1]);
            uv[3] = Vector2(h.u[x1], h.v[y0]);
        }

        // Rounds up, so that a partial tile at the end is counted too: a length of 250 with tiles
        // of 100 gives 3. The builder clips the last one.
        int32_t TilesFor(float length, float tile) { return FloatToInt<int32_t>(ceilf(length / tile)); }
    }

    // Creates the shared scratch arrays once, four entries each, matching the four grid lines of a
    // sliced sprite and the four points of a quad. The split-alpha material is left null and
    // fetched on first use.
    void Image::StaticConstructor()
    {
        s_ETC1DefaultUI = nullptr;
        s_VertScratch = Array<Vector2>::New(4);
        s_UVScratch = Array<Vector2>::New(4);
        s_Xy = Array<Vector3>::New(4);
        s_Uv = Array<Vector3>::New(4);
    }

    Image::Image()
        : m_Type(Type::Simple), m_PreserveAspect(false), m_FillCenter(true), m_FillMethod(FillMethod::Radial360), m_FillAmount(1.0f),
          m_FillClockwise(true), m_FillOrigin(0), m_AlphaHitTestMinimumThreshold(0.0f)
    {
        // The static scratch arrays must exist before this image can build a mesh.
        TypeInit<Image>();
        set_useLegacyMeshGeneration(false);
    }

    // [SECTION] Properties

    void Image::set_sprite(Ref<Sprite> value)
    {
        // A new sprite can change the texture, the material and the preferred size as well as the
        // mesh, so everything is marked dirty. The setters further down that only shape the mesh
        // mark just the vertices. Nothing is marked when the value stays the same.
        if (SetPropertyUtility::SetClass(m_Sprite, value))
            SetAllDirty();
    }

    // The override wins while it is a live object; one that is null or destroyed falls back to the
    // image's own sprite. Drawing, layout and hit test all read the sprite through here, so they
    // agree on which one is shown.
    Ref<Sprite> Image::get_overrideSprite() { return Object::op_Implicit(m_OverrideSprite) ? m_OverrideSprite : m_Sprite; }

    void Image::set_overrideSprite(Ref<Sprite> value)
    {
        if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
            SetAllDirty();
    }

    void Image::set_type(Type value)
    {
        if (SetPropertyUtility::SetStruct(m_Type, value))
            SetVerticesDirty();
    }

    void Image::set_preserveAspect(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
            SetVerticesDirty();
    }

    void Image::set_fillCenter(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_FillCenter, value))
            SetVerticesDirty();
    }

    // The origin is a number whose meaning depends on the method, so a change of method resets it
    // to 0. Code that sets both must set the method first, or its origin is lost.
    void Image::set_fillMethod(FillMethod value)
    {
        if (SetPropertyUtility::SetStruct(m_FillMethod, value))
        {
            SetVerticesDirty();
            m_FillOrigin = 0;
        }
    }

    void Image::set_fillAmount(float value)
    {
        // Clamped before the comparison: setting 1.5 on an image already at 1 counts as no change
        // and rebuilds nothing.
        if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
            SetVerticesDirty();
    }

    void Image::set_fillClockwise(bool value)
    {
        if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
            SetVerticesDirty();
    }

    // The number must suit the fill method: 0 or 1 for the straight fills, where 1 means the right
    // or top edge, and 0 to 3 for the radial ones.
    void Image::set_fillOrigin(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
            SetVerticesDirty();
    }

    // Sprite pixels per canvas unit, used to turn pixel sizes into layout sizes. A sprite of 200
    // pixels per unit on a canvas with reference 100 gives 2, so 64 pixels span 32 units. A
    // missing sprite or canvas counts as 100.
    float Image::get_pixelsPerUnit()
    {
        float spritePixelsPerUnit = 100.0f;
        Ref<Sprite> sprite = get_overrideSprite();
        if (Object::op_Implicit(sprite))
            spritePixelsPerUnit = sprite->get_pixelsPerUnit();
        float referencePixelsPerUnit = 100.0f;
        if (Object::op_Implicit(get_canvas()))
            referencePixelsPerUnit = get_canvas()->get_referencePixelsPerUnit();
        return spritePixelsPerUnit / referencePixelsPerUnit;
    }

    bool Image::get_hasBorder()
    {
        Ref<Sprite> sprite = get_overrideSprite();
        // One side that is not zero is enough, as the squares of all four are summed.
        return Object::op_Implicit(sprite) && sprite->get_border().get_sqrMagnitude() > 0.0f;
    }

    Ref<Material> Image::get_defaultETC1GraphicMaterial()
    {
        TypeInit<Image>();
        // The material is shared by all images and fetched at first need. The engine's comparison
        // also counts a destroyed one as null, so it is fetched anew after it has been unloaded.
        if (Object::op_Equality(s_ETC1DefaultUI, nullptr))
            s_ETC1DefaultUI = Canvas::GetETC1SupportedCanvasMaterial();
        return s_ETC1DefaultUI;
    }

    Ref<Texture> Image::get_mainTexture()
    {
        Ref<Sprite> sprite = get_overrideSprite();
        // Without a sprite, a texture carried by the material is used before the base class's
        // default.
        if (Object::op_Equality(sprite, nullptr))
        {
            if (Object::op_Inequality(get_material(), nullptr) && Object::op_Inequality(get_material()->get_texture(), nullptr))
                return get_material()->get_texture();
            return Graphic::get_mainTexture();
        }
        return sprite->get_texture();
    }

    Ref<Material> Image::get_material()
    {
        // An assigned material always wins. Otherwise a sprite whose alpha lies in a separate
        // texture needs the material that reads both textures, and others take the default.
        if (Object::op_Inequality(m_Material, nullptr))
            return m_Material;
        Ref<Sprite> sprite = get_overrideSprite();
        if (Object::op_Implicit(sprite) && Object::op_Inequality(sprite->get_associatedAlphaSplitTexture(), nullptr))
            return get_defaultETC1GraphicMaterial();
        return get_defaultMaterial();
    }

    void Image::UpdateMaterial()
    {
        Graphic::UpdateMaterial();
        Ref<Sprite> sprite = get_overrideSprite();
        if (Object::op_Equality(sprite, nullptr))
        {
            // With no sprite there is no separate alpha, so one set for an earlier sprite is taken
            // off the renderer.
            get_canvasRenderer()->SetAlphaTexture(nullptr);
            return;
        }
        Ref<Texture2D> alphaTexture = sprite->get_associatedAlphaSplitTexture();
        if (Object::op_Inequality(alphaTexture, nullptr))
            get_canvasRenderer()->SetAlphaTexture(alphaTexture);
    }

    // Sizes the rectangle so that the sprite appears at its own pixel size, divided by the pixels
    // per unit. Without a sprite the rectangle is left alone.
    void Image::SetNativeSize()
    {
        Ref<Sprite> sprite = get_overrideSprite();
        if (Object::op_Equality(sprite, nullptr))
            return;
        const float w = sprite->get_rect().get_width() / get_pixelsPerUnit();
        const float h = sprite->get_rect().get_height() / get_pixelsPerUnit();
        // The size delta is relative to the distance between the anchors. Joining them at one
        // point first makes the delta equal to the real size; with stretched anchors the result
        // would depend on the parent.
        get_rectTransform()->set_anchorMax(get_rectTransform()->get_anchorMin());
        get_rectTransform()->set_sizeDelta(Vector2(w, h));
        SetAllDirty();
    }

    void Image::OnAfterDeserialize()
    {
        // Loaded data bypasses the setters, so an origin that does not fit the method goes back to
        // 0. A vertical fill with origin 3 becomes 0, while a radial fill keeps 3.
        if (m_FillOrigin < 0)
            m_FillOrigin = 0;
        else if ((m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) && m_FillOrigin > 1)
            m_FillOrigin = 0;
        else if (m_FillOrigin > 3)
            m_FillOrigin = 0;
        m_FillAmount = Mathf::Clamp(m_FillAmount, 0.0f, 1.0f);
    }

    // [SECTION] Layout

    float Image::get_preferredWidth()
    {
        Ref<Sprite> sprite = get_overrideSprite();
        if (Object::op_Equality(sprite, nullptr))
            return 0.0f;
        // Sliced and tiled images can stretch or repeat their middle, so they ask only for the
        // sprite's minimum size. The other types ask for the whole sprite: 64 pixels at 2 pixels
        // per unit give 32.
        if (m_Type == Type::Sliced || m_Type == Type::Tiled)
            return Sprites::DataUtility::GetMinSize(sprite).x / get_pixelsPerUnit();
        return sprite->get_rect().get_size().x / get_pixelsPerUnit();
    }

    float Image::get_preferredHeight()
    {
        Ref<Sprite> sprite = get_overrideSprite();
        if (Object::op_Equality(sprite, nullptr))
            return 0.0f;
        // The same choice as for the width, so both axes follow one rule.
        if (m_Type == Type::Sliced || m_Type == Type::Tiled)
            return Sprites::DataUtility::GetMinSize(sprite).y / get_pixelsPerUnit();
        return sprite->get_rect().get_size().y / get_pixelsPerUnit();
    }

    // [SECTION] Meshes

    void Image::OnPopulateMesh(Ref<VertexHelper> toFill)
    {
        Ref<Sprite> sprite = get_overrideSprite();
        // An image without a sprite is still drawn, as the base class's plain graphic. The
        // builders below can thus count on a sprite when called from here.
        if (Object::op_Equality(sprite, nullptr))
        {
            Graphic::OnPopulateMesh(toFill);
            return;
        }
        switch (m_Type)
        {
        // Only the simple and filled types honour the aspect setting. The sliced and tiled
        // builders fill the whole rectangle and fetch the sprite themselves.
        case Type::Simple: GenerateSimpleSprite(toFill, sprite, m_PreserveAspect); break;
        case Type::Sliced: GenerateSlicedSprite(toFill); break;
        case Type::Tiled: GenerateTiledSprite(toFill); break;
        case Type::Filled: GenerateFilledSprite(toFill, sprite, m_PreserveAspect); break;
        }
    }

    // Inlined into the mesh builders: the rectangle stays in registers instead of going back
    // through a returned vector.
    [[gnu::always_inline]] inline Vector4 Image::GetDrawingDimensions(Ref<Sprite> sprite, bool shouldPreserveAspect)
    {
        const bool hasSprite = Object::op_Implicit(sprite);
        // The transparent margins trimmed from the sprite, as left, bottom, right, top. They are
        // left out of the quad so that the visible part sits where it would in the untrimmed
        // sprite.
        const Vector4 padding = hasSprite ? Sprites::DataUtility::GetPadding(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        const Vector2 size = hasSprite ? sprite->get_rect().get_size() : Vector2(0.0f, 0.0f);
        Rect r = GetPixelAdjustedRect();
        const float w = nearbyintf(size.x), h = nearbyintf(size.y);
        // Turns the margins into fractions of the sprite: a width of 100 with 10 trimmed on the
        // left and 20 on the right gives 0.1 to 0.8.
        const Vector4 v(padding.x / w, padding.y / h, (w - padding.z) / w, (h - padding.w) / h);
        // An empty sprite size is skipped, since the ratio would be 0 divided by 0.
        if (shouldPreserveAspect && size.get_sqrMagnitude() > 0.0f)
        {
            const float spriteRatio = size.x / size.y;
            const float rectRatio = r.get_width() / r.get_height();
            // A sprite wider in shape than the rectangle keeps the full width and loses height. A
            // 200 by 100 sprite in a 100 by 100 rectangle has ratio 2 against 1, so the height
            // becomes 50.
            if (spriteRatio > rectRatio)
            {
                const float oldHeight = r.get_height();
                r.set_height(r.get_width() * (1.0f / spriteRatio));
                // The freed space is shared out by the pivot, which keeps the pivot point in
                // place. With 50 units freed and a pivot of 0.5, the lower edge moves up by 25.
                r.set_y(r.get_y() + (oldHeight - r.get_height()) * get_rectTransform()->get_pivot().y);
            }
            else
            {
                const float oldWidth = r.get_width();
                r.set_width(r.get_height() * spriteRatio);
                // The same for a sprite that is narrower in shape: the width shrinks and the spare
                // width is split by the horizontal pivot.
                r.set_x(r.get_x() + (oldWidth - r.get_width()) * get_rectTransform()->get_pivot().x);
            }
        }
        // Applies the fractions last, to the rectangle after its aspect correction. With x at 10
        // and a width of 200, the fractions 0.1 and 0.8 give 30 and 170.
        return Vector4(r.get_x() + r.get_width() * v.x, r.get_y() + r.get_height() * v.y, r.get_x() + r.get_width() * v.z,
                       r.get_y() + r.get_height() * v.w);
    }

    // Fits borders, already in canvas units, to the rectangle that is really drawn. Works on its
    // own copy and returns it; mesh and hit test both call it, so a click meets the same borders
    // that are shown.
    Vector4 Image::GetAdjustedBorders(Vector4 border, Rect adjustedRect)
    {
        Vector2 originalSize = get_rectTransform()->get_rect().get_size();
        Vector2 adjustedSize = adjustedRect.get_size();
        for (int32_t axis = 0; axis <= 1; ++axis)
        {
            // References into the local copy: axis 0 pairs left with right, axis 1 pairs bottom
            // with top.
            float& low = Side(border, axis);
            float& high = Side(border, axis + 2);
            const float size = AxisRef(adjustedSize, axis);
            // Pixel adjustment may have changed the rectangle's size a little; the borders follow
            // in proportion. A size of zero is skipped to avoid dividing by it.
            if (AxisRef(originalSize, axis) != 0.0f)
            {
                const float ratio = size / AxisRef(originalSize, axis);
                low *= ratio;
                high *= ratio;
            }
            const float combined = low + high;
            // When the rectangle is too small for both borders, they shrink together and meet
            // without overlapping. Borders of 30 and 30 in a width of 40 are scaled by two thirds
            // to 20 and 20. The zero test guards the division when the size is negative.
            if (size < combined && combined != 0.0f)
            {
                const float ratio = size / combined;
                low *= ratio;
                high *= ratio;
            }
        }
        return border;
    }

    // One quad stretched over the drawing rectangle, with the sprite's outer texture coordinates.
    // It replaces the helper's content, so callers need not clear it first.
    void Image::GenerateSimpleSprite(Ref<VertexHelper> vh, Ref<Sprite> sprite, bool preserveAspect)
    {
        const Vector4 v = GetDrawingDimensions(sprite, preserveAspect);
        const Vector4 uv = Object::op_Inequality(sprite, nullptr) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        const Color32 color32 = Color32::op_Implicit(get_color());
        vh->ClearAndAddQuad(Vector2(v.x, v.y), Vector2(v.z, v.w), color32, Vector2(uv.x, uv.y), Vector2(uv.z, uv.w));
    }

    void Image::GenerateSlicedSprite(Ref<VertexHelper> toFill)
    {
        // Without borders there is nothing to slice; the sprite is stretched as one quad, and the
        // aspect setting stays ignored as for other sliced images.
        if (!get_hasBorder())
        {
            GenerateSimpleSprite(toFill, get_overrideSprite(), false);
            return;
        }
        Ref<Sprite> sprite = get_overrideSprite();
        const Vector4 outer = Sprites::DataUtility::GetOuterUV(sprite);
        const Vector4 inner = Sprites::DataUtility::GetInnerUV(sprite);
        const Vector4 padding = Divided(Sprites::DataUtility::GetPadding(sprite), get_pixelsPerUnit());
        const Rect rect = GetPixelAdjustedRect();
        const Vector4 border = GetAdjustedBorders(Divided(sprite->get_border(), get_pixelsPerUnit()), rect);

        // From here on the static scratch arrays are written. Another image's mesh built at the
        // same time would overwrite them.
        MainThreadCheck::Assert("Image");
        Array<Vector2>& vs = *s_VertScratch;
        Array<Vector2>& uvs = *s_UVScratch;
        // Four grid lines per axis: the outer edges at 0 and 3, inset by the padding, and the
        // border lines at 1 and 2. A width of 100 with borders 10 and 20 and no padding gives 0,
        // 10, 80 and 100.
        vs.at(0) = Vector2(padding.x, padding.y);
        vs.at(3) = Vector2(rect.get_width() - padding.z, rect.get_height() - padding.w);
        vs.at(1) = Vector2(border.x, border.y);
        vs.at(2) = Vector2(rect.get_width() - border.z, rect.get_height() - border.w);
        // The lines were measured from the rectangle's corner. This shift must come after all four
        // are set and must run once only.
        for (int32_t i = 0; i < 4; ++i)
            vs.at(i) = Vector2(vs.at(i).x + rect.get_x(), vs.at(i).y + rect.get_y());
        // The same index means the same line in the texture, so every cell takes the matching
        // piece of the sprite: corners keep their part and only the middle strips stretch.
        uvs.at(0) = Vector2(outer.x, outer.y);
        uvs.at(1) = Vector2(inner.x, inner.y);
        uvs.at(2) = Vector2(inner.z, inner.w);
        uvs.at(3) = Vector2(outer.z, outer.w);

        const Color32 color32 = Color32::op_Implicit(get_color());
        toFill->Clear();
        for (int32_t x = 0; x < 3; ++x)
        {
            for (int32_t y = 0; y < 3; ++y)
            {
                // Cell 1, 1 is the centre; leaving it out gives a frame of eight quads instead of
                // nine.
                if (!m_FillCenter && x == 1 && y == 1)
                    continue;
                AddQuad(toFill, Vector3(vs.at(x).x, vs.at(y).y, 0.0f), Vector3(vs.at(x + 1).x, vs.at(y + 1).y, 0.0f), color32,
                        Vector2(uvs.at(x).x, uvs.at(y).y), Vector2(uvs.at(x + 1).x, uvs.at(y + 1).y));
            }
        }
    }

    void Image::GenerateTiledSprite(Ref<VertexHelper> toFill)
    {
        Ref<Sprite> sprite = get_overrideSprite();
        const bool hasSprite = Object::op_Inequality(sprite, nullptr);
        const Vector4 zero(0.0f, 0.0f, 0.0f, 0.0f);
        const Vector4 outer = hasSprite ? Sprites::DataUtility::GetOuterUV(sprite) : zero;
        const Vector4 inner = hasSprite ? Sprites::DataUtility::GetInnerUV(sprite) : zero;
        const Vector4 border = hasSprite ? sprite->get_border() : zero;
        const Vector2 spriteSize = hasSprite ? sprite->get_rect().get_size() : Vector2(100.0f, 100.0f);

        const Rect rect = GetPixelAdjustedRect();
        const float ppu = get_pixelsPerUnit();
        // A tile is the sprite's middle without its borders, in canvas units: 100 pixels with
        // borders of 10 and 10 at 2 pixels per unit gives 40. The sprite's own borders are used,
        // not the adjusted ones, so a small rectangle does not change the tile size.
        float tileWidth = (spriteSize.x - border.x - border.z) / ppu;
        float tileHeight = (spriteSize.y - border.y - border.w) / ppu;
        const Vector4 adjusted = GetAdjustedBorders(Divided(border, ppu), rect);

        const Vector2 uvMin(inner.x, inner.y), uvMax(inner.z, inner.w);
        // The inner area between the borders, measured from the rectangle's corner. The offset is
        // added only when a quad is written.
        const float xMin = adjusted.x, xMax = rect.get_width() - adjusted.z;
        const float yMin = adjusted.y, yMax = rect.get_height() - adjusted.w;
        const Vector2 offset = rect.get_position();
        const Color32 color32 = Color32::op_Implicit(get_color());
        toFill->Clear();
        // A sprite made up of borders alone has no middle to repeat. One tile then spans the whole
        // inner width, which also keeps the divisions below away from zero.
        if (tileWidth <= 0.0f)
            tileWidth = xMax - xMin;
        if (tileHeight <= 0.0f)
            tileHeight = yMax - yMin;

        const bool hasBorder = get_hasBorder();
        // Real tiles are needed when there are borders, when the sprite is packed with others,
        // whose pixels would show past its edge, or when the texture does not repeat.
        if (!hasSprite || !(hasBorder || sprite->get_packed() || sprite->get_texture()->get_wrapMode() != TextureWrapMode::Repeat))
        {
            // The texture repeats by itself: one quad whose texture coordinates run past the tile.
            if (m_FillCenter)
            {
                // The number of repeats on each axis: an inner width of 250 with tiles of 100
                // gives 2.5, so the texture runs two and a half times across the quad.
                const Vector2 uvScale((xMax - xMin) / tileWidth, (yMax - yMin) / tileHeight);
                AddQuad(toFill, At(xMin, yMin, offset), At(xMax, yMax, offset), color32, Vector2::Scale(uvMin, uvScale),
                        Vector2::Scale(uvMax, uvScale));
            }
            return;
        }

        // Both counts stay zero when there is neither a centre nor a border; the loops below then
        // add nothing.
        int32_t nTilesW = 0, nTilesH = 0;
        if (m_FillCenter)
        {
            nTilesW = TilesFor(xMax - xMin, tileWidth);
            nTilesH = TilesFor(yMax - yMin, tileHeight);
            // With borders, a further row and column on each side hold the strips and corners. The
            // product is taken in 64 bits, since two large counts could overflow 32.
            const int64_t tiles = hasBorder ? ((int64_t)nTilesW + 2) * ((int64_t)nTilesH + 2) : (int64_t)nTilesW * nTilesH;
            // Four vertices per tile: 200 by 100 tiles without borders would need 80000, so the
            // error is logged and the counts are lowered.
            if (tiles * 4 > kVertexLimit)
            {
                Debug::LogError(System::String::Concat(UITexts::TileLimitStart(), get_name(), UITexts::TileLimitEnd()), Ref<Object>(this));
                const double ratio = hasBorder ? ((double)nTilesW + 2.0) / ((double)nTilesH + 2.0) : (double)nTilesW / (double)nTilesH;
                double targetW = sqrt(kMaxCentreTiles / ratio);
                double targetH = ratio * targetW;
                if (hasBorder)
                {
                    targetW -= 2.0;
                    targetH -= 2.0;
                }
                nTilesW = FloatToInt<int32_t>(floor(targetW));
                nTilesH = FloatToInt<int32_t>(floor(targetH));
                tileWidth = (xMax - xMin) / (float)nTilesW;
                tileHeight = (yMax - yMin) / (float)nTilesH;
            }
        }
        else if (hasBorder)
        {
            nTilesW = TilesFor(xMax - xMin, tileWidth);
            nTilesH = TilesFor(yMax - yMin, tileHeight);
            // Without the centre only the frame counts. Each row has a left and a right quad and
            // each column a bottom and a top one, eight vertices apiece, and the corners take 16.
            // 5000 columns and 3200 rows would need 65616, which is over the limit.
            if (8 * ((int64_t)nTilesW + nTilesH) + 16 > kVertexLimit)
            {
                Debug::LogError(System::String::Concat(UITexts::TileLimitStart(), get_name(), UITexts::TileLimitEnd()), Ref<Object>(this));
                const double ratio = (double)nTilesW / (double)nTilesH;
                const double targetW = kMaxStripTiles / ((ratio + 1.0) * 2.0);
                const double targetH = ratio * targetW;
                nTilesW = FloatToInt<int32_t>(floor(targetW));
                nTilesH = FloatToInt<int32_t>(floor(targetH));
                tileWidth = (xMax - xMin) / (float)nTilesW;
                tileHeight = (yMax - yMin) / (float)nTilesH;
            }
        }

        if (m_FillCenter)
        {
            // The upper texture corner of the current tile. It stays at the full tile until one
            // crosses the inner area's edge.
            Vector2 clipped = uvMax;
            for (int32_t j = 0; j < nTilesH; ++j)
            {
                const float y1 = yMin + (float)j * tileHeight;
                float y2 = yMin + (float)(j + 1) * tileHeight;
                // The last row may stick out and is cut in shape and texture alike. With tiles of
                // 100 in a height of 250, the third row runs from 200 to 300, so it is drawn to
                // 250 with half of the tile's texture. The texture is worked out first, because it
                // needs the uncut y2.
                if (y2 > yMax)
                {
                    clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                    y2 = yMax;
                }
                // The previous row's last tile may have cut this. Without the reset, the next row
                // would draw its whole tiles with a partial texture.
                clipped.x = uvMax.x;
                for (int32_t i = 0; i < nTilesW; ++i)
                {
                    const float x1 = xMin + (float)i * tileWidth;
                    float x2 = xMin + (float)(i + 1) * tileWidth;
                    if (x2 > xMax)
                    {
                        clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                        x2 = xMax;
                    }
                    AddQuad(toFill, At(x1, y1, offset), At(x2, y2, offset), color32, uvMin, clipped);
                }
            }
        }
        // The centre is complete here; what follows is only the frame.
        if (!hasBorder)
            return;

        // The left and right strips repeat upwards with the centre's rows. Across, each takes the
        // texture between the outer and the inner edge; along, it is clipped as the centre tiles
        // are, so the seams line up.
        Vector2 clipped = uvMax;
        for (int32_t j = 0; j < nTilesH; ++j)
        {
            const float y1 = yMin + (float)j * tileHeight;
            float y2 = yMin + (float)(j + 1) * tileHeight;
            if (y2 > yMax)
            {
                clipped.y = uvMin.y + (uvMax.y - uvMin.y) * (yMax - y1) / (y2 - y1);
                y2 = yMax;
            }
            AddQuad(toFill, At(0.0f, y1, offset), At(xMin, y2, offset), color32, Vector2(outer.x, uvMin.y), Vector2(uvMin.x, clipped.y));
            AddQuad(toFill, At(xMax, y1, offset), At(rect.get_width(), y2, offset), color32, Vector2(uvMax.x, uvMin.y),
                    Vector2(outer.z, clipped.y));
        }
        clipped = uvMax;
        // The bottom and top strips do the same with the centre's columns, now clipped in x.
        for (int32_t i = 0; i < nTilesW; ++i)
        {
            const float x1 = xMin + (float)i * tileWidth;
            float x2 = xMin + (float)(i + 1) * tileWidth;
            if (x2 > xMax)
            {
                clipped.x = uvMin.x + (uvMax.x - uvMin.x) * (xMax - x1) / (x2 - x1);
                x2 = xMax;
            }
            AddQuad(toFill, At(x1, 0.0f, offset), At(x2, yMin, offset), color32, Vector2(uvMin.x, outer.y), Vector2(clipped.x, uvMin.y));
            AddQuad(toFill, At(x1, yMax, offset), At(x2, rect.get_height(), offset), color32, Vector2(uvMin.x, uvMax.y),
                    Vector2(clipped.x, outer.w));
        }
        // Each corner is drawn once and does not repeat: it spans the adjusted borders and shows
        // the texture between the outer and inner coordinates.
        AddQuad(toFill, At(0.0f, 0.0f, offset), At(xMin, yMin, offset), color32, Vector2(outer.x, outer.y), Vector2(uvMin.x, uvMin.y));
        AddQuad(toFill, At(xMax, 0.0f, offset), At(rect.get_width(), yMin, offset), color32, Vector2(uvMax.x, outer.y),
                Vector2(outer.z, uvMin.y));
        AddQuad(toFill, At(0.0f, yMax, offset), At(xMin, rect.get_height(), offset), color32, Vector2(outer.x, uvMax.y),
                Vector2(uvMin.x, outer.w));
        AddQuad(toFill, At(xMax, yMax, offset), At(rect.get_width(), rect.get_height(), offset), color32, Vector2(uvMax.x, uvMax.y),
                Vector2(outer.z, outer.w));
    }

    void Image::GenerateFilledSprite(Ref<VertexHelper> toFill, Ref<Sprite> sprite, bool preserveAspect)
    {
        // Too little to show. The helper is still cleared, or the mesh of an earlier, larger fill
        // could remain.
        if (m_FillAmount < 0.001f)
        {
            toFill->Clear();
            return;
        }
        Vector4 v = GetDrawingDimensions(sprite, preserveAspect);
        const Vector4 outer = Object::op_Inequality(sprite, nullptr) ? Sprites::DataUtility::GetOuterUV(sprite) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        float tx0 = outer.x, ty0 = outer.y, tx1 = outer.z, ty1 = outer.w;

        if (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical)
        {
            if (m_FillMethod == FillMethod::Horizontal)
            {
                // A straight fill shortens the rectangle and the texture range by the same
                // fraction, so the sprite is uncovered and not squeezed.
                const float fill = (tx1 - tx0) * m_FillAmount;
                if (m_FillOrigin == 1)
                {
                    // Origin 1 keeps the right edge fixed: from 0 to 200 with an amount of 0.25,
                    // the left edge moves to 150. Any other origin keeps the left edge.
                    v.x = v.z - (v.z - v.x) * m_FillAmount;
                    tx0 = tx1 - fill;
                }
                else
                {
                    v.z = v.x + (v.z - v.x) * m_FillAmount;
                    tx1 = tx0 + fill;
                }
            }
            else
            {
                const float fill = (ty1 - ty0) * m_FillAmount;
                if (m_FillOrigin == 1)
                {
                    // For the vertical fill, origin 1 keeps the top edge and moves the bottom one
                    // up.
                    v.y = v.w - (v.w - v.y) * m_FillAmount;
                    ty0 = ty1 - fill;
                }
                else
                {
                    v.w = v.y + (v.w - v.y) * m_FillAmount;
                    ty1 = ty0 + fill;
                }
            }
        }

        const Color32 color32 = Color32::op_Implicit(get_color());
        QuadBatch batch;
        // The cases that need a single quad. A complete fill of any method comes here too, so the
        // branches for half and full turns only see amounts below 1.
        if (m_FillAmount >= 1.0f || m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical ||
            m_FillMethod == FillMethod::Radial90)
        {
            MainThreadCheck::Assert("Image");
            // The scratch arrays are made four points long and never replaced.
            Vector3* xy = s_Xy->data();
            Vector3* uv = s_Uv->data();
            // The same point order as SetQuadPart uses, which the cut relies on.
            xy[0] = Vector3(v.x, v.y, 0.0f);
            xy[1] = Vector3(v.x, v.w, 0.0f);
            xy[2] = Vector3(v.z, v.w, 0.0f);
            xy[3] = Vector3(v.z, v.y, 0.0f);
            uv[0] = Vector3(tx0, ty0, 0.0f);
            uv[1] = Vector3(tx0, ty1, 0.0f);
            uv[2] = Vector3(tx1, ty1, 0.0f);
            uv[3] = Vector3(tx1, ty0, 0.0f);
            // Full and straight fills skip the cut, as their rectangle is already right. For the
            // quarter turn, the origin itself names the corner that the sweep turns about.
            if (m_FillAmount >= 1.0f || m_FillMethod != FillMethod::Radial90 || RadialCut(xy, uv, m_FillAmount, m_FillClockwise, m_FillOrigin))
                batch.Add(xy, uv);
        }
        else if (m_FillMethod == FillMethod::Radial180)
        {
            // The fields read once: the cuts' stores through the slots would reload them.
            const float amount = m_FillAmount;
            const bool clockwise = m_FillClockwise;
            const int32_t origin = m_FillOrigin;
            const HalfPoints points(v, Vector4(tx0, ty0, tx1, ty1));
#pragma GCC unroll 2
            for (int32_t side = 0; side < 2; ++side)
            {
                // Each pass draws one half of the rectangle. For origins 2 and 3 the halves swap,
                // so that side 0 is the first one swept clockwise whichever edge the turn starts
                // from.
                const int32_t even = origin > 1 ? 1 : 0;
                int32_t x0, x1, y0, y1;
                // Origins 0 and 2 turn about the middle of the bottom or top edge, so the
                // rectangle is split into left and right halves. The other two turn about a side
                // edge and split it into lower and upper halves.
                if (origin == 0 || origin == 2)
                {
                    y0 = 0;
                    y1 = 2;
                    x0 = side == even ? 0 : 1;
                    x1 = side == even ? 1 : 2;
                }
                else
                {
                    x0 = 0;
                    x1 = 2;
                    y0 = side == even ? 1 : 0;
                    y1 = side == even ? 2 : 1;
                }
                Vector3* xy = batch.NextPositions();
                Vector2* uv = batch.NextUvs();
                SetQuadPart(xy, uv, points, x0, x1, y0, y1);
                // Counts the amount in halves and takes off those swept before this one. Clockwise
                // at 0.75, side 0 gets 1.5, clamped to a full half, and side 1 gets 0.5.
                // Counterclockwise, the order of the sides is reversed.
                const float value = clockwise ? amount * 2.0f - (float)side : amount * 2.0f - (float)(1 - side);
                // The formula picks the corner of this half that lies at the middle of the
                // origin's edge. For origin 0 the left half turns about its lower right corner, 3,
                // and the right half about its lower left, 0: the same point.
                if (RadialCut(xy, uv, Clamp01(value), clockwise, (side + origin + 3) % 4))
                    batch.Keep();
            }
        }
        else if (m_FillMethod == FillMethod::Radial360)
        {
            const float amount = m_FillAmount;
            const bool clockwise = m_FillClockwise;
            const int32_t origin = m_FillOrigin;
            const HalfPoints points(v, Vector4(tx0, ty0, tx1, ty1));
            // Unrolled: each corner's points are then fixed lanes of the half points.
#pragma GCC unroll 4
            for (int32_t corner = 0; corner < 4; ++corner)
            {
                // The quadrants are numbered like a quad's points, from the lower left by way of
                // the upper left: 0 and 1 are on the left, 0 and 3 at the bottom.
                const int32_t x0 = corner < 2 ? 0 : 1, x1 = corner < 2 ? 1 : 2;
                const int32_t y0 = corner == 0 || corner == 3 ? 0 : 1, y1 = corner == 0 || corner == 3 ? 1 : 2;
                Vector3* xy = batch.NextPositions();
                Vector2* uv = batch.NextUvs();
                SetQuadPart(xy, uv, points, x0, x1, y0, y1);
                // The place of this quadrant in the clockwise sweep; the origin shifts which one
                // comes first.
                const int32_t turn = (corner + origin) % 4;
                // Counts the amount in quarters. Clockwise at 0.6 it is 2.4, so the first two
                // quadrants are full, the third gets 0.4 and the last falls below zero and is
                // clamped away.
                const float value = clockwise ? amount * 4.0f - (float)turn : amount * 4.0f - (float)(3 - turn);
                // Each quadrant turns about the corner opposite its own number, which is the
                // centre of the whole rectangle: the lower left quadrant uses its upper right
                // corner.
                if (RadialCut(xy, uv, Clamp01(value), clockwise, (corner + 2) % 4))
                    batch.Keep();
            }
        }
        // Replaces the helper's content in one call, so this path needs no separate clear.
        toFill->ClearAndAddQuads(batch.positions, batch.uvs, batch.quads, color32);
    }

    // [SECTION] Hit test

    Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
    {
        // Turns a point measured from the rectangle's lower left corner into sprite pixels,
        // undoing what the mesh builders did. The sprite must exist; IsRaycastLocationValid
        // returns before this call when there is none.
        Ref<Sprite> sprite = get_overrideSprite();
        const Rect spriteRect = sprite->get_rect();
        // These types stretch the sprite evenly: 50 in a rectangle 200 wide is pixel 16 of a
        // sprite 64 wide.
        if (m_Type == Type::Simple || m_Type == Type::Filled)
            return Vector2(local.x * spriteRect.get_width() / rect.get_width(), local.y * spriteRect.get_height() / rect.get_height());
        Vector4 border = sprite->get_border();
        // Two sets of borders are needed: the adjusted ones tell where the point lies in the drawn
        // rectangle, the original ones where that part begins in the sprite.
        Vector4 adjusted = GetAdjustedBorders(Divided(border, get_pixelsPerUnit()), rect);
        Vector2 rectSize = rect.get_size(), spriteSize = spriteRect.get_size();
        for (int32_t i = 0; i < 2; ++i)
        {
            float& l = AxisRef(local, i);
            const float size = AxisRef(rectSize, i), spriteAxis = AxisRef(spriteSize, i);
            // Inside the left or bottom border the coordinate is kept, since both start at the
            // same edge.
            if (l <= Side(adjusted, i))
                continue;
            if (size - l <= Side(adjusted, i + 2))
            {
                // Inside the right or top border the distance to the far edge is kept: 195 of 200
                // becomes 59 of 64.
                l -= size - spriteAxis;
                continue;
            }
            if (m_Type == Type::Sliced)
            {
                // The sliced middle is stretched, so the place between the borders is carried over
                // as a fraction. With a size of 200, a sprite of 64 and borders of 10, the point
                // 100 is halfway and gives 32.
                const float lerp = Mathf::InverseLerp(Side(adjusted, i), size - Side(adjusted, i + 2), l);
                l = Mathf::Lerp(Side(border, i), spriteAxis - Side(border, i + 2), lerp);
            }
            else
            {
                // The tiled middle repeats, so the point is wrapped within one tile. With the same
                // numbers and 1 pixel per unit, 100 less 10 is 90, which wraps in a tile of 44 to
                // 2 and ends at 12.
                l -= Side(adjusted, i);
                l = Mathf::Repeat(l, spriteAxis - Side(border, i) - Side(border, i + 2));
                l += Side(border, i);
            }
        }
        return local;
    }

    bool Image::IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
    {
        // At zero or below, the whole rectangle takes hits and the texture is not read. Above 1 no
        // hit can pass, as alpha does not exceed 1.
        if (m_AlphaHitTestMinimumThreshold <= 0.0f)
            return true;
        if (m_AlphaHitTestMinimumThreshold > 1.0f)
            return false;
        Ref<Sprite> sprite = get_overrideSprite();
        // With no sprite there is no alpha to test, so the rectangle alone decides.
        if (Object::op_Equality(sprite, nullptr))
            return true;
        Vector2 local;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local))
            return false;
        const Rect rect = GetPixelAdjustedRect();
        const Vector2 pivot = get_rectTransform()->get_pivot();
        // The local point is relative to the pivot, while MapCoordinate counts from the lower left
        // corner. With a width of 200 and a pivot of 0.5, -100 becomes 0.
        local.x += pivot.x * rect.get_width();
        local.y += pivot.y * rect.get_height();
        local = MapCoordinate(local, rect);

        const Rect textureRect = sprite->get_textureRect();
        // The place within the sprite's own part of the texture, which may hold other sprites as
        // well.
        const Vector2 normalized(local.x / textureRect.get_width(), local.y / textureRect.get_height());
        Ref<Texture2D> texture = sprite->get_texture();
        // Moves the place into the whole texture and scales it to 0..1, as the sampling call
        // expects. A fraction of 0.25 in a part from 128 to 192 is pixel 144, or 0.5625 of a
        // texture 256 wide.
        const float x = Mathf::Lerp(textureRect.get_x(), textureRect.get_xMax(), normalized.x) / (float)texture->get_width();
        const float y = Mathf::Lerp(textureRect.get_y(), textureRect.get_yMax(), normalized.y) / (float)texture->get_height();
        try
        {
            return texture->GetPixelBilinear(x, y).a >= m_AlphaHitTestMinimumThreshold;
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Only the engine's own error, such as for a texture that scripts cannot read, is
            // handled here. Any other exception is thrown on unchanged.
            Ref<MorvaException> engineError = As<MorvaException>(w.Exception());
            if (engineError.Get() == nullptr)
                throw;
            Debug::LogError(System::String::Concat(UITexts::UnreadableTextureStart(), engineError->get_Message(), UITexts::UnreadableTextureEnd()),
                            Ref<Object>(this));
            // The image then counts as hit over its whole rectangle, so a wrong texture setting
            // does not make it unclickable.
            return true;
        }
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Image, MorvaEngine::UI::kUiImage)
{
    using MorvaEngine::SerializeField;
    using MorvaEngine::Serialization::FormerlySerializedAsAttribute;
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Image", 11);
    // Data saved under the former name still loads into this field. The other serialized fields
    // load by their present names, so renaming one would drop its saved value.
    QUORAX_FIELD(m_Sprite, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField), QUORAX_ATTRIBUTE(FormerlySerializedAsAttribute, "m_Frame"));
    // Set at run time and not saved: after loading, the image shows its own sprite until an
    // override is set again. The alpha threshold below is likewise not saved.
    QUORAX_FIELD(m_OverrideSprite, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Type, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_PreserveAspect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_FillCenter, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_FillMethod, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_FillAmount, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_FillClockwise, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_FillOrigin, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(SerializeField));
    QUORAX_FIELD(m_AlphaHitTestMinimumThreshold, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_ETC1DefaultUI, QUORAX_PROTECTED);
    QUORAX_FIELD(s_VertScratch, QUORAX_PRIVATE);
    QUORAX_FIELD(s_UVScratch, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Xy, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Uv, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_sprite);
    QUORAX_METHOD(set_sprite);
    QUORAX_METHOD(get_overrideSprite);
    QUORAX_METHOD(set_overrideSprite);
    QUORAX_METHOD(get_type);
    QUORAX_METHOD(set_type);
    QUORAX_METHOD(get_preserveAspect);
    QUORAX_METHOD(set_preserveAspect);
    QUORAX_METHOD(get_fillCenter);
    QUORAX_METHOD(set_fillCenter);
    QUORAX_METHOD(get_fillMethod);
    QUORAX_METHOD(set_fillMethod);
    QUORAX_METHOD(get_fillAmount);
    QUORAX_METHOD(set_fillAmount);
    QUORAX_METHOD(get_fillClockwise);
    QUORAX_METHOD(set_fillClockwise);
    QUORAX_METHOD(get_fillOrigin);
    QUORAX_METHOD(set_fillOrigin);
    QUORAX_METHOD(get_alphaHitTestMinimumThreshold);
    QUORAX_METHOD(set_alphaHitTestMinimumThreshold);
    // The old names stay registered so that scripts using them still find them; the message points
    // to the property to use instead.
    QUORAX_METHOD(get_eventAlphaThreshold, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (MorvaUpgradable) -> alphaHitTestMinimumThreshold"));
    QUORAX_METHOD(set_eventAlphaThreshold, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "eventAlphaThreshold has been deprecated. Use eventMinimumAlphaThreshold instead (MorvaUpgradable) -> alphaHitTestMinimumThreshold"));
    QUORAX_METHOD(get_pixelsPerUnit);
    QUORAX_METHOD(get_hasBorder);
    QUORAX_METHOD(get_defaultETC1GraphicMaterial);
    QUORAX_METHOD(get_mainTexture);
    QUORAX_METHOD(get_material);
    QUORAX_METHOD(set_material);
    QUORAX_METHOD(SetNativeSize);
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(IsRaycastLocationValid);
    QUORAX_METHOD(UpdateMaterial, QUORAX_PROTECTED);
    // Registered with its signature, as the name alone would not say which overload is meant.
    QUORAX_OVERLOAD(OnPopulateMesh, void(Ref<MorvaEngine::UI::VertexHelper>), QUORAX_PROTECTED);
}
