/*
 * Lets scripts record by device name while the audio manager works with device indices. Start, End
 * and the queries first go through DeviceIndex, which finds the manager and the index together,
 * and each has its own quiet answer when there is no device: null, false, 0 or nothing at all. A
 * recording comes back from the manager as an instance ID and reaches the script as a clip's
 * wrapper.
 */
#include "Runtime/Audio/ScriptBindings/MicrophoneBindings.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace MicrophoneBindings
{
    namespace
    {
        constexpr int32_t kNoDevice = -1;

        // The device's index, kNoDevice without devices (or an audio manager).
        int32_t DeviceIndex(ScriptingStringPtr deviceName, AudioManager*& manager)
        {
            // Set for the caller as well. A result other than kNoDevice means that the manager
            // exists, so callers use it without a null test of their own.
            manager = GetAudioManagerIfExists();
            if (manager == nullptr)
                return kNoDevice;
            core::string name;
            ScriptingStringToCoreString(deviceName, name);
            return manager->GetRecordDeviceIndex(name);
        }
    }

    ScriptingArrayPtr get_devices()
    {
        AudioManager* manager = GetAudioManagerIfExists();
        std::vector<core::string> names;
        // Without a manager the list stays empty and the script gets an array of length 0, not
        // null.
        if (manager != nullptr)
            names = manager->GetRecordDevices();
        ScriptingArrayPtr array = ScriptingArrayNew(GetCommonScriptingClasses().string, sizeof(ScriptingObjectPtr), (int32_t)names.size());
        // The array holds object references, hence the cast of each new string to the general
        // object pointer.
        for (size_t i = 0; i < names.size(); ++i)
            ScriptingArraySetElement(array, (int32_t)i, reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(names[i].c_str())));
        return array;
    }

    ScriptingObjectPtr Start(ScriptingStringPtr deviceName, ScriptingBool loop, int32_t lengthSec, int32_t frequency)
    {
        AudioManager* manager = nullptr;
        const int32_t device = DeviceIndex(deviceName, manager);
        if (device == kNoDevice)
            return nullptr;
        const int32_t clipID = manager->StartRecording(device, ScriptingBoolToNative(loop), lengthSec, frequency);
        // An ID of 0 stands for no recording and is not looked up.
        Object* clip = clipID != 0 ? Object::IDToPointer(clipID) : nullptr;
        // The lookup gives a plain Object, so its type is checked before a script receives it as a
        // clip.
        return clip != nullptr && clip->Is<AudioClip>() ? GetOrCreateManagedWrapper(clip) : nullptr;
    }

    void End(ScriptingStringPtr deviceName)
    {
        AudioManager* manager = nullptr;
        const int32_t device = DeviceIndex(deviceName, manager);
        if (device != kNoDevice)
            manager->EndRecording(device);
    }

    ScriptingBool IsRecording(ScriptingStringPtr deviceName)
    {
        AudioManager* manager = nullptr;
        const int32_t device = DeviceIndex(deviceName, manager);
        // The device test has to come first: manager may be null when there is no device.
        return ScriptingBoolFromNative(device != kNoDevice && manager->IsRecording(device));
    }

    int32_t GetPosition(ScriptingStringPtr deviceName)
    {
        AudioManager* manager = nullptr;
        const int32_t device = DeviceIndex(deviceName, manager);
        // Position 0 can also belong to a recording that has just begun, so it does not tell
        // whether a device exists.
        return device != kNoDevice ? (int32_t)manager->GetRecordPosition(device) : 0;
    }

    void GetDeviceCaps(ScriptingStringPtr deviceName, int32_t* minFreq, int32_t* maxFreq)
    {
        AudioManager* manager = nullptr;
        const int32_t device = DeviceIndex(deviceName, manager);
        if (device != kNoDevice)
            manager->GetRecordDeviceCaps(device, minFreq, maxFreq);
    }
}
