#pragma once
// An ALSA configuration of a test's own, read instead of the system's (ALSA_CONFIG_PATH)
// while the object lives, in a folder of its own that goes with it: devices made of ALSA's file and null plug-ins and of the test
// clock device (AlsaClockDevice/, the PCM type "morva_clock"), so device outputs are tested
// without a sound card. Device outputs are on meanwhile. The test program defines
// MORVA_ALSA_CLOCK_DEVICE, the clock device module's path.
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Platform/SoundKit/SoundKit.h"

namespace soundkit
{
namespace alsatest
{
class AlsaTestConfig
{
public:
    AlsaTestConfig()
    {
        char pattern[] = "/tmp/soundkit_alsa_XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Folder = made != nullptr ? made : "/tmp";
        const char* saved = getenv("ALSA_CONFIG_PATH");
        m_HadConfig = saved != nullptr;
        m_SavedConfig = saved != nullptr ? saved : "";
        SetDeviceOutputs(true);
    }
    ~AlsaTestConfig()
    {
        SetDeviceOutputs(false);
        std::error_code ignored;
        if (m_Folder != "/tmp")
            std::filesystem::remove_all(m_Folder, ignored);
        if (m_HadConfig)
            setenv("ALSA_CONFIG_PATH", m_SavedConfig.c_str(), 1);
        else
            unsetenv("ALSA_CONFIG_PATH");
    }
    AlsaTestConfig(const AlsaTestConfig&) = delete;
    AlsaTestConfig& operator=(const AlsaTestConfig&) = delete;

    // Makes these devices (with "nullsink", ALSA's null plug-in) the configuration. A new
    // file each time: ALSA reads its configuration again when the files it names change.
    bool Use(const std::string& devices)
    {
        const std::string path = m_Folder + "/asound" + std::to_string(++m_Count) + ".conf";
        FILE* file = fopen(path.c_str(), "w");
        if (file == nullptr)
            return false;
        fprintf(file, "pcm_type.morva_clock { lib \"%s\" }\npcm.nullsink { type null }\n%s\n", MORVA_ALSA_CLOCK_DEVICE,
                devices.c_str());
        fclose(file);
        setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
        return true;
    }
    // A file in the folder (its path without links: as the process's descriptors name it).
    std::string Path(const char* file) const { return m_Folder + "/" + file; }
    // A device that appends the raw frames it is given to file, through the slave device.
    std::string FileDevice(const char* name, const char* file, const char* slave = "nullsink", const char* extra = "") const
    {
        return std::string("pcm.") + name + " { type file slave.pcm \"" + slave + "\" file \"" + Path(file) +
               "\" format \"raw\" " + extra + " }\n";
    }
    // The clock device, its frames into file ("format S16_LE", "fail_after N" as options).
    std::string ClockDevice(const char* name, const char* file, const char* options = "") const
    {
        return std::string("pcm.") + name + " { type morva_clock file \"" + Path(file) + "\" " + options + " }\n";
    }

private:
    std::string m_Folder;
    int m_Count = 0;
    bool m_HadConfig = false;
    std::string m_SavedConfig;
};
}  // namespace alsatest
}  // namespace soundkit
