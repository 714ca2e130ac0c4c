/*
 * Gives each test a playback world of its own: SetUp saves the global state it replaces, and
 * TearDown puts it back and checks that no media object is left over. Open only starts a playback;
 * the media work behind it runs in media::SettleMedia, so a test opens, settles and then looks at
 * the result, or uses OpenReady for all three. Advance does the same for time, moving the virtual
 * clock and then settling. Playbacks, objects and files are listed as they are made and released
 * from those lists, playbacks first.
 */
#pragma once
// Test support of the platform back end's tests: a recording graphics device (the GL calls
// of the texture cache go to the GL recorder), the video decode shader in a script mapper,
// the media stand-in reset on the virtual host clock, stand-in movies written into a
// temporary folder (whole or as a range of a larger file), and a playback's callbacks
// recorded.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Media/Media.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Platform/AVFoundationVideoPlayback.h"
#include "Runtime/Video/Platform/MediaBufferPool.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace platformtest
{
    // What a playback told its owner.
    struct Calls
    {
        std::vector<std::string> errors;
        int ready = 0;
        int ends = 0;
        int seeks = 0;

        // The callbacks are plain functions with a user pointer, so each one casts that pointer
        // back to the Calls it was given and counts there. The pointer must therefore be a Calls.
        static void Error(void* calls, const core::string& message) { static_cast<Calls*>(calls)->errors.push_back(message.c_str()); }
        static void Ready(void* calls) { ++static_cast<Calls*>(calls)->ready; }
        static void End(void* calls) { ++static_cast<Calls*>(calls)->ends; }
        static void Seek(void* calls) { ++static_cast<Calls*>(calls)->seeks; }
    };

    // A playable clip's facts: 640 x 360, 10 s at 30 frames per second, one stereo track.
    inline media::MediaScript ClipFacts()
    {
        // Only the timing is set here; size, duration and audio track are the defaults of
        // MediaScript.
        media::MediaScript facts;
        facts.frameRate = 30.0f;
        facts.frameInterval = 1.0 / 30.0;
        // At 600 ticks a second one frame is 600 / 30 = 20 ticks, so frame times are whole
        // numbers.
        facts.timeScale = 600;
        return facts;
    }

    class PlatformVideoTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Work left from before runs out first and the state is reset after it; the other way
            // round, that work could fill the fresh state again.
            media::SettleMedia();
            media::ResetMedia();
            HostUseVirtualClock(true);
            host::UseRecordingGL();
            host::RecordingGLReset();
            ResetVideoRendererChoice();
            // The baseline for the leak check, taken after the reset and before the fixture or the
            // test makes anything.
            m_Live = media::GetLiveMediaObjectCount();
            // A copy, while caps below is a reference to the global itself; TearDown writes the
            // copy back.
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxTextureSize = kCapsSize;
            caps.maxRenderbufferSize = kCapsSize;
            caps.npotRenderTextureSupport = 1;
            // Format 0 is the one Target asks for, so its render textures count as supported on
            // the recording device.
            caps.supportsRenderTextureFormat[0] = true;
            device = MakeDevice();
            SetGfxDevice(device);
            // May be null when no mapper was installed; TearDown puts back whatever was found.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Mapper->AssignNewInstanceID();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            // Drops decode resources that may come from an earlier test's shader, which that
            // test's TearDown has deleted.
            UnloadVideoDecodeResources();
            if (WithDecodeShader())
            {
                Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinVideoDecode));
                ASSERT_NE(shader, nullptr);
                m_Objects.push_back(shader->GetInstanceID());
                // Listed under the name the decode code looks for; without this entry the decode
                // material is missing, which is what WithDecodeShader lets a test choose.
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), kVideoDecodeShaderName);
            }
            char folder[] = "/tmp/morva_platform_video_XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            m_Folder = folder;
        }
        void TearDown() override
        {
            // Playbacks still use the device, the decode resources and their render targets, so
            // they go before those do.
            for (AVFoundationVideoPlayback* playback : m_Playbacks)
                MORVA_DELETE(playback, kMemVideo);
            m_Playbacks.clear();
            media::SettleMedia();
            // The pool's trim timer is a media object too.
            MediaBufferPool::Clear();
            UnloadVideoDecodeResources();
            // The saved mapper takes the slot before the fixture's own is deleted, so the slot
            // does not point at a dead object.
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            DeleteObjectInternal(m_Mapper);
            // Newest first, so the shader, listed in SetUp, goes last. The list holds IDs and not
            // pointers: an object that is already gone resolves to null and is skipped.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* o = Object::IDToPointer(*it))
                    DeleteObjectInternal(o);
            // Nothing may reach the device through the global once it is deleted.
            SetGfxDevice(nullptr);
            MORVA_DELETE(device, kMemGfxDevice);
            GetGraphicsCaps() = m_SavedCaps;
            ResetVideoRendererChoice();
            host::UseRealGL();
            media::ResetMedia();
            HostUseVirtualClock(false);
            for (const std::string& path : m_Files)
                unlink(path.c_str());
            rmdir(m_Folder.c_str());
            // Comes last, after playbacks, pool and decode resources are gone, so a higher count
            // points to an object that the code under test kept.
            EXPECT_EQ(media::GetLiveMediaObjectCount(), m_Live) << "every media object was released";
        }
        // A device of no renderer: shaders load without programs, and the back end takes the
        // OpenGL ES path (the texture cache's GL calls go to the recorder).
        virtual RecordingGfxDevice* MakeDevice()
        {
            RecordingGfxDevice* made = MORVA_NEW(RecordingGfxDevice, kMemGfxDevice)();
            made->SetRendererKind(kGfxRendererNone);
            return made;
        }
        // Called from SetUp, after construction, so an override in a derived fixture takes effect.
        virtual bool WithDecodeShader() const { return true; }

        // A file of filler, then the movie, then filler; range gets the movie's offset and size.
        std::string WriteMovieRange(const char* name, const media::MediaScript& facts, size_t payload, uint64_t& offset,
                                    uint64_t& size)
        {
            const std::vector<uint8_t> movie = media::WriteStandInMovie(facts, payload);
            // The filler makes the movie start at byte 97, so a reader cannot get by with offset 0
            // or an even boundary. The offset is taken before the movie is appended, while the
            // size of the file is still the start of the movie.
            std::vector<uint8_t> file(97, 0xA5);
            offset = file.size();
            size = movie.size();
            file.insert(file.end(), movie.begin(), movie.end());
            file.insert(file.end(), 31, 0x5A);
            return WriteFile(name, file);
        }
        std::string WriteMovie(const char* name, const media::MediaScript& facts)
        {
            return WriteFile(name, media::WriteStandInMovie(facts, 256));
        }
        std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes)
        {
            const std::string path = m_Folder + "/" + name;
            FILE* out = fopen(path.c_str(), "wb");
            // A file that cannot be opened fails the test here, but the path is still returned and
            // listed; unlinking a path that does not exist does no harm.
            EXPECT_NE(out, nullptr);
            if (out != nullptr)
            {
                fwrite(bytes.data(), 1, bytes.size(), out);
                fclose(out);
            }
            m_Files.push_back(path);
            return path;
        }

        // A playback the fixture destroys (unless the test did: Destroy).
        AVFoundationVideoPlayback* Open(const char* source, uint64_t offset = 0, uint64_t size = 0, bool splitAlpha = false)
        {
            // With offset and size 0 the source is opened as a URL, otherwise as a range of the
            // file. The callbacks write into the fixture's calls, which outlives the playbacks
            // because TearDown deletes them.
            AVFoundationVideoPlayback* playback = MORVA_NEW(AVFoundationVideoPlayback, kMemVideo)(
                source, offset, size, 16, 0, splitAlpha, &Calls::Error, &Calls::Ready, &Calls::End, &calls);
            m_Playbacks.push_back(playback);
            return playback;
        }
        // A playback of a scripted file URL, made ready.
        AVFoundationVideoPlayback* OpenReady(const char* path, const media::MediaScript& script, bool splitAlpha = false)
        {
            // The facts have to be known under the URL before Open asks for it. They stand in for
            // the file, so nothing needs to exist at the path.
            media::ScriptMedia(media::MakeFileURL(path).c_str(), script);
            AVFoundationVideoPlayback* playback = Open(path, 0, 0, splitAlpha);
            media::SettleMedia();
            EXPECT_TRUE(playback->IsReady());
            return playback;
        }
        void Destroy(AVFoundationVideoPlayback* playback)
        {
            // Taken off the list before it is deleted, or TearDown would delete it a second time.
            for (size_t i = 0; i < m_Playbacks.size(); ++i)
                if (m_Playbacks[i] == playback)
                    m_Playbacks.erase(m_Playbacks.begin() + (ptrdiff_t)i);
            MORVA_DELETE(playback, kMemVideo);
        }
        // Time on, then the platform's work for it.
        static void Advance(double seconds)
        {
            // The clock moves first, so the settling already sees the new time; Advance(0.5) on a
            // playing 30 frames per second clip makes frame 15 due.
            HostAdvanceVirtualClock(seconds);
            media::SettleMedia();
        }
        RenderTexture* Target(int width, int height)
        {
            RenderTexture* texture = static_cast<RenderTexture*>(
                Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            texture->SetWidth(width);
            texture->SetHeight(height);
            texture->SetColorFormat(0);
            texture->SetDepthFormat(0);
            texture->Create();
            // Listed for deletion in TearDown, after the playbacks that may have drawn into it.
            m_Objects.push_back(texture->GetInstanceID());
            return texture;
        }

        RecordingGfxDevice* device = nullptr;
        Calls calls;
        std::string m_Folder;

    private:
        // The size limit given to the caps, well above the 640 x 360 targets the tests create.
        enum { kCapsSize = 4096 };
        GraphicsCaps m_SavedCaps;
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        std::vector<InstanceID> m_Objects;
        std::vector<AVFoundationVideoPlayback*> m_Playbacks;
        std::vector<std::string> m_Files;
        int m_Live = 0;
    };
}  // namespace platformtest
