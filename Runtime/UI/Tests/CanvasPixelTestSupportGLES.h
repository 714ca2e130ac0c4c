#pragma once
// Test support for canvases drawing real pixels on Mesa through the OpenGL ES back end: a
// device of the chosen context level with a 64 x 64 colour, depth and stencil back buffer,
// the built-in "UI/Default" and "UI/DefaultETC1" shaders written by the authoring kit and
// read back under that device (listed by name in a script mapper of the test), point-filtered
// test textures, the frame's canvas steps with the overlay pass, and the threaded client in
// front of the device. Canvas units are pixels with the origin at the screen's centre.
// Apart from UITestSupport.h so that only the pixel suites take in the back end's headers.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/Canvas/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasModule.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace uitest
{
    typedef uint8_t Rgba[4];
    // The back buffer's width and height.
    inline constexpr int kCanvasPixelSize = 64;

    // Each test starts with the device of ContextLevel() current, its state invalidated, the
    // screen at the back buffer's size, the global shader state made, the UI shaders listed
    // and the cameras drawing canvas emissions; or it is skipped on a machine without a
    // context. At the end the scene goes while its device is current.
    class GLESCanvasFixture : public CanvasFixture
    {
    protected:
        static constexpr int kSize = kCanvasPixelSize;

        virtual uint32_t ContextLevel() const { return kGLContextLevelES30; }

        void SetUp() override
        {
            CanvasFixture::SetUp();
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            if (!holder.Start(ContextLevel(), true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            backBuffer.Attach(*device, kSize);
            ASSERT_TRUE(backBuffer.complete);
            device->InvalidateState();
            target = device;
            SetGfxDevice(device);
            SetScreenSize(kSize, kSize);
            CreateGlobalShaderState();
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Mapper->AssignNewInstanceID();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            UI::ForgetDefaultCanvasMaterials();
            // Other suites record emissions; here cameras draw them.
            UI::SetCanvasBatchEmitter(&UI::CanvasBatchIntermediateRenderer::Emit);
            LoadShaders();
        }
        void TearDown() override
        {
            if (device != nullptr)
            {
                ReleaseScene();
                ReleaseDeviceObjects();
                SetGameManager(kScriptMapperSlot, m_SavedMapper);
                DeleteObjectInternal(m_Mapper);
                UseDirectDevice();
                backBuffer.Release(*device);
            }
            CanvasFixture::TearDown();
            holder.Stop();
        }

        // What a suite made on the device besides the scene, let go at the end while the
        // device is still current.
        virtual void ReleaseDeviceObjects() {}

        // The built-in UI shaders read under the current device, listed by name.
        void LoadShaders()
        {
            const int kinds[2] = {shaderkit::kBuiltinUIDefault, shaderkit::kBuiltinUIDefaultETC1};
            for (int kind : kinds)
            {
                Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
                ASSERT_NE(shader, nullptr);
                ASSERT_TRUE(shader->IsSupported()) << shader->GetName();
                m_Shaders.push_back(shader->GetInstanceID());
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), shader->GetName());
            }
        }
        // Everything drawn and drawn with, destroyed while its device is current.
        void ReleaseScene()
        {
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            m_GameObjects.clear();
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DeleteObjectInternal(mesh);
            m_Meshes.clear();
            UI::ReleaseAllCanvasBatches();
            const InstanceID defaults[2] = {DefaultMaterialID(false), DefaultMaterialID(true)};
            UI::ForgetDefaultCanvasMaterials();
            for (InstanceID id : defaults)
                if (Object* material = Object::IDToPointer(id))
                    DeleteObjectInternal(material);
            for (std::vector<InstanceID>* list : {&m_Assets, &m_Shaders})
            {
                for (InstanceID id : *list)
                    if (Object* object = Object::IDToPointer(id))
                        DeleteObjectInternal(object);
                list->clear();
            }
            m_Mapper->GetShaders() = NameToObjectMap();
        }
        static InstanceID DefaultMaterialID(bool etc1)
        {
            Material* material = etc1 ? UI::GetETC1SupportedCanvasMaterial() : UI::GetDefaultCanvasMaterial();
            return material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
        }

        // From here on behind the threaded client; the scene so far must be released first.
        void UseThreadedDevice()
        {
            SetRealGfxDevice(device);
            client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x400000);
            client->AttachRealDevice(device, false);
            ASSERT_TRUE(client->StartWorkerThread());
            target = client;
            SetGfxDevice(client);
        }
        void UseDirectDevice()
        {
            if (client == nullptr)
                return;
            client->Finish();
            MORVA_DELETE(client, kMemGfxDevice);
            client = nullptr;
            SetRealGfxDevice(nullptr);
            device->AcquireThreadOwnership();
            target = device;
            SetGfxDevice(device);
        }

        // A 2 x 2 point-filtered, clamped texture: texels bottom-left, bottom-right, top-left,
        // top-right.
        Texture2D* MakeTexture(const Rgba t00, const Rgba t10, const Rgba t01, const Rgba t11)
        {
            Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            m_Assets.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
            ImageView level;
            EXPECT_TRUE(texture->GetWritableImage(level, 0, 0));
            memcpy(level.GetRowPtr(0), t00, 4);
            memcpy(level.GetRowPtr(0) + 4, t10, 4);
            memcpy(level.GetRowPtr(1), t01, 4);
            memcpy(level.GetRowPtr(1) + 4, t11, 4);
            texture->SetFilterMode(0);
            texture->SetWrapMode(1);
            texture->Apply(false, false);
            return texture;
        }
        Texture2D* SolidTexture(const Rgba c) { return MakeTexture(c, c, c, c); }

        // The frame's canvas steps and the overlay pass over the clear colour, read back.
        pixel_test::Image Frame()
        {
            UI::UpdateCanvasRectTransforms();
            UI::WillRenderCanvases();
            target->SetViewport(RectInt{0, 0, kSize, kSize});
            target->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
                          ColorRGBAf(clear[0] / 255.0f, clear[1] / 255.0f, clear[2] / 255.0f, clear[3] / 255.0f), 1.0f,
                          0);
            UI::DrawOverlayCanvases(0);
            return ReadBackBuffer();
        }
        // The back buffer made active and read, row 0 at the bottom.
        pixel_test::Image ReadBackBuffer()
        {
            RenderTexture::SetActive(nullptr);
            return cameratest::ReadActiveTarget(*target, kSize, kSize);
        }

        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
        GfxDeviceClient* client = nullptr;
        GfxDevice* target = nullptr;  // the device or the client in front of it
        gles_test::DepthStencilBackBuffer backBuffer;
        Rgba clear = {10, 20, 30, 255};  // what Frame clears to
        ScriptMapper* m_Mapper = nullptr;
        GameManager* m_SavedMapper = nullptr;
        std::vector<InstanceID> m_Shaders;
        std::vector<InstanceID> m_Assets;  // textures and materials, deleted before the shaders
    };
}
