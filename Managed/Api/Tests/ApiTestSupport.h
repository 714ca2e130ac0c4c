#pragma once
// Helpers of the managed API's tests: the fake engine installed and reset around each test,
// and the runtime tests' helpers (texts, raised exceptions, worker threads).

#include <gtest/gtest.h>

#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace api_test
{
    using namespace quorax;
    using namespace quorax_test;
    using fake_engine::FakeEngine;

    class ApiTest : public ::testing::Test
    {
    protected:
        void SetUp() override { FakeEngine::Get().Install(); }
        void TearDown() override { FakeEngine::Get().Reset(); }
        FakeEngine& Engine() { return FakeEngine::Get(); }
    };

    // A field of target declared by type, public or not, through reflection (as the engine's
    // serializer and physics modules write records).
    inline Ref<System::Reflection::FieldInfo> FieldOf(const Ref<System::Type>& type, const char* name)
    {
        using System::Reflection::BindingFlags;
        Ref<System::Reflection::FieldInfo> field = type->GetField(Str(name), BindingFlags::Instance | BindingFlags::Static |
                                                                                 BindingFlags::Public | BindingFlags::NonPublic);
        EXPECT_TRUE(field.Get() != nullptr) << name;
        return field;
    }
    inline void SetField(Ref<System::Object> target, const Ref<System::Type>& type, const char* name, Ref<System::Object> value)
    {
        FieldOf(type, name)->SetValue(target, value);
    }
    inline Ref<System::Object> GetField(Ref<System::Object> target, const Ref<System::Type>& type, const char* name)
    {
        return FieldOf(type, name)->GetValue(target);
    }

    inline float FloatFromBits(uint32_t bits)
    {
        float f;
        __builtin_memcpy(&f, &bits, sizeof(f));
        return f;
    }
    inline uint32_t BitsOf(float f)
    {
        uint32_t bits;
        __builtin_memcpy(&bits, &f, sizeof(bits));
        return bits;
    }
}
