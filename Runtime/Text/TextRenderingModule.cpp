/*
 * Exposes text layout, cursor lookup and width fitting to other modules, and ties the text
 * generator cache to the engine's life cycle. Layout and cursor calls go straight to static
 * functions of TextMeshGenerator, so the module object holds no state of its own.
 * RegisterTextRenderingModule records the start and stop functions, and these install and remove
 * the same set of hooks. The current module pointer doubles as the started flag for both.
 */
#include "Runtime/Text/TextRenderingModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"

using TextRenderingPrivate::TextMeshGenerator;

namespace
{
    const int kTextRenderHook = 119;

    // Does nothing when called; its address is what RegisterTextRenderingModule looks up to tell
    // whether it has already run.
    void LoadTextRenderingModule() {}

    // Adapts the cache flush to the callback's signature; the arguments are ignored because the
    // flush takes none.
    void FlushAfterSceneLoad(int, AwakeFromLoadQueue&, int)
    {
        TextMeshGenerator::Flush();
    }
}

// [SECTION] Interface
TextRenderingPrivate::TextMeshGenerator* TextRenderingModule::GetGenerator(const char16_t* text, int length,
                                                                           TextRendering::Font* font, int anchor, int alignment,
                                                                           bool richText, bool pixelCorrect, ColorRGBA32 color,
                                                                           int fontSize, float wrapWidth, float tabSize,
                                                                           float lineSpacing, float scale, int fontStyle)
{
    return TextMeshGenerator::Get(text, length, font, anchor, alignment, richText, pixelCorrect, color, fontSize, wrapWidth,
                                  tabSize, lineSpacing, scale, fontStyle);
}

Vector2f TextRenderingModule::GetCursorPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect, int index)
{
    return TextMeshGenerator::GetCursorPosition(generator, rect, index);
}

int TextRenderingModule::GetCursorIndexAtPosition(TextRenderingPrivate::TextMeshGenerator& generator, const Rectf& rect,
                                                  const Vector2f& position)
{
    return TextMeshGenerator::GetCursorIndexAtPosition(generator, rect, position);
}

void TextRenderingModule::FlushGeneratorCache()
{
    TextMeshGenerator::Flush();
}

int TextRenderingModule::GetCharacterCountThatFits(TextRendering::Font& font, const char16_t* text, int n, int size, int style,
                                                   float width)
{
    TextRendering::FontImpl& impl = font.GetImpl();
    if (text == nullptr || n <= 0)
        return 0;
    // Glyphs are requested for the whole text before measuring, because the loop below reads a
    // zero advance as a character missing from the cache.
    impl.CacheFontForText(text, n, 0, 0, nullptr, 0, 1.0f);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        int flags = 0;
        const float advance = impl.GetCharacterAdvance(text[i], size, style, flags, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        // A sum equal to the width still fits. With advances 5, 5, 5 and width 12 the sums are 5,
        // 10, 15, so the result is 2.
        if (sum > width)
            return i;
    }
    return n;
}

// [SECTION] Start-up and shut-down
void RegisterTextRenderingModule(GlobalCallbacks& callbacks)
{
    if (callbacks.loadModules.IsRegistered(&LoadTextRenderingModule))
        return;
    callbacks.loadModules.Register(&LoadTextRenderingModule);
    callbacks.initializeModules.Register(&TextRenderingModuleStart);
    callbacks.cleanupModules.Register(&TextRenderingModuleStop);
}

namespace TextRendering
{
    void RegenerateAllTextMeshes()
    {
        dynamic_array<Object*> meshes(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<TextRenderingPrivate::TextMesh>(), meshes);
        // The search was by TextMesh type, which is what makes the cast valid.
        for (Object* object : meshes)
            static_cast<TextRenderingPrivate::TextMesh*>(object)->UpdateMesh();
    }
}

void TextRenderingModuleStart()
{
    // A second start would replace the module without freeing the first and register the callbacks
    // again.
    if (GetTextRenderingModule() != nullptr)
        return;
    SetTextRenderingModule(MORVA_NEW(TextRenderingModule, kMemFont)());
    GetPlayerLoopSlots().slots[kTextRenderHook] = &TextMeshGenerator::GarbageCollect;
    GetEngineCallbacks().afterSceneAwake.Register(&FlushAfterSceneLoad);
    GfxDeviceResourceHooks& device = GetGfxDeviceResourceHooks();
    device.afterResourcesRecreated.Register(&TextRendering::UpdateAllFontTextures);
    device.releaseResources.Register(&TextMeshGenerator::Flush);
    TextRendering::SetFontChangeHooks(TextRendering::FontChangeHooks{&TextMeshGenerator::Flush, &TextRendering::RegenerateAllTextMeshes});
}

void TextRenderingModuleStop()
{
    TextRenderingModule* module = GetTextRenderingModule();
    if (module == nullptr)
        return;
    MORVA_DELETE(module, kMemFont);
    SetTextRenderingModule(nullptr);
    // The generators are reached through static functions, not through the module object, so
    // deleting the module does not flush them.
    TextMeshGenerator::Flush();
    GetPlayerLoopSlots().slots[kTextRenderHook] = nullptr;
    // Unregistering goes by function, so the entries here must name the ones given at start.
    GetEngineCallbacks().afterSceneAwake.Unregister(&FlushAfterSceneLoad);
    GfxDeviceResourceHooks& device = GetGfxDeviceResourceHooks();
    device.afterResourcesRecreated.Unregister(&TextRendering::UpdateAllFontTextures);
    device.releaseResources.Unregister(&TextMeshGenerator::Flush);
    TextRendering::SetFontChangeHooks(TextRendering::FontChangeHooks{nullptr, nullptr});
}
