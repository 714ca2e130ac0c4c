#pragma once
// Test support for cameras drawing real pixels on Mesa through the OpenGL ES back end: the
// read-back of the active target, a script mapper with the authoring kit's built-in shaders
// (the test processes have no built-in resources), and the suite fixture that keeps one
// device for a whole suite. Apart from CameraTestSupport.h so that only the pixel suites take in the back
// end's headers.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <initializer_list>
#include <vector>

#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace cameratest
{
    // A one-pass ES 3 shader of the combined program (its stages in "#ifdef VERTEX" and
    // "#ifdef FRAGMENT"), nothing culled, read back as the player would load it.
    inline Shader* MakeProgramShader(const char* name, const char* program, size_t length)
    {
        shaderkit::ShaderBuilder builder(name);
        builder.SubShader();
        builder.Pass("");
        builder.State().culling = shaderkit::Constant(0);
        const std::vector<uint8_t> code(program, program + length);
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, code});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
        builder.Platform(9);
        return shaderkit::ReadBackShader(builder.Build());
    }

    // A new script mapper in its manager slot, listed in objects; saved receives the one
    // before, for the test to put back.
    inline ScriptMapper* InstallScriptMapper(std::vector<InstanceID>& objects, GameManager*& saved)
    {
        saved = GetGameManagerIfExists(kScriptMapperSlot);
        ScriptMapper* mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
        mapper->AssignNewInstanceID();
        objects.push_back(mapper->GetInstanceID());
        SetGameManager(kScriptMapperSlot, mapper);
        return mapper;
    }

    // The authoring kit's built-in shader of that kind read back, listed in objects and by the
    // mapper under its name; null when it cannot be made.
    inline Shader* AddBuiltinShader(ScriptMapper& mapper, int kind, std::vector<InstanceID>& objects)
    {
        Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
        if (shader == nullptr)
            return nullptr;
        objects.push_back(shader->GetInstanceID());
        mapper.GetShaders().Add(PPtr<Shader>(shader), shaderkit::GetBuiltinShaderInfo(kind).parsedName);
        return shader;
    }

    // The active target's pixels from its lower left corner (the device or a client in
    // front of it).
    inline pixel_test::Image ReadActiveTarget(GfxDevice& device, int width, int height)
    {
        pixel_test::Image image(width, height);
        ImageView view(width, height, width * 4, kTexFormatRGBA32, image.rgba.data());
        EXPECT_TRUE(device.ReadbackImage(view, 0, 0, width, height, 0, 0));
        return image;
    }

    // One OpenGL ES 3 device and a 64 x 64 depth-stencil back buffer for the whole suite
    // (making them is the slow part). Each test starts with that device current, its state
    // invalidated, the screen at the back buffer's size and the global shader state made, or
    // is skipped on a machine without a context. At the end of a test the game objects go, then the
    // objects listed, newest first, then the shader changes they queued.
    class GLESCameraFixture : public CameraFixture
    {
    protected:
        enum { kSize = 64 };

        static void SetUpTestSuite()
        {
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            s_Holder = new gles_test::DeviceHolder;
            s_BackBuffer = new gles_test::DepthStencilBackBuffer;
            if (s_Holder->Start(kGLContextLevelES30, true))
                s_BackBuffer->Attach(*s_Holder->device, kSize);
        }
        static void TearDownTestSuite()
        {
            if (s_Holder->device != nullptr)
            {
                // What graphics shut-down releases: the next suite's device draws no sky otherwise.
                SetGfxDevice(s_Holder->device);
                CleanupSkyboxMeshes();
                SetGfxDevice(nullptr);
                s_BackBuffer->Release(*s_Holder->device);
            }
            s_Holder->Stop();
            delete s_BackBuffer;
            delete s_Holder;
            s_BackBuffer = nullptr;
            s_Holder = nullptr;
        }

        void SetUp() override
        {
            CameraFixture::SetUp();
            if (s_Holder->device == nullptr)
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = s_Holder->device;
            ASSERT_TRUE(s_BackBuffer->complete);
            device->InvalidateState();
            SetGfxDevice(device);
            SetScreenSize(kSize, kSize);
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
            }
            CameraFixture::TearDown();
        }

        // Each camera rendered alone, in order, then the back buffer read.
        pixel_test::Image Frame(std::initializer_list<Camera*> cameras)
        {
            for (Camera* camera : cameras)
                camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
            RenderTexture::SetActive(nullptr);
            return ReadActiveTarget(*device, kSize, kSize);
        }

        static inline gles_test::DeviceHolder* s_Holder = nullptr;
        static inline gles_test::DepthStencilBackBuffer* s_BackBuffer = nullptr;
        GfxDeviceGLES* device = nullptr;
        std::vector<InstanceID> objects;  // deleted at the end, newest first
    };
}
