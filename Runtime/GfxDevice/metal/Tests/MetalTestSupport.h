#pragma once
// The Metal back end's test fixture: a stand-in device with a context over it, the log and
// the console captured, and a leak check of the platform objects at the end.

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"

namespace metal_test
{
    // Console output (PrintfConsole) as formatted text, while alive.
    class ConsoleCapture
    {
    public:
        ConsoleCapture()
        {
            s_Current = this;
            SetPrintfConsoleHook(Hook);
        }
        ~ConsoleCapture()
        {
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        const std::string& Text() const { return m_Text; }

    private:
        static bool Hook(int, const char* format, va_list args)
        {
            char buffer[4096];
            vsnprintf(buffer, sizeof(buffer), format, args);
            if (s_Current != nullptr)
                s_Current->m_Text += buffer;
            return false;
        }
        std::string m_Text;
        static inline ConsoleCapture* s_Current = nullptr;
    };

    class MetalFixture : public ::testing::Test
    {
    protected:
        void SetUp() override { StartDevice(mtl::DeviceProfile()); }
        void TearDown() override
        {
            StopDevice();
            if (m_Pool == nullptr)
                return;
            delete m_Pool;
            m_Pool = nullptr;
            EXPECT_EQ(objc::GetLiveObjectCount(), m_LiveAtStart) << "platform objects leaked";
        }
        void StartDevice(const mtl::DeviceProfile& profile)
        {
            if (m_Pool == nullptr)
            {
                m_LiveAtStart = objc::GetLiveObjectCount();
                m_Pool = new objc::AutoreleasePool();
            }
            m_Device = mtl::NewStandInDevice(profile);
            m_Context = new MetalDeviceContext(m_Device);
        }
        void StopDevice()
        {
            delete m_Context;
            m_Context = nullptr;
            objc::Release(m_Device);
            m_Device = nullptr;
        }
        // Ends the frame's command buffer and waits, so its frame counts as completed.
        void CompleteFrame()
        {
            m_Context->GetCommandBuffer();
            m_Context->CommitCommandBuffer(true);
        }

        int m_LiveAtStart = 0;
        mtl::Device* m_Device = nullptr;
        MetalDeviceContext* m_Context = nullptr;
        objc::AutoreleasePool* m_Pool = nullptr;
    };
}
