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
        enum { kMaxFontTextureSize = 4096 };

        // The text module's managed lookups.
        struct TextManagedClassLookup
        {
            ScriptingMethod font_InvokeTextureRebuilt_Internal;
        };
        void BuildTextManagedClassLookup();
        void ReleaseTextManagedClassLookup();
        constexpr ManagedClassLookupRow kTextLookupRows[] = {
            {ManagedClassLookupRow::kMethod, true, "MorvaEngine", "Font", "InvokeTextureRebuilt_Internal",
             offsetof(TextManagedClassLookup, font_InvokeTextureRebuilt_Internal)},
        };
        constinit ManagedClassLookupModule s_TextLookupModule = {kTextLookupRows, 1, sizeof(TextManagedClassLookup),
                                                                 &BuildTextManagedClassLookup,
                                                                 &ReleaseTextManagedClassLookup, nullptr, nullptr};
        void BuildTextManagedClassLookup() { BuildManagedClassLookup(s_TextLookupModule); }
        void ReleaseTextManagedClassLookup() { ReleaseManagedClassLookup(s_TextLookupModule); }

        int s_RebuildDepth = 0;

        int NextPowerOfTwo(int64_t value)
        {
            int64_t p = 1;
            while (p < value && p < (1 << 30))
                p <<= 1;
            return (int)p;
        }

        int32_t RoundedInt(double value)
        {
            const double r = floor(value + 0.5);
            if (!(r == r))
                return 0;
            if (r >= 2147483647.0)
                return INT32_MAX;
            if (r <= -2147483648.0)
                return INT32_MIN;
            return (int32_t)r;
        }

        int CurrentFrame()
        {
            TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetFrameCount() : 0;
        }

        bool CornerLess(const PackCorner& a, const PackCorner& b)
        {
            const int64_t sa = (int64_t)a.x + a.y, sb = (int64_t)b.x + b.y;
            return sa != sb ? sa < sb : a.x < b.x;
        }

        void InsertCorner(dynamic_array<PackCorner>& corners, PackCorner corner)
        {
            PackCorner* end = corners.data() + corners.size();
            PackCorner* at = std::lower_bound(corners.data(), end, corner, CornerLess);
            if (at != end && !CornerLess(corner, *at))
                return;
            corners.insert(corners.begin() + (at - corners.data()), corner);
        }

        Texture2D* FontTexture2D(const FontImpl& impl)
        {
            Texture* texture = impl.GetTexture();
            if (texture == nullptr || !texture->IsDerivedFrom(*TypeOf<Texture2D>()))
                return nullptr;
            return static_cast<Texture2D*>(texture);
        }

        bool UsesCPUTextureUpdates()
        {
            return GetGraphicsCaps().usesCPUTextureUpdates;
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
                texture.MakeDataUnique();
                data = texture.GetPixelData();
                if (data == nullptr || !data->HasBuffer())
                    return;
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

    void FontImpl::ResetPacker()
    {
        m_PlacedRects.clear();
        m_FreeCorners.clear();
        m_FreeCorners.push_back(PackCorner{0, 0});
        m_CornerCursor = 0;
    }

    bool FontImpl::ResetCachedTexture()
    {
        if (!IsDynamic())
            return true;
        int limit = GetGraphicsCaps().maxTextureSize;
        if (limit <= 0 || limit > kMaxFontTextureSize)
            limit = kMaxFontTextureSize;
        if (m_TextureWidth > limit || m_TextureHeight > limit)
        {
            ErrorStringObject(Format("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a "
                                     "single texture (max size %i). Try using less text or a smaller font size.",
                                     m_Owner->GetName(), limit)
                                  .c_str(),
                              m_Owner->GetInstanceID());
            m_TextureWidth = std::min(m_TextureWidth, limit);
            m_TextureHeight = std::min(m_TextureHeight, limit);
            return false;
        }
        m_CharacterRects.clear();
        m_LookupTable.clear();
        m_PendingApply = false;
        Texture2D* texture = FontTexture2D(*this);
        if (texture == nullptr)
            return false;

        GfxDevice* device = GetUncheckedGraphicsDevice();
        const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
        const bool everyReset = renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLES20 ||
                                renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
        const SharedTextureData* pixels = texture->GetPixelData();
        const bool sameSize = texture->GetDataWidth() == m_TextureWidth && texture->GetDataHeight() == m_TextureHeight;
        const size_t bytes = (size_t)m_TextureWidth * (size_t)m_TextureHeight;
        bool cleared = false;
        if (everyReset || !sameSize || pixels == nullptr || !pixels->HasBuffer())
        {
            if (!texture->InitTexture(m_TextureWidth, m_TextureHeight, kTexFormatAlpha8, Texture2D::kNoFill, 1, 1, 0))
                return false;
            // The new image is cleared in place, so the upload that applies it is the clear.
            SharedTextureData* data = texture->GetPixelData();
            cleared = data != nullptr && data->HasBuffer() && data->GetDataSize() >= bytes;
            if (cleared)
                memset(data->GetImageData(0), 0, bytes);
            texture->Apply(false, false);
        }

        uint8_t small[2000];
        uint8_t* zeros = cleared ? nullptr : bytes < sizeof(small) ? small
                                               : static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc,
                                                                                         kAllocateOptionNone, __FILE__, __LINE__));
        if (zeros != nullptr)
        {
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
        m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(8 * (int64_t)m_Owner->m_FontSize)));
        return true;
    }

    void FontImpl::GrowTexture(int largestGlyphSize)
    {
        if (m_TextureWidth < m_TextureHeight)
            m_TextureWidth *= 2;
        else
            m_TextureHeight *= 2;
        m_BlockSize = std::min(m_TextureWidth, std::max(m_BlockSize, NextPowerOfTwo(4 * (int64_t)largestGlyphSize)));
    }

    bool FontImpl::AddCharacterToTexture(int unicode, int size, int style, float scale)
    {
        RasterisedGlyph glyph;
        RasteriseGlyph(*m_Owner, (uint32_t)unicode, size, (uint32_t)style | m_DefaultStyle, scale, glyph);
        int width = glyph.bitmap != nullptr ? glyph.width : 0;
        int rows = glyph.bitmap != nullptr ? glyph.rows : 0;

        // Stored glyphs are at least as tall as wide: wide ones are transposed.
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        const uint8_t* bytes = glyph.bitmap;
        bool flipped = false;
        if (rows < width)
        {
            stored.resize_without_fill((size_t)width * (size_t)rows);
            const int pitch = glyph.pitch;
            for (int r = 0; r < rows; ++r)
            {
                const uint8_t* source = glyph.bitmap + (ptrdiff_t)r * pitch;
                for (int k = 0; k < width; ++k)
                    stored[(size_t)(width - 1 - k) * (size_t)rows + (size_t)(rows - 1 - r)] = source[k];
            }
            std::swap(width, rows);
            bytes = stored.data();
            flipped = true;
        }
        else if (bytes != nullptr && glyph.pitch != width)
        {
            stored.resize_without_fill((size_t)width * (size_t)rows);
            for (int r = 0; r < rows; ++r)
                memcpy(stored.data() + (size_t)r * (size_t)width, glyph.bitmap + (ptrdiff_t)r * glyph.pitch, (size_t)width);
            bytes = stored.data();
        }

        Rectf vert = glyph.vert;
        const float g = (float)m_CharacterPadding / scale;
        vert.x -= g;
        vert.y += g;
        vert.width += 2 * g;
        vert.height -= 2 * g;

        const int packedWidth = width + m_CharacterSpacing + 2 * m_CharacterPadding;
        const int packedHeight = rows + m_CharacterSpacing + 2 * m_CharacterPadding;
        const int block = m_BlockSize;
        auto fits = [&](int x, int y) {
            if (x < 0 || y < 0 || x + packedWidth > block || y + packedHeight > block)
                return false;
            for (const PackedRect& placed : m_PlacedRects)
                if (x < placed.x + placed.width && placed.x < x + packedWidth && y < placed.y + placed.height && placed.y < y + packedHeight)
                    return false;
            return true;
        };

        int chosen = -1;
        for (;;)
        {
            const int start = m_CornerCursor;
            for (int i = start; i < (int)m_FreeCorners.size() && chosen < 0; ++i)
                if (fits(m_FreeCorners[i].x, m_FreeCorners[i].y))
                    chosen = i;
            if (chosen < 0 && start != 0)
            {
                m_CornerCursor = 0;
                for (int i = 0; i < (int)m_FreeCorners.size() && chosen < 0; ++i)
                    if (fits(m_FreeCorners[i].x, m_FreeCorners[i].y))
                        chosen = i;
            }
            if (chosen >= 0)
                break;
            if (block <= 0 || (int64_t)m_BlockIndex + 1 >= (int64_t)(m_TextureHeight / block) * (m_TextureWidth / block))
                return false;
            ++m_BlockIndex;
            ResetPacker();
        }

        // Slide left, then up, as far as it still fits: to the nearest edge in the way (the
        // same place a one-pixel-at-a-time slide reaches).
        int x = m_FreeCorners[chosen].x, y = m_FreeCorners[chosen].y;
        int left = 0;
        for (const PackedRect& placed : m_PlacedRects)
            if (placed.y < y + packedHeight && y < placed.y + placed.height && placed.x + placed.width <= x)
                left = std::max(left, placed.x + placed.width);
        x = left;
        int top = 0;
        for (const PackedRect& placed : m_PlacedRects)
            if (placed.x < x + packedWidth && x < placed.x + placed.width && placed.y + placed.height <= y)
                top = std::max(top, placed.y + placed.height);
        y = top;
        m_PlacedRects.push_back(PackedRect{x, y, packedWidth, packedHeight});
        m_FreeCorners.erase(m_FreeCorners.begin() + chosen);
        const bool cursorAtEnd = chosen >= (int)m_FreeCorners.size();
        const PackCorner next = cursorAtEnd ? PackCorner{0, 0} : m_FreeCorners[chosen];
        if (x + packedWidth < block)
            InsertCorner(m_FreeCorners, PackCorner{x + packedWidth, y});
        if (y + packedHeight < block)
            InsertCorner(m_FreeCorners, PackCorner{x, y + packedHeight});
        if (cursorAtEnd)
            m_CornerCursor = (int)m_FreeCorners.size();
        else
            m_CornerCursor = (int)(std::lower_bound(m_FreeCorners.begin(), m_FreeCorners.end(), next, CornerLess) - m_FreeCorners.begin());

        const int64_t blockOffset = (int64_t)block * m_BlockIndex;
        const int px = (int)(blockOffset % m_TextureWidth) + x;
        const int py = (int)((int64_t)block * (blockOffset / m_TextureWidth)) + y;
        const int p = m_CharacterPadding;
        if (Texture2D* texture = FontTexture2D(*this); texture != nullptr && bytes != nullptr)
        {
            const bool cpu = UsesCPUTextureUpdates();
            WriteTexels(*texture, bytes, px + p, py + p, width, rows, cpu);
            m_PendingApply |= cpu;
        }

        const float tw = (float)m_TextureWidth, th = (float)m_TextureHeight;
        const Rectf uv((float)px / tw, (float)(py + rows + 2 * p) / th, (float)(width + 2 * p) / tw, -(float)(rows + 2 * p) / th);
        AddCharacterInfo(unicode, uv, vert, glyph.advance, flipped, size, style, scale);
        return true;
    }

    bool FontImpl::CacheFontForText(const char16_t* text, int count, int size, int style, const FormatChange* changes,
                                    int changeCount, float scale)
    {
        if (!IsDynamic())
            return true;
        if (FontTexture2D(*this) == nullptr && !ResetCachedTexture())
            return false;

        // The needed keys, sorted like the lookup table; tag characters are skipped.
        dynamic_array<CharacterInfo> needed(kMemTempAlloc);
        dynamic_array<FormatStackEntry> stack(kMemTempAlloc);
        FormatStackEntry bottom;
        bottom.size = size;
        bottom.style = (uint32_t)style;
        stack.push_back(bottom);
        int next = 0;
        for (int i = 0; i < count; ++i)
        {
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
            CharacterInfo key;
            key.index = GetCharacterIndex(text[i]);
            key.size = EffectiveSize(stack.back().size);
            key.style = (int32_t)stack.back().style;
            key.scale = scale;
            needed.push_back(key);
        }
        // The steady state of a shown text: every glyph cached, so stamp them and skip the sort.
        if (!m_PendingApply)
        {
            const int frame = CurrentFrame();
            bool allCached = true;
            for (const CharacterInfo& key : needed)
            {
                if ((uint16_t)(key.index + m_AsciiStartOffset) < 32)
                    continue;
                CharacterInfo* cached = FindCharacter(key.index, key.size, key.style, key.scale);
                if (cached == nullptr)
                {
                    allCached = false;
                    break;
                }
                cached->lastUsedFrame = frame;
            }
            if (allCached)
                return true;
        }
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
        while (!complete)
        {
            complete = true;
            for (const CharacterInfo& key : needed)
            {
                const uint16_t code = (uint16_t)(key.index + m_AsciiStartOffset);
                if (code < 32)
                    continue;
                if (CharacterInfo* cached = FindCharacter(key.index, key.size, key.style, key.scale))
                {
                    cached->lastUsedFrame = CurrentFrame();
                    continue;
                }
                if (AddCharacterToTexture(code, key.size, key.style, key.scale))
                    continue;

                const int glyphSize = RoundedInt((double)largest * (double)scale);
                if (!failedBefore)
                {
                    failedBefore = true;
                    const int frame = CurrentFrame();
                    double cachedArea = 0;
                    const size_t before = needed.size();
                    // The lookup table holds each key once, with its use stamps.
                    for (const CharacterInfo& info : m_LookupTable)
                    {
                        cachedArea += (double)info.size * info.size;
                        if (info.lastUsedFrame != frame)
                            continue;
                        const CharacterInfo* end = needed.data() + before;
                        const CharacterInfo* at = std::lower_bound(static_cast<const CharacterInfo*>(needed.data()), end, info, CharacterKeyLess);
                        if (at != end && !CharacterKeyLess(info, *at))
                            continue;
                        needed.push_back(info);
                        largest = std::max<int64_t>(largest, info.size);
                        sumOfSquares += (double)info.size * info.size;
                    }
                    const double density = m_LookupTable.empty() ? 2.0 : cachedArea / ((double)m_TextureWidth * m_TextureHeight);
                    const double area = floor(sumOfSquares / density * 1.1 + 0.5);
                    const int grownSize = RoundedInt((double)largest * (double)scale);
                    while ((double)m_TextureWidth * m_TextureHeight < area && m_TextureWidth <= kMaxFontTextureSize &&
                           m_TextureHeight <= kMaxFontTextureSize)
                        GrowTexture(grownSize);
                }
                else
                    GrowTexture(glyphSize);
                if (!ResetCachedTexture())
                    return false;
                rebuilt = true;
                sortKeys();
                complete = false;
                break;
            }
        }

        if (m_PendingApply)
        {
            if (Texture2D* texture = FontTexture2D(*this))
                texture->Apply(false, false);
            m_PendingApply = false;
        }
        if (rebuilt)
            NotifyTextureRebuilt();
        return true;
    }

    void FontImpl::NotifyTextureRebuilt()
    {
        const bool outermost = s_RebuildDepth == 0;
        ++s_RebuildDepth;
        RunFontChangeHooks();
        --s_RebuildDepth;
        if (outermost)
            InvokeManagedTextureRebuilt(*m_Owner);
    }

    void InvokeManagedTextureRebuilt(Font& font)
    {
        if (!IsScriptingRuntimeReady())
            return;
        const TextManagedClassLookup* lookup = static_cast<TextManagedClassLookup*>(GetManagedClassLookup(s_TextLookupModule));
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

    void UpdateAllFontTextures()
    {
        dynamic_array<Object*> fonts(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Font>(), fonts);
        for (Object* object : fonts)
            static_cast<Font*>(object)->GetImpl().ResetCachedTexture();
        RunFontChangeHooks();
    }
}
