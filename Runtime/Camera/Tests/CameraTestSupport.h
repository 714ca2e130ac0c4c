#pragma once
// Test support for cameras and the settings the rendering library reads: a headless screen
// of a chosen size, the recording device, camera game objects (Transform and Camera, reset,
// enabled, active) destroyed at the end, and converting reads of older layouts.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Objects/Serialize/MemoryCacherRead.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace cameratest
{
    // How many captured messages contain the text.
    inline int CountMessages(threads_test::LogCapture& log, const char* text)
    {
        int count = 0;
        for (const std::string& message : log.Messages())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Reads bytes laid out by storedTree into the object by field name.
    inline void ConvertingRead(Object& object, const TypeTree& storedTree, const dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheReader cacher(bytes);
        ConvertingReadTransfer transfer(storedTree.Root(), cacher, 0, bytes.size(), kNoTransferFlags, kMemDefault);
        object.TransferConvertingRead(transfer);
        transfer.End();
    }

    // Reads an object's written bytes back in one of the three read kinds: 0 plain, 1
    // byte-swapped (swapped: the same bytes swapped by the tree), 2 converting by the tree.
    inline void ReadInKind(Object& object, int kind, const TypeTree& tree, const dynamic_array<uint8_t>& bytes,
                           const dynamic_array<uint8_t>& swapped)
    {
        if (kind == 0)
            EXPECT_TRUE(ReadObjectFromMemory(object, bytes));
        else if (kind == 1)
            EXPECT_TRUE(ReadObjectFromMemory(object, swapped, kNoTransferFlags, nullptr, true));
        else
            ConvertingRead(object, tree, bytes);
    }

    // Reads a value standing for an older or partial layout (its type string the class
    // name) into the object by field name.
    template<class Stored>
    void ConvertingReadFrom(Object& object, Stored& stored)
    {
        TypeTree tree;
        GenerateTypeTree(stored, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(stored, bytes);
        ConvertingRead(object, tree, bytes);
    }

    // The stored form's top-level fields: (name, type) in order.
    inline std::vector<std::pair<std::string, std::string>> StoredFields(Object& object)
    {
        TypeTree tree;
        GenerateTypeTree(object, tree);
        std::vector<std::pair<std::string, std::string>> fields;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            fields.emplace_back(child.GetName(), child.GetType());
        return fields;
    }

    // An active VR device with no eye textures, identity eye matrices and an aspect of 1 that
    // ignores what it is told; tests override what they look at.
    class VRDeviceStub : public IVRDevice
    {
    public:
        void Shutdown() override {}
        bool GetActive() const override { return true; }
        int PrepareGraphics(void*) override { return 1; }
        bool GetProviderFlagB() const override { return false; }
        bool GetProviderFlagA() const override { return false; }
        int GetDepthBufferFormat() const override { return 2; }
        bool GetRendersToBackBuffer() const override { return false; }
        void OnPlayerQuit() override {}
        bool OnEyeSurfaceCreated(uintptr_t, RenderSurfaceBase*, bool&, intptr_t&) override { return false; }
        bool OnEyeSurfaceReleased(RenderSurfaceBase*) override { return false; }
        void RequestEyeTextureRecreation() override {}
        void FrameBegin() override {}
        void UpdateTracking() override {}
        void FixedUpdate() override {}
        void DrawOcclusionMesh(const Rectf&) override {}
        void BeforePresent() override {}
        void AfterPresent() override {}
        void OnPauseChanged(bool) override {}
        void BeginStereoCamera(Camera&, bool) override {}
        void SetupEye(Camera*, int, int) override {}
        void EndEye(Camera&, int) override {}
        void EndStereoCameraStack(Camera*) override {}
        bool GetEyeTexturesAllowed() const override { return true; }
        Matrix4x4f GetEyeViewMatrix(const Camera&, int) const override { return Matrix4x4f::identity; }
        Matrix4x4f GetEyeProjectionMatrix(const Camera&, int) const override { return Matrix4x4f::identity; }
        void GetCullingMatrices(const Camera&, Matrix4x4f& view, Matrix4x4f& projection, float& separation) const override
        {
            view = projection = Matrix4x4f::identity;
            separation = 0.0f;
        }
        bool GetProviderPresentsThreaded() const override { return false; }
        bool GetProviderPresents() const override { return false; }
        bool GetDoubleWideViewport(int, const Rectf&, Rectf&) const override { return false; }
        bool GetStereoShadowCull() const override { return true; }
        bool HasFieldOfView() const override { return false; }
        float GetFieldOfView() const override { return 90.0f; }
        float GetEyeAspect(const Rectf&, int, int) const override { return 1.0f; }
        bool HasEyeSeparation() const override { return false; }
        float GetEyeSeparation() const override { return 0.064f; }
        float GetRenderViewportScale() const override { return 1.0f; }
        int GetEyeTextureWidth() const override { return 0; }
        int GetEyeTextureHeight() const override { return 0; }
        bool UsesSinglePassLayout() const override { return false; }
        void TrackCamera(Camera&) override {}
        void UntrackCamera(Camera&) override {}
        void HandleRenderEvent(int, intptr_t) override {}
        bool ShouldShowSplash() const override { return false; }
        void CreateSplash() override {}
        bool CanPauseForUserAbsence() const override { return false; }
        bool AllowPauseChange(int) override { return true; }
        bool ShowSplash(void*, const float*, float, void*) override { return false; }
        void HideSplash() override {}
        const char* GetDeviceName() const override { return "stub"; }
        const char* GetModelName() const override { return ""; }
        bool GetEyeTextureDesc(RenderTextureDesc&) const override { return false; }
        RenderTexture* GetEyeTexture(int) const override { return nullptr; }
        void RenderMirror() override {}
        int GetEyeTextureDimension() const override { return 2; }
        int GetStereoRenderingPath() const override { return 0; }
    };

    // A stub that, like a device drawing both eyes into one target without eye textures,
    // narrows the camera's rectangle to the eye's half; it logs each eye it is handed as
    // "eye <eye> x=<x> w=<width>" of the rectangle it read.
    class EyeSetupVRDevice : public VRDeviceStub
    {
    public:
        bool GetActive() const override { return active; }
        void SetupEye(Camera* camera, int eye, int) override
        {
            const Rectf rect = camera != nullptr ? camera->GetNormalizedViewportRect() : Rectf(0, 0, 0, 0);
            log.push_back("eye " + std::to_string(eye) + " x=" + Number(rect.x) + " w=" + Number(rect.width));
            if (camera != nullptr)
                camera->SetNormalizedViewportRect(Rectf(eye * 0.5f + rect.x * 0.5f, rect.y, rect.width * 0.5f, rect.height));
        }
        bool active = true;
        std::vector<std::string> log;

    private:
        static std::string Number(float value)
        {
            char text[32];
            snprintf(text, sizeof(text), "%g", value);
            return text;
        }
    };

    // Runs body for each eye of a stereo render.
    template<class Body>
    class EyeRenderCall : public CameraPerformEyeRenderFunction
    {
    public:
        explicit EyeRenderCall(Body body) : m_Body(body) {}
        void Render(Camera*, CullResults*, ShaderPassContext&) override { m_Body(); }

    private:
        Body m_Body;
    };

    // Both eyes of the camera, each running body, with an EyeSetupVRDevice installed: its log.
    template<class Body>
    std::vector<std::string> RenderStereoEyes(Camera& camera, ShaderPassContext& context, Body body)
    {
        EyeSetupVRDevice vr;
        IVRDevice* previous = GetIVRDevice();
        SetIVRDevice(&vr);
        EyeRenderCall<Body> render(body);
        camera.StereoRender(context, 0, &render);
        SetIVRDevice(previous);
        return vr.log;
    }

    // A fresh, reset game manager of type T in its slot while the scope lasts; the previous
    // one comes back at the end.
    template<class T>
    class ScopedGameManager
    {
    public:
        explicit ScopedGameManager(int slot)
            : m_Slot(slot), m_Previous(GetGameManagerIfExists(slot)),
              m_Manager(static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject,
                                                                     kCreateObjectDefault)))
        {
            m_Manager->Reset();
            SetGameManager(slot, m_Manager);
        }
        ~ScopedGameManager()
        {
            SetGameManager(m_Slot, m_Previous);
            DeleteObjectInternal(m_Manager);
        }
        ScopedGameManager(const ScopedGameManager&) = delete;
        ScopedGameManager& operator=(const ScopedGameManager&) = delete;

        T* operator->() const { return m_Manager; }
        T& operator*() const { return *m_Manager; }

    private:
        int m_Slot;
        GameManager* m_Previous;
        T* m_Manager;
    };

    // A time manager of the test's own in its slot, on a clock the test steps: each Step is a
    // frame of that many seconds (exact in binary: 1/8 by default).
    class ScopedTestTime
    {
    public:
        ScopedTestTime()
        {
            TimeManager::SetRealTimeFunction(&Clock);
            s_Clock = 0.0;
            m_Previous = GetGameManagerIfExists(kTimeManagerSlot);
            m_Time = static_cast<TimeManager*>(Object::CreateInstanceOfType(::TypeOf<TimeManager>(), kInstanceIDNone,
                                                                              kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, m_Time);
            // Past the first frames' nominal steps.
            m_Time->Update();
            m_Time->Update();
            Step();
        }
        ~ScopedTestTime()
        {
            SetGameManager(kTimeManagerSlot, m_Previous);
            DeleteObjectInternal(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
        }
        ScopedTestTime(const ScopedTestTime&) = delete;
        ScopedTestTime& operator=(const ScopedTestTime&) = delete;

        void Step(double seconds = 0.125)
        {
            s_Clock += seconds;
            m_Time->Update();
        }

    private:
        static double Clock() { return s_Clock; }
        static inline double s_Clock = 0.0;
        TimeManager* m_Time = nullptr;
        GameManager* m_Previous = nullptr;
    };

    class CameraFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedCaps = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            caps.maxRenderbufferSize = 4096;
            caps.npotRenderTextureSupport = 2;
            for (bool& f : caps.supportsRenderTextureFormat)
                f = true;
            SetGfxDevice(&m_Device);
            m_Screen.UpdateOrientationAndSize(1, 1280, 720);
            SetScreenManager(&m_Screen);
        }
        void TearDown() override
        {
            DestroyGameObjects();
            GetRenderManager().SetCurrentCamera(nullptr, nullptr);
            // What a test made goes while its device is current: once the device is
            // unset, releasing a texture drops its surfaces without freeing them.
            EXPECT_EQ(m_Device.GetLiveSurfaceCount(), 0) << "render surfaces left on the test's device";
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // A camera on a new active game object; enabled unless asked otherwise.
        Camera* MakeCamera(const char* name = "Camera", bool enabled = true)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*go, ::TypeOf<Camera>()));
            if (!enabled)
                camera->SetEnabled(false);
            return camera;
        }

        void SetScreenSize(int width, int height) { m_Screen.UpdateOrientationAndSize(1, width, height); }

        // A new active game object with only a Transform, at the world position.
        GameObject* MakeObjectAt(const char* name, const Vector3f& position)
        {
            GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            return go;
        }

        // The listed game objects still alive, destroyed now (before what they use goes).
        void DestroyGameObjects()
        {
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            m_GameObjects.clear();
        }

        GraphicsCaps m_SavedCaps;
        RecordingGfxDevice m_Device;
        ScreenManagerHeadless m_Screen;
        std::vector<InstanceID> m_GameObjects;  // destroyed at the end when still alive
    };

    // The shadow tests' view: a camera at the origin looking down +z, field of view 60,
    // near 0.3, far 100.
    class ShadowCameraFixture : public CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            m_Camera = MakeCamera();
            m_Camera->SetFov(60.0f);
            m_Camera->SetNear(0.3f);
            m_Camera->SetFar(100.0f);
        }

        Camera* m_Camera = nullptr;
    };
}
