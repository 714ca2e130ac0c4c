// The GUI style record: defaults, copies, its JSON form and its form in the other kinds.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/JsonReadTransfer.h"
#include "Runtime/Objects/Serialize/JsonWriteTransfer.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Text/GUIStyle.h"

namespace gui_style_tests
{

namespace
{
    std::string ToJson(GUIStyle& style, uint32_t flags = 0)
    {
        JsonWriteTransfer transfer(flags);
        transfer.TransferRoot(style);
        core::string text(kMemTempAlloc);
        transfer.OutputToString(text);
        return text.c_str();
    }

    void FromJson(const std::string& text, GUIStyle& style, uint32_t flags = 0)
    {
        JsonReadTransfer transfer(text.c_str(), flags);
        transfer.TransferRoot(style);
    }

    bool SameFloat(float a, float b)
    {
        return a != a ? b != b : memcmp(&a, &b, sizeof(float)) == 0;
    }

    bool SameState(const GUIStyleState& a, const GUIStyleState& b)
    {
        return a.m_Background == b.m_Background && SameFloat(a.m_TextColor.r, b.m_TextColor.r) &&
               SameFloat(a.m_TextColor.g, b.m_TextColor.g) && SameFloat(a.m_TextColor.b, b.m_TextColor.b) &&
               SameFloat(a.m_TextColor.a, b.m_TextColor.a);
    }

    GUIStyleState GUIStyle::* const kStates[] = {&GUIStyle::m_Normal,   &GUIStyle::m_Hover,    &GUIStyle::m_Active,
                                                       &GUIStyle::m_Focused,  &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover,
                                                       &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};

    // Every field; the failing field's name in the message.
    ::testing::AssertionResult SameStyle(const GUIStyle& a, const GUIStyle& b)
    {
        if (a.m_Name != b.m_Name)
            return ::testing::AssertionFailure() << "m_Name";
        for (size_t i = 0; i < 8; ++i)
            if (!SameState(a.*kStates[i], b.*kStates[i]))
                return ::testing::AssertionFailure() << "state " << i;
        if (a.m_Border != b.m_Border || a.m_Margin != b.m_Margin || a.m_Padding != b.m_Padding ||
            a.m_Overflow != b.m_Overflow)
            return ::testing::AssertionFailure() << "offsets";
        if (a.m_Font != b.m_Font || a.m_Alignment != b.m_Alignment || a.m_WordWrap != b.m_WordWrap ||
            a.m_RichText != b.m_RichText || a.m_TextClipping != b.m_TextClipping ||
            a.m_ImagePosition != b.m_ImagePosition || a.m_FontSize != b.m_FontSize ||
            a.m_FontStyle != b.m_FontStyle || a.m_StretchWidth != b.m_StretchWidth ||
            a.m_StretchHeight != b.m_StretchHeight)
            return ::testing::AssertionFailure() << "settings";
        if (!SameFloat(a.m_ContentOffset.x, b.m_ContentOffset.x) || !SameFloat(a.m_ContentOffset.y, b.m_ContentOffset.y) ||
            !SameFloat(a.m_FixedWidth, b.m_FixedWidth) || !SameFloat(a.m_FixedHeight, b.m_FixedHeight))
            return ::testing::AssertionFailure() << "sizes";
        return ::testing::AssertionSuccess();
    }

    // Every field random (NaN among the floats).
    GUIStyle RandomStyle(std::mt19937& engine)
    {
        auto f = [&]() {
            if (engine() % 6 == 0)
                return __builtin_nanf("");
            const uint32_t bits = (uint32_t)engine();
            float v;
            memcpy(&v, &bits, 4);
            return v != v ? 0.25f : v;
        };
        auto i = [&]() { return (int32_t)engine(); };
        GUIStyle style;
        style.m_Name = std::to_string(engine()).c_str();
        for (const auto state : kStates)
        {
            GUIStyleState& s = style.*state;
            s.m_Background = i();
            s.m_TextColor = ColorRGBAf(f(), f(), f(), f());
        }
        for (RectOffset* o : {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow})
            *o = RectOffset{i(), i(), i(), i()};
        style.m_Font = i();
        style.m_Alignment = i();
        style.m_WordWrap = engine() & 1;
        style.m_RichText = engine() & 1;
        style.m_TextClipping = i();
        style.m_ImagePosition = i();
        style.m_ContentOffset = Vector2f(f(), f());
        style.m_FixedWidth = f();
        style.m_FixedHeight = f();
        style.m_FontSize = i();
        style.m_FontStyle = i();
        style.m_StretchWidth = engine() & 1;
        style.m_StretchHeight = engine() & 1;
        return style;
    }
}

TEST(GUIStyle, DefaultsAndCopies)
{
    GUIStyle style;
    EXPECT_EQ(0u, style.m_Name.size());
    EXPECT_EQ(kMemString, style.m_Name.get_memory_label());
    for (const auto state : kStates)
    {
        EXPECT_EQ(0, (style.*state).m_Background);
        EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), (style.*state).m_TextColor);
    }
    EXPECT_EQ(RectOffset(), style.m_Border);
    EXPECT_EQ(RectOffset(), style.m_Overflow);
    EXPECT_EQ(0, style.m_Font);
    EXPECT_EQ(0, style.m_Alignment);
    EXPECT_EQ(0, style.m_FontSize);
    EXPECT_EQ(0.0f, style.m_FixedWidth);
    EXPECT_EQ(Vector2f(0, 0), style.m_ContentOffset);
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);

    std::mt19937 engine(18);
    const GUIStyle source = RandomStyle(engine);
    GUIStyle copy(source);
    EXPECT_TRUE(SameStyle(source, copy));
    GUIStyle assigned;
    assigned = source;
    EXPECT_TRUE(SameStyle(source, assigned));
}

