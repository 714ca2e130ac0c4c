#pragma once
// Test support for the file operations: a temporary folder completed as the current
// directory, a log and console capture, and a local handler that claims the paths below a
// prefix and fails chosen calls.

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace filetest
{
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

    inline bool PathExists(const std::string& path)
    {
        std::error_code ignored;
        return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
    }

    // Error and warning entries, and console lines, while alive; nothing reaches stdout.
    class LogCapture
    {
    public:
        struct Entry { std::string message; int logType; };

        LogCapture()
        {
            s_Current = this;
            GetEngineCallbacks().logCallbacks.Register(nullptr, &OnLog, this);
            SetPrintfConsoleHook(&OnConsole);
        }
        ~LogCapture()
        {
            SetPrintfConsoleHook(nullptr);
            GetEngineCallbacks().logCallbacks.Unregister(&OnLog, this);
            s_Current = nullptr;
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        int Count(int logType, const std::string& message) const
        {
            int n = 0;
            for (const Entry& e : entries)
                n += e.logType == logType && e.message == message;
            return n;
        }
        int CountType(int logType) const
        {
            int n = 0;
            for (const Entry& e : entries)
                n += e.logType == logType;
            return n;
        }

        std::vector<Entry> entries;
        std::vector<std::string> console;  // every console write, log lines included

    private:
        static void OnLog(void* self, const core::string& message, const core::string&, int logType, bool)
        {
            // The default allocator's once-per-process line (high addresses, as under the
            // sanitizers) belongs to no test.
            if (strcmp(message.c_str(), "Using memoryadresses from more that 16GB of memory") == 0)
                return;
            static_cast<LogCapture*>(self)->entries.push_back({ message.c_str(), logType });
        }
        static bool OnConsole(int, const char* format, va_list args)
        {
            char buffer[8192];
            vsnprintf(buffer, sizeof(buffer), format, args);
            if (s_Current != nullptr)
                s_Current->console.push_back(buffer);
            return false;
        }
        static inline LogCapture* s_Current = nullptr;
    };

    // A local handler for the paths that begin with its prefix, which counts its calls and
    // fails the ones a test chose: the Nth call of an operation (reads count both the
    // positioned and the sequential form), or the first N opens.
    // Failures leave the chosen error code in the entry (in "from" for moves).
    class FaultInjectingHandler : public LocalFileSystemPosix
    {
    public:
        enum Operation { kOpen, kClose, kMove, kCopy, kDelete, kSetFlags, kRead, kOperationCount };

        explicit FaultInjectingHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

        // 1-based; 0 fails none.
        void FailNth(Operation op, int n, int32_t code = kFileErrorFailed)
        {
            m_FailAt[op] = n;
            m_FailCode[op] = code;
        }
        void FailFirstOpens(int count) { m_FailFirstOpens = count; }
        // Every delete of exactly this path fails ("" fails none).
        void FailDeletesOf(std::string path) { m_FailDeletePath = std::move(path); }
        // GetSize reports this many bytes more than the file has, and Read at the end answers
        // true with 0 bytes (as ReadAt does), so a reader relying on the size runs dry.
        void OverstateSizeBy(uint64_t bytes) { m_ExtraSize = bytes; }
        // Writes store only half of what they are given (at least one byte) and still
        // answer true, as a full device or a pipe may.
        void ShortenWrites(bool shorten) { m_ShortWrites = shorten; }

        int Calls(Operation op) const { return m_Calls[op]; }
        const std::string& Prefix() const { return m_Prefix; }
        struct FlagCall { std::string path; uint32_t mask, values; };
        std::vector<FlagCall> flagCalls;

        bool IsPathHandled(const char* path) const override
        {
            return path != nullptr && strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
        }

        bool Open(FileSystemEntry& entry, int mode, uint32_t options) override
        {
            const int n = ++m_Calls[kOpen];
            if (n <= m_FailFirstOpens || ShouldFail(kOpen, n))
            {
                entry.m_Handler = this;
                entry.m_AccessorHandler = this;
                entry.m_File = nullptr;
                entry.m_ErrorCode = n <= m_FailFirstOpens ? kFileErrorNotFound : m_FailCode[kOpen];
                return false;
            }
            return LocalFileSystemPosix::Open(entry, mode, options);
        }
        bool Close(FileSystemEntry& entry) override
        {
            const bool failed = ShouldFail(kClose, ++m_Calls[kClose]);
            const bool closed = LocalFileSystemPosix::Close(entry);
            if (failed)
                entry.m_ErrorCode = m_FailCode[kClose];
            return closed && !failed;
        }
        bool Move(FileSystemEntry& from, FileSystemEntry& to) override
        {
            if (ShouldFail(kMove, ++m_Calls[kMove]))
                return Fail(from, kMove);
            return LocalFileSystemPosix::Move(from, to);
        }
        // Reads and writes fail as chosen, so copies go through them.
        bool CopiesInKernel() const override { return false; }
        bool Copy(FileSystemEntry& from, FileSystemEntry& to) override
        {
            if (ShouldFail(kCopy, ++m_Calls[kCopy]))
                return Fail(from, kCopy);
            return LocalFileSystemPosix::Copy(from, to);
        }
        bool Delete(FileSystemEntry& entry, bool recursive) override
        {
            if (ShouldFail(kDelete, ++m_Calls[kDelete]) || (!m_FailDeletePath.empty() && m_FailDeletePath == entry.GetPath()))
                return Fail(entry, kDelete);
            return LocalFileSystemPosix::Delete(entry, recursive);
        }
        bool SetFileFlags(FileSystemEntry& entry, uint32_t mask, uint32_t values) override
        {
            ++m_Calls[kSetFlags];
            flagCalls.push_back({ entry.GetPath(), mask, values });
            return true;
        }
        bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read) override
        {
            if (ShouldFail(kRead, ++m_Calls[kRead]))
            {
                if (read != nullptr)
                    *read = 0;
                return Fail(entry, kRead);
            }
            return LocalFileSystemPosix::ReadAt(entry, position, size, buffer, read);
        }
        bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* read) override
        {
            if (ShouldFail(kRead, ++m_Calls[kRead]))
            {
                if (read != nullptr)
                    *read = 0;
                return Fail(entry, kRead);
            }
            const bool ok = LocalFileSystemPosix::Read(entry, size, buffer, read);
            return ok || (m_ExtraSize != 0 && *read == 0 && entry.m_ErrorCode == kFileErrorNone);
        }
        bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* written) override
        {
            if (m_ShortWrites && size > 1)
                size /= 2;
            return LocalFileSystemPosix::Write(entry, size, data, written);
        }
        uint64_t GetSize(FileSystemEntry& entry) override
        {
            return LocalFileSystemPosix::GetSize(entry) + m_ExtraSize;
        }

    private:
        bool ShouldFail(Operation op, int n) const { return m_FailAt[op] != 0 && n == m_FailAt[op]; }
        bool Fail(FileSystemEntry& entry, Operation op)
        {
            entry.m_ErrorCode = m_FailCode[op];
            return false;
        }

        std::string m_Prefix;
        int m_Calls[kOperationCount] = {};
        int m_FailAt[kOperationCount] = {};
        int32_t m_FailCode[kOperationCount] = {};
        int m_FailFirstOpens = 0;
        std::string m_FailDeletePath;
        uint64_t m_ExtraSize = 0;
        bool m_ShortWrites = false;
    };

    // A fresh folder for each test, made the current directory of the file system (and
    // put back afterwards). Handlers mounted through Mount are unmounted at the end.
    class FileOperationsFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(GetFileSystem(), nullptr);
            char pattern[] = "/tmp/morva_fileops_XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Root = pattern;
            m_PreviousDirectory = FileSystem::SetCurrentDirectory(m_Root.c_str()).c_str();
        }
        void TearDown() override
        {
            for (FaultInjectingHandler* handler : m_Mounted)
                GetFileSystem()->Unmount(handler);
            FileSystem::SetCurrentDirectory(m_PreviousDirectory.c_str());
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
        }

        std::string Path(const std::string& relative) const { return m_Root + "/" + relative; }
        void MakeFolder(const std::string& relative) { std::filesystem::create_directories(Path(relative)); }
        void MakeFile(const std::string& relative, const std::string& contents = "")
        {
            std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
            WriteAll(Path(relative), contents);
        }
        void Mount(FaultInjectingHandler& handler)
        {
            ASSERT_TRUE(GetFileSystem()->Mount(&handler));
            m_Mounted.push_back(&handler);
        }

        std::string m_Root;
        std::string m_PreviousDirectory;
        std::vector<FaultInjectingHandler*> m_Mounted;
    };
}
