/*
 * Exercises how the host finds its bundle, library and caches folders, and how it marks files as
 * excluded from backup. The folder tests set environment variables, ask for a path and compare the
 * answer with what exists on disk. Answers are cached for the whole process, so the cache has to
 * be reset before a changed variable is noticed. The backup tests work on real files and read the
 * attribute straight from the file system, so the host's own answer is checked against an
 * independent one. They also read back the log of calls, which is shared state and is cleared
 * around each test.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPathsStandIn.h"

namespace host_paths_tests
{

namespace
{
    // A missing path and a path to something other than a folder both answer false. Symbolic links
    // are followed.
    bool IsDirectory(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // Sets or unsets environment variables for one test and puts them back afterwards;
    // the folders are forgotten on both sides so each test resolves them afresh.
    class HostEnvironment : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp writes the chosen name over the X's, so this must be a writable array and
            // can be copied to m_Root only after the call.
            char pattern[] = "/tmp/morva_host_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            HostStandInResetFolders();
        }
        void TearDown() override
        {
            // Undone from the last change to the first, because a test may set one variable twice.
            // With the values saved as "original" and then "/first", walking forwards would leave
            // "/first" behind.
            for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            {
                if (it->wasSet)
                    setenv(it->name.c_str(), it->value.c_str(), 1);
                else
                    unsetenv(it->name.c_str());
            }
            // Done after the variables are back, so that the next question resolves from the
            // restored environment.
            HostStandInResetFolders();
            // Passing an error code selects the overload that reports failure instead of throwing,
            // so a cleanup problem doesn't fail the test.
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
        }
        void SetVariable(const char* name, const char* value)
        {
            // The old value is copied into m_Saved before setenv or unsetenv runs, since either
            // may invalidate the pointer that getenv returned.
            const char* old = getenv(name);
            m_Saved.push_back({ name, old != nullptr ? old : "", old != nullptr });
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }

        // wasSet keeps a variable that was set to an empty text apart from one that was absent;
        // both are saved with an empty value.
        struct Saved { std::string name, value; bool wasSet; };
        std::vector<Saved> m_Saved;
        std::string m_Root;
    };
}

TEST_F(HostEnvironment, FoldersComeFromTheirVariablesAndAreCreated)
{
    const std::string library = m_Root + "/lib/deeper";
    const std::string caches = m_Root + "/caches";
    // A path outside the temporary root, which the test does not create, so the last check can
    // tell that asking for the bundle makes no folder.
    SetVariable("MORVA_BUNDLE_PATH", "/opt/morva/app");
    SetVariable("MORVA_LIBRARY_PATH", library.c_str());
    SetVariable("MORVA_CACHES_PATH", caches.c_str());

    EXPECT_STREQ(HostGetBundlePath(), "/opt/morva/app");
    EXPECT_STREQ(HostGetLibraryPath(), library.c_str());
    EXPECT_STREQ(HostGetCachesPath(), caches.c_str());
    EXPECT_TRUE(IsDirectory(library));  // parents made too
    EXPECT_TRUE(IsDirectory(caches));
    EXPECT_FALSE(IsDirectory("/opt/morva/app"));  // the bundle is the program's own: never made
}

TEST_F(HostEnvironment, DefaultsFollowTheXdgFoldersThenHome)
{
    SetVariable("MORVA_BUNDLE_PATH", "");  // empty counts as unset
    SetVariable("MORVA_LIBRARY_PATH", nullptr);
    SetVariable("MORVA_CACHES_PATH", nullptr);
    // One XDG variable is set and the other is not, so a single test covers both steps of the
    // fallback: the library comes from XDG_DATA_HOME, the caches from .cache under HOME. Each gets
    // morva3d appended.
    SetVariable("XDG_DATA_HOME", (m_Root + "/data").c_str());
    SetVariable("XDG_CACHE_HOME", nullptr);
    SetVariable("HOME", (m_Root + "/home").c_str());

    EXPECT_EQ(std::string(HostGetLibraryPath()), m_Root + "/data/morva3d");
    EXPECT_EQ(std::string(HostGetCachesPath()), m_Root + "/home/.cache/morva3d");
    EXPECT_TRUE(IsDirectory(m_Root + "/home/.cache/morva3d"));

    // The bundle defaults to the folder of the running executable.
    char executable[4096];
    // readlink adds no terminating zero, so one byte of the buffer is held back and the zero is
    // written at the returned length. Cutting at the last slash then leaves the folder.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    executable[length] = 0;
    *strrchr(executable, '/') = 0;
    EXPECT_STREQ(HostGetBundlePath(), executable);
}

TEST_F(HostEnvironment, AnswersAreKeptUntilReset)
{
    SetVariable("MORVA_LIBRARY_PATH", (m_Root + "/first").c_str());
    const char* first = HostGetLibraryPath();
    ASSERT_NE(first, nullptr);
    // Copied into a string, so the later comparison doesn't depend on what the storage behind the
    // returned pointer holds by then.
    const std::string kept = first;

    SetVariable("MORVA_LIBRARY_PATH", (m_Root + "/second").c_str());
    // The answer is still the first folder although the variable has changed. The second folder
    // isn't created either, because nothing was resolved again.
    EXPECT_EQ(std::string(HostGetLibraryPath()), kept);
    EXPECT_FALSE(IsDirectory(m_Root + "/second"));

    HostStandInResetFolders();
    EXPECT_EQ(std::string(HostGetLibraryPath()), m_Root + "/second");
}

TEST_F(HostEnvironment, TestFoldersReplaceTheEnvironment)
{
    // Set so that the null answer below is meaningful: an explicit null folder must not fall back
    // to this variable.
    SetVariable("MORVA_CACHES_PATH", (m_Root + "/env").c_str());
    ASSERT_TRUE(HostStandInSetFolders("/b", (m_Root + "/l").c_str(), nullptr));
    EXPECT_STREQ(HostGetBundlePath(), "/b");
    EXPECT_EQ(std::string(HostGetLibraryPath()), m_Root + "/l");
    EXPECT_EQ(HostGetCachesPath(), nullptr);  // "none" is a valid answer
    EXPECT_FALSE(IsDirectory(m_Root + "/l"));  // test folders are taken as they are

    // As many characters as the capacity leaves no room for the terminating zero, so this path is
    // too long by one.
    const std::string tooLong(kHostStandInPathCapacity, 'x');
    // The bundle and caches arguments would be acceptable on their own. The bundle still answers
    // "/b", so a refusal must be decided before anything is stored.
    EXPECT_FALSE(HostStandInSetFolders("/other", tooLong.c_str(), "/c"));
    EXPECT_STREQ(HostGetBundlePath(), "/b");  // refused as a whole
}

TEST_F(HostEnvironment, TheProcessEntryNamesTheBundle)
{
    SetVariable("MORVA_BUNDLE_PATH", "/from/environment");
    // A bundle named by the process wins over the variable set above.
    EXPECT_TRUE(HostSetBundlePath("/given/bundle"));
    EXPECT_STREQ(HostGetBundlePath(), "/given/bundle");
    // Null and an overlong path are refused, and the bundle given earlier stays in force.
    EXPECT_FALSE(HostSetBundlePath(nullptr));
    EXPECT_FALSE(HostSetBundlePath(std::string(kHostStandInPathCapacity, 'x').c_str()));
    EXPECT_STREQ(HostGetBundlePath(), "/given/bundle");
}

// The engine later moves its current folder into the data folder: the bundle named on the
// command line is made absolute at once, whichever way it was written.
TEST_F(HostEnvironment, ARelativeBundleIsCompletedAgainstTheCurrentFolder)
{
    std::filesystem::create_directories(m_Root + "/work/good");
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before teardown removes the tree that the test has moved into.
    const std::filesystem::path processFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_Root + "/work");
    // Canonical form resolves symbolic links and dots, so the three spellings below can share one
    // expected path.
    const std::string good = std::filesystem::canonical(m_Root + "/work/good").string();
    struct Case { const char* given; std::string expected; };
    // The last row names a folder that doesn't exist, which canonical() would refuse. Its expected
    // path is therefore the canonical current folder with the given text added, and the host must
    // accept it as well.
    const Case cases[] = {
        { "good", good },
        { "./good", good },
        { "../work/good", good },
        { "missing/b", std::filesystem::canonical(m_Root + "/work").string() + "/missing/b" },
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(HostSetBundlePath(c.given)) << c.given;
        EXPECT_EQ(std::string(HostGetBundlePath()), c.expected) << c.given;
    }
    std::filesystem::current_path(processFolder);
    EXPECT_TRUE(HostSetBundlePath(good.c_str()));
    EXPECT_EQ(std::string(HostGetBundlePath()), good);  // an absolute one stands as given
}

TEST_F(HostEnvironment, ConcurrentFirstQuestionsAgree)
{
    SetVariable("MORVA_CACHES_PATH", (m_Root + "/shared").c_str());
    // Each thread writes its own slot, so the array needs no lock.
    const char* answers[8] = {};
    std::vector<std::thread> threads;
    // The loop variable is a reference to an array element, so capturing it by reference gives the
    // thread that element, which outlives the loop step. A plain copy here would lose the answers.
    for (const char*& answer : answers)
        threads.emplace_back([&answer] { answer = HostGetCachesPath(); });
    // The answers may be read only after every thread has been joined. Setup forgot the folders,
    // so the threads compete for the first resolution.
    for (std::thread& t : threads)
        t.join();
    for (const char* answer : answers)
        EXPECT_EQ(std::string(answer), m_Root + "/shared");
}

// Real files in a fresh folder; tests that need the attribute skip where the file system
// keeps no user attributes.
class HostBackupRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        HostStandInClearBackupExclusionCalls();
        char pattern[] = "/tmp/morva-backup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
    }
    void TearDown() override
    {
        HostStandInClearBackupExclusionCalls();
        std::filesystem::remove_all(m_Root);
    }

    // Makes an empty file, since the tests need something that can carry an attribute and not its
    // contents. A failed open is reported without closing a null file.
    std::string MakeFile(const char* name)
    {
        const std::string path = m_Root + "/" + name;
        FILE* file = fopen(path.c_str(), "w");
        EXPECT_NE(file, nullptr);
        if (file != nullptr)
            fclose(file);
        return path;
    }
    // Tries a real attribute on a file in the same folder as the test's own files. It uses a
    // different attribute name, so it can't be mistaken for the mark under test.
    bool UserAttributesWork()
    {
        const std::string probe = MakeFile("probe");
        const char value = 0;
        return setxattr(probe.c_str(), "user.morva.probe", &value, 1, 0) == 0;
    }
    // -1 absent, else the attribute's one byte.
    static int ReadMark(const std::string& path)
    {
        // A size other than one byte is shown as 1000 plus the size, for example 1003 for three
        // bytes, which can't be confused with a byte value of 0 to 255. More than four bytes don't
        // fit the buffer, so getxattr fails and the answer is -1.
        unsigned char value[4] = {};
        const ssize_t size = getxattr(path.c_str(), "user.com.apple.MobileBackup", value, sizeof(value));
        if (size < 0)
            return -1;
        return size == 1 ? value[0] : 1000 + (int)size;
    }

    std::string m_Root;
};

TEST_F(HostBackupRecord, SetsAndRemovesTheRealMark)
{
    if (!UserAttributesWork())
        GTEST_SKIP() << "no user attributes on this file system";
    const std::string path = MakeFile("a");
    EXPECT_TRUE(HostSetExcludedFromBackup(path.c_str(), false));  // never marked: already clear
    EXPECT_EQ(ReadMark(path), -1);
    EXPECT_TRUE(HostSetExcludedFromBackup(path.c_str(), true));
    // Setting the mark writes a single byte of 1. Clearing it below removes the attribute itself
    // instead of storing a 0, hence -1.
    EXPECT_EQ(ReadMark(path), 1);
    EXPECT_TRUE(HostSetExcludedFromBackup(path.c_str(), false));
    EXPECT_EQ(ReadMark(path), -1);
    // A file that isn't there can't be marked, so the call answers false.
    EXPECT_FALSE(HostSetExcludedFromBackup((m_Root + "/missing").c_str(), true));
}

TEST_F(HostBackupRecord, RecordsEveryCallInOrder)
{
    if (!UserAttributesWork())
        GTEST_SKIP() << "no user attributes on this file system";
    const std::string a = MakeFile("a");
    const std::string b = MakeFile("b");
    EXPECT_TRUE(HostSetExcludedFromBackup(a.c_str(), true));
    EXPECT_TRUE(HostSetExcludedFromBackup(b.c_str(), false));
    // Clearing the mark on a file that had none is recorded too, so both calls count.
    ASSERT_EQ(HostStandInGetBackupExclusionCallCount(), 2u);

    HostBackupExclusionCall call;
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(0, call));
    EXPECT_EQ(std::string(call.path), a);
    EXPECT_TRUE(call.exclude);
    EXPECT_TRUE(call.succeeded);
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(1, call));
    EXPECT_EQ(std::string(call.path), b);
    EXPECT_FALSE(call.exclude);
    // Two calls have indices 0 and 1, so index 2 has nothing to return.
    EXPECT_FALSE(HostStandInGetBackupExclusionCall(2, call));
}

TEST_F(HostBackupRecord, ScriptedFailuresAnswerFalseLeaveTheFileAndAreRecorded)
{
    if (!UserAttributesWork())
        GTEST_SKIP() << "no user attributes on this file system";
    const std::string x = MakeFile("x");
    const std::string z = MakeFile("z");
    // The number counts calls, not files: the next two fail and the third, on z, works normally
    // again.
    HostStandInFailNextBackupExclusionCalls(2);
    EXPECT_FALSE(HostSetExcludedFromBackup(x.c_str(), true));
    EXPECT_FALSE(HostSetExcludedFromBackup(x.c_str(), true));
    // A scripted failure must stop before the file system is touched, so x has no mark.
    EXPECT_EQ(ReadMark(x), -1);
    EXPECT_TRUE(HostSetExcludedFromBackup(z.c_str(), true));
    HostBackupExclusionCall call;
    // Index 1 is the second scripted failure: it keeps its path like a successful call, with
    // succeeded set to false.
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(1, call));
    EXPECT_EQ(std::string(call.path), x);
    EXPECT_FALSE(call.succeeded);
    EXPECT_FALSE(HostSetExcludedFromBackup(nullptr, true));  // no path: nothing to mark

    HostStandInFailNextBackupExclusionCalls(5);
    HostStandInClearBackupExclusionCalls();  // clearing drops the script too
    // Five failures were still pending, so this call would answer false if clearing had kept them.
    EXPECT_TRUE(HostSetExcludedFromBackup(z.c_str(), false));
}

TEST_F(HostBackupRecord, KeepsOnlyTheLatestCallsWithTheirIndices)
{
    // Ten calls more than are kept, so indices 0 to 9 fall out and 10 becomes the oldest one that
    // can be read. Indices keep counting from the first call and aren't renumbered.
    const size_t total = kHostStandInKeptBackupCalls + 10;
    // Each path is the text of its own index, and odd indices ask for exclusion, so a record shows
    // whether it sits at the right index. Answers are ignored, since these checks concern the log
    // alone; that is also why no attribute support is required.
    for (size_t i = 0; i < total; ++i)
        HostSetExcludedFromBackup(std::to_string(i).c_str(), (i & 1) != 0);
    // The count covers the dropped calls as well, so it is larger than the number of records that
    // can be read.
    EXPECT_EQ(HostStandInGetBackupExclusionCallCount(), total);

    HostBackupExclusionCall call;
    EXPECT_FALSE(HostStandInGetBackupExclusionCall(9, call));  // dropped
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(10, call));
    EXPECT_STREQ(call.path, "10");
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(total - 1, call));
    EXPECT_EQ(std::string(call.path), std::to_string(total - 1));
    EXPECT_EQ(call.exclude, ((total - 1) & 1) != 0);

    const std::string longPath(2000, 'p');
    HostSetExcludedFromBackup(longPath.c_str(), true);
    // The previous calls used indices 0 to total - 1, so the long one lands at total.
    ASSERT_TRUE(HostStandInGetBackupExclusionCall(total, call));
    // The 2000 characters are cut to 1039 in the record instead of the call being left out.
    EXPECT_EQ(strlen(call.path), 1039u);
}

}  // namespace host_paths_tests
