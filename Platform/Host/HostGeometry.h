#pragma once
// [SECTION] Plane geometry of the view layer: points, sizes and rectangles in points
// (doubles), and the 2D affine transform [a b 0; c d 0; tx ty 1] (row vectors multiply on
// the left) that views carry and rotations are expressed in.

struct AffineTransform
{
    double a, b, c, d, tx, ty;
};

namespace host
{
    struct Point
    {
        double x, y;
    };

    struct Size
    {
        double width, height;
    };

    struct Rect
    {
        Point origin;
        Size size;
    };

    inline Rect MakeRect(double x, double y, double width, double height)
    {
        return Rect{Point{x, y}, Size{width, height}};
    }
}
