#pragma once
// [SECTION] Pictrix programs and sub-program selection.
// A Program is one stage slot of a pass: the compiled variants (SubProgram) of that stage,
// one per keyword set. Drawing picks the variant scoring best for the enabled keywords:
// popcount(K & R) - 16 * popcount(K & ~R), so a variant keyword that is not requested costs
// sixteen matched ones and equal scores keep the earlier variant. A variant's GPU program is
// made on first selection (the loader makes the first variant's at once); a variant the
// device refuses is recorded in the program's unsupported sets and never chosen again.
//
//   Pictrix::Program* program = MORVA_NEW(Pictrix::Program, kMemShader)(count, slot);
//   program->AddSubProgram(subProgram);              // the loader, per variant in order
//   int status = 0; ShaderKeywordSet refused;
//   Pictrix::SubProgram* v = program->FindSubProgram(requested, refused, status);
//   program->Release();
//
// Selections on one program must not overlap (the cache has no lock); the unsupported
// sets are guarded by the program's lock. Sections: sub-program, program.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Threads/ReadWriteSpinLock.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"

class GpuProgram;

namespace Pictrix
{
    // The selection status FindSubProgram reports for a variant the device refused.
    enum { kSubProgramRefused = 2 };

    int ScoreVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested);

    // [SECTION] Sub-program: one compiled variant of a stage.
    class SubProgram
    {
    public:
        enum { kChannelTableSize = 32 };

        SubProgram(const char* shaderName, int programType, const void* code, size_t codeSize,
                   const ShaderKeywordSet& keywords);
        ~SubProgram();
        SubProgram(const SubProgram&) = delete;
        SubProgram& operator=(const SubProgram&) = delete;

        // Asks the current device for the GPU program when there is none; then the code
        // and name are released. Without a device nothing happens.
        void CreateGpuProgram();

        GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
        // True when the program exists and the device reports it supported.
        bool IsGpuProgramSupported() const;
        const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
        int GetProgramType() const { return m_ProgramType; }
        GpuProgramParameters& GetParameters() { return m_Parameters; }
        int32_t GetChannelMask() const { return m_ChannelMask; }
        void SetChannelMask(int32_t mask) { m_ChannelMask = mask; }
        uint8_t* GetChannelTable() { return m_Channels; }
        const dynamic_array<uint8_t>& GetCode() const { return m_Code; }

    private:
        // The head the recording device reads through a sub-program pointer: the
        // parameters, a reserved word, the GPU program (SubProgramHead).
        const GpuProgramParameters* m_ParametersHead;
        const void* m_HeadReserved;
        GpuProgram* m_GpuProgram;
        GpuProgramParameters m_Parameters;
        int32_t m_ChannelMask;
        uint8_t m_Channels[kChannelTableSize];
        ShaderKeywordSet m_Keywords;
        int32_t m_ProgramType;
        dynamic_array<uint8_t> m_Code;
        core::string m_Name;
    };

    // [SECTION] Program: the variants of one stage slot.
    class Program : public ThreadSharedObject
    {
    public:
        Program(int subProgramCount, int slot);
        ~Program() override;

        // Takes ownership. Kept when it has no GPU program yet, the GPU program is
        // supported or the device is the null device; otherwise its keyword set joins the
        // unsupported sets and it is destroyed. Marks the program filled either way.
        void AddSubProgram(SubProgram* subProgram);

        // The best-scoring variant for requested that is not unsupported; null when none.
        SubProgram* SelectSubProgram(const ShaderKeywordSet& requested);
        // The variant to draw with (cached per requested set), creating its GPU program.
        // A variant the device refuses (not on the null device) is recorded with requested
        // in the unsupported sets, its set copied to refused and status set to
        // kSubProgramRefused; such a result is not cached.
        SubProgram* FindSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet& refused, int& status);

        // Empties the cache, then removes every variant whose keyword set is in list; the
        // last variant takes a removed one's place.
        void RemoveRefused(const dynamic_array<ShaderKeywordSet>& list);
        // Adds set to the unsupported sets unless it is there.
        void AddUnsupportedSet(const ShaderKeywordSet& set);
        bool IsUnsupportedSet(const ShaderKeywordSet& set);
        // Appends the sets of the unsupported list that out lacks.
        void MergeUnsupportedSetsInto(dynamic_array<ShaderKeywordSet>& out);
        // Some variant's keyword set is in list.
        bool HoldsAnyKeywordSet(const dynamic_array<ShaderKeywordSet>& list) const;

        int GetSubProgramCount() const { return (int)m_SubPrograms.size(); }
        SubProgram* GetSubProgram(int index) const { return m_SubPrograms[index]; }
        const ShaderKeywordSet& GetKeywordSet(int index) const { return m_KeywordSets[index]; }
        bool IsFilled() const { return m_Filled; }
        // Some variant carries SHADOWS_DEPTH, SHADOWS_SCREEN or SHADOWS_CUBE.
        bool HasShadowVariants() const;
        int GetSlot() const { return m_Slot; }
        int GetProgramID() const { return m_ProgramID; }
        void SetProgramID(int id) { m_ProgramID = id; }
        int GetCacheBucketCount() const { return (int)m_CacheKeys.size(); }
        int GetCachedCount() const { return m_CacheUsed; }

    private:
        bool IsUnsupportedSetLocked(const ShaderKeywordSet& set) const;
        // The bucket of key, or the empty bucket where it belongs.
        size_t FindBucket(const ShaderKeywordSet& key) const;
        void ResetCache(size_t buckets);
        void CacheResult(const ShaderKeywordSet& key, SubProgram* result);

        dynamic_array<SubProgram*> m_SubPrograms;
        dynamic_array<ShaderKeywordSet> m_KeywordSets;
        dynamic_array<ShaderKeywordSet> m_CacheKeys;
        dynamic_array<SubProgram*> m_CacheValues;
        int m_CacheUsed;
        dynamic_array<ShaderKeywordSet> m_UnsupportedSets;
        ReadWriteSpinLock m_UnsupportedLock;
        int32_t m_ProgramID;
        int32_t m_Slot;
        bool m_Filled;
    };
}
