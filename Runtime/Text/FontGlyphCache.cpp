// The dynamic font's glyph cache: glyphs are rasterised on demand and packed into square
// blocks of one alpha-8 texture (corner packing with a left-then-up slide); when a request
// does not fit, the texture grows by the area in use and is rebuilt with the glyphs still in
// use, and everyone holding texture coordinates is told once.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Textures/Texture2D.h"

namespace TextRendering
{
    namespace
    {
        // Upper bound for both texture sides. ResetCachedTexture uses the device's own limit where
        // that is smaller, so a line of texels along a side always fits in kZeroTexels below.
        enum { kMaxFontTextureSize = 4096 };
        // What lines of texels are cleared from (no texture side is longer).
        const uint8_t kZeroTexels[kMaxFontTextureSize] = {};
        // A block is indexed in at most this many cells a side, of at least 16 pixels.
        enum { kPackCellsPerSide = 32, kMinPackCellShift = 4 };
        // Glyph frames this small are made on the stack.
        enum { kStackFrameBytes = 4096 };
        // Recently found records a glyph request keeps, by code (a power of two).
        enum { kRecentRecords = 256 };

        // Number of NotifyTextureRebuilt calls in progress, shared by all fonts. It lets a
        // notification raised from inside a font change hook be told from the outermost one.
        int s_RebuildDepth = 0;

        // Smallest power of two not below value, capped at 2^30; zero and negative values give 1.
        // For example 160 gives 256 and 128 stays 128. The argument is 64-bit so that callers can
        // multiply a font size without overflow.
        int NextPowerOfTwo(int64_t value)
        {
            int64_t p = 1;
            while (p < value && p < (1 << 30))
                p <<= 1;
            return (int)p;
        }

        // Rounds halves up (2.5 gives 3, -2.5 gives -2) and saturates at the int32 ends, because
        // casting an out-of-range double to an integer is undefined.
        int32_t RoundedInt(double value)
        {
            const double r = floor(value + 0.5);
            // Only NaN differs from itself; it becomes 0.
            if (!(r == r))
                return 0;
            if (r >= 2147483647.0)
                return INT32_MAX;
            if (r <= -2147483648.0)
                return INT32_MIN;
            return (int32_t)r;
        }

        // The frame number used as the "last used" stamp. Without a time manager it is 0, so
        // stamps made meanwhile are equal and a rebuild treats those glyphs as in use.
        int CurrentGlyphFrame()
        {
            TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetFrameCount() : 0;
        }

        // Orders corners by x + y, then by x, so places near the block's origin are tried first:
        // (0, 5) comes before (5, 0), and both before (3, 3). No two different corners compare as
        // equal, since the same sum and the same x imply the same y.
        bool CornerLess(const PackCorner& a, const PackCorner& b)
        {
            const int64_t sa = (int64_t)a.x + a.y, sb = (int64_t)b.x + b.y;
            return sa != sb ? sa < sb : a.x < b.x;
        }

        // Keeps the list sorted by CornerLess and free of duplicates. AddCharacterToTexture
        // depends on that order when it finds its cursor again by binary search.
        void InsertCorner(dynamic_array<PackCorner>& corners, PackCorner corner)
        {
            PackCorner* end = corners.data() + corners.size();
            PackCorner* at = std::lower_bound(corners.data(), end, corner, CornerLess);
            // lower_bound gives the first corner not less than the new one; if the new one is not
            // less than it either, the two are the same corner and nothing is inserted.
            if (at != end && !CornerLess(corner, *at))
                return;
            corners.insert(corners.begin() + (at - corners.data()), corner);
        }

        // Null when the font has no texture or when it is of another type; callers test for that
        // before writing texels.
        Texture2D* FontTexture2D(const FontImpl& impl)
        {
            Texture* texture = impl.GetTexture();
            if (texture == nullptr || !texture->IsDerivedFrom(*::TypeOf<Texture2D>()))
                return nullptr;
            return static_cast<Texture2D*>(texture);
        }

        bool UsesCPUTextureUpdates()
        {
            return GetGraphicsCaps().usesCPUTextureUpdates;
        }

        // The cells of the closed span [a, b] of a block's axis.
        void CellSpan(int a, int b, int shift, int side, int& first, int& last)
        {
            // Ends may come in either order. Negative values are raised to 0 before the shift, and
            // the last cell is clamped because a far edge may lie on the block's border: with a
            // 512 block and shift 4, b = 512 gives 32, which becomes cell 31.
            first = std::max(std::min(a, b), 0) >> shift;
            last = std::min(std::max(a, b) >> shift, side - 1);
        }

        // Enters placed rectangle `rect` in the cells it touches (an empty or inverted one in
        // those of its corners, where the overlap test can still find it).
        void IndexPlacedRect(FontImpl& impl, int rect)
        {
            const PackedRect& r = impl.m_PlacedRects[rect];
            const int shift = impl.m_PackCellShift, side = impl.m_PackCellBlock >> shift;
            int x0, x1, y0, y1;
            CellSpan(r.x, r.x + r.width, shift, side, x0, x1);
            CellSpan(r.y, r.y + r.height, shift, side, y0, y1);
            for (int cy = y0; cy <= y1; ++cy)
                for (int cx = x0; cx <= x1; ++cx)
                {
                    int32_t& head = impl.m_PackCells[(size_t)cy * (size_t)side + (size_t)cx];
                    // Each cell is the head of a linked list kept in m_PackCellEntries. Links are
                    // entry index + 1, so 0 ends a list: the first entry ever pushed is stored as
                    // 1. `head` refers into m_PackCells, so growing the entry array does not
                    // invalidate it.
                    impl.m_PackCellEntries.push_back(PackCellEntry{rect, head});
                    head = (int32_t)impl.m_PackCellEntries.size();
                }
        }

