/*
 * Loads the card-AI library on first need and forwards packed records to its two entries. One
 * process-wide state, guarded by its mutex, holds the folder, the entry pointers and the failure
 * reason. The ready check and both calls go through Open, which makes a single attempt whether it
 * succeeds or not, so a folder has to be set before any of them runs.
 */
#include "Tools/LocalPlatform/Games/AiCard/AiCardLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"

namespace aicardhost
{
    namespace
    {
        using Entry = int32_t (*)(void*);
        constexpr const char* kLibraryFile = "libaicard.so";
        constexpr size_t kPathBytes = 4096;

        struct Library
        {
            std::mutex mutex;
            std::string folder;
            bool tried = false;
            Entry isOk = nullptr;
            Entry getRecard = nullptr;
            std::string why;
        };

        Library& TheLibrary()
        {
            static Library library;
            return library;
        }

        std::string ProgramFolder()
        {
            char path[kPathBytes];
            const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
            if (n <= 0)
                return {};
            // readlink writes no terminating zero, so the string is built from the returned
            // length.
            std::string text(path, (size_t)n);
            const size_t slash = text.rfind('/');
            return slash == std::string::npos ? std::string() : text.substr(0, slash);
        }

        // Under the lock.
        void Open(Library& lib)
        {
            if (lib.tried)
                return;
            // Set before the attempt, so a failure sticks as well: later calls answer from the
            // stored pointers and `why`.
            lib.tried = true;
            std::vector<std::string> places;
            places.push_back(lib.folder.empty() ? std::string(MORVA_AI_CARD_LIBRARY_DIR) : lib.folder);
            places.push_back(ProgramFolder());
            void* handle = nullptr;
            for (const std::string& folder : places)
                if (!folder.empty() && (handle = dlopen((folder + "/" + kLibraryFile).c_str(), RTLD_NOW | RTLD_LOCAL)) != nullptr)
                    break;
            // A name without a slash makes dlopen use the loader's own search, which the folder
            // attempts above bypass.
            if (handle == nullptr)
                handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
            if (handle == nullptr)
            {
                // dlerror describes the latest failure, so `why` tells of the bare-name attempt,
                // not of the folders tried before it.
                const char* error = dlerror();
                lib.why = std::string("the card-AI library cannot be opened: ") + (error != nullptr ? error : kLibraryFile);
                return;
            }
            // The handle is not closed, so these pointers stay valid after Open returns.
            lib.isOk = reinterpret_cast<Entry>(dlsym(handle, "isOK"));
            lib.getRecard = reinterpret_cast<Entry>(dlsym(handle, "getrecard"));
            if (lib.isOk == nullptr || lib.getRecard == nullptr)
            {
                lib.why = "the card-AI library lacks isOK or getrecard";
                // Both entries or neither: CardAiLibraryReady tests isOk alone and relies on this.
                lib.isOk = lib.getRecard = nullptr;
            }
        }

        // The member pointer selects the entry. It is copied under the lock but called after the
        // lock is released, so a long computation holds up no other caller and two threads may be
        // inside the library at once. On false `*result` is left as it was.
        bool Call(Entry Library::*entry, std::vector<uint8_t>& packed, int32_t* result)
        {
            Library& lib = TheLibrary();
            Entry function = nullptr;
            {
                std::lock_guard<std::mutex> lock(lib.mutex);
                Open(lib);
                function = lib.*entry;
            }
            // The entry receives only an address, so the length has to be checked here.
            if (function == nullptr || packed.size() != kRecordBytes)
                return false;
            *result = function(packed.data());
            return true;
        }
    }

    void SetCardAiLibraryFolder(const std::string& folder)
    {
        Library& lib = TheLibrary();
        std::lock_guard<std::mutex> lock(lib.mutex);
        lib.folder = folder;
    }

    bool CardAiLibraryReady(std::string* why)
    {
        Library& lib = TheLibrary();
        std::lock_guard<std::mutex> lock(lib.mutex);
        Open(lib);
        if (lib.isOk == nullptr && why != nullptr)
            *why = lib.why;
        return lib.isOk != nullptr;
    }

    bool CallIsOk(std::vector<uint8_t>& packed, int32_t* result) { return Call(&Library::isOk, packed, result); }
    bool CallGetRecard(std::vector<uint8_t>& packed, int32_t* result) { return Call(&Library::getRecard, packed, result); }
}
