#pragma once
// [SECTION] MorvaEngine.Microphone: recording from a named input device into a looping clip the
// engine makes ("Microphone"), its position and the devices' frequency range. No managed
// state; each member is one internal call. A name the engine does not know selects the
// default device; without any device the members do nothing.

#include "Managed/Api/Audio/Audio.h"

namespace MorvaEngine
{
    class Microphone final : public System::Object
    {
        QUORAX_CLASS(Microphone, "MorvaEngine", "Microphone", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // The clip recorded into, or null when recording could not start.
        static Ref<AudioClip> Start(Ref<System::String> deviceName, bool loop, int32_t lengthSec, int32_t frequency);
        static void End(Ref<System::String> deviceName);
        static Ref<Array<Ref<System::String>>> get_devices();
        static bool IsRecording(Ref<System::String> deviceName);
        static int32_t GetPosition(Ref<System::String> deviceName);  // in samples
        static void GetDeviceCaps(Ref<System::String> deviceName, int32_t& minFreq, int32_t& maxFreq);
    };
}
