/*
 * Forwards recording requests to the engine through internal calls looked up by full managed name,
 * then registers the same six methods for the managed class. The class is static, so no receiver
 * is passed, and a recording is started, polled and ended by giving the device name again each
 * time.
 */
#include "Managed/Api/Audio/Microphone.h"

namespace MorvaEngine
{
    using Q = QuoraxObject*;

    Ref<AudioClip> Microphone::Start(Ref<System::String> deviceName, bool loop, int32_t lengthSec, int32_t frequency)
    {
        return Ref<AudioClip>::FromObject(QUORAX_ICALL("MorvaEngine.Microphone::Start(System.String,System.Boolean,System.Int32,System.Int32)",
                                                       Q (*)(Q, bool, int32_t, int32_t))(deviceName.GetObject(), loop, lengthSec, frequency));
    }

    void Microphone::End(Ref<System::String> deviceName)
    {
        QUORAX_ICALL("MorvaEngine.Microphone::End(System.String)", void (*)(Q))(deviceName.GetObject());
    }

    Ref<Array<Ref<System::String>>> Microphone::get_devices()
    {
        return Ref<Array<Ref<System::String>>>::FromObject(QUORAX_ICALL("MorvaEngine.Microphone::get_devices()", Q (*)())());
    }

    bool Microphone::IsRecording(Ref<System::String> deviceName)
    {
        return QUORAX_ICALL("MorvaEngine.Microphone::IsRecording(System.String)", bool (*)(Q))(deviceName.GetObject());
    }

    int32_t Microphone::GetPosition(Ref<System::String> deviceName)
    {
        return QUORAX_ICALL("MorvaEngine.Microphone::GetPosition(System.String)", int32_t (*)(Q))(deviceName.GetObject());
    }

    // The two references go over as addresses, matching the Int32& parameters in the name, so the
    // engine writes the range straight into the caller's variables.
    void Microphone::GetDeviceCaps(Ref<System::String> deviceName, int32_t& minFreq, int32_t& maxFreq)
    {
        QUORAX_ICALL("MorvaEngine.Microphone::GetDeviceCaps(System.String,System.Int32&,System.Int32&)", void (*)(Q, int32_t*, int32_t*))(
            deviceName.GetObject(), &minFreq, &maxFreq);
    }
}

// No name here is overloaded, so QUORAX_METHOD can take each one without a signature.
QUORAX_REGISTER(MorvaEngine::Microphone, MorvaEngine::kImage)
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(End);
    QUORAX_METHOD(get_devices);
    QUORAX_METHOD(IsRecording);
    QUORAX_METHOD(GetPosition);
    QUORAX_METHOD(GetDeviceCaps);
}
