/*
 * Holds at most one pending screenshot request, reads the picture back from the graphics device
 * and stores it as a PNG on a background thread. RequestScreenshot records a path and a factor;
 * CaptureScreenshotIfRequested later takes the pixels, either in one read or through
 * CaptureSuperSize, and passes them to the writer in a heap-allocated WriteJob. The pending
 * request has no lock, so requesting and capturing belong on the same thread.
 * WaitForScreenshotWriter must run before the services the writer uses are shut down.
 */
#include "Runtime/Objects/Player/Screenshot.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/PlatformPaths.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    constexpr int kMaxSuperSize = 16;
    const char kCaptureFailed[] = "Failed to capture screen shot";

    // A non-null path is what marks a request as pending; the factor beside it, 0 to 16, has
    // meaning only then.
    constinit char* s_PendingPath = nullptr;
    constinit int s_PendingSuperSize = 0;

    struct WriteJob
    {
        core::string path;
        ImageBuffer image;
    };

    Thread& Writer()
    {
        // Built on first use and reused for each screenshot, so files are written one after
        // another.
        static Thread writer;
        return writer;
    }

    // Runs on the writer thread and owns the job: it is deleted here whether or not the file could
    // be written. The conversion drops the alpha channel and keeps the size.
    void* WriteScreenshot(void* userData)
    {
        WriteJob* job = static_cast<WriteJob*>(userData);
        job->image.Convert(job->image.GetWidth(), job->image.GetHeight(), kTexFormatRGB24, 0);
        if (job->image.IsEmpty() || !WriteImageToPNGFile(job->image, job->path.c_str()))
            ErrorString(Format("Failed to store screen shot (%s)", job->path.c_str()).c_str());
        MORVA_DELETE(job, kMemDefault);
        return nullptr;
    }

    void ClearRequest()
    {
        MORVA_FREE(kMemDefault, s_PendingPath);
        s_PendingPath = nullptr;
        s_PendingSuperSize = 0;
    }

    // An image of the size in RGBA32, or false when it cannot be had.
    bool AllocateImage(ImageBuffer& image, int64_t width, int64_t height)
    {
        // The product is formed in 64 bits so that it can be compared before narrowing to int. A
        // 3840 x 2160 screen at factor 8 needs 2,123,366,400 bytes and passes; at factor 16 it
        // needs 8,493,465,600 and is refused.
        const int64_t bytes = width * height * 4;
        if (width <= 0 || height <= 0 || width * 4 > INT32_MAX || bytes > INT32_MAX)
            return false;
        image.Reformat((int)width, (int)height, kTexFormatRGBA32, true);
        return !image.IsEmpty();
    }

    // Cameras and textures are remembered by instance ID, not by pointer, so one destroyed during
    // the repeated renders is skipped when the settings are put back.
    struct SavedCamera
    {
        InstanceID id;
        Rectf viewport;
    };
    struct SavedTexture
    {
        InstanceID id;
        float bias;
    };

    // The frame's cameras and overlays drawn again into the active target, in the frame's
    // order: the canvases' batches reach their cameras before those render (emitted after,
    // they would wait in the lists and be drawn twice next frame), and the overlay canvases
    // come before the GUI.
    void RenderFrameAgain()
    {
        CallCanvasUpdateRenderHooks();
        CallCanvasBatchRenderHooks();
        GetRenderManager().RenderOnscreenCameras(0);
        if (PlayerLoopDisplayFunction overlay = GetPlayerLoopSlots().displayHooks[115])
            overlay(0);
        CallDisplayGUIRenderHook(0);
    }

    // Renders the frame factor x factor times, each time shifted by a fraction of a pixel, and
    // interleaves the tiles into one large image. Both images are allocated before any setting
    // changes, so that early return has nothing to restore.
    bool CaptureSuperSize(GfxDevice& device, ImageBuffer& result, int x, int y, int w, int h, int factor)
    {
        ImageBuffer tile;
        if (!AllocateImage(result, (int64_t)w * factor, (int64_t)h * factor) || !AllocateImage(tile, w, h))
            return false;
        RenderTexture* activeTarget = RenderTexture::GetActive();

        dynamic_array<Camera*> cameras(kMemTempAlloc);
        GetRenderManager().GetAllCameras(cameras);
        dynamic_array<SavedCamera> savedCameras(kMemTempAlloc);
        for (Camera* camera : cameras)
            savedCameras.push_back(SavedCamera{camera->GetInstanceID(), camera->GetNormalizedViewportRect()});

        dynamic_array<Object*> textures(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Texture>(), textures);
        dynamic_array<SavedTexture> savedTextures(kMemTempAlloc);
        // The result has factor times the pixels along each axis, so textures should use finer mip
        // levels: factor 4 gives -1 - 2 = -3, added to the texture's own bias.
        const float biasChange = -1.0f - log2f((float)factor);
        for (Object* object : textures)
        {
            Texture* texture = static_cast<Texture*>(object);
            savedTextures.push_back(SavedTexture{texture->GetInstanceID(), texture->GetMipMapBias()});
            if (texture->HasMipMap() && texture->GetFilterMode() == 2)
                texture->SetMipMapBias(texture->GetMipMapBias() + biasChange);
            texture->ApplySettings();
        }
        int anisoMin = 0, anisoMax = 0;
        Texture::GetAnisoLimits(anisoMin, anisoMax);
        Texture::SetAnisoLimits(16, 16);

        // A failed capture ends both loops through this flag instead of returning, because the
        // limits, biases, cameras and active target below must still be restored.
        bool ok = true;
        for (int r = 0; r < factor && ok; ++r)
            for (int c = 0; c < factor && ok; ++c)
            {
                for (const SavedCamera& saved : savedCameras)
                {
                    Camera* camera = PPtr<Camera>::FromInstanceID(saved.id).Get();
                    if (camera == nullptr)
                        continue;
                    // Starts each tile from the camera's own projection; otherwise the offsets of
                    // earlier tiles would add up.
                    camera->ResetProjectionMatrix();
                    const Rectf pixels = camera->GetPixelRect();
                    Matrix4x4f projection = camera->GetProjectionMatrix();
                    // The offset in pixels is divided by half the viewport size, which turns it
                    // into clip units. With factor 4 the columns sit at -0.5, -0.25, 0 and 0.25
                    // pixels; at a width of 1920 the first gives -0.5 / 960.
                    const float dx = ((float)c / factor - 0.5f) / (pixels.width * 0.5f);
                    const float dy = ((float)r / factor - 0.5f) / (pixels.height * 0.5f);
                    if (camera->GetOrthographic())
                    {
                        projection[12] -= dx;
                        projection[13] -= dy;
                    }
                    else
                    {
                        // A perspective projection divides by negated depth, so the sign is
                        // opposite to the orthographic case for the same shift on screen.
                        projection[8] += dx;
                        projection[9] += dy;
                    }
                    camera->SetProjectionMatrix(projection);
                }
                RenderFrameAgain();
                ok = device.CaptureScreenshot(x, y, w, h, tile.GetImageData());
                if (!ok)
                    break;
                // Each tile pixel lands in its own cell of a factor x factor block. With factor 2,
                // r = 0 and c = 1, source row 3, column 5 goes to row 6, column 11.
                for (int j = 0; j < h; ++j)
                {
                    const uint32_t* source = reinterpret_cast<const uint32_t*>(tile.GetRowPtr(j));
                    uint32_t* target = reinterpret_cast<uint32_t*>(result.GetRowPtr(j * factor + r));
                    for (int k = 0; k < w; ++k)
                        target[k * factor + c] = source[k];
                }
            }

        Texture::SetAnisoLimits(anisoMin, anisoMax);
        for (const SavedTexture& saved : savedTextures)
            if (Texture* texture = PPtr<Texture>::FromInstanceID(saved.id).Get())
            {
                texture->SetMipMapBias(saved.bias);
                texture->ApplySettings();
            }
        for (const SavedCamera& saved : savedCameras)
            if (Camera* camera = PPtr<Camera>::FromInstanceID(saved.id).Get())
            {
                camera->SetNormalizedViewportRect(saved.viewport);
                camera->ResetProjectionMatrix();
            }
        RenderTexture::SetActive(activeTarget);
        return ok;
    }
}

