/*
 * Keeps the variants of one program and finds the one that best fits a requested keyword set.
 * FindSubProgram asks an open-addressed cache first; on a miss it scores the variants, creates the
 * winner's GPU program on first use and caches the answer. A variant the device refuses is put on
 * the unsupported list and reported through the status, and RemoveRefused later deletes the listed
 * variants and empties the cache. Only the unsupported list has a lock: the cache and the variant
 * arrays rely on selections on one program not overlapping.
 */
#include "Runtime/Shaders/PictrixProgram.h"

#include <bit>
#include <limits>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
    // Must be a power of two, since FindBucket masks with the size minus 1; growth doubles it and
    // so keeps that true.
    constexpr size_t kInitialCacheBuckets = 32;
    constexpr int kShadowKeywordsByteMask = 0xE0;  // SHADOWS_DEPTH, SHADOWS_SCREEN, SHADOWS_CUBE

    // All bits set marks an empty bucket. A request must therefore never have every bit set, or an
    // empty bucket would pass for a hit.
    ShaderKeywordSet EmptyCacheKey()
    {
        ShaderKeywordSet set;
        for (uint64_t& word : set.words)
            word = ~0ull;
        return set;
    }

    // On such a device a missing GPU program is expected, so callers do not treat the variant as
    // refused.
    bool IsNullDevice(const GfxDevice* device)
    {
        return device == nullptr || device->GetRendererCode() == kGfxRendererNone;
    }

    bool Contains(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& set)
    {
        for (const ShaderKeywordSet& s : sets)
            if (s == set)
                return true;
        return false;
    }
}

