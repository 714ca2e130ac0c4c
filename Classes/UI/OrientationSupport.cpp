/*
 * Maps interface orientations to rotations and back, using 2D affine matrices and a small lookup
 * table. Matrices follow the row-vector convention, so x' = a*x + c*y + tx, and a product applies
 * its left operand first. Going from orientation to matrix is a plain switch; going back measures
 * the matrix's angle and looks up the result in kRotated, whose signs agree with that switch.
 */
#include "Classes/UI/OrientationSupport.h"

#include <math.h>

#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // Rows: orientation 1..4; columns: +90, -90, 180 degrees.
    constexpr int32_t kRotated[4][3] = {
        {3, 4, 2},  // 1 portrait
        {4, 3, 1},  // 2 portrait upside down
        {2, 1, 4},  // 3 landscape right
        {1, 2, 3},  // 4 landscape left
    };
}

AffineTransform AffineTransformIdentity()
{
    return AffineTransform{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
}

AffineTransform AffineTransformRotation(double radians)
{
    const double c = cos(radians);
    const double s = sin(radians);
    return AffineTransform{c, s, -s, c, 0.0, 0.0};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,
                           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,
                           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                           t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    const double determinant = t.a * t.d - t.b * t.c;
    // Guards the divisions below. The rotations built here have determinant cos² + sin² = 1, up to
    // rounding, and don't take this exit.
    if (determinant == 0.0)
        return t;
    const double a = t.d / determinant;
    const double b = -t.b / determinant;
    const double c = -t.c / determinant;
    const double d = t.a / determinant;
    // The translation is the negated original one run through the inverted 2x2 part, so that
    // concatenating t with the result cancels out.
    return AffineTransform{a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}

int32_t ClampOrientation(int32_t orientation)
{
    return orientation >= 0 && orientation <= 4 ? orientation : 1;
}

AffineTransform TransformForOrientation(int32_t orientation)
{
    switch (orientation)
    {
        case 2: return AffineTransformRotation(kPi);
        case 3: return AffineTransformRotation(kPi / 2.0);
        case 4: return AffineTransformRotation(-kPi / 2.0);
        default: return AffineTransformIdentity();
    }
}

// From 3 to 1, for example: the inverse of +90 degrees followed by identity is -90 degrees, and
// kRotated likewise leads from 3 by -90 to 1.
AffineTransform TransformBetweenOrientations(int32_t from, int32_t to)
{
    return AffineTransformConcat(AffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const AffineTransform& transform)
{
    const float radians = atan2f((float)transform.b, (float)transform.a);
    // Rounding is needed because cos(pi/2) in floating point is tiny but not 0, so a computed
    // quarter turn is not exactly 90 degrees.
    const int rotDeg = (int)lroundf(radians * 57.29577951308232f);
    if (!(rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180))
    {
        // No orientation lies between the four: a caller handed a transform that is not one.
        HostHandleAssertionFailure(__func__, "Classes/UI/OrientationSupport", 80, "%s",
                                   "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        HostCrashNow();
    }
    // Tested before the range check, so an orientation of 0 with no rotation comes back without a
    // console message.
    if (rotDeg == 0)
        return orientation;
    if (orientation < 1 || orientation > 4)
    {
        PrintfConsole("rotation unhandled: %d\n", rotDeg);
        return orientation;
    }
    // A half turn can measure as 180 or -180 depending on the sign of a tiny b; both fall into the
    // last column.
    const int column = rotDeg == 90 ? 0 : rotDeg == -90 ? 1 : 2;
    // Rows start at orientation 1, hence the - 1. Orientation 4 turned by -90 reads row 3, column
    // 1 and gives 2.
    return kRotated[orientation - 1][column];
}