void RequestScreenshot(const char* fileName, int superSize)
{
    const char* folder = GetDocumentsFolderPath();
    const core::string path = AppendPathName(core::string(folder != nullptr ? folder : ""),
                                             core::string(fileName != nullptr ? fileName : ""));
    // A request replaces an earlier one that was not captured yet.
    MORVA_FREE(kMemDefault, s_PendingPath);
    s_PendingPath = static_cast<char*>(MORVA_MALLOC(kMemDefault, path.size() + 1));
    memcpy(s_PendingPath, path.c_str(), path.size() + 1);
    // Clamped to 0..16: -3 becomes 0 and 40 becomes 16.
    s_PendingSuperSize = superSize < 0 ? 0 : superSize > kMaxSuperSize ? kMaxSuperSize : superSize;
}

bool IsScreenshotRequested()
{
    return s_PendingPath != nullptr;
}

// Zero can also mean a pending request without enlargement; IsScreenshotRequested tells the two
// apart.
int GetRequestedScreenshotSuperSize()
{
    return s_PendingPath != nullptr ? s_PendingSuperSize : 0;
}

// Once a request is found, each way out clears it, so a failed capture is reported once and not
// retried next frame.
void CaptureScreenshotIfRequested()
{
    if (s_PendingPath == nullptr)
        return;
    ScreenManager* screen = GetScreenManagerPtr();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (screen == nullptr || device == nullptr)
    {
        ErrorString(kCaptureFailed);
        ClearRequest();
        return;
    }
    const RectInt rect = RectfToRectInt(Rectf(0.0f, 0.0f, (float)screen->GetWidth(), (float)screen->GetHeight()));
    WriteJob* job = MORVA_NEW(WriteJob, kMemDefault)();
    bool captured;
    // Factors 0 and 1 both take the single direct read.
    if (s_PendingSuperSize < 2)
        captured = AllocateImage(job->image, rect.width, rect.height) &&
                   device->CaptureScreenshot(rect.x, rect.y, rect.width, rect.height, job->image.GetImageData());
    else
        captured = CaptureSuperSize(*device, job->image, rect.x, rect.y, rect.width, rect.height, s_PendingSuperSize);
    if (!captured)
    {
        ErrorString(kCaptureFailed);
        MORVA_DELETE(job, kMemDefault);
        ClearRequest();
        return;
    }
    job->path = s_PendingPath;
    Thread& writer = Writer();
    // Blocks until the previous file is finished, since the one thread object is about to be
    // started again.
    writer.WaitForExit(false);
    // After a successful start the job belongs to the writer and must not be touched here; if the
    // start fails it is still ours to delete.
    if (!writer.Run(&WriteScreenshot, job))
        MORVA_DELETE(job, kMemDefault);
    ClearRequest();
}

// PlayerQuit calls this before CoreShutdown, so a file still being written is completed before the
// file system and memory manager are taken down.
void WaitForScreenshotWriter()
{
    Writer().WaitForExit(false);
}
