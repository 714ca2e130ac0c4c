#pragma once
// What the texture tests on the recording device share: the device installed, the caps
// record saved (tests change it freely) and restored, and the objects made through the
// fixture deleted at the end.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace texturetest
{
    // Writes a texture record by hand, in either byte order: 32-bit values, alignment to 4
    // and length-prefixed strings.
    struct RecordBuilder
    {
        bool big = false;
        std::vector<uint8_t> bytes;
        void U32(uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)(v >> (big ? 24 - 8 * i : 8 * i)));
        }
        void Align()
        {
            while (bytes.size() % 4 != 0)
                bytes.push_back(0);
        }
        void String(const std::string& s)
        {
            U32((uint32_t)s.size());
            bytes.insert(bytes.end(), s.begin(), s.end());
            Align();
        }
    };

    class DeviceFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Saved = GetGraphicsCaps();
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            for (Object* o : m_Objects)
                DeleteObjectInternal(o);
            m_Objects.clear();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Saved;
        }
        static GraphicsCaps& Caps() { return GetGraphicsCaps(); }
        // A new object with an instance ID, deleted at the end.
        template<class T>
        T* Make(const char* name = nullptr)
        {
            return Keep(MORVA_NEW(T, kMemTexture)(kMemTexture, kCreateObjectDefault), name);
        }
        template<class T>
        T* Keep(T* t, const char* name = nullptr)
        {
            t->AssignNewInstanceID();
            if (name != nullptr)
                t->SetName(name);
            m_Objects.push_back(t);
            return t;
        }

        GraphicsCaps m_Saved;
        RecordingGfxDevice m_Device;
        std::vector<Object*> m_Objects;
    };
}
