#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Platform/Host/HostCredentialStore.h"
#include "Platform/Host/HostPathsStandIn.h"

namespace host_credential_store_tests
{
    namespace
    {
        // A fresh folder for one test, removed with its contents when the object goes out of
        // scope.
        class TempFolder
        {
        public:
            TempFolder()
            {
                // mkdtemp writes the chosen name over the X characters, so the pattern must be a
                // writable array and not a literal.
                char pattern[] = "/tmp/morva_credentials_XXXXXX";
                path = mkdtemp(pattern);
            }
            ~TempFolder()
            {
                // With an error code remove_all reports failure instead of throwing, which a
                // destructor must not do. It removes symbolic links themselves and does not follow
                // them.
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
            std::string path;
        };

        // Permission bits of the path itself. lstat does not follow a link, and a missing path
        // gives 0, which equals none of the modes expected below.
        mode_t ModeOf(const std::string& path)
        {
            struct stat info;
            return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
        }

        std::string Read(host::CredentialStore& store, const char* item)
        {
            // A marker for absence keeps a missing item apart from one that holds an empty value.
            core::string value;
            return store.Get(item, value) ? std::string(value.c_str()) : std::string("<absent>");
        }
    }

    // Both forms keep, replace and forget items alike and refuse names that could leave the store.
    class CredentialStoreForms : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            // The parameter chooses the form: true for files, false for memory. The credentials
            // folder does not exist yet, so the first Put has to create it.
            if (GetParam())
                store.reset(new host::FileCredentialStore(core::string((folder.path + "/credentials").c_str())));
            else
                store.reset(new host::MemoryCredentialStore());
        }
        // Declared before the store because members are destroyed in reverse order: the store goes
        // first, then the folder under it.
        TempFolder folder;
        std::unique_ptr<host::CredentialStore> store;
    };

    TEST_P(CredentialStoreForms, KeepReplaceAndDelete)
    {
        EXPECT_EQ(Read(*store, "login"), "<absent>");
        EXPECT_TRUE(store->Delete("login"));  // absent: gone all the same
        ASSERT_TRUE(store->Put("login", "100|id|key|7|Name|3"));
        EXPECT_EQ(Read(*store, "login"), "100|id|key|7|Name|3");
        // The new value is shorter than the old one, so anything left of "100|id|key|7|Name|3"
        // after it would show.
        ASSERT_TRUE(store->Put("login", "short"));
        EXPECT_EQ(Read(*store, "login"), "short");
        // An empty value is still a kept item. It reads back as empty, not as absent, and stays
        // when the other item is deleted.
        ASSERT_TRUE(store->Put("other", ""));
        EXPECT_EQ(Read(*store, "other"), "");
        EXPECT_TRUE(store->Delete("login"));
        EXPECT_EQ(Read(*store, "login"), "<absent>");
        EXPECT_EQ(Read(*store, "other"), "");
        // One character over the limit is refused. A null value is refused too and is not taken as
        // an empty one.
        EXPECT_FALSE(store->Put("big", std::string(host::kCredentialValueLimit + 1, 'x').c_str()));
        EXPECT_FALSE(store->Put("null", nullptr));
    }

    TEST_P(CredentialStoreForms, NamesThatCouldLeaveTheStoreAreRefused)
    {
        // One character longer than the limit. The same length without the extra character is
        // accepted further down.
        const std::string tooLong(host::kCredentialItemNameLimit + 1, 'a');
        // The names cover the empty one, a leading dot, a slash in several places, a space, a
        // letter outside ASCII and excess length. Put, Get and Delete must each refuse them, so no
        // operation relies on another having checked the name.
        for (const char* name : { "", ".", "..", ".hidden", "../escape", "a/b", "/abs", "a b", "ä", tooLong.c_str() })
        {
            EXPECT_FALSE(host::IsValidCredentialItemName(name)) << name;
            EXPECT_FALSE(store->Put(name, "secret")) << name;
            core::string value;
            EXPECT_FALSE(store->Get(name, value)) << name;
            EXPECT_FALSE(store->Delete(name)) << name;
        }
        EXPECT_FALSE(host::IsValidCredentialItemName(nullptr));
        EXPECT_TRUE(host::IsValidCredentialItemName(std::string(host::kCredentialItemNameLimit, 'a').c_str()));
        // Dots, dashes, underscores and digits are allowed inside a name; a dot is refused only at
        // the start.
        EXPECT_TRUE(host::IsValidCredentialItemName("saved_login-1.v2"));
        // From the folder "credentials", the name "../escape" would lead to this path, so a file
        // here would mean that the refused Put had written after all.
        EXPECT_FALSE(std::filesystem::exists(folder.path + "/escape"));
    }

    INSTANTIATE_TEST_SUITE_P(Forms, CredentialStoreForms, ::testing::Values(true, false),
                             [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

    TEST(HostCredentialStore, FilesArePrivate)
    {
        TempFolder folder;
        const std::string credentials = folder.path + "/credentials";
        // A mask of 0 removes no bits from newly created files, so the modes below can come only
        // from the store.
        const mode_t oldMask = umask(0);  // the store's modes must not depend on the caller's mask
        host::FileCredentialStore store(core::string(credentials.c_str()));
        ASSERT_TRUE(store.Put("login", "secret"));
        // The mask belongs to the whole process and is restored as soon as the Put is done.
        umask(oldMask);
        EXPECT_EQ(ModeOf(credentials), 0700u);
        EXPECT_EQ(ModeOf(credentials + "/login"), 0600u);
        // A finished Put leaves no "login.new" beside the item.
        EXPECT_FALSE(std::filesystem::exists(credentials + "/login.new"));

        // A folder that exists too openly is made private at the next Put.
        chmod(credentials.c_str(), 0755);
        // The folder was just opened to 0755, and this Put has to bring it back to 0700 even
        // though it did not create it.
        ASSERT_TRUE(store.Put("login", "secret2"));
        EXPECT_EQ(ModeOf(credentials), 0700u);
    }

    TEST(HostCredentialStore, LinksAreNotFollowed)
    {
        TempFolder folder;
        const std::string credentials = folder.path + "/credentials";
        host::FileCredentialStore store(core::string(credentials.c_str()));
        ASSERT_TRUE(store.Put("first", "x"));
        {
            // The inner scope closes the stream, so the text is on disk before the store comes
            // near the file.
            std::ofstream outside(folder.path + "/outside");
            outside << "not a credential";
        }
        // "linked" is a valid item name, so the name check lets it through. The refusal below has
        // to come from the entry being a link.
        ASSERT_EQ(symlink((folder.path + "/outside").c_str(), (credentials + "/linked").c_str()), 0);
        core::string value;
        EXPECT_FALSE(store.Get("linked", value));
        // A Put replaces the link itself; the file it pointed at stays as it was.
        ASSERT_TRUE(store.Put("linked", "secret"));
        // Reads the target directly, not through the store. Had the Put written through the link,
        // this line would be "secret".
        std::ifstream outside(folder.path + "/outside");
        std::string text;
        std::getline(outside, text);
        EXPECT_EQ(text, "not a credential");
        EXPECT_EQ(Read(store, "linked"), "secret");

        // A folder that is a link is not used.
        const std::string linkedFolder = folder.path + "/linkedFolder";
        ASSERT_EQ(symlink(credentials.c_str(), linkedFolder.c_str()), 0);
        // The target is a good store that was used just above, so the only difference is that the
        // path to it is a link.
        host::FileCredentialStore throughLink(core::string(linkedFolder.c_str()));
        EXPECT_FALSE(throughLink.Put("login", "secret"));
    }

    TEST(HostCredentialStore, TheProcessStoreLivesBesideTheDocumentsFolder)
    {
        TempFolder folder;
        const std::string documents = folder.path + "/app/Documents/";
        // The fourth argument is the documents folder; the others are left null because the
        // credential path does not use them.
        ASSERT_TRUE(HostStandInSetFolders(nullptr, nullptr, nullptr, documents.c_str()));
        // The store is a sibling of the documents folder: ".../app/Documents/" gives
        // ".../app/credentials". The trailing slash does not count as a further level.
        EXPECT_EQ(std::string(host::GetCredentialFolderPath().c_str()), folder.path + "/app/credentials");
        ASSERT_TRUE(HostStandInSetFolders(nullptr, nullptr, nullptr, nullptr));
        // Without a documents folder there is no place to derive, and the path is empty.
        EXPECT_TRUE(host::GetCredentialFolderPath().empty());
        HostStandInResetFolders();

        host::MemoryCredentialStore memory;
        // The current store is set by address, so this local object must be taken out again before
        // the test ends.
        host::SetCredentialStore(&memory);
        EXPECT_TRUE(host::GetCredentialStore().Put("login", "secret"));
        EXPECT_EQ(memory.GetCount(), 1u);
        host::SetCredentialStore(nullptr);
        // Null brings back the process's own store. Comparing addresses shows the change without
        // writing anything to it.
        EXPECT_NE(&host::GetCredentialStore(), static_cast<host::CredentialStore*>(&memory));
    }
}
