#pragma once
// [SECTION] Rect transform utilities: snapping a point or an element's rectangle to whole
// pixels of a pixel-perfect canvas, and testing whether a screen point lies on a rect
// transform. A world canvas, a canvas without pixel perfect or a missing piece leaves the
// input unchanged. Main thread.

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

// The point of the element's space snapped in the snapping canvas's space.
Vector2f PixelAdjustPoint(const Vector2f& point, const Transform* element, const Canvas* canvas);
// The rect transform's rectangle with its edge midpoints snapped; all zero without one.
Rectf PixelAdjustRect(RectTransform* rect, const Canvas* canvas);
// With a camera, its ray through the point against the world rectangle; without, the
// point against the world rectangle's x and y (edges count as inside).
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, const Camera* camera);
}  // namespace UI