TEST(GUIStyleJson, MembersInTheFormsOrder)
{
    GUIStyle style;
    const std::string text = ToJson(style);
    JsonReadTransfer transfer(text.c_str());
    const JsonValue* root = transfer.GetCurrentNode();
    ASSERT_TRUE(root->IsObject());
    std::vector<std::string> names;
    for (JsonValue::ConstMemberIterator it = root->MemberBegin(); it != root->MemberEnd(); ++it)
        names.push_back(it->name.GetString());
    const std::vector<std::string> expected = {
        "m_Name", "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive",
        "m_OnFocused", "m_Border", "m_Margin", "m_Padding", "m_Overflow", "m_Font", "m_FontSize", "m_FontStyle",
        "m_Alignment", "m_WordWrap", "m_RichText", "m_TextClipping", "m_ImagePosition", "m_ContentOffset",
        "m_FixedWidth", "m_FixedHeight", "m_StretchWidth", "m_StretchHeight"};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(0u, text.find("{\"m_Name\":\"\",\"m_Normal\":{\"m_Background\":{\"instanceID\":0},"
                            "\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}},"));
    EXPECT_NE(std::string::npos, text.find("\"m_Border\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}"));
    EXPECT_NE(std::string::npos, text.find("\"m_WordWrap\":false,\"m_RichText\":true,"));
    EXPECT_NE(std::string::npos, text.find("\"m_ContentOffset\":{\"x\":0.0,\"y\":0.0}"));
}

TEST(GUIStyleJson, ReferencesArePlainInstanceIDsWhateverTheFlags)
{
    GUIStyle style;
    style.m_Font = 1234;
    style.m_Hover.m_Background = -20;
    const std::string text = ToJson(style, kNeedsInstanceIDRemapping);
    EXPECT_NE(std::string::npos, text.find("\"m_Font\":{\"instanceID\":1234}"));
    EXPECT_NE(std::string::npos, text.find("\"m_Hover\":{\"m_Background\":{\"instanceID\":-20}"));
    GUIStyle back;
    FromJson(text, back, kNeedsInstanceIDRemapping);
    EXPECT_EQ(1234, back.m_Font);
    EXPECT_EQ(-20, back.m_Hover.m_Background);
}

TEST(GUIStyleJson, ReadingANameChangesOnlyTheName)
{
    std::mt19937 engine(5);
    GUIStyle style = RandomStyle(engine);
    GUIStyle expected = style;
    expected.m_Name = "box";
    FromJson("{\"m_Name\":\"box\"}", style);
    EXPECT_TRUE(SameStyle(expected, style));
}

TEST(GUIStyleJson, RandomStylesRoundTrip)
{
    std::mt19937 engine(21);
    for (int round = 0; round < 30; ++round)
    {
        GUIStyle style = RandomStyle(engine);
        GUIStyle back;
        FromJson(ToJson(style), back);
        EXPECT_TRUE(SameStyle(style, back)) << ToJson(style);
    }
}

TEST(GUIStyleBinary, ReferencesUseTheReferenceFormAndTheRecordRoundTrips)
{
    GUIStyleState state;
    TypeTree tree;
    GenerateTypeTree(state, "m_Normal", tree);
    const core::string dump = DumpTypeTree(tree);
    EXPECT_NE(nullptr, strstr(dump.c_str(), "PPtr<Texture2D> m_Background"));
    EXPECT_NE(nullptr, strstr(dump.c_str(), "int m_FileID"));
    EXPECT_NE(nullptr, strstr(dump.c_str(), "SInt64 m_PathID"));

    std::mt19937 engine(9);
    GUIStyle style = RandomStyle(engine);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteValueToMemory(style, bytes);
    GUIStyle back;
    ASSERT_TRUE(ReadValueFromMemory(back, bytes));
    EXPECT_TRUE(SameStyle(style, back));
}

}  // namespace gui_style_tests