namespace Pictrix
{
    // One point for each requested keyword the variant has, minus 16 for each it has beyond the
    // request. For request {A, C}, variant {A, B} scores 1 - 16 = -15 and loses to the variant
    // without keywords at 0, while {A} wins with 1. Requested keywords the variant lacks cost
    // nothing.
    int ScoreVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested)
    {
        int matched = 0, extra = 0;
        for (int i = 0; i < 4; ++i)
        {
            matched += std::popcount(variant.words[i] & requested.words[i]);
            extra += std::popcount(variant.words[i] & ~requested.words[i]);
        }
        return matched - 16 * extra;
    }

    // [SECTION] Sub-program
    SubProgram::SubProgram(const char* shaderName, int programType, const void* code, size_t codeSize,
                           const ShaderKeywordSet& keywords)
        : m_ParametersHead(&m_Parameters)
        , m_HeadReserved(nullptr)
        , m_GpuProgram(nullptr)
        , m_Parameters(kMemShader)
        , m_ChannelMask(0)
        , m_Keywords(keywords)
        , m_ProgramType(programType)
        , m_Code(kMemShader)
        , m_Name(shaderName != nullptr ? shaderName : "")
    {
        memset(m_Channels, 0xFF, sizeof(m_Channels));
        // With a size of 0 the code pointer is not read and may be null.
        if (codeSize != 0)
        {
            m_Code.resize_without_fill(codeSize, true);
            memcpy(m_Code.data(), code, codeSize);
        }
    }

    SubProgram::~SubProgram()
    {
        if (m_GpuProgram != nullptr)
            if (GfxDevice* device = GetUncheckedRealGraphicsDevice())
                device->DestroyGpuProgram(m_GpuProgram);
    }

    bool SubProgram::IsGpuProgramSupported() const
    {
        // Also false before creation, so a caller that must tell "not created" from "refused"
        // checks GetGpuProgram as well.
        return m_GpuProgram != nullptr && m_GpuProgram->IsSupported();
    }

    void SubProgram::CreateGpuProgram()
    {
        if (m_GpuProgram != nullptr)
            return;
        GfxDevice* device = GetUncheckedGraphicsDevice();
        // The code is kept here, so a later call can still create the program once a device
        // exists.
        if (device == nullptr)
            return;
        // The device fills the sub-program's own parameters: selections on one program do
        // not overlap, so no second caller can be creating the same program.
        CreateGpuProgramOutput output = {};
        output.parameters = &m_Parameters;
        output.shaderName = m_Name.c_str();
        // All ones means the device reported no mask; in that case m_ChannelMask keeps its value.
        output.channelMask = static_cast<uint32_t>(-1);
        GpuProgram* program = device->CreateGpuProgram(m_ProgramType, m_Code.data(), m_Code.size(), output);
        if (m_GpuProgram != nullptr)
        {
            if (program != nullptr)
                device->DestroyGpuProgram(program);
            return;
        }
        m_GpuProgram = program;
        if (output.channelMask != static_cast<uint32_t>(-1))
            m_ChannelMask = static_cast<int32_t>(output.channelMask);
        // Code and name feed only the creation call, so both are released once it has returned,
        // whatever it gave.
        m_Code.free_memory();
        m_Name = core::string();
    }

    // [SECTION] Program
    Program::Program(int subProgramCount, int slot)
        : ThreadSharedObject(kMemShader)
        , m_SubPrograms(kMemShader)
        , m_KeywordSets(kMemShader)
        , m_CacheKeys(kMemShader)
        , m_CacheValues(kMemShader)
        , m_CacheUsed(0)
        , m_UnsupportedSets(kMemShader)
        , m_ProgramID(-1)
        , m_Slot(slot)
        , m_Filled(false)
    {
        if (subProgramCount > 0)
        {
            m_SubPrograms.reserve((size_t)subProgramCount);
            m_KeywordSets.reserve((size_t)subProgramCount);
        }
        // FindBucket needs at least one empty bucket, so the table is set up before any lookup.
        ResetCache(kInitialCacheBuckets);
    }

    Program::~Program()
    {
        GfxDevice* device = GetUncheckedRealGraphicsDevice();
        for (SubProgram* subProgram : m_SubPrograms)
        {
            // The device is told while the pointer is still valid; the delete must come second.
            if (device != nullptr)
                device->DestroySubProgram(subProgram);
            MORVA_DELETE(subProgram, kMemShader);
        }
    }

    // Takes ownership, and may delete the sub-program at once: one whose program exists but is
    // unsupported leaves only its keyword set behind. The caller must not use the pointer
    // afterwards without knowing which case applied.
    void Program::AddSubProgram(SubProgram* subProgram)
    {
        // Set for a rejected sub-program too, so it does not promise a usable variant.
        m_Filled = true;
        if (subProgram->GetGpuProgram() == nullptr || subProgram->IsGpuProgramSupported() ||
            IsNullDevice(GetUncheckedGraphicsDevice()))
        {
            // The two arrays run in parallel: index i in both means the same variant, and each
            // change must touch both.
            m_SubPrograms.push_back(subProgram);
            m_KeywordSets.push_back(subProgram->GetKeywords());
            return;
        }
        AddUnsupportedSet(subProgram->GetKeywords());
        MORVA_DELETE(subProgram, kMemShader);
    }

    // Tests bits 5 to 7 of the first word; a set holding only bit 6 gives 0x40 & 0xE0 = 0x40 and
    // counts.
    bool Program::HasShadowVariants() const
    {
        for (const ShaderKeywordSet& set : m_KeywordSets)
            if ((set.words[0] & kShadowKeywordsByteMask) != 0)
                return true;
        return false;
    }

    // The caller must already hold m_UnsupportedLock, for reading or writing.
    bool Program::IsUnsupportedSetLocked(const ShaderKeywordSet& set) const
    {
        return Contains(m_UnsupportedSets, set);
    }

    bool Program::IsUnsupportedSet(const ShaderKeywordSet& set)
    {
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        return IsUnsupportedSetLocked(set);
    }

    void Program::AddUnsupportedSet(const ShaderKeywordSet& set)
    {
        // Search and append share one write lock; otherwise two threads could both miss the set
        // and add it twice.
        ReadWriteSpinLock::AutoWriteLock lock(m_UnsupportedLock);
        if (!IsUnsupportedSetLocked(set))
            m_UnsupportedSets.push_back(set);
    }

    void Program::MergeUnsupportedSetsInto(dynamic_array<ShaderKeywordSet>& out)
    {
        // The lock covers this program's list only; out is the caller's to protect.
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        for (const ShaderKeywordSet& set : m_UnsupportedSets)
            if (!Contains(out, set))
                out.push_back(set);
    }

    bool Program::HoldsAnyKeywordSet(const dynamic_array<ShaderKeywordSet>& list) const
    {
        for (const ShaderKeywordSet& set : m_KeywordSets)
            if (Contains(list, set))
                return true;
        return false;
    }

    SubProgram* Program::SelectSubProgram(const ShaderKeywordSet& requested)
    {
        if (m_SubPrograms.empty())
            return nullptr;
        ReadWriteSpinLock::AutoReadLock lock(m_UnsupportedLock);
        SubProgram* best = nullptr;
        // The lowest int lets a variant with a negative score win when nothing better exists.
        int bestScore = std::numeric_limits<int>::min();
        for (size_t i = 0; i < m_SubPrograms.size(); ++i)
        {
            const int score = ScoreVariant(m_KeywordSets[i], requested);
            // The strict comparison keeps the earlier variant on a tie, and testing the score
            // first spares the list search for losers. The result is null when every variant's set
            // is unsupported.
            if (score > bestScore && !IsUnsupportedSetLocked(m_KeywordSets[i]))
            {
                best = m_SubPrograms[i];
                bestScore = score;
            }
        }
        return best;
    }

    SubProgram* Program::FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& refused, int& status)
    {
        status = 0;
        // An empty program without an ID answers null and leaves the cache alone; one with an ID
        // goes on and caches its null.
        if (m_SubPrograms.empty() && m_ProgramID == -1)
            return nullptr;
        const size_t bucket = FindBucket(requested);
        // FindBucket also returns empty buckets, so the key is compared again. A cached null is a
        // valid answer.
        if (m_CacheKeys[bucket] == requested)
            return m_CacheValues[bucket];

        SubProgram* result = SelectSubProgram(requested);
        if (result != nullptr)
        {
            // SelectSubProgram has released its read lock by now, which matters because
            // AddUnsupportedSet below takes the write lock.
            result->CreateGpuProgram();
            if (!result->IsGpuProgramSupported() && !IsNullDevice(GetUncheckedGraphicsDevice()))
            {
                AddUnsupportedSet(requested);
                // Listing the variant's own set is what keeps SelectSubProgram from choosing it
                // again.
                AddUnsupportedSet(result->GetKeywords());
                refused = result->GetKeywords();
                status = kSubProgramRefused;
                // Not null, yet not usable: the caller must look at status first. Nothing is
                // cached, so the next lookup selects among the remaining variants.
                return result;
            }
        }
        CacheResult(requested, result);
        return result;
    }

    void Program::RemoveRefused(const dynamic_array<ShaderKeywordSet>& list)
    {
        // The cache holds pointers to the sub-programs deleted below, so it is emptied first.
        ResetCache(kInitialCacheBuckets);
        GfxDevice* device = GetUncheckedRealGraphicsDevice();
        for (const ShaderKeywordSet& set : list)
        {
            for (size_t i = 0; i < m_SubPrograms.size();)
            {
                if (m_KeywordSets[i] != set)
                {
                    ++i;
                    continue;
                }
                SubProgram* removed = m_SubPrograms[i];
                if (device != nullptr)
                    device->DestroySubProgram(removed);
                MORVA_DELETE(removed, kMemShader);
                // The last variant fills the gap and i stays put so that it is tested too:
                // removing A from A, B, C gives C, B and checks index 0 again.
                m_SubPrograms[i] = m_SubPrograms.back();
                m_KeywordSets[i] = m_KeywordSets.back();
                m_SubPrograms.pop_back();
                m_KeywordSets.pop_back();
            }
        }
    }

    size_t Program::FindBucket(const ShaderKeywordSet& key) const
    {
        const size_t mask = m_CacheKeys.size() - 1;
        size_t bucket = ComputeXXHash32(key.words, sizeof(key.words)) & mask;
        static const ShaderKeywordSet kEmpty = EmptyCacheKey();
        // Linear probing with wrap-around: in a table of 32, a taken bucket 31 leads on to 0. The
        // loop ends because CacheResult leaves at least half of the buckets empty.
        while (m_CacheKeys[bucket] != key && m_CacheKeys[bucket] != kEmpty)
            bucket = (bucket + 1) & mask;
        return bucket;
    }

    void Program::ResetCache(size_t buckets)
    {
        m_CacheKeys.resize(buckets, EmptyCacheKey(), true);
        // Clears the keys that were there before the resize, which would otherwise still be found.
        for (ShaderKeywordSet& key : m_CacheKeys)
            key = EmptyCacheKey();
        m_CacheValues.resize(buckets, nullptr, true);
        m_CacheUsed = 0;
    }

    void Program::CacheResult(const ShaderKeywordSet& key, SubProgram* result)
    {
        // Keeps the table at most half full: with 32 buckets the 16th entry fits (32 > 32 is
        // false), and the 17th grows it to 64 first.
        if ((size_t)(m_CacheUsed + 1) * 2 > m_CacheKeys.size())
        {
            // Copies, because ResetCache wipes the members in place.
            dynamic_array<ShaderKeywordSet> keys(m_CacheKeys);
            dynamic_array<SubProgram*> values(m_CacheValues);
            const ShaderKeywordSet empty = EmptyCacheKey();
            ResetCache(keys.size() * 2);
            for (size_t i = 0; i < keys.size(); ++i)
                if (keys[i] != empty)
                {
                    // The wider mask can move any key, so each is placed anew.
                    const size_t bucket = FindBucket(keys[i]);
                    m_CacheKeys[bucket] = keys[i];
                    m_CacheValues[bucket] = values[i];
                    ++m_CacheUsed;
                }
        }
        // Looked up after any growth, as an earlier index would be stale. The key must not be in
        // the table yet, or m_CacheUsed would count it twice.
        const size_t bucket = FindBucket(key);
        m_CacheKeys[bucket] = key;
        m_CacheValues[bucket] = result;
        ++m_CacheUsed;
    }
}
