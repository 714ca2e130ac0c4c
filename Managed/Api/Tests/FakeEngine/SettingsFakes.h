#pragma once
// [SECTION] The fake engine behind the API's settings and facts: a working preference store
// (typed entries, "@" of a key stored as "_", a value of another kind read as absent, writes
// refused on demand) and recorded calls for the random numbers, remote settings, resources,
// scenes, the screen and the system facts. Every call is also kept by the call recorder under
// its full name, so the tests can read which internal calls a member reached.
//
//   SettingsFakes& fakes = SettingsFakes::Get();
//   fakes.Install();                 // once per process; Reset() between tests
//   fakes.refuseWrites = true;       // the next TrySet* answer false
//   fakes.SeedRandom(7);             // Random.Range(float, float) draws from the engine's generator

#include <stdint.h>

namespace fake_engine
{
    class SettingsFakes
    {
    public:
        static SettingsFakes& Get();
        void Install();
        void Reset();  // empties the store, accepts writes, unseeds the random numbers

        bool refuseWrites = false;
        // From now on Random.Range over floats answers the engine's own generator, seeded so,
        // instead of the recorder's result (still recorded), so draws are reproducible.
        void SeedRandom(uint32_t seed);

    private:
        bool m_Installed = false;
    };
}
