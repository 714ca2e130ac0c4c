/*
 * Keeps an in-memory preference store behind the PlayerPrefs calls and can replace the recorded
 * result of the float Random.Range with a seeded generator. Each function passes its call to the
 * recorder first, then works on the store or the generator; the remaining calls in the table are
 * just recorded. The store is shared by the setters, the getters and Reset under one mutex.
 * Install registers the functions once and then resets the state, so a test begins with an empty
 * store, accepted writes and unseeded numbers.
 */
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"

#include <map>
#include <mutex>
#include <string>

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Runtime/Core/Math/Random.h"

namespace fake_engine
{
    namespace
    {
        using detail::Utf8;

        // One typed entry: kind tells which of i, f and s holds the value, and the others keep
        // their defaults. The setters build it by position, so the order of the fields matters.
        struct Preference
        {
            enum Kind
            {
                kInt,
                kFloat,
                kString
            } kind;
            int32_t i = 0;
            float f = 0.0f;
            std::string s;
        };

        // Guards s_Store, not refuseWrites or the random state.
        std::mutex s_Mutex;
        std::map<std::string, Preference> s_Store;

        // The store keeps "@" of a key as "_".
        std::string StoreKey(QuoraxObject* key)
        {
            // Readers and writers both come through here, so "a@b" and "a_b" name the same entry
            // and the later write wins.
            std::string text = Utf8(key);
            for (char& c : text)
                if (c == '@')
                    c = '_';
            return text;
        }

        bool Store(QuoraxObject* key, const Preference& value)
        {
            // A refused write leaves the earlier value of the key in place, and the call has been
            // recorded by then.
            if (SettingsFakes::Get().refuseWrites)
                return false;
            std::lock_guard<std::mutex> lock(s_Mutex);
            // Replaces the whole entry, kind included: after TrySetInt and then TrySetString on
            // one key, GetInt answers its default.
            s_Store[StoreKey(key)] = value;
            return true;
        }

        // The caller must hold s_Mutex and keep it while using the result, which points into the
        // map. Locking here as well would lock a non-recursive mutex twice.
        const Preference* Stored(QuoraxObject* key, Preference::Kind kind)
        {
            auto it = s_Store.find(StoreKey(key));
            return it != s_Store.end() && it->second.kind == kind ? &it->second : nullptr;
        }

        bool TrySetInt(QuoraxObject* key, int32_t value)
        {
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", key, value);
            return Store(key, { Preference::kInt, value, 0.0f, {} });
        }
        bool TrySetFloat(QuoraxObject* key, float value)
        {
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", key, value);
            return Store(key, { Preference::kFloat, 0, value, {} });
        }
        bool TrySetString(QuoraxObject* key, QuoraxObject* value)
        {
            // This name is spelled exactly as in the registration table, so the recorder files the
            // call under the name managed code reaches.
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::TrySetSetString(System.String,System.String)", key, value);
            return Store(key, { Preference::kString, 0, 0.0f, Utf8(value) });
        }
        int32_t GetInt(QuoraxObject* key, int32_t defaultValue)
        {
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::GetInt(System.String,System.Int32)", key, defaultValue);
            std::lock_guard<std::mutex> lock(s_Mutex);
            const Preference* p = Stored(key, Preference::kInt);
            // With 5 stored as an int, GetInt answers 5 while GetFloat on the same key answers its
            // default; nothing is converted between kinds.
            return p != nullptr ? p->i : defaultValue;
        }
        float GetFloat(QuoraxObject* key, float defaultValue)
        {
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::GetFloat(System.String,System.Single)", key, defaultValue);
            std::lock_guard<std::mutex> lock(s_Mutex);
            const Preference* p = Stored(key, Preference::kFloat);
            return p != nullptr ? p->f : defaultValue;
        }
        QuoraxObject* GetString(QuoraxObject* key, QuoraxObject* defaultValue)
        {
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::GetString(System.String,System.String)", key, defaultValue);
            // The text is copied out under the lock, so that the managed string is created after
            // the lock is released.
            std::string text;
            {
                std::lock_guard<std::mutex> lock(s_Mutex);
                const Preference* p = Stored(key, Preference::kString);
                // The caller's own default object is handed back, not a new string.
                if (p == nullptr)
                    return defaultValue;
                text = p->s;
            }
            return QuoraxStringNew(text.c_str());
        }
        bool HasKey(QuoraxObject* key)
        {
            Recorder().Call<void>("MorvaEngine.PlayerPrefs::HasKey(System.String)", key);
            std::lock_guard<std::mutex> lock(s_Mutex);
            // The kind is not looked at, so a key can be present here while a getter of another
            // kind answers its default.
            return s_Store.count(StoreKey(key)) != 0;
        }

