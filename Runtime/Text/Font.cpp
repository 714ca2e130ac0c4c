/*
 * Stores a font's glyph records and kerning, answers per-character queries, and reads or writes
 * the font asset, including its older layouts. Loading runs in two steps: Transfer fills the
 * fields and converts old data, then AwakeAfterLoad finishes what needs the texture and builds the
 * lookup table. Queries turn a character code into an index and probe a hash index, whose slots
 * point into that table. The records therefore exist twice, in m_CharacterRects as the stored list
 * and in m_LookupTable as the searched copy, and a change to the first shows in queries only after
 * a rebuild. Dynamic fonts keep no stored glyphs and start each load with a reset texture.
 */
#include "Runtime/Text/Font.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
    void InitializeFontClass();
    void CleanupFontClass();
}

MORVA_ATTACH_CLASS_WITH_HOOKS(TextRendering::Font, 128, &TextRendering::InitializeFontClass, nullptr,
                              &TextRendering::CleanupFontClass);

namespace TextRendering
{
    namespace
    {
        constexpr int kTopLevelFlags = 1;

        // The kerning pairs as a "map" of "pair" ((first, second), offset), in stored order.
        struct KerningTable
        {
            typedef std::pair<uint16_t, uint16_t> key_type;
            typedef float mapped_type;
            typedef std::pair<key_type, float> value_type;
            std::vector<value_type> items;

            size_t size() const { return items.size(); }
            void clear() { items.clear(); }
            void insert(value_type&& v) { items.push_back(v); }
            auto begin() { return items.begin(); }
            auto end() { return items.end(); }
        };

        // A grid font's per-character advance: "first" the character, "second" the advance.
        typedef std::pair<int32_t, float> GridKerning;

        // Casting a float that does not fit an int is undefined in C++, so NaN becomes 0 and
        // values out of range stick to the nearest limit.
        int32_t SaturatingInt(float value)
        {
            if (!(value == value))
                return 0;
            // As a float this constant rounds up to 2147483648, the first value that no longer
            // fits, hence ">=".
            if (value >= 2147483647.0f)
                return INT32_MAX;
            if (value <= -2147483648.0f)
                return INT32_MIN;
            return (int32_t)value;
        }

        // Orders by first code, then second. The offset takes no part, so two entries for one pair
        // count as equal.
        bool KerningLess(const KerningPair& a, const KerningPair& b)
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }

        int CurrentFrame()
        {
            TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetFrameCount() : 0;
        }

        FontChangeHooks s_FontChangeHooks = {nullptr, nullptr};

        // A scale as the index hashes it: keys equal as floats alike (one zero, one NaN).
        uint32_t ScaleBits(float scale)
        {
            // Has to agree with SameKey: scales that compare as the same key there must give the
            // same bits here, or a stored record would be missed. Hence -0 keeps the zero bits and
            // each NaN gets one fixed pattern.
            uint32_t bits = 0;
            if (scale != scale)
                bits = 0x7FC00000u;
            else if (scale != 0.0f)
                memcpy(&bits, &scale, sizeof(bits));
            return bits;
        }

        // Independent multiplies, so the hash is a few cycles; the slot is taken from the top
        // bits, the well mixed ones.
        uint32_t KeyHash(int index, int size, int style, float scale)
        {
            return (uint32_t)index * 0x9E3779B1u + (uint32_t)size * 0x85EBCA77u + (uint32_t)style * 0xC2B2AE3Du +
                   ScaleBits(scale) * 0x27D4EB2Fu;
        }

        // The slot a hash starts its probe at, among `slots`.
        uint32_t FirstSlot(uint32_t hash, uint32_t slots)
        {
            // Scales the hash from the 32-bit range down to the slot count, so the result is
            // always below `slots`. With 16 slots this is the top four bits: hash 0x80000000
            // starts at slot 8.
            return (uint32_t)(((uint64_t)hash * slots) >> 32);
        }

        bool SameKey(const CharacterInfo& info, int index, int size, int style, float scale)
        {
            // NaN differs from itself, so two NaN scales need the extra test to match.
            return info.index == index && info.size == size && info.style == style &&
                   (info.scale == scale || (info.scale != info.scale && scale != scale));
        }