        // The cell index for the current block size, made again when the block size changed.
        void PreparePackCells(FontImpl& impl)
        {
            const int block = impl.m_BlockSize;
            // ResetPacker empties m_PackCells, so after a reset the index is made again even when
            // the block size is the same.
            if (impl.m_PackCellBlock == block && !impl.m_PackCells.empty())
                return;
            // Cells start at 16 pixels and double until at most 32 cover a side: a 512 block has
            // 32 cells of 16, a 1024 block 32 cells of 32, a 64 block 4 cells of 16.
            int shift = kMinPackCellShift;
            while ((block >> shift) > kPackCellsPerSide)
                ++shift;
            const int side = std::max(block >> shift, 1);
            impl.m_PackCellBlock = block;
            impl.m_PackCellShift = shift;
            impl.m_PackCells.clear();
            impl.m_PackCells.resize((size_t)side * (size_t)side, 0);
            impl.m_PackCellEntries.clear();
            // The rectangles outlive the index when only the block size changed, so they are
            // entered again under the new shift.
            for (int i = 0; i < (int)impl.m_PlacedRects.size(); ++i)
                IndexPlacedRect(impl, i);
        }

        // Edges that merely touch do not overlap: a placed rectangle covering x 0 to 10 leaves x =
        // 10 free. A zero-width rectangle strictly inside another one does count as overlapping.
        bool Overlaps(const PackedRect& placed, int x, int y, int width, int height)
        {
            return x < placed.x + placed.width && placed.x < x + width && y < placed.y + placed.height &&
                   placed.y < y + height;
        }

        // Whether a width x height rectangle at (x, y) lies in the block and on no placed one.
        bool FitsInBlock(const FontImpl& impl, int x, int y, int width, int height)
        {
            const int block = impl.m_BlockSize;
            if (x < 0 || y < 0 || x + width > block || y + height > block)
                return false;
            // An empty request has no last texel, so the cell span used below would be inverted.
            // It is compared with all placed rectangles instead.
            if (width <= 0 || height <= 0)
            {
                for (const PackedRect& placed : impl.m_PlacedRects)
                    if (Overlaps(placed, x, y, width, height))
                        return false;
                return true;
            }
            const int shift = impl.m_PackCellShift, side = impl.m_PackCellBlock >> shift;
            int x0, x1, y0, y1;
            // The span ends at the last texel covered, not at the far edge, so a rectangle that
            // stops at a cell border does not search the next cell.
            CellSpan(x, x + width - 1, shift, side, x0, x1);
            CellSpan(y, y + height - 1, shift, side, y0, y1);
            // A placed rectangle is listed in each cell it touches and may be tested more than
            // once; that costs time but does not change the answer.
            for (int cy = y0; cy <= y1; ++cy)
                for (int cx = x0; cx <= x1; ++cx)
                    for (int32_t e = impl.m_PackCells[(size_t)cy * (size_t)side + (size_t)cx]; e != 0;
                         e = impl.m_PackCellEntries[(size_t)e - 1].next)
                        if (Overlaps(impl.m_PlacedRects[impl.m_PackCellEntries[(size_t)e - 1].rect], x, y, width, height))
                            return false;
            return true;
        }

        // The 8 x 8 bytes of rows[0..7] transposed in place (byte t of rows[i] is element (i, t)).
        void Transpose8x8(uint64_t rows[8])
        {
            // Three rounds of exchanges by xor: single bytes between neighbouring rows, then byte
            // pairs between rows two apart, then halves between rows four apart. Element (0, 7)
            // travels to (1, 6), then (3, 4), then (7, 0).
            for (int i = 0; i < 8; i += 2)
            {
                const uint64_t t = ((rows[i] >> 8) ^ rows[i + 1]) & 0x00FF00FF00FF00FFull;
                rows[i + 1] ^= t;
                rows[i] ^= t << 8;
            }
            // These are the upper rows of the pairs two apart: 0 with 2, 1 with 3, 4 with 6 and 5
            // with 7.
            for (int i : {0, 1, 4, 5})
            {
                const uint64_t t = ((rows[i] >> 16) ^ rows[i + 2]) & 0x0000FFFF0000FFFFull;
                rows[i + 2] ^= t;
                rows[i] ^= t << 16;
            }
            for (int i = 0; i < 4; ++i)
            {
                const uint64_t t = ((rows[i] >> 32) ^ rows[i + 4]) & 0x00000000FFFFFFFFull;
                rows[i + 4] ^= t;
                rows[i] ^= t << 32;
            }
        }

