// The shader names as the process starts them: registrations made by static initialisers
// wait for the name table and resolve in recording order after "", more than the 500 the
// deferred list holds inline among them; the capability record, keywords and tags are
// made by the registrar's start-up walk and gone after its shut-down.
#include <algorithm>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderStaticState.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // Each failed Check adds one and nothing resets it, so the value main reads at its end covers
    // the whole run and decides the exit code.
    int s_Failures = 0;

    // Reports a failure and carries on, so one run can show several. Because it never stops main,
    // a condition that reads through a pointer has to test that pointer itself, as the checks on
    // renamed and caps do.
    void Check(bool condition, const char* what)
    {
        if (!condition)
        {
            fprintf(stderr, "FAILED: %s\n", what);
            ++s_Failures;
        }
    }

    // With 500 names held inline, 600 puts at least 100 past that limit, so names recorded on both
    // sides of it are checked.
    enum { kEarlyCount = 600 };

    // Names that outlive start-up, as literals do.
    struct EarlyNames
    {
        // The longest text, "_Early599", needs 9 characters and a terminator, so 16 bytes hold
        // every name uncut.
        char texts[kEarlyCount][16];
        FastPropertyName ids[kEarlyCount];
        FastPropertyName time;
        // Runs as a static initialiser, before main. The order of the Init calls matters: _Early0
        // to _Early599 go in one unbroken run, which the later check for consecutive ids relies
        // on, and _Time follows them.
        EarlyNames()
        {
            for (int i = 0; i < kEarlyCount; ++i)
            {
                snprintf(texts[i], sizeof(texts[i]), "_Early%d", i);
                ids[i].Init(texts[i]);
            }
            time.Init("_Time");
        }
    };
    // The ids are filled in where they stand: main sees -1 in these same objects before the
    // start-up walk and real values after it, with no assignment here. The object must therefore
    // stay at its address between the two.
    EarlyNames s_Early;

    // Live blocks of every engine heap, the new/delete layer's included.
    int LiveAllocations()
    {
        MemoryManager& manager = GetMemoryManager();
        // A missing new/delete allocator counts as 0 blocks, and null entries in the allocator
        // list are passed over in the same way.
        int count = manager.GetNewDeleteAllocator() != nullptr ? manager.GetNewDeleteAllocator()->GetAllocationCount() : 0;
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            if (BaseAllocator* allocator = manager.GetAllocator(i))
                count += allocator->GetAllocationCount();
        return count;
    }
}

