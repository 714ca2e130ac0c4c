/*
 * Rectf is a plain 16-byte value whose far edges are derived on demand from corner and size, so
 * they cannot disagree with the stored fields.
 */
#pragma once
// Axis-aligned rectangle: corner (x, y) and size.

struct Rectf
{
    float x, y, width, height;

    Rectf() = default;  // trivial: arrays are not filled
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    // A negative width is not rejected, so this can be less than x: x 5 with width -2 gives 3.
    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }

    // Exact comparison, with no tolerance; a NaN in a field makes a rectangle unequal even to
    // itself.
    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
    static const char* GetTypeString() { return "Rectf"; }
};

static_assert(sizeof(Rectf) == 16);
