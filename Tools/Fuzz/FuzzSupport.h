#pragma once
// [SECTION] What every fuzz target shares.
// A target is one file defining LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize, which
// starts what the parser needs). Under the fuzz preset libFuzzer drives it; elsewhere
// FuzzReplayMain.cpp runs it over files, which is how CTest replays the seed corpora and
// how a crash input is reproduced in any build.
//
// Every target runs the engine on the guard-page debug allocator: the address sanitizer
// cannot see into the engine's own heaps, guard pages can.

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz
{
    enum StartLevel
    {
        kStartCore,            // memory (debug allocator), logging, the registrar's initialisers
        kStartObjectModel,     // and the object model (file system, class list, persistent manager)
        kStartManagedRuntime,  // the core and the managed runtime (class library)
    };

    // Once per process; argv[0] names the program. Console output of the engine is silenced
    // unless MORVA_FUZZ_VERBOSE is set: parsers log every refusal. guardPages false runs the
    // engine's own heaps instead of the guard-page allocator: for targets whose inputs make
    // so many engine allocations that one mapping each exhausts the process's mapping limit
    // within a short run.
    void StartEngine(StartLevel level, const char* program, bool guardPages = true);

    // At the end of a run of a target that allocates much: the debug allocator never maps an
    // address twice, and the address sanitizer writes the shadow of every mapping it sees
    // come and go, so over a long run the shadow of memory long freed fills the limit. This
    // gives back the shadow pages of the addresses passed since the last call that hold
    // only zeros (debug allocations are never poisoned), which a dropped page reads as.
    void ReleaseFreedShadow();

    // Reports a broken property of the parser and aborts, so that the fuzzer keeps the input.
    [[noreturn]] void Fail(const char* what);

    // The key of the server targets' keyed frame codec, not a secret: the seed writer
    // encrypts with the same one.
    inline constexpr uint8_t kFrameKey[16] = { 'f', 'u', 'z', 'z', '-', 'f', 'r', 'a', 'm', 'e', '-', 'k', 'e', 'y', '-', '1' };

    // Reads the input from the front: fixed-size values, then the rest.
    class Input
    {
    public:
        Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
        uint8_t Byte() { return m_Size != 0 ? (--m_Size, *m_Data++) : 0; }
        uint32_t U32()
        {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i)
                value |= (uint32_t)Byte() << (8 * i);
            return value;
        }
        // Up to n bytes.
        const uint8_t* Take(size_t n, size_t& taken)
        {
            taken = n < m_Size ? n : m_Size;
            const uint8_t* at = m_Data;
            m_Data += taken;
            m_Size -= taken;
            return at;
        }
        const uint8_t* Rest() const { return m_Data; }
        size_t Left() const { return m_Size; }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
    };
}
