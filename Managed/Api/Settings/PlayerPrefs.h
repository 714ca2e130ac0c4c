#pragma once
// [SECTION] MorvaEngine.PlayerPrefs: the key-value preference store of the player, three
// kinds of value (int32, float32, text) kept by the engine. The engine answers a stored value
// of another kind than the one asked for as absent, so a read gives its default; a refused
// write raises PreferenceWriteException. There is no delete and no explicit save.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class PreferenceWriteException final : public System::Exception
    {
        QUORAX_CLASS(PreferenceWriteException, "MorvaEngine", "PreferenceWriteException", System::Exception)

    public:
        explicit PreferenceWriteException(Ref<System::String> message);
    };

    class PlayerPrefs final : public System::Object
    {
        QUORAX_CLASS(PlayerPrefs, "MorvaEngine", "PlayerPrefs", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void SetInt(Ref<System::String> key, int32_t value);
        static void SetFloat(Ref<System::String> key, float value);
        static void SetString(Ref<System::String> key, Ref<System::String> value);

        static int32_t GetInt(Ref<System::String> key, int32_t defaultValue);
        static int32_t GetInt(Ref<System::String> key);  // default 0
        static float GetFloat(Ref<System::String> key, float defaultValue);
        static float GetFloat(Ref<System::String> key);  // default 0.0
        static Ref<System::String> GetString(Ref<System::String> key, Ref<System::String> defaultValue);
        static Ref<System::String> GetString(Ref<System::String> key);  // the API's default text
        static bool HasKey(Ref<System::String> key);  // a value of any kind

    private:
        static bool TrySetInt(Ref<System::String> key, int32_t value);
        static bool TrySetFloat(Ref<System::String> key, float value);
        static bool TrySetSetString(Ref<System::String> key, Ref<System::String> value);
    };
}