        // Decides whether RandomFloat uses s_Random; the generator's state has no effect while
        // this is false.
        bool s_Seeded = false;
        RandomGenerator s_Random;

        float RandomFloat(float min, float max)
        {
            // Recorded before the choice, so a seeded draw shows up among the calls too. The
            // integer range is recorded only and does not advance s_Random.
            const float recorded = Recorder().Call<float>("MorvaEngine.Random::Range(System.Single,System.Single)", min, max);
            return s_Seeded ? RandomRange(s_Random, min, max) : recorded;
        }

        using Q = QuoraxObject*;
#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
        // FAKE entries run the functions above, RECORDED ones list the return type first and then
        // the parameters. The casts hide a mismatch with the signature in the name.
        const CallRegistration kSettingsFakesRegistrations[] = {
            FAKE("MorvaEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", TrySetInt),
            FAKE("MorvaEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", TrySetFloat),
            FAKE("MorvaEngine.PlayerPrefs::TrySetSetString(System.String,System.String)", TrySetString),
            FAKE("MorvaEngine.PlayerPrefs::GetInt(System.String,System.Int32)", GetInt),
            FAKE("MorvaEngine.PlayerPrefs::GetFloat(System.String,System.Single)", GetFloat),
            FAKE("MorvaEngine.PlayerPrefs::GetString(System.String,System.String)", GetString),
            FAKE("MorvaEngine.PlayerPrefs::HasKey(System.String)", HasKey),
            RECORDED("MorvaEngine.QualitySettings::get_activeColorSpace()", int32_t),
            FAKE("MorvaEngine.Random::Range(System.Single,System.Single)", RandomFloat),
            RECORDED("MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)", int32_t, int32_t, int32_t),
            RECORDED("MorvaEngine.Resources::Load(System.String,System.Type)", Q, Q, Q),
            RECORDED("MorvaEngine.Resources::GetBuiltinResource(System.Type,System.String)", Q, Q, Q),
            RECORDED("MorvaEngine.Resources::UnloadUnusedAssets()", Q),
            RECORDED("MorvaEngine.Screen::get_dpi()", float),
            RECORDED("MorvaEngine.Screen::set_sleepTimeout(System.Int32)", void, int32_t),
            RECORDED("MorvaEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)", void, int32_t, int32_t, bool,
                     int32_t),
            RECORDED("MorvaEngine.SystemInfo::get_operatingSystemFamily()", int32_t),
            RECORDED("MorvaEngine.SystemInfo::get_deviceUniqueIdentifier()", Q),
        };
#undef FAKE
    }

    SettingsFakes& SettingsFakes::Get()
    {
        static SettingsFakes s_Fakes;
        return s_Fakes;
    }

    void SettingsFakes::Install()
    {
        if (!m_Installed)
        {
            // Registered once; later Install calls go straight to the reset.
            for (const CallRegistration& r : kSettingsFakesRegistrations)
                QuoraxAddInternalCall(r.name, r.function);
            m_Installed = true;
        }
        Reset();
    }

    void SettingsFakes::SeedRandom(uint32_t seed)
    {
        // Seeding again restarts the sequence, so the same seed and the same ranges give the same
        // draws.
        s_Random.SetSeed(seed);
        s_Seeded = true;
    }

    void SettingsFakes::Reset()
    {
        refuseWrites = false;
        // The generator keeps its state, which is not read until SeedRandom sets it anew.
        s_Seeded = false;
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Store.clear();
    }
}