int main()
{
    GetMemoryManager().AttachThread(1024 * 1024);
    // This check and the five after it describe the state before the registrar has run, so they
    // have to stay above ExecuteInitializations.
    Check(!AreFastPropertyNamesInitialized(), "no name table before the registrar runs");
    Check(s_Early.ids[0].index == -1 && s_Early.ids[kEarlyCount - 1].index == -1, "early ids wait unset");
    // The call takes just a text and returns its answer by value, so there is no id object that
    // could be filled in later; -1 is the final answer for this call.
    Check(PropertyNameToIndex("_Temporary") == -1, "a temporary id is not recorded before start-up");
    Check(GetGraphicsCapsIfExists() == nullptr, "no capability record before start-up");
    Check(Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode) == 0, "well-known tags read 0 before start-up");
    Check(Pictrix::GetPassTypeShaderTag(4) == 0, "and so do pass types");

    ExecuteInitializations();

    // The first lookup of an old shader name makes nothing that would outlive the heaps.
    const int before = LiveAllocations();
    // The count is taken just before this lookup and compared just after it. Anything added in
    // between that leaves an engine block alive would make the comparison fail for an unrelated
    // reason.
    const char* renamed = GetAlternativeShaderName("Transparent/Cutout/Diffuse");
    Check(renamed != nullptr && strcmp(renamed, "Legacy Shaders/Transparent/Cutout/Diffuse") == 0, "old names find their new ones");
    Check(LiveAllocations() == before, "the old-name table allocates nothing");

    Check(AreFastPropertyNamesInitialized(), "the registrar builds the name table");
    Check(PropertyNameToIndex("") == 0, "\"\" owns user id 0");
    // Index 0 belongs to the empty name, so the first early name has to lie above it.
    bool consecutive = s_Early.ids[0].index > 0;
    bool named = true;
    for (int i = 0; i < kEarlyCount; ++i)
    {
        // The test on i keeps the first pass from reading ids[-1]. If _Early0 resolves to 1, for
        // example, _Early599 has to be 600.
        if (i > 0 && s_Early.ids[i].index != s_Early.ids[i - 1].index + 1)
            consecutive = false;
        if (strcmp(s_Early.ids[i].GetName(), s_Early.texts[i]) != 0)
            named = false;
    }
    Check(consecutive, "all 600 early names resolve in recording order");
    Check(named, "and read their names back");
    // _Time was recorded after _Early599 but does not take the next index: it resolves to a fixed
    // tagged value outside that run.
    Check((uint32_t)s_Early.time.index == 0x40000049u, "an early built-in gets its tag");
    Check(GetGrabTexturePropertyName().index > 0, "\"_GrabTexture\" is registered at start-up");
    Check(strcmp(GetGrabTexturePropertyName().GetName(), "_GrabTexture") == 0, "under its name");
    bool buffers = true;
    // Buffer numbers start at 1, so the loop includes the count itself, and the n > 1 test avoids
    // asking for a buffer 0.
    for (int n = 1; n <= kBuiltinConstantBufferCount; ++n)
    {
        const FastPropertyName& id = GetBuiltinConstantBufferName(n);
        if (id.index <= 0 || (n > 1 && id.index != GetBuiltinConstantBufferName(n - 1).index + 1))
            buffers = false;
    }
    Check(buffers, "the eight buffer names resolve in their order");
    Check(strcmp(GetBuiltinConstantBufferName(8).GetName(), "MorvaDrawCallInfo") == 0, "buffer 8 is the draw-call info");
    // Other areas linked in (the render loops) register names at start-up too, so a new
    // name follows everything recorded rather than a fixed count.
    const int32_t next = PropertyNameToIndex("_FirstAfterStart");
    // The largest of the four recorded ids is taken because their order relative to each other is
    // not fixed. All four must have the same type for std::max to accept the list.
    const int32_t recorded = std::max({ s_Early.ids[kEarlyCount - 1].index, GetGrabTexturePropertyName().index,
                                        GetBuiltinConstantBufferName(kBuiltinConstantBufferCount).index,
                                        GetInstancingPropertyNames().spriteFlipArray });
    Check(next > recorded, "the first new name follows the recorded ones");
    Check(PropertyNameToIndex("_SecondAfterStart") == next + 1, "and the next one follows it");
    // spriteFlipArray is held as a bare index, so a FastPropertyName is built from it to read the
    // text back.
    Check(strcmp(FastPropertyName(GetInstancingPropertyNames().spriteFlipArray).GetName(), "morva_SpriteFlipArray") == 0,
          "the instancing names are registered at start-up");

    GraphicsCaps* caps = GetGraphicsCapsIfExists();
    Check(caps != nullptr, "start-up makes the capability record");
    // Start-up has already made the record, so this call has to leave it in place; comparing
    // addresses shows that it was not replaced.
    CreateGraphicsCaps();
    Check(GetGraphicsCapsIfExists() == caps, "a second creation keeps the one record");
    Check(caps != nullptr && caps->shaderLevel == 20 && caps->activeTier == 2 && caps->maxTexParameters == 8,
          "with its defaults");
    // The mask keeps the low four bits of the address, which are all zero at a multiple of 16. A
    // null pointer would pass too, which the earlier null check rules out.
    Check(((uintptr_t)caps & 15) == 0, "16-byte aligned");

    Check(GetOrCreateKeyword("SPOT") == 0, "the keyword registry is made at start-up");
    Check(Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode) == 1, "and the tag table");
    Check(Pictrix::GetPassTypeShaderTag(1) == 4, "with the pass types");

    // Gives the list an element and storage before shut-down. Without it, the later check for an
    // empty list of capacity 0 could pass without anything having been released.
    GetShaderResetList().PushBack(5);
    // From here on the accessors are called with their tables gone, and they have to answer with
    // null, 0 or an empty list as they did before start-up.
    ExecuteCleanup();
    Check(GetGraphicsCapsIfExists() == nullptr, "shut-down destroys the record");
    Check(GetShaderResetList().empty() && GetShaderResetList().capacity() == 0, "and empties the shader lists");
    Check(!AreFastPropertyNamesInitialized(), "and the name table");
    FastPropertyName late;
    late.Init("_AfterShutdown");
    Check(late.index == -1, "an id made after shut-down stays unset");
    Check(Pictrix::GetWellKnownShaderTag(Pictrix::kTagLightMode) == 0, "tags are gone");

    // The success line goes to stdout and failures go to stderr; the exit code is 0 or 1, whatever
    // the number of failures.
    if (s_Failures == 0)
        printf("shader start-up: passed\n");
    return s_Failures == 0 ? 0 : 1;
}
