/*
 * Keeps a copy of the latest presented frame and writes it as a PNG file at chosen frame ends. The
 * screen output fills the copy through ShowPresented, and the application's frame observer
 * triggers the writing; a mutex guards the pixels and size they share. Starting makes the folder
 * and hooks up both sides, and stopping unhooks them before the writer is deleted.
 */
#include "Classes/ShellEngine/FrameScreenshots.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "Platform/Graphics/EAGLLayer.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    class ScreenshotWriter : public PresentedFrameCopy
    {
    public:
        ScreenshotWriter(const char* folder, int64_t every) : m_Folder(folder), m_Every(every) {}

        void FrameEnded(int64_t frame, bool terminating)
        {
            // The second test keeps the closing call from writing a picture twice. With m_Every 3,
            // frames 3 and 6 are written; ending at frame 7 adds frame 7, while ending at 6 adds
            // nothing.
            if (frame <= 0 || frame == m_LastWritten)
                return;
            if (!terminating && frame % m_Every != 0)
                return;
            core::string why;
            const WriteOutcome outcome = Write((m_Folder + "/" + FrameScreenshotName(frame)).c_str(), &why);
            // m_LastWritten stays as it was, so the same frame can still be tried again. A failed
            // write does count as handled and is not repeated.
            if (outcome == kNothingPresented)
                return;
            m_LastWritten = frame;
            if (outcome == kNotWritten)
                Report(frame, why.c_str());
        }

    private:
        void Report(int64_t frame, const char* why)
        {
            if (m_Reported)
                return;
            // One message per writer, or a full disk would log an error for every picture.
            m_Reported = true;
            ErrorString(Format("-screenshots: frame %lld was not written to %s (%s); later failures are not reported",
                               (long long)frame, m_Folder.c_str(), why)
                            .c_str());
        }

        core::string m_Folder;
        int64_t m_Every;
        int64_t m_LastWritten = 0;
        bool m_Reported = false;
    };

    ScreenshotWriter* s_Writer = nullptr;

    void OnScreenshotFrame(void* writer, int64_t frame, bool terminating)
    {
        // The observer was registered with a ScreenshotWriter*, so the cast must name that type
        // and not its base.
        static_cast<ScreenshotWriter*>(writer)->FrameEnded(frame, terminating);
    }
}

void PresentedFrameCopy::ShowPresented(const host::PresentedFrame& frame)
{
    const size_t bytes = (size_t)frame.width * (size_t)frame.height * 4;
    // An empty frame leaves the previous picture in place.
    if (frame.pixels == nullptr || bytes == 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    // No fill is needed, since the copy overwrites every byte: four per pixel, rows without
    // padding.
    m_Pixels.resize_without_fill(bytes);
    memcpy(m_Pixels.data(), frame.pixels, bytes);
    m_Width = frame.width;
    m_Height = frame.height;
}

PresentedFrameCopy::WriteOutcome PresentedFrameCopy::Write(const char* path, core::string* why)
{
    // Finish comes before the lock because ShowPresented takes the same mutex; waiting for the
    // device while holding it could block a frame presented on another thread.
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->Finish();
    Mutex::AutoLock lock(m_Mutex);
    if (m_Width <= 0 || m_Height <= 0)
    {
        *why = "nothing was presented yet";
        return kNothingPresented;
    }
    return WritePictureFile(path, m_Pixels.data(), m_Width, m_Height, why) ? kWritten : kNotWritten;
}

bool WritePictureFile(const char* path, uint8_t* pixels, int32_t width, int32_t height, core::string* reason)
{
    // The layer is opaque: what the screen shows has no transparency.
    const size_t bytes = (size_t)width * (size_t)height * 4;
    // Changes the caller's pixels in place. In a 2x1 picture of 8 bytes, the alpha bytes are at 3
    // and 7.
    for (size_t i = 3; i < bytes; i += 4)
        pixels[i] = 255;
    dynamic_array<uint8_t> png(kMemTempAlloc);
    const ImageView image(width, height, width * 4, kTexFormatRGBA32, pixels);
    if (!EncodeImageToPNG(image, png))
    {
        *reason = "the picture could not be encoded";
        return false;
    }
    // Written under a temporary name and renamed when complete, so a reader never finds half a
    // picture under the final name.
    const core::string partial = core::string(path) + ".partial";
    FILE* file = fopen(partial.c_str(), "wb");
    bool written = file != nullptr && fwrite(png.data(), 1, png.size(), file) == png.size();
    // Saved at once, because the later fclose and remove calls can change errno. A close error
    // replaces it only when the write itself had succeeded.
    int error = errno;
    if (file != nullptr && fclose(file) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (written && rename(partial.c_str(), path) != 0)
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        remove(partial.c_str());
        *reason = strerror(error);
    }
    return written;
}

core::string FrameScreenshotName(int64_t frame)
{
    // Frame 42 becomes "frame-000042.png". From frame 1000000 on the number has more digits, and
    // sorting by name no longer follows frame order.
    return Format("frame-%06lld.png", (long long)frame);
}

bool MakeFolders(const char* path, core::string* reason)
{
    if (path == nullptr || path[0] == 0)
    {
        if (reason != nullptr)
            *reason = "no folder";
        return false;
    }
    core::string partial;
    const size_t length = strlen(path);
    for (size_t i = 0; i <= length; ++i)
    {
        // Makes each parent in turn: "/tmp/a" tries "/tmp", then "/tmp/a". The leading slash is
        // skipped because the prefix before it is empty.
        if (i == length || (path[i] == '/' && i > 0))
        {
            partial.assign(path, i);
            if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST)
            {
                if (reason != nullptr)
                    *reason = Format("%s: %s", partial.c_str(), strerror(errno));
                return false;
            }
        }
    }
    struct stat info;
    // mkdir reports EEXIST for a plain file too, so only this check proves that the path is a
    // folder.
    if (stat(path, &info) != 0 || !S_ISDIR(info.st_mode))
    {
        if (reason != nullptr)
            *reason = Format("%s is not a folder", path);
        return false;
    }
    return true;
}

bool StartFrameScreenshots(const char* folder, int64_t every, core::string* reason)
{
    // Also keeps the frame % m_Every test from dividing by zero.
    if (every < 1)
    {
        if (reason != nullptr)
            *reason = "a picture every 1 or more frames";
        return false;
    }
    if (!MakeFolders(folder, reason))
        return false;
    // Comes after the checks, so a refused start leaves a running writer untouched.
    StopFrameScreenshots();
    s_Writer = MORVA_NEW(ScreenshotWriter, kMemUtility)(folder, every);
    host::AddScreenOutput(&host::Screen::Main(), s_Writer);
    host::Application::Shared().AddFrameObserver(&OnScreenshotFrame, s_Writer);
    return true;
}

void StopFrameScreenshots()
{
    if (s_Writer == nullptr)
        return;
    // Both hooks hold the raw pointer, so they are removed before the delete. The observer goes
    // first, with the same function and pointer it was added with.
    host::Application::Shared().RemoveFrameObserver(&OnScreenshotFrame, s_Writer);
    host::RemoveScreenOutput(s_Writer);
    MORVA_DELETE(s_Writer, kMemUtility);
    s_Writer = nullptr;
}
