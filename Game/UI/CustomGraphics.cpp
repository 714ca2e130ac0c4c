/*
 * Builds the meshes of two UI images by hand in their OnPopulateMesh overrides. FillSlicedImage
 * lets the base class build its mesh first and replaces it with three quads only for a sliced
 * image with a sprite; RoundedImage clears the helper and adds its own outline as a triangle fan.
 * Triangles refer to vertices by the order in which these were added, so that order must not
 * change on its own.
 */
#include "Game/UI/CustomGraphics.h"

#include <math.h>

#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace game
{
    using MorvaEngine::Color32;
    using MorvaEngine::Rect;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using MorvaEngine::Vector4;
    using MorvaEngine::UI::VertexHelper;

    namespace
    {
        constexpr float kPi = 3.14159274f;  // pi as a float

        void AddQuad(const Ref<VertexHelper>& vh, Vector2 p0, Vector2 p1, Color32 color, Vector2 t0, Vector2 t1)
        {
            // Indices start after the vertices already in the helper, so quads do not disturb each
            // other: the second one on a cleared helper uses 4 to 7.
            const int32_t s = vh->get_currentVertCount();
            vh->AddVert(Vector3(p0.x, p0.y, 0.0f), color, Vector2(t0.x, t0.y));
            vh->AddVert(Vector3(p0.x, p1.y, 0.0f), color, Vector2(t0.x, t1.y));
            vh->AddVert(Vector3(p1.x, p1.y, 0.0f), color, Vector2(t1.x, t1.y));
            vh->AddVert(Vector3(p1.x, p0.y, 0.0f), color, Vector2(t1.x, t0.y));
            vh->AddTriangle(s, s + 1, s + 2);
            vh->AddTriangle(s + 2, s + 3, s);
        }

        // Both borders of an axis shrink by size / sum when they do not fit its size.
        void FitBorders(float& first, float& second, float size)
        {
            // The sum is taken before either border changes, so both shrink by the same factor: 30
            // and 10 in a size of 20 become 15 and 5.
            const float sum = first + second;
            if (sum != 0.0f && size < sum)
            {
                first *= size / sum;
                second *= size / sum;
            }
        }
    }

    // [SECTION] FillSlicedImage
    void FillSlicedImage::OnPopulateMesh(Ref<VertexHelper> vh)
    {
        Image::OnPopulateMesh(vh);
        Ref<MorvaEngine::Sprite> active = get_overrideSprite();
        if (!MorvaEngine::Object::op_Implicit(active))
        {
            Image::OnPopulateMesh(vh);
            return;
        }
        if (get_type() != Type::Sliced)
            return;

        const Vector4 pixels = active->get_border();
        const Vector4 inner = MorvaEngine::Sprites::DataUtility::GetInnerUV(active);
        const Vector4 outer = MorvaEngine::Sprites::DataUtility::GetOuterUV(active);
        const Rect r = GetPixelAdjustedRect();
        const float ppu = get_pixelsPerUnit();
        // The sprite's border is in pixels, ordered left, bottom, right, top; the division brings
        // it to the rectangle's units.
        float left = pixels.x / ppu, bottom = pixels.y / ppu, right = pixels.z / ppu, top = pixels.w / ppu;
        FitBorders(left, right, r.get_width());
        FitBorders(bottom, top, r.get_height());

        const float fill = get_fillAmount();
        const float width = r.get_width();
        const float capShare = (left + right) / width;
        float x[4], u[4];
        // With a width of 100 and caps of 20 each, the caps take a share of 0.4. A fill of 0.2
        // gives x = 0, 10, 10, 20, so the middle quad has no width; a fill of 0.7 gives 0, 20, 50,
        // 70.
        if (capShare > fill)
        {
            const float half = fill * width / 2.0f;
            x[0] = 0.0f, x[1] = half, x[2] = half, x[3] = fill * width;
            const float c = (fill * width * 0.5f) / get_sprite()->get_textureRect().get_width();
            u[0] = 0.0f, u[1] = c, u[2] = 1.0f - c, u[3] = outer.z;
        }
        else
        {
            x[0] = 0.0f, x[1] = left, x[2] = fill * width - right, x[3] = fill * width;
            u[0] = 0.0f, u[1] = inner.x, u[2] = inner.z, u[3] = outer.z;
        }
        // Up to here the positions count from the bar's left edge; the shift moves them into the
        // rectangle's coordinates.
        for (float& value : x)
            value += r.get_x();

        vh->Clear();
        const Color32 color = Color32::op_Implicit(get_color());
        for (int32_t k = 0; k < 3; ++k)
            AddQuad(vh, Vector2(x[k], r.get_y()), Vector2(x[k + 1], r.get_y() + r.get_height()), color, Vector2(u[k], 0.0f), Vector2(u[k + 1], 1.0f));
    }

    // [SECTION] RoundedImage
    RoundedImage::RoundedImage()
    {
        CornerRatio = 1.0f;
        CornerSegments = 2;
    }

    void RoundedImage::OnPopulateMesh(Ref<VertexHelper> vh)
    {
        vh->Clear();
        const float w = GetPixelAdjustedRect().get_width();
        Ref<MorvaEngine::Sprite> sprite = get_activeSprite();
        const Vector4 uv = MorvaEngine::Object::op_Implicit(sprite) ? MorvaEngine::Sprites::DataUtility::GetOuterUV(sprite)
                                                                     : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
        const float du = uv.z - uv.x, dv = uv.w - uv.y;
        const float r = CornerRatio / 2.0f;
        const int32_t n = CornerSegments;
        const Color32 color = Color32::op_Implicit(get_color());
        auto add = [&](float a, float b) {
            vh->AddVert(Vector3(a * w - w / 2.0f, b * w - w / 2.0f, 0.0f), color, Vector2(uv.x + du * a, uv.y + dv * b));
        };
        for (int32_t corner = 0; corner < 4; ++corner)
            for (int32_t i = 0; i <= n; ++i)
            {
                // Whole degrees: the quotient is an integer before it turns into an angle.
                const int32_t q = Div(90 * i, n);
                // Turns degrees into radians: 45 becomes pi / 4. With n at 7 the first steps are
                // 12, 25 and 38 degrees, and the last is exactly 90.
                const float theta = i == 0 ? 0.0f : kPi / (180.0f / static_cast<float>(q));
                const float s = sinf(theta), c = cosf(theta);
                // The corners run bottom left, top left, top right, bottom right, each arc
                // starting on the side where the previous one ended. This keeps the outline in one
                // clockwise turn, which the fan below needs.
                switch (corner)
                {
                    case 0: add(r * (1.0f - s), r * (1.0f - c)); break;
                    case 1: add(r * (1.0f - c), 1.0f - r + r * s); break;
                    case 2: add(1.0f - r + r * s, 1.0f - r + r * c); break;
                    default: add(1.0f - r + r * c, r * (1.0f - s)); break;
                }
            }
        // A fan from vertex 0 has two triangles fewer than vertices: n = 2 gives 12 vertices and
        // 10 triangles, the last being 0, 10, 11.
        for (int32_t k = 1; k <= 4 * n + 2; ++k)
            vh->AddTriangle(0, k, k + 1);
    }
}

QUORAX_REGISTER(game::FillSlicedImage, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::RoundedImage, game::kGameImage)
{
    QUORAX_FIELD(CornerRatio);
    QUORAX_FIELD(CornerSegments);
    QUORAX_CONSTRUCTOR();
}