        // A w x h bitmap stored across its anti-diagonal as h x w: stored (j, c) is source
        // (h - 1 - c, w - 1 - j). Whole 8 x 8 tiles go through Transpose8x8 (a tile turned by
        // half a turn, then transposed), the edges byte by byte.
        void TransposeAntiDiagonal(const uint8_t* source, int pitch, int w, int h, uint8_t* out, int outPitch)
        {
            static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte t of a row word is column t");
            // The part made of whole tiles: for w = 21 and h = 13 it is 16 stored rows by 8 stored
            // columns, and the byte loop below fills the rest.
            const int fullRows = w & ~7, fullColumns = h & ~7;
            for (int j = 0; j < fullRows; j += 8)
                for (int c = 0; c < fullColumns; c += 8)
                {
                    // Source rows h - 8 - c .. h - 1 - c, columns w - 8 - j .. w - 1 - j.
                    uint64_t tile[8];
                    for (int i = 0; i < 8; ++i)
                    {
                        uint64_t row;
                        memcpy(&row, source + (ptrdiff_t)(h - 1 - c - i) * pitch + (w - 8 - j), sizeof(row));
                        // Rows are read from the bottom up and the swap reverses the columns,
                        // which together make the half turn. After the transposition, byte k of
                        // tile[i] is source row h - 1 - c - k, column w - 1 - j - i, as the
                        // mapping asks.
                        tile[i] = __builtin_bswap64(row);
                    }
                    Transpose8x8(tile);
                    for (int i = 0; i < 8; ++i)
                        memcpy(out + (size_t)(j + i) * (size_t)outPitch + (size_t)c, &tile[i], sizeof(tile[i]));
                }
            for (int j = 0; j < w; ++j)
            {
                // Rows that the tiles reached need only their last h & 7 columns; the remaining w
                // & 7 rows are written from column 0.
                const int from = j < fullRows ? fullColumns : 0;
                const uint8_t* s = source + (ptrdiff_t)(h - 1 - from) * pitch + (w - 1 - j);
                for (int c = from; c < h; ++c, s -= pitch)
                    out[(size_t)j * (size_t)outPitch + (size_t)c] = *s;
            }
        }

        // The texels t mod size of t in [from, from + length): at most two spans in [0, size).
        int WrappedSpans(int from, int length, int size, int starts[2], int lengths[2])
        {
            // A span at least as long as the axis covers all of it, so it is reported once,
            // without writing texels twice.
            if (length >= size)
            {
                starts[0] = 0;
                lengths[0] = size;
                return 1;
            }
            // The remainder of a negative number is negative in C++, hence the second step: from =
            // -1 with size 256 gives 255. With length 10 the spans are then 1 texel at 255 and 9
            // texels at 0.
            const int start = ((from % size) + size) % size;
            starts[0] = start;
            lengths[0] = std::min(length, size - start);
            if (lengths[0] == length)
                return 1;
            starts[1] = 0;
            lengths[1] = length - lengths[0];
            return 2;
        }

        // Writes width x rows bytes (tightly packed) at (x, y) of level 0, through the device or
        // into the CPU image (applied later by the caller).
        void WriteTexels(Texture2D& texture, const uint8_t* bytes, int x, int y, int width, int rows, bool cpu)
        {
            if (width <= 0 || rows <= 0)
                return;
            if (cpu)
            {
                SharedTextureData* data = nullptr;
                // The data pointer is fetched after this call, so that the writes go to the data
                // the texture holds once it has been made unique.
                texture.MakeDataUnique();
                data = texture.GetPixelData();
                if (data == nullptr || !data->HasBuffer())
                    return;
                // Alpha-8 has one byte per texel, so the image's row stride is the texture width.
                // The rectangle is not clipped here; callers must pass one that lies inside the
                // image.
                uint8_t* image = data->GetImageData(0);
                const int textureWidth = data->GetWidth();
                for (int r = 0; r < rows; ++r)
                    memcpy(image + (size_t)(y + r) * (size_t)textureWidth + (size_t)x, bytes + (size_t)r * (size_t)width, (size_t)width);
                return;
            }
            if (GfxDevice* device = GetUncheckedGraphicsDevice())
                device->UploadTextureSubData2D(texture.GetTextureID(), bytes, (size_t)width * (size_t)rows, 0, x, y, width,
                                               rows, kTexFormatAlpha8, texture.GetActiveColorSpace());
        }
    }

    // Starts an empty block whose single free corner is its origin. Block index and block size are
    // left alone: callers set them, and PreparePackCells must run before the next fit test because
    // the cells are emptied here.
    void FontImpl::ResetPacker()
    {
        m_PlacedRects.clear();
        m_FreeCorners.clear();
        m_FreeCorners.push_back(PackCorner{0, 0});
        m_CornerCursor = 0;
        m_PackCells.clear();
        m_PackCellEntries.clear();
    }