        // Needs a power-of-two slot count, for the wrap by mask, and at least one empty slot, or
        // the loop would not end. It does not look for an equal key; callers make sure there is
        // none.
        void PutSlot(dynamic_array<LookupSlot>& slots, const CharacterInfo& info, int32_t position)
        {
            const uint32_t count = (uint32_t)slots.size();
            const uint32_t hash = KeyHash(info.index, info.size, info.style, info.scale);
            uint32_t at = FirstSlot(hash, count);
            while (slots[at].position != 0)
                at = (at + 1) & (count - 1);
            slots[at] = LookupSlot{hash, position + 1};
        }
    }

    // [SECTION] CharacterInfo
    template<class TransferFunction>
    void CharacterInfo::Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // Stored as unsigned; the casts carry -1 through as 0xFFFFFFFF and back, so the "use the
        // array position" marker survives.
        uint32_t storedIndex = (uint32_t)index;
        transfer.Transfer(storedIndex, "index");
        index = (int32_t)storedIndex;
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        // The fallback is set before the advance is transferred, so that a stored value can still
        // replace it. Size, style and scale are not stored at all: loaded records keep 0, 0 and 1
        // until RebuildLookupTable fills in the size.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Older records have no advance; one stored as "width" is read through the rename.
            if (transfer.IsStoredVersionAtMost(1))
                advance = vert.width;
        }
        transfer.Transfer(advance, "advance");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }

    bool CharacterKeyLess(const CharacterInfo& a, const CharacterInfo& b)
    {
        if (a.index != b.index)
            return a.index < b.index;
        if (a.size != b.size)
            return a.size < b.size;
        if (a.style != b.style)
            return a.style < b.style;
        // NaN scales sort last, as one key, so that sorting keys stays well defined.
        const bool nanA = a.scale != a.scale, nanB = b.scale != b.scale;
        if (nanA || nanB)
            return !nanA && nanB;
        return a.scale < b.scale;
    }

    // [SECTION] FontImpl
    FontImpl::FontImpl(Font* owner, MemLabelIdentifier label)
        : m_Owner(owner), m_KerningValues(kMemFont), m_CharacterRects(kMemFont), m_LookupTable(kMemFont),
          m_LookupIndex(kMemFont), m_FontData(kMemFont), m_FallbackFonts(kMemFont), m_PlacedRects(kMemFont),
          m_FreeCorners(kMemFont), m_PackCells(kMemFont), m_PackCellEntries(kMemFont), m_FaceMap(CreateFaceMap())
    {
        (void)label;
        // Packing starts from a single free corner, the origin of an empty texture.
        m_FreeCorners.push_back(PackCorner{0, 0});
    }

    FontImpl::~FontImpl()
    {
        DestroyFaceMap(m_FaceMap);
    }

    // The default is filled in before the cap, so a font whose own size is 600 also resolves a
    // request of 0 to 500.
    int FontImpl::EffectiveSize(int size) const
    {
        if (size == 0)
            size = m_Owner->m_FontSize;
        return size > kMaxFontSize ? kMaxFontSize : size;
    }

    // Case conversion comes before the offset is taken off. With mode 1 and an offset of 32, 'a'
    // (97) becomes 'A' (65) and then index 33. Other modes, the dynamic one included, only
    // subtract the offset.
    int FontImpl::GetCharacterIndex(int unicode) const
    {
        if (m_ConvertCase == 1 || m_ConvertCase == 2)
        {
            int c = (int)(signed char)(unicode & 0xFF);
            if (m_ConvertCase == 1 && c >= 'a' && c <= 'z')
                c -= 'a' - 'A';
            else if (m_ConvertCase == 2 && c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            unicode = c;
        }
        return unicode - m_AsciiStartOffset;
    }

    // A static font has its glyphs at one size and in one style, so other requests fall back to 0
    // and the flags tell the caller what was dropped. Bits are only added, so the caller must
    // start with its own initial value. Dynamic fonts keep the request as it is.
    void FontImpl::NormalizeRequest(int& size, int& style, int& flags) const
    {
        if (IsDynamic())
            return;
        if (size != 0 && size != m_Owner->m_FontSize)
        {
            size = 0;
            flags |= kSizeReduced;
        }
        if (style != 0)
        {
            style = 0;
            flags |= kStyleReduced;
        }
    }

    int FontImpl::FindLookupPosition(int index, int size, int style, float scale) const
    {
        if (m_LookupIndex.empty())
            return -1;
        const uint32_t count = (uint32_t)m_LookupIndex.size();
        const uint32_t hash = KeyHash(index, size, style, scale);
        // Ends at the first empty slot, which is there because InsertLookupEntry keeps at least
        // half of the slots free.
        for (uint32_t at = FirstSlot(hash, count);; at = (at + 1) & (count - 1))
        {
            const LookupSlot& slot = m_LookupIndex[at];
            if (slot.position == 0)
                return -1;
            // Comparing the kept hash first avoids reading the record for most slots that belong
            // to another key.
            if (slot.hash == hash && SameKey(m_LookupTable[slot.position - 1], index, size, style, scale))
                return slot.position - 1;
        }
    }

    // Keeps the index at most half full: 16 slots take eight records, and the ninth (2 * 9 > 16)
    // moves to 32. Adding a record can move the table, so pointers from FindCharacter do not
    // outlive a call.
    void FontImpl::InsertLookupEntry(const CharacterInfo& info)
    {
        if (FindLookupPosition(info.index, info.size, info.style, info.scale) >= 0)
            return;  // an equal key stays
        m_LookupTable.push_back(info);
        const size_t count = m_LookupTable.size();
        if (2 * count <= m_LookupIndex.size())
        {
            PutSlot(m_LookupIndex, info, (int32_t)count - 1);
            return;
        }
        // Grown and filled again from the table.
        size_t slots = 16;
        while (slots < 2 * count)
            slots *= 2;
        m_LookupIndex.clear();
        m_LookupIndex.resize(slots, LookupSlot{0, 0});
        // The new record is already in the table, so this loop places it too. Old slots cannot be
        // copied over, since the starting slot depends on the slot count.
        for (size_t i = 0; i < count; ++i)
            PutSlot(m_LookupIndex, m_LookupTable[i], (int32_t)i);
    }

    void FontImpl::ClearCharacters()
    {
        // The index holds positions into the table, so the two have to be emptied together; a slot
        // left behind would point past the table's end.
        m_CharacterRects.clear();
        m_LookupTable.clear();
        m_LookupIndex.clear();
    }

    // Expects an index from GetCharacterIndex, not a character code. The size goes through
    // EffectiveSize, so 0 finds records kept under the font's own size.
    const CharacterInfo* FontImpl::FindCharacter(int index, int size, int style, float scale) const
    {
        const int position = FindLookupPosition(index, EffectiveSize(size), style, scale);
        return position >= 0 ? &m_LookupTable[position] : nullptr;
    }

    // Takes size and style as given, without NormalizeRequest. A count of 70 runs as batches of
    // 32, 32 and 6.
    void FontImpl::FindCharacters(const char16_t* codes, int count, int size, int style, float scale,
                                  const CharacterInfo** records) const
    {
        // A batch's first probes are all asked for before any is read, so their misses overlap;
        // a probe that does not settle at once goes the usual way.
        enum { kBatch = 32 };
        const uint32_t slots = (uint32_t)m_LookupIndex.size();
        const int effective = EffectiveSize(size);
        int32_t indices[kBatch];
        uint32_t hashes[kBatch], first[kBatch];
        for (int b = 0; b < count; b += kBatch)
        {
            const int n = std::min(count - b, (int)kBatch);
            for (int k = 0; k < n; ++k)
            {
                indices[k] = GetCharacterIndex(codes[b + k]);
                hashes[k] = KeyHash(indices[k], effective, style, scale);
                first[k] = slots != 0 ? FirstSlot(hashes[k], slots) : 0;
                // With no slots there is no address to fetch; such a font answers null for each
                // code in the second loop.
                if (slots != 0)
                    __builtin_prefetch(&m_LookupIndex[first[k]]);
            }
            for (int k = 0; k < n; ++k)
            {
                const CharacterInfo* found = nullptr;
                if (slots != 0)
                {
                    const LookupSlot& slot = m_LookupIndex[first[k]];
                    // An empty first slot proves the key absent, so only a slot taken by another
                    // key leads to the full probe.
                    if (slot.position != 0 && slot.hash == hashes[k] &&
                        SameKey(m_LookupTable[slot.position - 1], indices[k], effective, style, scale))
                        found = &m_LookupTable[slot.position - 1];
                    else if (slot.position != 0)
                    {
                        const int position = FindLookupPosition(indices[k], effective, style, scale);
                        found = position >= 0 ? &m_LookupTable[position] : nullptr;
                    }
                }
                records[b + k] = found;
            }
        }
    }

    CharacterInfo* FontImpl::FindCharacter(int index, int size, int style, float scale)
    {
        // Dropping const is allowed because this overload runs on a non-const object, whose table
        // may be written.
        return const_cast<CharacterInfo*>(static_cast<const FontImpl*>(this)->FindCharacter(index, size, style, scale));
    }

    // The outputs are written on failure too, and the flags may have gained bits even then.
    bool FontImpl::GetCharacterRenderInfo(int unicode, int size, int style, int& flags, float scale, Rectf& vert,
                                          Rectf& uv, bool& flipped) const
    {
        NormalizeRequest(size, style, flags);
        const CharacterInfo* info = FindCharacter(GetCharacterIndex(unicode), size, style, scale);
        if (info == nullptr)
        {
            vert = uv = Rectf(0, 0, 0, 0);
            flipped = false;
            return false;
        }
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return true;
    }

    float FontImpl::GetCharacterAdvance(int unicode, int size, int style, int& flags, float scale) const
    {
        NormalizeRequest(size, style, flags);
        const CharacterInfo* info = FindCharacter(GetCharacterIndex(unicode), size, style, scale);
        // Tracking scales the advance: 10 with tracking 1.5 gives 15. The result does not include
        // m_CharacterSpacing.
        return info != nullptr ? info->advance * m_Tracking : 0.0f;
    }

    // Does not normalise the request, so a size or style that a static font has no record for
    // returns false instead of falling back.
    bool FontImpl::MarkCharacterUsed(int unicode, int size, int style, float scale)
    {
        CharacterInfo* info = FindCharacter(GetCharacterIndex(unicode), size, style, scale);
        if (info == nullptr)
            return false;
        info->lastUsedFrame = CurrentFrame();
        return true;
    }

    // A dynamic font claims every code from 32 up without asking its faces or drawing anything. A
    // static font needs a record at its own size, style 0 and scale 1, and the check stamps that
    // record as used, which is why the method is not const.
    bool FontImpl::HasCharacter(int unicode)
    {
        if (IsDynamic())
            return unicode >= 32;
        return MarkCharacterUsed(unicode, 0, 0, 1.0f);
    }

    // A binary search, so it depends on SortKerning having run after the last change to the pairs.
    float FontImpl::GetKerning(uint16_t first, uint16_t second) const
    {
        const KerningPair key{first, second, 0.0f};
        const KerningPair* end = m_KerningValues.data() + m_KerningValues.size();
        const KerningPair* found = std::lower_bound(m_KerningValues.data(), end, key, KerningLess);
        // lower_bound gives the first pair not below the key, which may be a different pair, so
        // both codes are compared again.
        if (found == end || found->first != first || found->second != second)
            return 0.0f;
        return found->offset;
    }

    void FontImpl::SortKerning()
    {
        // The sort must be stable: unique keeps the first of each run, which is then the first one
        // stored. Two entries for (65, 86) with offsets -1 and -2 leave -1.
        std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(), KerningLess);
        KerningPair* last = std::unique(m_KerningValues.begin(), m_KerningValues.end(),
                                        [](const KerningPair& a, const KerningPair& b) { return a.first == b.first && a.second == b.second; });
        m_KerningValues.resize_without_fill(last - m_KerningValues.begin());
    }

    // Appends to the stored list each time, while the lookup table ignores a key it already has.
    // Adding the same glyph twice thus leaves queries on the first record, and a later rebuild
    // gives the same outcome.
    void FontImpl::AddCharacterInfo(int unicode, const Rectf& uv, const Rectf& vert, float advance, bool flipped, int size,
                                    int style, float scale)
    {
        CharacterInfo info;
        info.index = unicode - m_AsciiStartOffset;
        info.uv = uv;
        info.vert = vert;
        info.advance = advance;
        info.flipped = flipped;
        info.size = size == 0 ? m_Owner->m_FontSize : size;
        info.style = style;
        info.scale = scale;
        info.lastUsedFrame = CurrentFrame();
        m_CharacterRects.push_back(info);
        InsertLookupEntry(info);
    }

    // Resolved indices and sizes are written back into m_CharacterRects, so m_FontSize has to be
    // final before this runs: a later change to it no longer reaches records whose 0 was replaced.
    // Use stamps in the old table are replaced by those of the stored records.
    void FontImpl::RebuildLookupTable()
    {
        m_LookupTable.clear();
        m_LookupIndex.clear();
        m_LookupTable.reserve(m_CharacterRects.size());
        for (size_t i = 0; i < m_CharacterRects.size(); ++i)
        {
            CharacterInfo& info = m_CharacterRects[i];
            // A record at array position 3 with index -1 becomes index 3, which stands for the
            // code m_AsciiStartOffset + 3.
            if (info.index == -1)
                info.index = (int32_t)i;
            if (info.size == 0)
                info.size = m_Owner->m_FontSize;
            InsertLookupEntry(info);
        }
    }

    Texture* FontImpl::GetTexture() const
    {
        if (Texture* texture = m_Owner->m_Texture.Get())
            return texture;
        // The property index is looked up once, on the first call that gets past m_Texture.
        static const int32_t mainTex = PropertyNameToIndex("_MainTex");
        const Material* material = m_Owner->m_DefaultMaterial.Get();
        return material != nullptr ? material->GetTexture(mainTex) : nullptr;
    }

    // [SECTION] Font
    Font::Font(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
    {
        m_Impl = MORVA_NEW(FontImpl, label)(this, label);
    }

    Font::~Font()
    {
        MORVA_DELETE(m_Impl, GetMemoryLabel());
    }

    // Setting the case mode to 0 also turns a dynamic font into a static one, since that mode is
    // what IsDynamic tests. Glyph records, kerning and font data are not touched here.
    void Font::Reset()
    {
        Super::Reset();
        m_LineSpacing = 0.1f;
        m_Impl->m_Tracking = 1.0f;
        m_Impl->m_AsciiStartOffset = 0;
        m_Impl->m_ConvertCase = 0;
    }

    // Runs for reading and writing alike, and the order of the calls is the stored order. Fields
    // are read first; fixes for older versions wait until the end, as they combine several fields.
    template<class TransferFunction>
    void Font::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(kVersion);
        FontImpl& impl = *m_Impl;

        transfer.Transfer(m_LineSpacing, "m_LineSpacing", kTopLevelFlags);
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kTopLevelFlags);
        // The size is an int in memory but a float in the data, so it passes through this local
        // and is converted back once reading is done.
        float fontSize = (float)m_FontSize;
        transfer.Transfer(fontSize, "m_FontSize", kTopLevelFlags);
        transfer.Transfer(m_Texture, "m_Texture", kTopLevelFlags);
        transfer.Align();
        transfer.Transfer(impl.m_AsciiStartOffset, "m_AsciiStartOffset", kTopLevelFlags);
        transfer.Transfer(impl.m_Tracking, "m_Tracking", kTopLevelFlags);
        transfer.Transfer(impl.m_CharacterSpacing, "m_CharacterSpacing", kTopLevelFlags);
        transfer.Transfer(impl.m_CharacterPadding, "m_CharacterPadding", kTopLevelFlags);
        transfer.Transfer(impl.m_ConvertCase, "m_ConvertCase", kTopLevelFlags);

        // Relies on m_ConvertCase having been transferred just above, because that decides which
        // branch a font being read takes.
        if (impl.IsDynamic())
        {
            // Cached glyphs belong to this run only.
            dynamic_array<CharacterInfo> none(kMemTempAlloc);
            transfer.Transfer(none, "m_CharacterRects", kTopLevelFlags);
        }
        else
            transfer.Transfer(impl.m_CharacterRects, "m_CharacterRects", kTopLevelFlags);

        KerningTable kerning;
        // The table is filled only when not reading; a read starts from an empty one and copies
        // the result back below.
        if constexpr (!TransferFunction::IsReading())
            for (const KerningPair& pair : impl.m_KerningValues)
                kerning.items.push_back({{pair.first, pair.second}, pair.offset});
        transfer.Transfer(kerning, "m_KerningValues", kTopLevelFlags);
        if constexpr (TransferFunction::IsReading())
        {
            impl.m_KerningValues.clear();
            impl.m_KerningValues.reserve(kerning.items.size());
            for (const KerningTable::value_type& item : kerning.items)
                impl.m_KerningValues.push_back(KerningPair{item.first.first, item.first.second, item.second});
            // GetKerning's binary search needs the pairs sorted and unique, which stored data does
            // not promise.
            impl.SortKerning();
        }

        transfer.Transfer(impl.m_PixelScale, "m_PixelScale", kTopLevelFlags);
        transfer.Align();
        transfer.Transfer(impl.m_FontData, "m_FontData", kTopLevelFlags);
        transfer.Align();
        transfer.Transfer(impl.m_Ascent, "m_Ascent", kTopLevelFlags);
        // Versions up to 4 have no m_Descent, so the field is skipped and worked out below from
        // the ascent and line spacing.
        bool hasDescent = true;
        if constexpr (TransferFunction::IsConvertingRead())
            hasDescent = !transfer.IsStoredVersionAtMost(4);
        if (hasDescent)
            transfer.Transfer(impl.m_Descent, "m_Descent", kTopLevelFlags);
        transfer.Transfer(impl.m_DefaultStyle, "m_DefaultStyle", kTopLevelFlags);
        transfer.Transfer(impl.m_FontNames, "m_FontNames", kTopLevelFlags);
        transfer.Transfer(impl.m_FallbackFonts, "m_FallbackFonts", kTopLevelFlags);
        transfer.Align();
        transfer.Transfer(impl.m_FontRenderingMode, "m_FontRenderingMode", kTopLevelFlags);
        transfer.Transfer(impl.m_UseLegacyBoundsCalculation, "m_UseLegacyBoundsCalculation", kTopLevelFlags);

        if constexpr (TransferFunction::IsReading())
        {
            m_FontSize = SaturatingInt(fontSize);
            if constexpr (TransferFunction::IsConvertingRead())
            {
                // Has to come before the descent is derived, which uses the corrected spacing. A
                // version 1 font with spacing 0.2 and ascent 1.0 gets spacing 1.2 and then descent
                // 1.0 - 1.2 = -0.2.
                if (transfer.IsStoredVersion(1))
                    m_LineSpacing += 1.0f;
                if (!hasDescent)
                    impl.m_Descent = impl.m_Ascent - m_LineSpacing;
                // Comes after the regular fields because the grid cells are appended to
                // m_CharacterRects and use m_AsciiStartOffset.
                if (transfer.IsStoredVersionAtMost(3))
                    TransferGridFont(transfer);
            }
        }
    }

    // Turns a texture cut into equal cells into one record per cell. Sizes are left in cell units
    // here, since the texture width is not consulted until AwakeAfterLoad.
    template<class TransferFunction>
    void Font::TransferGridFont(TransferFunction& transfer)
    {
        FontImpl& impl = *m_Impl;
        bool gridFont = false;
        transfer.Transfer(gridFont, "m_GridFont", kTopLevelFlags);
        if (!gridFont)
            return;
        int32_t columns = 0, rows = 0;
        std::vector<GridKerning> advances;
        transfer.Transfer(columns, "m_FontCountX", kTopLevelFlags);
        transfer.Transfer(rows, "m_FontCountY", kTopLevelFlags);
        transfer.Transfer(advances, "m_PerCharacterKerning", kTopLevelFlags);
        // The negative sign marks the font as still in cell units; AwakeAfterLoad looks for it and
        // replaces the value with the real scale.
        impl.m_PixelScale = -(float)columns;
        // Stored counts are outside input: none for non-positive ones, at most one cell per
        // UTF-16 unit.
        int64_t cells = columns > 0 && rows > 0 ? (int64_t)columns * (int64_t)rows : 0;
        if (cells > 65536)
            cells = 65536;
        impl.m_CharacterRects.reserve(impl.m_CharacterRects.size() + (size_t)cells);
        for (int64_t i = 0; i < cells; ++i)
        {
            CharacterInfo info;
            info.index = (int32_t)i;
            // Cells run left to right from the top row, while v grows upwards. In a 16 x 16 grid,
            // cell 17 is column 1, row 1: u = 1/16 and v = 1 - 2/16 = 0.875, the cell's bottom
            // edge.
            const int64_t c = i % columns, r = i / columns;
            info.uv = Rectf((float)c / (float)columns, 1.0f - (float)(r + 1) / (float)rows, 1.0f / (float)columns, 1.0f / (float)rows);
            info.vert = Rectf(0, 0, 1, -1);
            info.advance = 1.0f;
            // Entries name a character code, so the offset is taken off to match the cell, in 64
            // bits to avoid overflow. When a character is listed twice, the last entry wins.
            for (const GridKerning& entry : advances)
                if ((int64_t)entry.first - impl.m_AsciiStartOffset == i)
                    info.advance = entry.second;
            impl.m_CharacterRects.push_back(info);
        }
    }

    // Finishes a load in a fixed order: grid units become pixels, the lookup table is built from
    // the result, and then dynamic fonts prepare their face and texture.
    void Font::AwakeAfterLoad(int mode)
    {
        Super::AwakeAfterLoad(mode);
        FontImpl& impl = *m_Impl;
        if (impl.m_PixelScale < 0.0f)
        {
            const Texture* texture = m_Texture.Get();
            const int width = texture != nullptr ? texture->GetDataWidth() : 0;
            // The scale is columns over texture width: 16 columns on a 256 wide texture give
            // 0.0625, so a cell becomes 16 by 16 and an advance of 1 becomes 16. A missing texture
            // counts as width 1 to avoid dividing by zero. The stored scale is then positive, so a
            // second awake does not convert again.
            const float s = -impl.m_PixelScale / (float)(width > 0 ? width : 1);
            impl.m_PixelScale = s;
            for (CharacterInfo& info : impl.m_CharacterRects)
            {
                info.vert = Rectf(0, 0, 1.0f / s, -1.0f / s);
                info.advance /= s;
            }
            m_LineSpacing /= s;
        }
        // Must follow the conversion above, because the table copies the records and would
        // otherwise keep the cell-unit values.
        impl.RebuildLookupTable();

        if (impl.IsDynamic())
        {
            // Checked before the face is loaded and the texture reset, so that both steps find at
            // least one family name.
            if (impl.m_FontNames.empty())
            {
                ErrorStringObject("Font does not contain font names!", GetInstanceID());
                impl.m_FontNames.push_back(core::string("Arial"));
            }
            LoadEmbeddedFace(*this);
            impl.ResetCachedTexture();
            // Mode 0 notifies managed code and also runs the hooks below; mode 1 only notifies;
            // mode 2 only runs the hooks. Static fonts skip the notification.
            if (mode == 0 || (mode & 1) != 0)
                InvokeManagedTextureRebuilt(*this);
        }
        if ((mode & 1) == 0)
            RunFontChangeHooks();
    }

    ScriptingObjectPtr Font::GetMaterialForScripting() const
    {
        Material* material = m_DefaultMaterial.Get();
        return material != nullptr ? GetOrCreateManagedWrapper(material) : nullptr;
    }

    MORVA_IMPLEMENT_TRANSFERS(Font)

    // [SECTION] Class hooks and font-change hooks
    void InitializeFontClass()
    {
        InitFreeType();
        // CharacterInfo version 1 stored its advance under "width". The rename has to be
        // registered before such data is read, so it is done when the class is set up.
        RegisterRenamedField("CharacterInfo", "width", "advance");
    }

    void CleanupFontClass()
    {
        ShutdownFontFaces();
    }

    void SetFontChangeHooks(const FontChangeHooks& hooks)
    {
        // Replaces both hooks at once. Either may be null, and RunFontChangeHooks then skips it.
        s_FontChangeHooks = hooks;
    }

    void RunFontChangeHooks()
    {
        if (s_FontChangeHooks.flushGenerators != nullptr)
            s_FontChangeHooks.flushGenerators();
        if (s_FontChangeHooks.regenerateTextMeshes != nullptr)
            s_FontChangeHooks.regenerateTextMeshes();
    }
}

namespace TextRendering
{
    Font* GetBuiltinDefaultFont()
    {
        static InstanceID s_Builtin = 0;
        // Holding an ID instead of a pointer means a destroyed font is noticed here and fetched
        // again.
        if (Font* kept = PPtr<Font>::FromInstanceID(s_Builtin).Get())
            return kept;
        BuiltinResourceManager* resources = GetBuiltinResourceManager();
        Font* font = resources != nullptr ? static_cast<Font*>(resources->GetResource(::TypeOf<Font>(), kBuiltinFontResourceName)) : nullptr;
        // A failed fetch stores 0, so the next call asks the resources again instead of
        // remembering the failure.
        s_Builtin = font != nullptr ? font->GetInstanceID() : 0;
        return font;
    }
}
