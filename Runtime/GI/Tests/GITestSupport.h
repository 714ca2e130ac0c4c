#pragma once
// A memory file system mounted under a prefix for one test, with a writer of whole files
// a capture of the engine log and the kit's errors, one of the console lines, and the
// render-texture pool for a test that draws.

#include <stdarg.h>
#include <stdio.h>

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Renderers/RenderBufferManager.h"

namespace gi_test
{
    class MountedMemoryFiles
    {
    public:
        explicit MountedMemoryFiles(const char* prefix) : m_Files(prefix) { GetFileSystem()->Mount(&m_Files); }
        ~MountedMemoryFiles() { GetFileSystem()->Unmount(&m_Files); }
        MountedMemoryFiles(const MountedMemoryFiles&) = delete;
        MountedMemoryFiles& operator=(const MountedMemoryFiles&) = delete;

        bool Put(const std::string& path, const std::vector<uint8_t>& bytes)
        {
            FileAccessor accessor;
            if (!accessor.Open(path.c_str(), kFileOpenWrite))
                return false;
            uint64_t written = 0;
            const bool ok = bytes.empty() || accessor.Write(bytes.size(), bytes.data(), &written);
            return accessor.Close() && ok && written == bytes.size();
        }

    private:
        MemoryFileSystem m_Files;
    };

    using LogCapture = threads_test::LogCapture;

    // Records console lines (any thread: the workers print from their own).
    class ConsoleCapture
    {
    public:
        ConsoleCapture() { s_Current = this; SetPrintfConsoleHook(Hook); }
        ~ConsoleCapture() { SetPrintfConsoleHook(nullptr); s_Current = nullptr; }
        std::vector<std::string> Lines()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Lines;
        }

    private:
        static bool Hook(int, const char* format, va_list args)
        {
            char text[512];
            vsnprintf(text, sizeof(text), format, args);
            if (ConsoleCapture* c = s_Current)
            {
                std::lock_guard<std::mutex> lock(c->m_Mutex);
                c->m_Lines.push_back(text);
            }
            return false;
        }
        std::mutex m_Mutex;
        std::vector<std::string> m_Lines;
        static inline ConsoleCapture* s_Current = nullptr;
    };

    // The process's pool of temporary render textures, made for the test when there is none:
    // Start in SetUp, ReleaseTextures while the device is still set, Stop at the very end.
    class TestRenderTexturePool
    {
    public:
        void Start()
        {
            m_Own = GetRenderBufferManagerPtr() == nullptr;
            if (m_Own)
                InitializeRenderBufferManager();
        }
        void ReleaseTextures()
        {
            if (GetRenderBufferManagerPtr() != nullptr)
                GetRenderBufferManager().ReleaseTemporaryBuffers(0);
        }
        void Stop()
        {
            if (m_Own)
                CleanupRenderBufferManager();
            m_Own = false;
        }

    private:
        bool m_Own = false;
    };
}
