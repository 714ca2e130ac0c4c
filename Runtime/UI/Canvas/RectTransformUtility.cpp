/*
 * Snaps points and rectangles to the pixel grid of a canvas and tests screen points against rect
 * transforms. Both snapping functions let MakeSnapper choose the canvas and prepare the matrices,
 * then send points through Snapper::Snap, which goes to canvas space, rounds and comes back; if
 * MakeSnapper refuses, they return their input. The screen test shares only the projective
 * transform with them: it works on the four world corners, by ray and two triangles with a camera,
 * or by a flat polygon test without one. No state is kept between calls.
 */
#include "Runtime/UI/Canvas/RectTransformUtility.h"

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/Canvas.h"

namespace UI
{
namespace
{
    // With the perspective divide; a w of (nearly) 0 gives the origin.
    Vector3f ApplyProjective(const Matrix4x4f& m, const Vector3f& p)
    {
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        // Dividing by a w this small would give huge or infinite coordinates. The caller cannot
        // tell this origin from a real result.
        if (fabsf(w) <= 0.0000001f)
            return Vector3f(0.0f, 0.0f, 0.0f);
        const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
        const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
        const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
        return Vector3f(x / w, y / w, z / w);
    }

    // The element's space mapped into the snapping canvas's space and back, its scale
    // factor and rectangle origin.
    struct Snapper
    {
        Matrix4x4f toCanvas;
        Matrix4x4f fromCanvas;
        float scale;
        float rx;
        float ry;

        Vector3f Snap(const Vector3f& local) const
        {
            Vector3f p = ApplyProjective(toCanvas, local);
            // The grid starts at the rectangle's corner, not at the canvas origin, and one step is
            // 1 / scale units. With rx -400, scale 2 and x -399.3, the offset 0.7 becomes 1.4
            // pixels, rounds to 1 and gives -399.5. Halves round up. Scale must not be 0, which
            // MakeSnapper rules out.
            p.x = rx + floorf(scale * (p.x - rx) + 0.5f) / scale;
            p.y = ry + floorf(scale * (p.y - ry) + 0.5f) / scale;
            return ApplyProjective(fromCanvas, p);
        }
    };

    // False when the canvas does not snap: missing, world, scale factor 0, no pixel perfect,
    // or the snapping canvas has no rect transform.
    bool MakeSnapper(const Transform& element, const Canvas* canvas, Snapper& out)
    {
        // The null test has to stay first, as the other tests read the canvas. On every false
        // return out is left unfilled, so callers must not use it then.
        if (canvas == nullptr || canvas->GetRenderMode() == kRenderModeWorld || canvas->GetScaleFactor() == 0.0f ||
            !canvas->GetPixelPerfect())
            return false;
        const Canvas* snapping = canvas;
        // Climbs to the outermost canvas of an unbroken pixel-perfect chain. A parent without
        // pixel perfect ends the climb, even if a canvas above it has the setting.
        for (const Canvas* c = canvas->GetParentCanvas(); c != nullptr && c->GetPixelPerfect(); c = c->GetParentCanvas())
            snapping = c;
        GameObject* go = snapping->GetGameObjectPtr();
        RectTransform* rect = go != nullptr ? go->QueryComponent<RectTransform>() : nullptr;
        if (rect == nullptr)
            return false;
        // Read right to left: element space to world, then world to the snapping canvas.
        out.toCanvas = rect->GetWorldToLocalMatrix();
        out.toCanvas *= element.GetLocalToWorldMatrix();
        Matrix4x4f::InvertFull(out.toCanvas, out.fromCanvas);
        // The scale is that of the canvas passed in, while the rectangle is the snapping canvas's.
        out.scale = canvas->GetScaleFactor();
        const Rectf r = rect->GetRect();
        out.rx = r.x;
        out.ry = r.y;
        return true;
    }

    float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
    {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float lengthSquared = dx * dx + dy * dy;
        // t is where p projects onto the line, 0 at a and 1 at b; clamping keeps it on the
        // segment. For p (5, 3) and a segment from (0, 0) to (4, 0), t is 1.25, cut to 1, so the
        // distance is measured to b. A segment without length uses a.
        float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
        t = fminf(fmaxf(t, 0.0f), 1.0f);
        const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
        return sqrtf(ex * ex + ey * ey);
    }
}

Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* element, const Canvas* canvas)
{
    Snapper snapper;
    if (element == nullptr || !MakeSnapper(*element, canvas, snapper))
        return point;
    const Vector3f p = snapper.Snap(Vector3f(point.x, point.y, 0.0f));
    return Vector2f(p.x, p.y);
}

Rectf PixelAdjustRect(RectTransform* rect, const Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetRect();
    Snapper snapper;
    if (!MakeSnapper(*rect, canvas, snapper))
        return r;
    // Each edge is snapped on its own and gives one coordinate, so the size follows from two
    // snapped edges. On a grid of step 1 from 0, edges at 10.4 and 20.3 become 10 and 20, and the
    // width goes from 9.9 to 10.
    const Vector3f left = snapper.Snap(Vector3f(r.x, r.y + r.height * 0.5f, 0.0f));
    const Vector3f bottom = snapper.Snap(Vector3f(r.x + r.width * 0.5f, r.y, 0.0f));
    const Vector3f right = snapper.Snap(Vector3f(r.x + r.width, r.y + r.height * 0.5f, 0.0f));
    const Vector3f top = snapper.Snap(Vector3f(r.x + r.width * 0.5f, r.y + r.height, 0.0f));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, const Camera* camera)
{
    if (rect == nullptr)
        return false;
    const Rectf r = rect->GetRect();
    const Matrix4x4f toWorld = rect->GetLocalToWorldMatrix();
    // The corners run around the outline; the two triangles and the edge loop below depend on that
    // order.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                               Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    Vector3f corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ApplyProjective(toWorld, local[i]);

    if (camera != nullptr)
    {
        const CameraRay cameraRay = camera->ScreenPointToRay(screenPoint.x, screenPoint.y);
        Ray ray;
        ray.m_Origin = cameraRay.origin;
        ray.m_Direction = cameraRay.direction;
        return RayIntersectsTriangle(ray, corners[0], corners[1], corners[2]) ||
               RayIntersectsTriangle(ray, corners[0], corners[2], corners[3]);
    }

    bool inside = false;
    float nearest = INFINITY;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector2f a(corners[i].x, corners[i].y);
        const Vector2f b(corners[j].x, corners[j].y);
        // Even-odd rule: each edge crossed to the right of the point flips inside. The first test
        // skips edges with equal y, so the division never has a zero divisor.
        if ((a.y > screenPoint.y) != (b.y > screenPoint.y) &&
            screenPoint.x < (b.x - a.x) * (screenPoint.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        nearest = fminf(nearest, DistanceToSegment(screenPoint, a, b));
    }
    // The crossing test alone misses some borders: for a rectangle from x 0 to 10, a point at x 10
    // fails 10 < 10 on the right edge. Its distance of 0 brings it back in.
    return inside || nearest == 0.0f;
}
}  // namespace UI
