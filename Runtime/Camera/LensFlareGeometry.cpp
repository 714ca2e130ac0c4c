/*
 * Turns one flare into four vertices and six indices per element, in camera space or, for stereo,
 * in world space. The builder finds the flare's point in camera space, dims it by fog and strings
 * the elements along the line from that point through the screen centre. It reads only its input
 * and writes only the caller's arrays, so flares can be built by separate jobs as long as their
 * outputs do not overlap.
 */
#include "Runtime/Camera/LensFlares.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotation.h"

// The sprites' geometry, apart from the components: the basis helper cannot share a unit
// with the transform's header.
namespace
{
    Vector3f MultiplyPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        // Affine only: the bottom row is ignored and nothing is divided by w.
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    Vector3f MultiplyVector(const Matrix4x4f& m, const Vector3f& v)
    {
        // Leaves the translation out, as a direction has no place.
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // Packed, with r, g and b taken from gamma to linear in a linear colour space.
    ColorRGBA32 PackColor(const ColorRGBAf& color, bool linear)
    {
        // Converts from the packed 8-bit values, not the floats. Alpha is carried over
        // unconverted.
        ColorRGBA32 packed = ColorRGBA32::FromFloatColor(color);
        if (!linear)
            return packed;
        const ColorRGBAf converted(GammaToLinear(packed.r / 255.0f), GammaToLinear(packed.g / 255.0f),
                                   GammaToLinear(packed.b / 255.0f), 0.0f);
        ColorRGBA32 out = ColorRGBA32::FromFloatColor(converted);
        out.a = packed.a;
        return out;
    }

}

bool BuildFacingBasis(const Vector3f& forward, const Vector3f& up, const Vector3f& fallbackUp, Vector3f& right,
                      Vector3f& outUp)
{
    Matrix3x3f basis = Matrix3x3f::identity;
    bool ok = LookRotationToMatrix(forward, up, basis);
    // A failed look rotation is tried once more with the other up vector; false means both
    // attempts failed.
    if (!ok)
        ok = LookRotationToMatrix(forward, fallbackUp, basis);
    right = Vector3f(basis.Get(0, 0), basis.Get(1, 0), basis.Get(2, 0));
    outUp = Vector3f(basis.Get(0, 1), basis.Get(1, 1), basis.Get(2, 1));
    return ok;
}

// [SECTION] Geometry
Vector4f GetFlareImageRect(int layout, uint32_t image, const Vector2f& halfTexel)
{
    float u0, v0, w, h;
    bool keepLeftTop = false;
    // Rectangles are measured from the top of the texture. In layout 0, image 4 gives k = 3,
    // column 1, row 1, so it starts at (0.5, 0.75) and is 0.5 by 0.25. In layout 1, image 6 also
    // gives k = 3 and starts at (0.75, 0.625) with size 0.25 by 0.125.
    if (layout == 0 || layout == 1)
    {
        const uint32_t firstGridImage = layout == 0 ? 1 : 3;
        if (image == 0)
        {
            u0 = 0.0f, v0 = 0.0f, w = 1.0f, h = 0.5f;
            keepLeftTop = layout == 1;
        }
        else if (layout == 1 && image < 3)
        {
            u0 = 0.0f, v0 = image == 1 ? 0.5f : 0.75f, w = 0.5f, h = 0.25f;
            keepLeftTop = true;
        }
        else
        {
            const uint32_t k = image - firstGridImage;
            const float column = (float)(k % 2), row = (float)(k / 2);
            w = layout == 0 ? 0.5f : 0.25f;
            h = layout == 0 ? 0.25f : 0.125f;
            u0 = (layout == 0 ? 0.0f : 0.5f) + column * w;
            v0 = 0.5f + row * h;
        }
    }
    else
    {
        // A negative layout is taken as one image over the whole texture.
        const int n = layout > 2 ? layout - 1 : 1;
        // An n by n grid: layout 4 gives n = 3, where image 5 is column 2, row 1 and starts at
        // (2/3, 1/3).
        w = h = 1.0f / (float)n;
        u0 = (float)(image % (uint32_t)n) * w;
        v0 = (float)(image / (uint32_t)n) * h;
    }
    // The half-texel inset keeps bilinear filtering from picking up the neighbouring cells.
    Vector4f rect(u0 + halfTexel.x, v0 + halfTexel.y, u0 + w - halfTexel.x, v0 + h - halfTexel.y);
    if (keepLeftTop)
    {
        rect.x = u0;
        rect.y = v0;
    }
    return rect;
}

void BuildFlareGeometry(const FlareGeometryInput& input, FlareVertex* vertices, uint16_t* indices)
{
    Vector3f v;
    // A directional flare stores the direction it shines in, so its negation points to the source.
    // Only the rotation applies, and twice the near distance puts the sprites beyond the near
    // plane: 0.6 units away for a near plane at 0.3.
    if (input.directional)
        v = MultiplyVector(input.worldToCamera, -input.position * input.twiceNear);
    else
        v = MultiplyPoint(input.worldToCamera, input.position);

    const float screenLength = sqrtf(v.x * v.x + v.y * v.y);
    // A flare at the screen centre has no direction; a fixed one avoids dividing by zero.
    const Vector2f d = screenLength > 1e-5f ? Vector2f(v.x / screenLength, v.y / screenLength) : Vector2f(1.0f, 0.0f);
    float b = input.brightness;
    if (input.useFog)
    {
        // Squared exponential fog: density 0.1 at depth 10 leaves exp(-1), about 0.37. Squaring
        // makes the sign of z irrelevant.
        const float f = input.fogDensity * v.z;
        b *= expf(-(f * f));
    }
    const float g = LinearToGamma(b);

    for (int e = 0; e < input.elementCount; ++e)
    {
        const FlareElement& element = input.elements[e];
        // Scaling by depth keeps the size on screen independent of distance. Size 50 at depth 10
        // without zoom gives a half side of 5. Where the view looks down negative z, h is negative
        // and the first corner lands top right, matching its texture coordinates.
        const float h = v.z * element.m_Size * (element.m_Zoom ? 0.01f * b : 0.01f);
        // The corners are p and its quarter turns, so a rotated quad points a corner along d. The
        // factor 1.4, about the square root of 2, keeps the corners as far out as in the upright
        // quad.
        const Vector2f p = element.m_Rotate ? Vector2f(1.4f * h * d.x, 1.4f * h * d.y) : Vector2f(h, h);

        ColorRGBAf color = element.m_Color;
        if (!element.m_UseLightColor)
            color = color * g;
        else
        {
            color = ColorRGBAf(color.r * input.color.r, color.g * input.color.g, color.b * input.color.b,
                               color.a * input.color.a);
            if (element.m_Fade)
                color = color * g;
        }
        const ColorRGBA32 packed = PackColor(color, input.linear);

        const float t = element.m_Position;
        // Position 0 sits on the flare, 1 on the screen centre and 2 at the mirrored point. Depth
        // stays the same, so the sizes still hold.
        const Vector3f c((1.0f - t) * v.x, (1.0f - t) * v.y, v.z);
        const Vector4f rect = GetFlareImageRect(input.layout, element.m_ImageIndex, input.halfTexel);
        const Vector2f r(rect.x, 1.0f - rect.y), s(rect.z, 1.0f - rect.w);

        FlareVertex* out = vertices + 4 * e;
        if (!input.stereo)
        {
            out[0] = FlareVertex{Vector3f(c.x - p.x, c.y - p.y, c.z), packed, Vector2f(s.x, r.y)};
            out[1] = FlareVertex{Vector3f(c.x + p.y, c.y - p.x, c.z), packed, Vector2f(r.x, r.y)};
            out[2] = FlareVertex{Vector3f(c.x + p.x, c.y + p.y, c.z), packed, Vector2f(r.x, s.y)};
            out[3] = FlareVertex{Vector3f(c.x - p.y, c.y + p.x, c.z), packed, Vector2f(s.x, s.y)};
        }
        else
        {
            const Vector3f world = MultiplyPoint(input.cameraToWorld, c);
            const Vector3f forward = input.cameraPosition - world;
            Vector3f right, up;
            BuildFacingBasis(forward, element.m_Rotate ? Vector3f(0, 1, 0) : input.cameraUp,
                             element.m_Rotate ? Vector3f(1, 0, 0) : input.cameraUp, right, up);
            out[0] = FlareVertex{world - right * p.x - up * p.y, packed, Vector2f(r.x, r.y)};
            out[1] = FlareVertex{world + right * p.y - up * p.x, packed, Vector2f(s.x, r.y)};
            out[2] = FlareVertex{world + right * p.x + up * p.y, packed, Vector2f(s.x, s.y)};
            out[3] = FlareVertex{world - right * p.y + up * p.x, packed, Vector2f(r.x, s.y)};
        }
        // Indices count from the start of the shared chunk, not of this flare. With firstVertex 8,
        // element 1 gets base 12 and indices 12, 13, 14, 12, 14, 15.
        const uint16_t base = (uint16_t)(input.firstVertex + 4 * (uint32_t)e);
        const uint16_t quad[6] = {base, (uint16_t)(base + 1), (uint16_t)(base + 2),
                                  base, (uint16_t)(base + 2), (uint16_t)(base + 3)};
        memcpy(indices + 6 * e, quad, sizeof(quad));
    }
}

