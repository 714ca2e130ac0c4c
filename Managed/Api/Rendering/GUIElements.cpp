/*
 * Forwards the GUI element properties to the engine and registers the three types. No value is
 * cached on the managed side, so each read or write is an engine call.
 */
#include "Managed/Api/Rendering/GUIElements.h"

#include "Managed/Api/Rendering/Material.h"

namespace MorvaEngine
{
    Ref<Material> GUIText::get_material()
    {
        return Ref<Material>::FromObject(QUORAX_ICALL("MorvaEngine.GUIText::get_material()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    Color GUITexture::get_color()
    {
        // The colour comes back through a pointer, so a local has to exist first; it starts as
        // transparent black.
        Color value(0.0f, 0.0f, 0.0f, 0.0f);
        QUORAX_ICALL("MorvaEngine.GUITexture::INTERNAL_get_color(MorvaEngine.Color&)", void (*)(QuoraxObject*, Color*))(this, &value);
        return value;
    }

    void GUITexture::set_color(Color value)
    {
        // The address is that of the by-value parameter, so it is valid only until this method
        // returns.
        QUORAX_ICALL("MorvaEngine.GUITexture::INTERNAL_set_color(MorvaEngine.Color&)", void (*)(QuoraxObject*, Color*))(this, &value);
    }

    void GUITexture::set_texture(Ref<Texture> value)
    {
        QUORAX_ICALL("MorvaEngine.GUITexture::set_texture(MorvaEngine.Texture)", void (*)(QuoraxObject*, QuoraxObject*))(this,
                                                                                                                    value.GetObject());
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::GUIElement, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::GUIText, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_material);
}

QUORAX_REGISTER(MorvaEngine::GUITexture, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_color);
    QUORAX_METHOD(set_color);
    QUORAX_METHOD(set_texture);
}
