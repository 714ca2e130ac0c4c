// The preferences file as a previous run (or a damaged disk) left it: the store reads it on
// its next use, answers every question with the kind asked or the default, and a value set
// then survives a sync and a restart whatever the file held.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Classes/Morva/PlayerPrefs.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    std::string s_Folder;

    void RemoveFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(s_Folder, ignored);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    const char* base = getenv("TMPDIR");
    char pattern[512];
    snprintf(pattern, sizeof(pattern), "%s/morva_fuzz_preferences_XXXXXX", base != nullptr && *base != 0 ? base : "/tmp");
    if (mkdtemp(pattern) == nullptr)
        fuzz::Fail("no folder for the preferences");
    s_Folder = pattern;
    atexit(RemoveFolder);
    HostStandInSetFolders(s_Folder.c_str(), s_Folder.c_str(), s_Folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = PlayerPrefs::GetFilePath().c_str();
    const std::string folder = path.substr(0, path.rfind('/'));
    mkdir(folder.c_str(), 0700);
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        fuzz::Fail("the preferences file cannot be written");
    fwrite(data, 1, size, file);
    fclose(file);
    PlayerPrefs::ReloadFromDisk();
    for (const char* key : { "volume", "name", "a@b", "" })
    {
        PlayerPrefs::HasKey(key);
        PlayerPrefs::GetInt(key, 7);
        PlayerPrefs::GetFloat(key, 0.5f);
        PlayerPrefs::GetString(key, core::string("default"));
    }
    PlayerPrefs::SetString(core::string("fuzz.kept"), core::string("kept"));
    if (!PlayerPrefs::Sync())
        fuzz::Fail("the store could not write its file");
    PlayerPrefs::ReloadFromDisk();
    if (PlayerPrefs::GetString(core::string("fuzz.kept")) != core::string("kept"))
        fuzz::Fail("a value set over the file did not survive a restart");
    return 0;
}
