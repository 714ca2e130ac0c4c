/*
 * Gives each sprite test a recording graphics device and a list of objects to destroy when the
 * test ends. SetUp installs the device globally; Keep, Make and MakeTexture append to the shared
 * list, and TearDown deletes what it holds. CountNamed reads the device's log back. JobSystemScope
 * stands apart and brackets a test with worker threads.
 */
#pragma once
// What the sprite tests share: the recording device installed, and the objects made through
// the fixture (sprites, textures, holders) deleted at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace spritetest
{
    // The job system for the tests whose work runs on real workers, when nothing started it.
    class JobSystemScope
    {
    public:
        // Remembers whether this scope did the starting, so that the destructor leaves a job
        // system started elsewhere running.
        JobSystemScope() : m_Started(GetJobQueue() == nullptr)
        {
            if (m_Started)
                InitializeJobSystem();
        }
        ~JobSystemScope()
        {
            if (m_Started)
                ShutdownJobSystem();
        }
        JobSystemScope(const JobSystemScope&) = delete;
        JobSystemScope& operator=(const JobSystemScope&) = delete;

    private:
        bool m_Started;
    };

    class DeviceFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            // Deletion comes before the device is uninstalled, so the objects are destroyed while
            // it is still in place.
            for (Object* o : m_Objects)
                DeleteObjectInternal(o);
            SetGfxDevice(nullptr);
        }
        // Hands ownership to the fixture. Pass each object once, since the list is not checked for
        // duplicates.
        template<class T>
        T* Keep(T* t)
        {
            m_Objects.push_back(t);
            return t;
        }
        template<class T>
        T* Make()
        {
            T* t = static_cast<T*>(
                Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Objects.push_back(t);
            return t;
        }
        Texture2D* MakeTexture(int width, int height)
        {
            Texture2D* t = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            t->AssignNewInstanceID();
            // Registered before InitTexture, so the texture is deleted even if that fails.
            m_Objects.push_back(t);
            EXPECT_TRUE(t->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
            return t;
        }
        int CountNamed(const char* name) const
        {
            int n = 0;
            // rfind with position 0 matches only at the start of the line, and each matching line
            // adds 1.
            for (const std::string& line : m_Device.GetLog())
                n += line.rfind("SetBufferName", 0) == 0 && line.find(name) != std::string::npos;
            return n;
        }

        RecordingGfxDevice m_Device;
        std::vector<Object*> m_Objects;
    };

}
