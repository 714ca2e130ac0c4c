#pragma once
// [SECTION] The credential store: the layer in place of the platform's protected store, where the
// client keeps its secrets (the saved sign-in record) as texts by item name.
//   - Get, Put and Delete by item name. An item name is 1 to 64 letters, digits, '.', '_' or '-'
//     and does not start with '.', so that it can never name a path outside the store; any
//     other name is refused (false) without touching anything.
//   - Headless form (FileCredentialStore): one file per item, mode 0600, in a private folder
//     (mode 0700) named "credentials" beside, never inside, the persistent data path (the
//     documents folder), so neither the data folder's own files nor its backups hold a
//     secret. A Put writes a fresh temporary file and renames it over the item; symbolic
//     links are not followed. Values up to kCredentialValueLimit bytes.
//   - The in-memory form (MemoryCredentialStore) is for tests.
//   - GetCredentialStore answers the process's store: the installed one, else the file form
//     beside the host's documents folder. Log lines name the item, never its value.
// Main thread.

#include <stddef.h>

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    enum { kCredentialItemNameLimit = 64, kCredentialValueLimit = 65536 };

    bool IsValidCredentialItemName(const char* item);

    class CredentialStore
    {
    public:
        virtual ~CredentialStore() = default;
        // False when the item is absent, unreadable or its name is not valid.
        virtual bool Get(const char* item, core::string& value) = 0;
        // False, and the item as it was, when the value could not be kept.
        virtual bool Put(const char* item, const char* value) = 0;
        // True when the item is gone afterwards (an absent item counts).
        virtual bool Delete(const char* item) = 0;
    };

    class FileCredentialStore final : public CredentialStore
    {
    public:
        // The folder is created (mode 0700) at the first Put; an existing one is made private.
        explicit FileCredentialStore(const core::string& folder) : m_Folder(folder) {}
        const core::string& GetFolder() const { return m_Folder; }

        bool Get(const char* item, core::string& value) override;
        bool Put(const char* item, const char* value) override;
        bool Delete(const char* item) override;

    private:
        bool EnsureFolder();
        core::string m_Folder;
    };

    class MemoryCredentialStore final : public CredentialStore
    {
    public:
        bool Get(const char* item, core::string& value) override;
        bool Put(const char* item, const char* value) override;
        bool Delete(const char* item) override;
        size_t GetCount() const { return m_Items.size(); }

    private:
        struct Item
        {
            core::string name;
            core::string value;
        };
        std::vector<Item> m_Items;
    };

    // "<parent of the documents folder>/credentials"; empty when the host has no documents folder.
    core::string GetCredentialFolderPath();
    CredentialStore& GetCredentialStore();
    // The store GetCredentialStore answers from now on; null: the process's file form again.
    void SetCredentialStore(CredentialStore* store);
}
