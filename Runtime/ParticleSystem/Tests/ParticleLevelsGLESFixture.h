#pragma once
// The fixture of particle pixel tests that run on OpenGL ES 3 and ES 2 alike: a device of the
// test's level (the parameter) made for each test, a 64 x 64 depth-stencil back buffer, the
// screen at its size and the global shader state made; skipped on a machine without a
// context. At the end the game objects go, then the objects listed, newest first. And the
// particle pixel tests' front view.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace particletest
{
    // Orthographic of size 1 at (0, 0, -10) looking along +z, cleared to black: world x and y
    // in [-1, 1] cover the 64 x 64 target, 32 pixels a unit, row 0 at the bottom.
    inline Camera& SetFrontView(Camera& camera)
    {
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetClearFlags(2);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetHDR(false);
        camera.SetAllowMSAA(false);
        camera.GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
        return camera;
    }

    class LevelDeviceGLESFixture : public cameratest::CameraFixture, public ::testing::WithParamInterface<uint32_t>
    {
    protected:
        enum { kSize = 64 };

        void SetUp() override
        {
            CameraFixture::SetUp();
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            if (!holder.Start(GetParam(), true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            backBuffer.Attach(*device, kSize);
            ASSERT_TRUE(backBuffer.complete);
            device->InvalidateState();
            SetGfxDevice(device);
            SetScreenSize(kSize, kSize);
            m_OwnGlobal = GetGlobalShaderState() == nullptr;
            CreateGlobalShaderState();
        }
        void TearDown() override
        {
            if (device != nullptr)
            {
                DestroyGameObjects();
                for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                    if (Object* o = Object::IDToPointer(*it))
                        DeleteObjectInternal(o);
                objects.clear();
                ProcessQueuedShaderChanges();
                if (m_OwnGlobal)
                    DestroyGlobalShaderState();
                backBuffer.Release(*device);
            }
            CameraFixture::TearDown();
            holder.Stop();
        }

        bool IsES2() const { return GetParam() == kGLContextLevelES20; }

        gles_test::DeviceHolder holder;
        gles_test::DepthStencilBackBuffer backBuffer;
        GfxDeviceGLES* device = nullptr;
        std::vector<InstanceID> objects;  // deleted at the end, newest first
        bool m_OwnGlobal = false;
    };
}
