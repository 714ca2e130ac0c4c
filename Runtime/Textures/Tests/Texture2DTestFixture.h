#pragma once
// A test of 2D textures on a recording device: non-power-of-two sizes allowed, the largest
// texture size given, every texture made through Made() destroyed at the end, the
// capabilities and the device put back.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Textures/Texture2D.h"

template<class Device = RecordingGfxDevice, int kMaxTextureSize = 16384>
class Texture2DFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 2;
        GetGraphicsCaps().maxTextureSize = kMaxTextureSize;
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (Texture2D* t : m_Textures)
            DeleteObjectInternal(t);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }

    // A texture with a name and no storage yet.
    Texture2D* Make(const char* name = "tex")
    {
        Texture2D* t = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
        t->AssignNewInstanceID();
        t->SetName(name);
        m_Textures.push_back(t);
        return t;
    }
    Texture2D* Made(int w, int h, int format, bool mips, const char* name = "tex")
    {
        Texture2D* t = Make(name);
        EXPECT_TRUE(t->InitTexture(w, h, format, mips ? (uint32_t)Texture2D::kMipChain : 0u, 1, -1, 0));
        return t;
    }

    GraphicsCaps m_SavedCaps;
    Device m_Device;
    std::vector<Texture2D*> m_Textures;
};
