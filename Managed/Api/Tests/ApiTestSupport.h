#pragma once
// Helpers of the managed API's tests: the fake engine installed and reset around each test,
// and the runtime tests' helpers (texts, raised exceptions, worker threads).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Core/Serialization.h"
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

    // The earlier names a stored field is also read from, in declaration order.
    inline std::vector<std::string> EarlierNamesOf(const Ref<System::Reflection::FieldInfo>& field)
    {
        using MorvaEngine::Serialization::FormerlySerializedAsAttribute;
        Ref<Array<Ref<System::Object>>> earlier =
            Ref<System::Reflection::MemberInfo>(field)->GetCustomAttributes(TypeOf<FormerlySerializedAsAttribute>(), false);
        std::vector<std::string> names;
        for (int32_t i = 0; i < earlier->get_Length(); ++i)
            names.push_back(Utf8(Cast<FormerlySerializedAsAttribute>(earlier->at(i))->get_oldName()));
        return names;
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
