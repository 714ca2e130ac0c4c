#include "Platform/Host/HostCredentialStore.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "Platform/Host/HostPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace host
{
    namespace
    {
        constexpr mode_t kCredentialFolderMode = 0700;
        constexpr mode_t kCredentialFileMode = 0600;
        constexpr const char* kCredentialFolderName = "credentials";
        constexpr const char* kCredentialTemporarySuffix = ".new";

        CredentialStore* g_InstalledCredentialStore = nullptr;

        bool CredentialNameCharacter(char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        }

        bool WriteWhole(int fd, const char* bytes, size_t size)
        {
            while (size > 0)
            {
                const ssize_t written = write(fd, bytes, size);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return false;
                bytes += written;
                size -= (size_t)written;
            }
            return true;
        }
    }

    bool IsValidCredentialItemName(const char* item)
    {
        if (item == nullptr || item[0] == '\0' || item[0] == '.')
            return false;
        size_t length = 0;
        for (; item[length] != '\0'; ++length)
            if (length >= kCredentialItemNameLimit || !CredentialNameCharacter(item[length]))
                return false;
        return true;
    }

    // [SECTION] The headless form
    bool FileCredentialStore::EnsureFolder()
    {
        if (m_Folder.empty())
            return false;
        if (mkdir(m_Folder.c_str(), kCredentialFolderMode) != 0 && errno != EEXIST)
        {
            ErrorString(Format("Credential store: the folder cannot be made (%s)", strerror(errno)).c_str());
            return false;
        }
        struct stat info;
        if (lstat(m_Folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        {
            ErrorString("Credential store: the folder is not a folder of this user");
            return false;
        }
        if ((info.st_mode & 0777) != kCredentialFolderMode && chmod(m_Folder.c_str(), kCredentialFolderMode) != 0)
            return false;
        return true;
    }

    bool FileCredentialStore::Get(const char* item, core::string& value)
    {
        if (!IsValidCredentialItemName(item) || m_Folder.empty())
            return false;
        const core::string path = AppendPathName(m_Folder, core::string(item));
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return false;
        core::string text;
        char buffer[4096];
        bool ok = true;
        for (;;)
        {
            const ssize_t got = read(fd, buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || text.size() + (size_t)got > kCredentialValueLimit)
            {
                ok = false;
                break;
            }
            if (got == 0)
                break;
            text.append(buffer, (size_t)got);
        }
        close(fd);
        if (!ok)
        {
            ErrorString(Format("Credential store: item %s does not read", item).c_str());
            return false;
        }
        value = text;
        return true;
    }

    bool FileCredentialStore::Put(const char* item, const char* value)
    {
        if (!IsValidCredentialItemName(item) || value == nullptr || strlen(value) > kCredentialValueLimit || !EnsureFolder())
            return false;
        const core::string path = AppendPathName(m_Folder, core::string(item));
        const core::string temporary = path + kCredentialTemporarySuffix;
        unlink(temporary.c_str());  // a leftover of an interrupted Put
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCredentialFileMode);
        if (fd < 0)
        {
            ErrorString(Format("Credential store: item %s cannot be written (%s)", item, strerror(errno)).c_str());
            return false;
        }
        // The mode asked for may have been narrowed by the umask, never widened; make it exact.
        bool ok = fchmod(fd, kCredentialFileMode) == 0 && WriteWhole(fd, value, strlen(value)) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (ok && rename(temporary.c_str(), path.c_str()) == 0)
            return true;
        ErrorString(Format("Credential store: item %s cannot be written", item).c_str());
        unlink(temporary.c_str());
        return false;
    }

    bool FileCredentialStore::Delete(const char* item)
    {
        if (!IsValidCredentialItemName(item) || m_Folder.empty())
            return false;
        const core::string path = AppendPathName(m_Folder, core::string(item));
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    }

    // [SECTION] The in-memory form
    bool MemoryCredentialStore::Get(const char* item, core::string& value)
    {
        if (!IsValidCredentialItemName(item))
            return false;
        for (const Item& kept : m_Items)
            if (kept.name == item)
            {
                value = kept.value;
                return true;
            }
        return false;
    }

    bool MemoryCredentialStore::Put(const char* item, const char* value)
    {
        if (!IsValidCredentialItemName(item) || value == nullptr || strlen(value) > kCredentialValueLimit)
            return false;
        for (Item& kept : m_Items)
            if (kept.name == item)
            {
                kept.value = value;
                return true;
            }
        m_Items.push_back(Item{ core::string(item), core::string(value) });
        return true;
    }

    bool MemoryCredentialStore::Delete(const char* item)
    {
        if (!IsValidCredentialItemName(item))
            return false;
        for (size_t i = 0; i < m_Items.size(); ++i)
            if (m_Items[i].name == item)
            {
                m_Items.erase(m_Items.begin() + (ptrdiff_t)i);
                break;
            }
        return true;
    }

    // [SECTION] The process's store
    core::string GetCredentialFolderPath()
    {
        const char* documents = HostGetDocumentsPath();
        if (documents == nullptr || documents[0] == '\0')
            return core::string();
        core::string folder(documents);
        while (folder.size() > 1 && folder[folder.size() - 1] == '/')
            folder.resize(folder.size() - 1);
        return AppendPathName(DeleteLastPathNameComponent(folder), core::string(kCredentialFolderName));
    }

    CredentialStore& GetCredentialStore()
    {
        if (g_InstalledCredentialStore != nullptr)
            return *g_InstalledCredentialStore;
        // Made once and never destroyed: it may be asked during the process's exit.
        alignas(FileCredentialStore) static unsigned char storage[sizeof(FileCredentialStore)];
        static FileCredentialStore* processStore = new (storage) FileCredentialStore(GetCredentialFolderPath());
        return *processStore;
    }

    void SetCredentialStore(CredentialStore* store) { g_InstalledCredentialStore = store; }
}
