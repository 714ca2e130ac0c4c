/*
 * Points the global file system at a real folder and lets handlers with fixed answers be mounted
 * in front of it. SetUp makes the folder and saves the previous directory, MountForTest records
 * each successful mount, and TearDown unmounts, puts the directory back and then deletes the
 * folder. A ScriptedHandler is driven through such a mount or directly with EntryFor. The console
 * capture and the environment helper change process-wide state in their constructors and undo it
 * in their destructors, so both depend on scope.
 */
#pragma once
// Test support for the handler chain and the local file system: a fresh temporary folder
// per test (the file system's current directory meanwhile), a console capture, a scripted
// handler that records what it is asked, and entries bound to a chosen handler.

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"

namespace fstest
{
    // A file that cannot be opened gives an empty string, the same as an empty file, so a test
    // that must tell them apart also needs OnDisk.
    inline std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    inline void WriteAll(const std::string& path, const std::string& contents)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << contents;
    }

    // An entry whose handler is the given one, whatever the file system would choose.
    inline FileSystemEntry EntryFor(FileSystemHandler& handler, const std::string& path)
    {
        FileSystemEntry entry;
        CopyFileSystemPath(entry.m_Path, path.c_str());
        handler.InitEntry(entry);
        return entry;
    }

    // Console lines while alive; nothing reaches stdout.
    class ConsoleCapture
    {
    public:
        // The pointer is set before the hook and cleared after it, so a line printed in between
        // has an object to land in. There is one slot: captures must not overlap, because the end
        // of either removes the hook for both.
        ConsoleCapture() { s_Current = this; SetPrintfConsoleHook(&OnConsole); }
        ~ConsoleCapture() { SetPrintfConsoleHook(nullptr); s_Current = nullptr; }
        ConsoleCapture(const ConsoleCapture&) = delete;
        ConsoleCapture& operator=(const ConsoleCapture&) = delete;

        std::vector<std::string> lines;

    private:
        static bool OnConsole(int, const char* format, va_list args)
        {
            char buffer[8192];
            vsnprintf(buffer, sizeof(buffer), format, args);
            if (s_Current != nullptr)
                s_Current->lines.push_back(buffer);
            return false;
        }
        static inline ConsoleCapture* s_Current = nullptr;
    };

    // Sets an environment variable for its lifetime.
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment(const char* name, const char* value) : m_Name(name)
        {
            // The old value is copied before setenv or unsetenv runs, because either may
            // invalidate the pointer getenv gave.
            const char* old = getenv(name);
            m_Had = old != nullptr;
            if (m_Had)
                m_Old = old;
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        ~ScopedEnvironment()
        {
            if (m_Had)
                setenv(m_Name.c_str(), m_Old.c_str(), 1);
            else
                unsetenv(m_Name.c_str());
        }

    private:
        std::string m_Name;
        std::string m_Old;
        // Tells a variable that was unset from one set to an empty string; m_Old is empty in both
        // cases, but the destructor unsets just the first.
        bool m_Had;
    };

    // A handler whose answers a test scripts. Paths it claims begin with its prefix (all
    // paths with an empty prefix); it "has" the paths in existing, some of them
    // directories; listings append its members. Every question is recorded as
    // "<name>.<operation>" in the shared journal, so a test sees who was asked in which order.
    class ScriptedHandler : public FileSystemHandler
    {
    public:
        ScriptedHandler(std::string name, std::vector<std::string>* journal, std::string prefix = "")
            : m_Name(std::move(name)), m_Prefix(std::move(prefix)), m_Journal(journal) {}

        std::set<std::string> existing;
        std::set<std::string> directories;
        std::map<std::string, uint64_t> sizes;
        std::vector<std::string> members;  // appended by Enumerate (names; paths become prefix + name)
        bool openSucceeds = false;
        // Returned after the members were appended, so a false answer still leaves them in the
        // list.
        bool enumerateAnswer = true;
        int64_t modifiedSeconds = 0;
        int initEntryCalls = 0;
        int releaseEntryCalls = 0;

        bool Open(FileSystemEntry& entry, int, uint32_t) override
        {
            Note("Open");
            if (!openSucceeds)
                return false;
            entry.m_Handler = this;
            entry.m_AccessorHandler = this;
            // Serves as a non-null mark that the entry is open; nothing in this class reads
            // through it, and Close sets it back to null.
            entry.m_File = this;
            return true;
        }
        bool ReadAt(FileSystemEntry&, uint64_t, uint64_t size, void* buffer, uint64_t* read) override
        {
            Note("ReadAt");
            // Each read is complete, whatever the offset or the scripted size: a request for 3
            // bytes gives "rrr" and a count of 3. There is no end of file, and read must not be
            // null.
            memset(buffer, 'r', size);
            *read = size;
            return true;
        }
        bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* read) override
        {
            // Goes through ReadAt, so for a handler named S the journal shows S.ReadAt here too.
            return ReadAt(entry, 0, size, buffer, read);
        }
        bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return Note("WriteAt"); }
        bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return Note("Write"); }
        bool Close(FileSystemEntry& entry) override
        {
            Note("Close");
            entry.m_File = nullptr;
            return true;
        }
        bool Seek(FileSystemEntry&, int64_t, int) override { return Note("Seek"); }
        uint64_t GetPosition(FileSystemEntry&) override { Note("GetPosition"); return 0; }
        bool SetLength(FileSystemEntry&, uint64_t) override { return Note("SetLength"); }
        uint64_t GetSize(FileSystemEntry& entry) override
        {
            Note("GetSize");
            auto it = sizes.find(entry.m_Path);
            return it != sizes.end() ? it->second : 0;
        }

        bool IsPathHandled(const char* path) const override
        {
            const_cast<ScriptedHandler*>(this)->Note("IsPathHandled");
            // An empty prefix compares zero characters and so claims every path; "x:" claims
            // "x:/old", and a path shorter than the prefix fails at its terminator.
            return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
        }
        void InitEntry(FileSystemEntry& entry) override
        {
            ++initEntryCalls;
            FileSystemHandler::InitEntry(entry);
        }
        void ReleaseEntry(FileSystemEntry&) override { ++releaseEntryCalls; }
        const char* GetName() const override { return m_Name.c_str(); }
        bool IsDirectory(FileSystemEntry& entry) override
        {
            Note("IsDirectory");
            return directories.count(entry.m_Path) != 0;
        }
        DateTime GetLastModified(FileSystemEntry&) override
        {
            Note("GetLastModified");
            return DateTime::FromSeconds(modifiedSeconds);
        }
        bool CreateAsDirectory(FileSystemEntry&) override { return Note("CreateAsDirectory"); }
        bool Delete(FileSystemEntry& entry, bool) override
        {
            Note("Delete");
            // The erase count is the answer: deleting the same path twice gives true, then false.
            // The bool argument is ignored, and paths below this one stay in existing.
            return existing.erase(entry.m_Path) != 0;
        }
        bool Enumerate(FileSystemEntry& entry, FileEntryInfoList& list, bool, void*, uint32_t) override
        {
            Note("Enumerate");
            for (const std::string& name : members)
            {
                FileEntryInfo info = {};
                // The listed path is built from the entry's path, not from m_Prefix: "x:/dir" with
                // member "one" gives "x:/dir/one".
                CopyFileSystemPath(info.path, (std::string(entry.m_Path) + "/" + name).c_str());
                list.push_back(info);
            }
            return enumerateAnswer;
        }
        bool Touch(FileSystemEntry&) override { return Note("Touch"); }
        bool Exists(FileSystemEntry& entry) override
        {
            Note("Exists");
            return existing.count(entry.m_Path) != 0;
        }

    private:
        // The answer is true in every case, so overrides without a scripted answer can return the
        // call itself.
        bool Note(const char* operation)
        {
            if (m_Journal != nullptr)
                m_Journal->push_back(m_Name + "." + operation);
            return true;
        }

        std::string m_Name;
        std::string m_Prefix;
        std::vector<std::string>* m_Journal;
    };

    // A fresh folder for each test, made the file system's current directory (put back
    // afterwards); handlers mounted through MountForTest are unmounted at the end.
    class TempFolderFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(GetFileSystem(), nullptr);
            // mkdtemp writes the generated name into this array, so it cannot be a string literal.
            char pattern[] = "/tmp/morva_vfs_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_Root.c_str()).c_str();
        }
        void TearDown() override
        {
            // The result is ignored because a test may already have unmounted the handler itself.
            for (FileSystemHandler* handler : m_Mounted)
                GetFileSystem()->Unmount(handler);
            FileSystem::SetCurrentDirectory(m_PreviousDirectory.c_str());
            std::error_code ignored;
            // A test may have taken rights from the folder, and remove_all could then fail to
            // empty it. Errors go into the code instead of being thrown.
            std::filesystem::permissions(m_Root, std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(m_Root, ignored);
        }

        std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
        void MakeFolder(const std::string& relative) { std::filesystem::create_directories(Path(relative)); }
        void MakeFile(const std::string& relative, const std::string& contents = "")
        {
            std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
            WriteAll(Path(relative), contents);
        }
        bool OnDisk(const std::string& relative) const
        {
            std::error_code ignored;
            // symlink_status looks at the link itself, so a link with a missing target still
            // counts as on disk.
            return std::filesystem::symlink_status(Path(relative), ignored).type() != std::filesystem::file_type::not_found;
        }
        // A failed assertion leaves just this helper, not the calling test; the refused handler is
        // then not recorded for TearDown.
        void MountForTest(FileSystemHandler& handler)
        {
            ASSERT_TRUE(GetFileSystem()->Mount(&handler));
            m_Mounted.push_back(&handler);
        }

        std::string m_Root;
        std::string m_PreviousDirectory;
        std::vector<FileSystemHandler*> m_Mounted;
    };
}