    // Empties the cache and makes the texture match m_TextureWidth x m_TextureHeight. Once the
    // characters are cleared, record pointers and texture coordinates obtained earlier must not be
    // used. False means that the size is over the limit, or that there is no usable texture.
    bool FontImpl::ResetCachedTexture()
    {
        if (!IsDynamic())
            return true;
        int limit = GetGraphicsCaps().maxTextureSize;
        // A limit of zero or less from the device is taken as "not known" and replaced by the
        // built-in maximum.
        if (limit <= 0 || limit > kMaxFontTextureSize)
            limit = kMaxFontTextureSize;
        if (m_TextureWidth > limit || m_TextureHeight > limit)
        {
            ErrorStringObject(Format("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                                     "single texture (max size %i). Try using less text or a smaller font size.",
                                     m_Owner->GetName(), limit)
                                  .c_str(),
                              m_Owner->GetInstanceID());
            // Cut back so that a later reset passes the check above instead of failing on the same
            // sizes again.
            m_TextureWidth = std::min(m_TextureWidth, limit);
            m_TextureHeight = std::min(m_TextureHeight, limit);
            return false;
        }
        // The records go first, since their coordinates describe the old layout; texels still
        // waiting to be applied belong to those glyphs, so the pending flag goes with them.
        ClearCharacters();
        m_PendingApply = false;
        Texture2D* texture = FontTexture2D(*this);
        if (texture == nullptr)
            return false;

        GfxDevice* device = GetUncheckedGraphicsDevice();
        const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
        // On Metal and OpenGL the image is made again at each reset, even when the size is
        // unchanged. Elsewhere it is kept as long as the size matches and its CPU-side buffer is
        // still there.
        const bool everyReset = renderer == kGfxRendererMetal || IsOpenGLRenderer(renderer);
        const SharedTextureData* pixels = texture->GetPixelData();
        const bool sameSize = texture->GetDataWidth() == m_TextureWidth && texture->GetDataHeight() == m_TextureHeight;
        const size_t bytes = (size_t)m_TextureWidth * (size_t)m_TextureHeight;
        // Glyphs written with their frames clear what sampling them reaches; the texels no
        // frame covers are never sampled, so they are left as they are.
        const bool clear = !WritesGlyphFrames();
        // Tells the second clearing step below whether the branch that makes a new image has
        // already dealt with it.
        bool cleared = false;
        if (everyReset || !sameSize || pixels == nullptr || !pixels->HasBuffer())
        {
            if (!texture->InitTexture(m_TextureWidth, m_TextureHeight, kTexFormatAlpha8, Texture2D::kNoFill, 1, 1, 0))
                return false;
            // The new image is cleared in place, so the upload that applies it is the clear.
            SharedTextureData* data = texture->GetPixelData();
            cleared = data != nullptr && data->HasBuffer() && data->GetDataSize() >= bytes;
            if (cleared && clear)
                memset(data->GetImageData(0), 0, bytes);
            texture->Apply(false, false);
        }

        // Reached when the old image was kept, or when the new one had no CPU buffer large enough
        // to clear in place: zeros are written over the whole texture instead.
        if (clear && !cleared)
        {
            uint8_t small[2000];
            // A 32 x 32 texture (1024 bytes) is cleared from the stack, a 64 x 64 one (4096 bytes)
            // from a temporary allocation, which is freed below only in that case.
            uint8_t* zeros = bytes < sizeof(small) ? small
                                                   : static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc,
                                                                                             kAllocateOptionNone, __FILE__, __LINE__));
            memset(zeros, 0, bytes);
            const bool cpu = UsesCPUTextureUpdates();
            WriteTexels(*texture, zeros, 0, 0, m_TextureWidth, m_TextureHeight, cpu);
            if (cpu)
                texture->Apply(false, false);
            if (zeros != small)
                FreeWithLabel(zeros, kMemTempAlloc);
        }

        ResetPacker();
        m_BlockIndex = 0;
        // A block is at least eight times the font size, rounded up to a power of two, and no
        // wider than the texture. Font size 16 gives 128; font size 40 gives 512, which a 256 wide
        // texture cuts to 256. An already larger block size is kept.
        m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(8 * (int64_t)m_Owner->m_FontSize)));
        return true;
    }

    // Doubles the shorter side, or the height when both are equal: 256 x 256, 256 x 512, 512 x
    // 512. Only the wanted sizes change here; ResetCachedTexture must follow before anything is
    // packed.
    void FontImpl::GrowTexture(int largestGlyphSize)
    {
        if (m_TextureWidth < m_TextureHeight)
            m_TextureWidth *= 2;
        else
            m_TextureHeight *= 2;
        // Leaves room for about four of the largest glyphs along a block's side: size 50 asks for
        // 200 and gets 256.
        m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(4 * (int64_t)largestGlyphSize)));
    }

    // Rasterises one glyph, finds it a place in the current block or a later one, writes its
    // texels and records it. False means that no block is left; nothing has been recorded then,
    // and the caller has to rebuild the texture before trying again.
    bool FontImpl::AddCharacterToTexture(int unicode, int size, int style, float scale)
    {
        RasterisedGlyph glyph;
        // The result is not tested: a character without a bitmap still takes a place the size of
        // its spacing and padding and gets a record.
        RasteriseGlyph(*m_Owner, (uint32_t)unicode, size, (uint32_t)style | m_DefaultStyle, scale, glyph);
        const int sourceWidth = glyph.bitmap != nullptr ? glyph.width : 0;
        const int sourceRows = glyph.bitmap != nullptr ? glyph.rows : 0;
        // Stored glyphs are at least as tall as wide: wide ones are transposed.
        const bool flipped = sourceRows < sourceWidth;
        // A 12 x 7 bitmap is stored 7 wide and 12 tall; a square one is not flipped.
        const int width = flipped ? sourceRows : sourceWidth;
        const int rows = flipped ? sourceWidth : sourceRows;

        Rectf vert = glyph.vert;
        // Padding is counted in texels while the quad is in unscaled units, hence the division:
        // padding 1 at scale 2 widens the quad by 0.5 on each side. The edge at y moves up by g
        // and the one at y + height moves down by g, which is why the height is reduced.
        const float g = (float)m_CharacterPadding / scale;
        vert.x -= g;
        vert.y += g;
        vert.width += 2 * g;
        vert.height -= 2 * g;

        // Padding surrounds the glyph, but spacing is added once, after it: width 10 with padding
        // 1 and spacing 1 takes 13 texels.
        const int packedWidth = width + m_CharacterSpacing + 2 * m_CharacterPadding;
        const int packedHeight = rows + m_CharacterSpacing + 2 * m_CharacterPadding;
        const int block = m_BlockSize;
        PreparePackCells(*this);
        int chosen = -1;
        // Each pass tries the corners of one block and then moves to the next. It ends with a
        // place or with the blocks used up, so a glyph larger than a block walks through the
        // remaining ones and fails.
        for (;;)
        {
            // The search resumes where the last placement left off, and goes back to the first
            // corner only when nothing from there on fits.
            const int start = m_CornerCursor;
            for (int i = start; i < (int)m_FreeCorners.size() && chosen < 0; ++i)
                if (FitsInBlock(*this, m_FreeCorners[i].x, m_FreeCorners[i].y, packedWidth, packedHeight))
                    chosen = i;
            if (chosen < 0 && start != 0)
            {
                m_CornerCursor = 0;
                for (int i = 0; i < (int)m_FreeCorners.size() && chosen < 0; ++i)
                    if (FitsInBlock(*this, m_FreeCorners[i].x, m_FreeCorners[i].y, packedWidth, packedHeight))
                        chosen = i;
            }
            if (chosen >= 0)
                break;
            // For a 256 x 512 texture and block 128 there are 4 * 2 = 8 blocks, so index 7 is the
            // last. The test on block comes first because the divisions need it above zero.
            if (block <= 0 || (int64_t)m_BlockIndex + 1 >= (int64_t)(m_TextureHeight / block) * (m_TextureWidth / block))
                return false;
            // The free corners of the block being left are forgotten; it receives no more glyphs
            // until the texture is reset.
            ++m_BlockIndex;
            ResetPacker();
            PreparePackCells(*this);
        }

        // Slide left, then up, as far as it still fits: to the nearest edge in the way (the
        // same place a one-pixel-at-a-time slide reaches).
        int x = m_FreeCorners[chosen].x, y = m_FreeCorners[chosen].y;
        // Only rectangles that share rows with the new one and lie wholly to its left can stop it;
        // the furthest right edge among them wins, or the block's edge at 0.
        int left = 0;
        for (const PackedRect& placed : m_PlacedRects)
            if (placed.y < y + packedHeight && y < placed.y + placed.height && placed.x + placed.width <= x)
                left = std::max(left, placed.x + placed.width);
        x = left;
        // Uses the x found above, since the slide left changes which rectangles stand in the way
        // upwards. The two steps cannot be exchanged.
        int top = 0;
        for (const PackedRect& placed : m_PlacedRects)
            if (placed.x < x + packedWidth && x < placed.x + placed.width && placed.y + placed.height <= y)
                top = std::max(top, placed.y + placed.height);
        y = top;
        m_PlacedRects.push_back(PackedRect{x, y, packedWidth, packedHeight});
        IndexPlacedRect(*this, (int)m_PlacedRects.size() - 1);
        m_FreeCorners.erase(m_FreeCorners.begin() + chosen);
        const bool cursorAtEnd = chosen >= (int)m_FreeCorners.size();
        // After the erase, `chosen` indexes the corner that followed. It is remembered by value
        // because the insertions below may shift positions.
        const PackCorner next = cursorAtEnd ? PackCorner{0, 0} : m_FreeCorners[chosen];
        // The new rectangle offers two corners, right of its top edge and below its left edge.
        // Those on or past the block's border are dropped, as nothing could fit there.
        if (x + packedWidth < block)
            InsertCorner(m_FreeCorners, PackCorner{x + packedWidth, y});
        if (y + packedHeight < block)
            InsertCorner(m_FreeCorners, PackCorner{x, y + packedHeight});
        // With the last corner used up, the cursor stands past the end: the next request's first
        // search finds nothing and the second one starts from corner 0.
        if (cursorAtEnd)
            m_CornerCursor = (int)m_FreeCorners.size();
        else
            m_CornerCursor = (int)(std::lower_bound(m_FreeCorners.begin(), m_FreeCorners.end(), next, CornerLess) - m_FreeCorners.begin());

        // Blocks are numbered along rows of the texture. Block 128, index 3, width 256: the offset
        // is 384, so the block lies at x = 384 % 256 = 128 and y = 128 * (384 / 256) = 128.
        const int64_t blockOffset = (int64_t)block * m_BlockIndex;
        const int px = (int)(blockOffset % m_TextureWidth) + x;
        const int py = (int)((int64_t)block * (blockOffset / m_TextureWidth)) + y;
        const int p = m_CharacterPadding;
        if (Texture2D* texture = FontTexture2D(*this))
            WriteGlyph(*texture, glyph, flipped, px, py);

        const float tw = (float)m_TextureWidth, th = (float)m_TextureHeight;
        // The rectangle starts at the glyph's last row and has a negative height. It includes the
        // padding but not the spacing: at (0, 0) in a 256 x 256 texture, a stored 7 x 12 glyph
        // with padding 1 gives (0, 14/256, 9/256, -14/256).
        const Rectf uv((float)px / tw, (float)(py + rows + 2 * p) / th, (float)(width + 2 * p) / tw, -(float)(rows + 2 * p) / th);
        AddCharacterInfo(unicode, uv, vert, glyph.advance, flipped, size, style, scale);
        return true;
    }

    // Writes the glyph whose packed place starts at (px, py); the bitmap itself begins one padding
    // further in. It must run before the next rasterisation, because the bitmap pointer lasts only
    // until then.
    void FontImpl::WriteGlyph(Texture2D& texture, const RasterisedGlyph& glyph, bool flipped, int px, int py)
    {
        const int sourceWidth = glyph.bitmap != nullptr ? glyph.width : 0;
        const int sourceRows = glyph.bitmap != nullptr ? glyph.rows : 0;
        const int width = flipped ? sourceRows : sourceWidth;
        const int rows = flipped ? sourceWidth : sourceRows;
        const int p = m_CharacterPadding;
        // The written rectangle: with frames the glyph's padded rectangle and a ring of one
        // texel around it (what sampling its quad can reach), cut to the texture; else the
        // bitmap alone.
        int x0 = px + p, y0 = py + p, x1 = x0 + width, y1 = y0 + rows;
        // For px = 10, width 7 and padding 1 the columns run from 9 up to but not including 20:
        // the 9 padded ones and one more on each side. At px = 0 the left ring column is cut off
        // here and handled by ZeroRingAcrossEdges.
        if (WritesGlyphFrames())
        {
            x0 = std::max(px - 1, 0);
            y0 = std::max(py - 1, 0);
            x1 = std::min(px + width + 2 * p + 1, m_TextureWidth);
            y1 = std::min(py + rows + 2 * p + 1, m_TextureHeight);
        }
        const int frameWidth = x1 - x0, frameRows = y1 - y0;
        const bool cpu = UsesCPUTextureUpdates();
        // Without a device, texels go only into a CPU-side image.
        if (frameWidth <= 0 || frameRows <= 0 || (!cpu && GetUncheckedGraphicsDevice() == nullptr))
            return;
        const size_t bytes = (size_t)frameWidth * (size_t)frameRows;
        // An upright, tightly packed bitmap without a frame can be written straight from the
        // rasteriser's memory; otherwise the rows are first assembled in a buffer.
        const bool plain = !flipped && frameWidth == width && glyph.pitch == width;
        uint8_t small[kStackFrameBytes];
        dynamic_array<uint8_t> large(kMemTempAlloc);
        uint8_t* frame = nullptr;
        if (!plain)
        {
            if (bytes <= sizeof(small))
                frame = small;
            else
            {
                large.resize_without_fill(bytes);
                frame = large.data();
            }
            // Where the bitmap starts inside the frame: 0 without frames, padding + 1 with them,
            // or just the padding where the ring was cut at the texture's edge.
            const int top = py + p - y0, left = px + p - x0;
            // Neither buffer is initialised, so the border must be zeroed whenever the bitmap does
            // not fill the frame. Otherwise the copy below overwrites each byte and the fill is
            // skipped.
            if (frameWidth != width || frameRows != rows)
                memset(frame, 0, bytes);
            // For a glyph without a bitmap, width and rows are 0, so the loops below copy nothing
            // and the zeroed frame is written as it is.
            uint8_t* origin = frame + (size_t)top * (size_t)frameWidth + (size_t)left;
            if (flipped)
                TransposeAntiDiagonal(glyph.bitmap, glyph.pitch, sourceWidth, sourceRows, origin, frameWidth);
            else
                for (int j = 0; j < rows; ++j)
                    memcpy(origin + (size_t)j * (size_t)frameWidth, glyph.bitmap + (ptrdiff_t)j * glyph.pitch, (size_t)width);
        }
        WriteTexels(texture, plain ? glyph.bitmap : frame, x0, y0, frameWidth, frameRows, cpu);
        // Texels put into the CPU image still need an Apply. CacheFontForText does it once after
        // its last glyph, and until then FindCachedCharacters refuses to answer.
        m_PendingApply |= cpu;
        // The ring is passed uncut, so that the callee can see which of its sides lie beyond the
        // texture.
        if (WritesGlyphFrames())
            ZeroRingAcrossEdges(texture, px - 1, py - 1, width + 2 * p + 2, rows + 2 * p + 2, cpu);
    }

    void FontImpl::ZeroRingAcrossEdges(Texture2D& texture, int x, int y, int width, int rows, bool cpu)
    {
        // A repeating sampler reads the ring's parts beyond an edge at the opposite edge. Each is
        // a line of texels; their rows or columns inside the texture may wrap as well.
        const int tw = m_TextureWidth, th = m_TextureHeight;
        struct Line
        {
            bool outside;
            int x, y, width, rows;
        };
        // Each entry pairs a test with the opposite edge's line. With x = -1 the left column of
        // the ring lands in column tw - 1; a ring ending beyond tw lands in column 0.
        const Line lines[4] = {
            {x < 0, tw - 1, y, 1, rows},
            {x + width > tw, 0, y, 1, rows},
            {y < 0, x, th - 1, width, 1},
            {y + rows > th, x, 0, width, 1},
        };
        for (const Line& line : lines)
        {
            if (!line.outside)
                continue;
            int xs[2], ws[2], ys[2], hs[2];
            const int nx = WrappedSpans(line.x, line.width, tw, xs, ws);
            const int ny = WrappedSpans(line.y, line.rows, th, ys, hs);
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    WriteTexels(texture, kZeroTexels, xs[i], ys[j], ws[i], hs[j], cpu);
        }
    }

    // Makes sure the text's glyphs are in the texture, rebuilding it larger if need be. `records`
    // is filled only when everything was cached already. Otherwise it is all null even when the
    // result is true, and the caller has to look the characters up afterwards. False means that
    // the texture could not be prepared, or could not grow enough.
    bool FontImpl::CacheFontForText(const char16_t* text, int count, int size, int style, const FormatChange* changes,
                                    int changeCount, float scale, const CharacterInfo** records)
    {
        if (records != nullptr && count > 0)
            memset(static_cast<void*>(records), 0, sizeof(*records) * (size_t)count);
        if (!IsDynamic())
            return true;
        if (FontTexture2D(*this) == nullptr && !ResetCachedTexture())
            return false;

        // Calls visit(key) for each character's key, tag characters skipped, until it answers
        // false; false then.
        auto forEachKey = [&](auto&& visit) {
            dynamic_array<FormatStackEntry> stack(kMemTempAlloc);
            FormatStackEntry bottom;
            bottom.size = size;
            bottom.style = (uint32_t)style;
            stack.push_back(bottom);
            // `next` only moves forward, so the changes must be sorted by their start.
            int next = 0;
            CharacterInfo key;
            key.scale = scale;
            for (int i = 0; i < count; ++i)
            {
                // A tag at 4 of length 3 sets skipTo to 7; i becomes 6 and the loop's increment
                // makes it 7. The changes are then checked again before text[7] is read, so a tag
                // that follows directly is applied too. A change of length 0 takes effect without
                // skipping a character.
                int skipTo = i;
                while (changes != nullptr && next < changeCount && changes[next].start <= i)
                {
                    ApplyFormatChange(stack, changes[next]);
                    skipTo = std::max(skipTo, changes[next].start + changes[next].length);
                    ++next;
                }
                if (skipTo > i)
                {
                    i = skipTo - 1;
                    continue;
                }
                key.index = GetCharacterIndex(text[i]);
                key.size = EffectiveSize(stack.back().size);
                key.style = (int32_t)stack.back().style;
                if (!visit(key, i))
                    return false;
            }
            return true;
        };

        // The steady state of a shown text: every glyph cached, so stamp them and stop there.
        if (!m_PendingApply)
        {
            const int frame = CurrentGlyphFrame();
            // Texts repeat their characters: the last record of each slot's code answers again
            // without a lookup (the scale is the request's throughout).
            struct Recent
            {
                int32_t index, size, style;
                CharacterInfo* record;
            };
            // One slot per low byte of the index: 0x41 and 0x141 share one. The comparison below
            // catches that, and the later character simply replaces the earlier one.
            Recent recent[kRecentRecords];
            for (Recent& r : recent)
                r.record = nullptr;
            const bool allCached = forEachKey([&](const CharacterInfo& key, int i) {
                // Codes below 32 have no glyph and do not count as missing; their record stays
                // null.
                if ((uint16_t)(key.index + m_AsciiStartOffset) < 32)
                    return true;
                Recent& r = recent[(uint32_t)key.index & (kRecentRecords - 1)];
                CharacterInfo* cached = r.record;
                if (cached == nullptr || r.index != key.index || r.size != key.size || r.style != key.style)
                {
                    cached = FindCharacter(key.index, key.size, key.style, key.scale);
                    r = Recent{key.index, key.size, key.style, cached};
                }
                if (cached == nullptr)
                    return false;
                // The stamp keeps the glyph through a rebuild later in the same frame, whichever
                // text asks for it.
                cached->lastUsedFrame = frame;
                if (records != nullptr)
                    records[i] = cached;
                return true;
            });
            if (allCached)
                return true;
            // Glyphs are added below: the table may move.
            if (records != nullptr && count > 0)
                memset(static_cast<void*>(records), 0, sizeof(*records) * (size_t)count);
        }
        // The needed keys without repeats, in key order (the order they are packed in).
        dynamic_array<CharacterInfo> needed(kMemTempAlloc);
        forEachKey([&needed](const CharacterInfo& key, int) {
            needed.push_back(key);
            return true;
        });
        // Run again after a rebuild, when glyphs of other texts have been appended. The binary
        // search further down needs the list in this order.
        auto sortKeys = [&needed]() {
            std::sort(needed.begin(), needed.end(), CharacterKeyLess);
            CharacterInfo* last = std::unique(needed.begin(), needed.end(), [](const CharacterInfo& a, const CharacterInfo& b) {
                return !CharacterKeyLess(a, b) && !CharacterKeyLess(b, a);
            });
            needed.resize_without_fill(last - needed.begin());
        };
        sortKeys();
        int64_t largest = 0;
        double sumOfSquares = 0;
        for (const CharacterInfo& key : needed)
        {
            largest = std::max<int64_t>(largest, key.size);
            sumOfSquares += (double)key.size * key.size;
        }

        bool failedBefore = false;
        bool rebuilt = false;
        bool complete = false;
        // A rebuild drops all cached glyphs, so the pass over the needed keys starts again from
        // the first one until it gets through without a failure.
        while (!complete)
        {
            complete = true;
            for (const CharacterInfo& key : needed)
            {
                // Lookups use the index; the rasteriser gets the character code, which is the
                // index plus the font's offset, kept to 16 bits.
                const uint16_t code = (uint16_t)(key.index + m_AsciiStartOffset);
                if (code < 32)
                    continue;
                if (CharacterInfo* cached = FindCharacter(key.index, key.size, key.style, key.scale))
                {
                    cached->lastUsedFrame = CurrentGlyphFrame();
                    continue;
                }
                if (AddCharacterToTexture(code, key.size, key.style, key.scale))
                    continue;

                const int glyphSize = RoundedInt((double)largest * (double)scale);
                // The first failure gathers the glyphs other texts used this frame and estimates
                // the area for all of them. That may leave the size unchanged, since dropping
                // stale glyphs can be enough. Later failures double one side each time, so the
                // loop ends at the size limit at the latest.
                if (!failedBefore)
                {
                    failedBefore = true;
                    const int frame = CurrentGlyphFrame();
                    double cachedArea = 0;
                    const size_t before = needed.size();
                    // The lookup table holds each key once, with its use stamps.
                    for (const CharacterInfo& info : m_LookupTable)
                    {
                        cachedArea += (double)info.size * info.size;
                        if (info.lastUsedFrame != frame)
                            continue;
                        // Only the first `before` keys are sorted, so the search stops there. The
                        // pointers are taken anew for each glyph because push_back may move the
                        // array.
                        const CharacterInfo* end = needed.data() + before;
                        const CharacterInfo* at = std::lower_bound(static_cast<const CharacterInfo*>(needed.data()), end, info, CharacterKeyLess);
                        if (at != end && !CharacterKeyLess(info, *at))
                            continue;
                        needed.push_back(info);
                        largest = std::max<int64_t>(largest, info.size);
                        sumOfSquares += (double)info.size * info.size;
                    }
                    // Density is how much squared glyph size one texel has held so far, or 2 when
                    // nothing is cached. With a sum of 100000 and density 2 the area is 50000 plus
                    // a tenth, 55000, and a 256 x 256 texture (65536) need not grow.
                    const double density = m_LookupTable.empty() ? 2.0 : cachedArea / ((double)m_TextureWidth * m_TextureHeight);
                    const double area = floor(sumOfSquares / density * 1.1 + 0.5);
                    const int grownSize = RoundedInt((double)largest * (double)scale);
                    // A side may pass the maximum here by one doubling; ResetCachedTexture then
                    // reports the error and returns false.
                    while ((double)m_TextureWidth * m_TextureHeight < area && m_TextureWidth <= kMaxFontTextureSize &&
                           m_TextureHeight <= kMaxFontTextureSize)
                        GrowTexture(grownSize);
                }
                else
                    GrowTexture(glyphSize);
                if (!ResetCachedTexture())
                    return false;
                rebuilt = true;
                // The reset has emptied the table, but the appended keys are copies, so the other
                // texts' glyphs are packed again along with this request's.
                sortKeys();
                complete = false;
                // The list has just been reordered and possibly shortened, so this pass over it
                // cannot go on.
                break;
            }
        }

        // One upload serves all glyphs of the request. It comes before the notification, so
        // listeners that ask for text again find the texture applied and the shortcut open.
        if (m_PendingApply)
        {
            if (Texture2D* texture = FontTexture2D(*this))
                texture->Apply(false, false);
            m_PendingApply = false;
        }
        // Told once per request however many rebuilds it took, and only after the needed glyphs
        // are in place.
        if (rebuilt)
            NotifyTextureRebuilt();
        return true;
    }

    // Lookup without rasterising, for codes of one size and style. True only when each drawable
    // code has a record; after false, `records` may be partly filled and the caller goes through
    // CacheFontForText.
    bool FontImpl::FindCachedCharacters(const char16_t* codes, int count, int size, int style, float scale,
                                        const CharacterInfo** records)
    {
        if (!IsDynamic() || m_PendingApply || FontTexture2D(*this) == nullptr)
            return false;
        FindCharacters(codes, count, size, style, scale, records);
        // Stamped as found: when one is missing, the request that follows stamps them all.
        const int frame = CurrentGlyphFrame();
        for (int k = 0; k < count; ++k)
        {
            const bool drawn = (uint16_t)(GetCharacterIndex(codes[k]) + m_AsciiStartOffset) >= 32;
            // A missing record matters only for codes from 32 up, since control codes are not
            // rasterised.
            if (records[k] == nullptr)
            {
                if (drawn)
                    return false;
            }
            else if (drawn)
                const_cast<CharacterInfo*>(records[k])->lastUsedFrame = frame;  // this table's own
        }
        return true;
    }

    // A hook may request text and set off another rebuild, which comes back here. Its hooks run
    // too, but the managed callback is left to the outermost call and comes after its hooks have
    // finished.
    void FontImpl::NotifyTextureRebuilt()
    {
        const bool outermost = s_RebuildDepth == 0;
        ++s_RebuildDepth;
        RunFontChangeHooks();
        --s_RebuildDepth;
        if (outermost)
            InvokeManagedTextureRebuilt(*m_Owner);
    }

    // Returns quietly when the script runtime, the class lookup, the method or the wrapper is not
    // available, so glyph requests work without scripting.
    void InvokeManagedTextureRebuilt(Font& font)
    {
        if (!IsScriptingRuntimeReady())
            return;
        const TextManagedClassLookup* lookup = GetTextManagedClassLookup();
        if (lookup == nullptr || !lookup->font_InvokeTextureRebuilt_Internal)
            return;
        ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(&font);
        if (wrapper == nullptr)
            return;
        ScriptingInvocation invocation(lookup->font_InvokeTextureRebuilt_Internal);
        invocation.AddObject(wrapper);
        invocation.logContext = font.GetInstanceID();
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(exception);
    }

    // Empties the cache of each dynamic font; other fonts return from the reset at once. The hooks
    // run a single time after the last reset, so that no listener fills one font while others
    // still wait for theirs. Glyphs come back as texts request them.
    void UpdateAllFontTextures()
    {
        dynamic_array<Object*> fonts(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Font>(), fonts);
        for (Object* object : fonts)
            static_cast<Font*>(object)->GetImpl().ResetCachedTexture();
        RunFontChangeHooks();
    }
}
