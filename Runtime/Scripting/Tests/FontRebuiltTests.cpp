// The glyph cache telling managed code that a font's texture was rebuilt: once per growing
// request through MorvaEngine.Font's static event, counted by the test engine assembly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Managed/Api/Rendering/Font.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace font_rebuilt_tests
{

using namespace scripting_test;
using namespace quorax;

namespace
{
    // Holds the run of Chinese characters from U+4E00 that the test requests; without this file
    // the test is skipped.
    const char kCjkFace[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // The handler counts under this key and the checks read it back, so both must use the same
    // string.
    const char kRebuilt[] = "Font.textureRebuilt";

    // Creates the object directly and gives it its default state with Reset; the caller sets
    // further fields afterwards.
    template<class T>
    T* Make()
    {
        T* object = static_cast<T*>(
            Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    TEST(FontRebuiltNotification, EachRequestThatGrowsTheTextureNotifiesOnce)
    {
        // Skips before the managed side starts, so there is nothing to undo.
        if (!std::filesystem::exists(kCjkFace))
            GTEST_SKIP() << "fonts-wqy-microhei is not installed";
        ManagedManagerScope manager;
        manager.Start();
        Texture2D* texture = Make<Texture2D>();
        TextRendering::Font* font = Make<TextRendering::Font>();
        TextRendering::FontImpl& impl = font->GetImpl();
        // Size, texture, names and face data are all filled in before AwakeAfterLoad runs on the
        // font.
        font->m_FontSize = 16;
        font->m_Texture = PPtr<Texture>(texture);
        impl.m_ConvertCase = TextRendering::FontImpl::kDynamicConvertCase;
        impl.m_FontNames.push_back(core::string("WenQuanYi Micro Hei"));
        std::ifstream in(kCjkFace, std::ios::binary);
        for (std::istreambuf_iterator<char> it(in), end; it != end; ++it)
            impl.m_FontData.push_back(*it);
        font->AwakeAfterLoad(1);

        // The counters are shared by name, so they start from zero to match growths.
        TestEngine::ResetCallCounts();
        Ref<MorvaEngine::Font::RebuiltHandler> handler = MorvaEngine::Font::RebuiltHandler::Create(
            [font](Ref<MorvaEngine::Font> rebuilt) {
                // The event must hand over the wrapper that already stands for this native font,
                // not a second one.
                EXPECT_EQ(rebuilt.GetObject(), reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(font)));
                TestEngine::CountCall(kRebuilt);
            });
        MorvaEngine::Font::add_textureRebuilt(handler);

        // 256 x 256, then 256 x 512, then 512 x 512: one notification per growing request.
        int growths = 0, first = 0x4E00;
        // Each request brings 40 new characters: U+4E00 to U+4E27, then from U+4E28 on. The limit
        // of 40 requests ends the loop even if the texture never reaches a width of 512.
        for (int request = 0; request < 40 && impl.m_TextureWidth < 512; ++request, first += 40)
        {
            std::u16string text;
            for (int c = first; c < first + 40; ++c)
                text.push_back((char16_t)c);
            // The size before the request is kept for comparison; a change in width, height or
            // both counts as one growth.
            const int width = impl.m_TextureWidth, height = impl.m_TextureHeight;
            ASSERT_TRUE(impl.CacheFontForText(text.data(), (int)text.size(), 0, 0, nullptr, 0, 1.0f));
            if (impl.m_TextureWidth != width || impl.m_TextureHeight != height)
                ++growths;
            // Checked after each request, so a notification without a growth fails as surely as a
            // missing one.
            EXPECT_EQ(TestEngine::CallCount(kRebuilt), growths) << "request " << request;
        }
        EXPECT_EQ(growths, 2);
        EXPECT_EQ(impl.m_TextureHeight, 512);

        // Cached characters only: nothing is rebuilt.
        const char16_t cached[] = u"一丁";
        // Both characters, U+4E00 and U+4E01, were in the first request, so the count stays at 2.
        ASSERT_TRUE(impl.CacheFontForText(cached, 2, 0, 0, nullptr, 0, 1.0f));
        EXPECT_EQ(TestEngine::CallCount(kRebuilt), 2);

        // The event is static and the handler captures the raw font pointer, so it is removed
        // before the font is destroyed.
        MorvaEngine::Font::remove_textureRebuilt(handler);
        DestroyObjectImmediate(font, true);
        DestroyObjectImmediate(texture, true);
    }
}

}  // namespace font_rebuilt_tests
