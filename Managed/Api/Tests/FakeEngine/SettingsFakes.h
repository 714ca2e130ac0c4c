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

namespace fake_engine
{
    class SettingsFakes
    {
    public:
        static SettingsFakes& Get();
        void Install();
        void Reset();  // empties the store, accepts writes

        bool refuseWrites = false;

    private:
        bool m_Installed = false;
    };
}
