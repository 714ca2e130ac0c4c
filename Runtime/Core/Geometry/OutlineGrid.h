#pragma once
// The lattice of pixel corners that sprite outlines are traced on: a W x H pixel rectangle
// has (W + 1) x (H + 1) lattice points, bit x + y * width for point (x, y). A point is set
// when any of the (up to four) pixels around it is opaque.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicBitset.h"

struct ColorRGBA32;

class OutlineGrid
{
public:
    OutlineGrid() : m_Width(0), m_Height(0), m_Bits(kMemDefault) {}

    // A pixel is opaque when its alpha is above alphaThreshold. With extrude > 0 the opaque
    // area first grows by every pixel within that city-block distance of an opaque one.
    // pixelWidth x pixelHeight texels, row by row; a non-positive size gives an empty grid.
    void Build(const ColorRGBA32* pixels, int pixelWidth, int pixelHeight, uint8_t alphaThreshold, int extrude);

    int GetWidth() const { return m_Width; }    // in lattice points
    int GetHeight() const { return m_Height; }

    // Reads outside the grid are false; writes outside it are ignored.
    bool Get(int x, int y) const { return Contains(x, y) && m_Bits.Test(Index(x, y)); }
    void Set(int x, int y, bool value)
    {
        if (Contains(x, y))
            m_Bits.Set(Index(x, y), value);
    }
    void Toggle(int x, int y)
    {
        if (Contains(x, y))
            m_Bits.Set(Index(x, y), !m_Bits.Test(Index(x, y)));
    }

    // The first set point at or after bit index `from` in index order (lowest y, then
    // lowest x); false when there is none.
    bool FindFirstSet(size_t from, int& x, int& y) const;

private:
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    size_t Index(int x, int y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Width); }

    int m_Width;
    int m_Height;
    DynamicBitset m_Bits;
};
