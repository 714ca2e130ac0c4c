#pragma once
// [SECTION] Interface-orientation helpers: codes 1 portrait, 2 portrait upside down,
// 3 landscape right, 4 landscape left, 0 none; and the 2D affine transforms that rotate
// one orientation's content into another's.

#include <stdint.h>

#include "Platform/Host/HostGeometry.h"  // AffineTransform

AffineTransform AffineTransformIdentity();
AffineTransform AffineTransformRotation(double radians);
// first applied, then second.
AffineTransform AffineTransformConcat(const AffineTransform& first, const AffineTransform& second);
AffineTransform AffineTransformInvert(const AffineTransform& t);  // a singular transform is returned as it is

// o for 0 to 4, else 1.
int32_t ClampOrientation(int32_t orientation);
// 2: a half turn; 3: a quarter turn (pi/2); 4: minus a quarter turn; anything else: identity.
AffineTransform TransformForOrientation(int32_t orientation);
// Undoes from's rotation, then applies to's.
AffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation reached from o by the transform's rotation, rounded to whole degrees.
// Only 0, +-90 and +-180 degrees are possible; any other angle is reported through the
// assertion handler and stops the process. An o outside 1..4 prints "rotation unhandled: %d\n"
// with the angle and is returned as it is.
int32_t OrientationAfterTransform(int32_t orientation, const AffineTransform& transform);
