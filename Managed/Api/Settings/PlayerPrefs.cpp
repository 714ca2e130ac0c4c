/*
 * Reads and writes the player's preferences through one internal call for each operation and kind
 * of value. A write goes through a private TrySet method whose bool tells whether the engine
 * accepted it, and the public Set method turns false into a PreferenceWriteException. A read
 * passes its default down to the engine, so there is no separate lookup and no failure path on
 * this side. The short Get overloads only add the default.
 */
#include "Managed/Api/Settings/PlayerPrefs.h"

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    PreferenceWriteException::PreferenceWriteException(Ref<System::String> message) : System::Exception(message) {}

    namespace
    {
        // The three setters share this single raise, so a refusal has the same type and text for
        // every kind of value.
        [[noreturn]] void ThrowWriteRefused()
        {
            Throw(New<PreferenceWriteException>(ApiTexts::PreferenceWriteRefused()));
        }
    }

    bool PlayerPrefs::TrySetInt(Ref<System::String> key, int32_t value)
    {
        // Returns the engine's verdict and raises nothing itself; SetInt decides what a refusal
        // means.
        return QUORAX_ICALL("MorvaEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", bool (*)(QuoraxObject*, int32_t))(
            key.GetObject(), value);
    }

    bool PlayerPrefs::TrySetFloat(Ref<System::String> key, float value)
    {
        return QUORAX_ICALL("MorvaEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)", bool (*)(QuoraxObject*, float))(
            key.GetObject(), value);
    }

    bool PlayerPrefs::TrySetSetString(Ref<System::String> key, Ref<System::String> value)
    {
        // The doubled Set is part of the name the engine call is looked up by, so renaming the
        // method must not change this text.
        return QUORAX_ICALL("MorvaEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
                            bool (*)(QuoraxObject*, QuoraxObject*))(key.GetObject(), value.GetObject());
    }

    void PlayerPrefs::SetInt(Ref<System::String> key, int32_t value)
    {
        // A caller that gets past SetInt without an exception knows that the engine accepted the
        // value.
        if (!TrySetInt(key, value))
            ThrowWriteRefused();
    }

    void PlayerPrefs::SetFloat(Ref<System::String> key, float value)
    {
        if (!TrySetFloat(key, value))
            ThrowWriteRefused();
    }

    void PlayerPrefs::SetString(Ref<System::String> key, Ref<System::String> value)
    {
        if (!TrySetSetString(key, value))
            ThrowWriteRefused();
    }

    int32_t PlayerPrefs::GetInt(Ref<System::String> key, int32_t defaultValue)
    {
        return QUORAX_ICALL("MorvaEngine.PlayerPrefs::GetInt(System.String,System.Int32)", int32_t (*)(QuoraxObject*, int32_t))(
            key.GetObject(), defaultValue);
    }

    // A result of 0 can mean a stored 0, an absent key or a value of another kind. Pass a default
    // that is never stored when the difference matters.
    int32_t PlayerPrefs::GetInt(Ref<System::String> key) { return GetInt(key, 0); }

    float PlayerPrefs::GetFloat(Ref<System::String> key, float defaultValue)
    {
        return QUORAX_ICALL("MorvaEngine.PlayerPrefs::GetFloat(System.String,System.Single)", float (*)(QuoraxObject*, float))(
            key.GetObject(), defaultValue);
    }

    float PlayerPrefs::GetFloat(Ref<System::String> key) { return GetFloat(key, 0.0f); }

    Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key, Ref<System::String> defaultValue)
    {
        // Both texts cross as raw object pointers, and the returned pointer is wrapped again as a
        // String reference.
        return Ref<System::String>::FromObject(
            QUORAX_ICALL("MorvaEngine.PlayerPrefs::GetString(System.String,System.String)", QuoraxObject* (*)(QuoraxObject*, QuoraxObject*))(
                key.GetObject(), defaultValue.GetObject()));
    }

    Ref<System::String> PlayerPrefs::GetString(Ref<System::String> key) { return GetString(key, ApiTexts::PreferenceDefaultString()); }

    bool PlayerPrefs::HasKey(Ref<System::String> key)
    {
        // True does not promise that a particular getter will find the value: with a float stored
        // under the key, HasKey is true and GetInt still gives its default.
        return QUORAX_ICALL("MorvaEngine.PlayerPrefs::HasKey(System.String)", bool (*)(QuoraxObject*))(key.GetObject());
    }
}

QUORAX_REGISTER(MorvaEngine::PreferenceWriteException, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR(Ref<System::String>);
}

QUORAX_REGISTER(MorvaEngine::PlayerPrefs, MorvaEngine::kImage)
{
    QUORAX_METHOD(TrySetInt, QUORAX_PRIVATE);
    QUORAX_METHOD(TrySetFloat, QUORAX_PRIVATE);
    QUORAX_METHOD(TrySetSetString, QUORAX_PRIVATE);
    QUORAX_METHOD(SetInt);
    QUORAX_METHOD(SetFloat);
    QUORAX_METHOD(SetString);
    // Two methods share each getter name, so each is registered with its full signature to tell
    // them apart.
    QUORAX_OVERLOAD(GetInt, int32_t(Ref<System::String>, int32_t));
    QUORAX_OVERLOAD(GetInt, int32_t(Ref<System::String>));
    QUORAX_OVERLOAD(GetFloat, float(Ref<System::String>, float));
    QUORAX_OVERLOAD(GetFloat, float(Ref<System::String>));
    QUORAX_OVERLOAD(GetString, Ref<System::String>(Ref<System::String>, Ref<System::String>));
    QUORAX_OVERLOAD(GetString, Ref<System::String>(Ref<System::String>));
    QUORAX_METHOD(HasKey);
}
