#pragma once
// [SECTION] Pictures of what the client shows: the frames presented on the main screen,
// written as PNG files named by their display-link frame ("frame-000120.png"), every frame
// or every N-th, and always the last frame before the application ends, with a desktop
// window or without. A due frame waits for the graphics device to finish it first, so the
// picture is that frame's even when a render thread presents. A file is written whole or
// not at all; a failed write is logged once and the run goes on. Main thread, except the
// copy of each present, which runs where the layer presents.

#include <stdint.h>

#include "Platform/Graphics/EAGLLayer.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// Makes the folder (and its parents) when missing and starts writing; false with a reason
// when the folder cannot be made or every is below 1. A second start replaces the first.
bool StartFrameScreenshots(const char* folder, int64_t every, core::string* reason = nullptr);
void StopFrameScreenshots();

// The file name of a frame's picture.
core::string FrameScreenshotName(int64_t frame);
// "mkdir -p": true when the folder is there afterwards.
bool MakeFolders(const char* path, core::string* reason = nullptr);
// A presented picture (RGBA rows, top row first) as a PNG file, shown opaque, written whole
// under another name and then renamed, so a reader never sees half a file; false with the
// reason.
bool WritePictureFile(const char* path, uint8_t* pixels, int32_t width, int32_t height, core::string* reason);

// A screen output that keeps a copy of the last frame presented (on the presenting thread)
// and writes it as a picture file when asked (main thread).
class PresentedFrameCopy : public host::ScreenOutput
{
public:
    enum WriteOutcome { kWritten, kNothingPresented, kNotWritten };

    void ShowPresented(const host::PresentedFrame& frame) override;
    // Waits for the graphics device first: the frame's present may still be on its way on
    // the render thread. kNotWritten with the reason.
    WriteOutcome Write(const char* path, core::string* why);

private:
    Mutex m_Mutex;
    dynamic_array<uint8_t> m_Pixels{kMemUtility};
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
