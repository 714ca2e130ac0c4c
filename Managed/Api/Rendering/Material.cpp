/*
 * Gives managed code access to a native material's shader, properties and keywords. A property
 * call by name first turns the name into an ID and then joins the overload that takes an ID, which
 * leads to one engine call. The main colour and main texture accessors are shortcuts that enter
 * the same path with a fixed name. Colours cross to the engine by pointer, numbers by value and
 * textures as object pointers. The class adds no cache, so each get asks the engine again.
 */
#include "Managed/Api/Rendering/Material.h"

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    namespace
    {
        // The single place where names become IDs, so the name overloads cannot differ in how they
        // look one up.
        int32_t ID(const Ref<System::String>& name) { return Shader::PropertyToID(name); }
    }

    // The constructors set no C++ field; the engine call receives the new object itself and does
    // the creation. The argument type picks the source: a shader, or another material.
    Material::Material(Ref<Shader> shader) { Internal_CreateWithShader(Ref<Material>(this), shader); }
    Material::Material(Ref<Material> source) { Internal_CreateWithMaterial(Ref<Material>(this), source); }

    void Material::Internal_CreateWithShader(Ref<Material> self, Ref<Shader> shader)
    {
        QUORAX_ICALL("MorvaEngine.Material::Internal_CreateWithShader(MorvaEngine.Material,MorvaEngine.Shader)",
                     void (*)(QuoraxObject*, QuoraxObject*))(self.GetObject(), shader.GetObject());
    }

    void Material::Internal_CreateWithMaterial(Ref<Material> self, Ref<Material> source)
    {
        QUORAX_ICALL("MorvaEngine.Material::Internal_CreateWithMaterial(MorvaEngine.Material,MorvaEngine.Material)",
                     void (*)(QuoraxObject*, QuoraxObject*))(self.GetObject(), source.GetObject());
    }

    Ref<Shader> Material::get_shader()
    {
        // The engine returns a plain object pointer, and FromObject turns it into a typed
        // reference.
        return Ref<Shader>::FromObject(QUORAX_ICALL("MorvaEngine.Material::get_shader()", QuoraxObject* (*)(QuoraxObject*))(this));
    }

    // Goes through the name overload, so each call also looks up the ID. From here the path is
    // GetColor by name, ID, GetColor by ID, then INTERNAL_CALL_GetColorImpl.
    Color Material::get_color() { return GetColor(ApiTexts::MainColorProperty()); }
    void Material::set_color(Color value) { SetColor(ApiTexts::MainColorProperty(), value); }
    Ref<Texture> Material::get_texture() { return GetTexture(ApiTexts::MainTextureProperty()); }
    void Material::set_texture(Ref<Texture> value) { SetTexture(ApiTexts::MainTextureProperty(), value); }

    // The int32_t that ID returns selects the other overload, so this is not a recursive call.
    // Code that sets the same property often can keep the ID and call that overload directly,
    // which saves the lookup.
    void Material::SetFloat(Ref<System::String> propertyName, float value) { SetFloat(ID(propertyName), value); }
    void Material::SetFloat(int32_t nameID, float value) { SetFloatImpl(nameID, value); }
    void Material::SetInt(Ref<System::String> propertyName, int32_t value) { SetInt(ID(propertyName), value); }
    // Integers keep their own engine call and are not converted to float on the way.
    void Material::SetInt(int32_t nameID, int32_t value) { SetIntImpl(nameID, value); }
    void Material::SetColor(Ref<System::String> propertyName, Color value) { SetColor(ID(propertyName), value); }
    // The parameter is a named copy, which is what lets it bind to the Color& of the next method;
    // a temporary could not. The material is passed explicitly because that method takes it as an
    // argument.
    void Material::SetColor(int32_t nameID, Color value) { INTERNAL_CALL_SetColorImpl(Ref<Material>(this), nameID, value); }
    void Material::SetTexture(Ref<System::String> propertyName, Ref<Texture> value) { SetTexture(ID(propertyName), value); }
    void Material::SetTexture(int32_t nameID, Ref<Texture> value) { SetTextureImpl(nameID, value); }
    float Material::GetFloat(Ref<System::String> propertyName) { return GetFloat(ID(propertyName)); }
    float Material::GetFloat(int32_t nameID) { return GetFloatImpl(nameID); }
    Color Material::GetColor(Ref<System::String> propertyName) { return GetColor(ID(propertyName)); }

    Color Material::GetColor(int32_t nameID)
    {
        // This is the value returned if the engine call leaves the colour unwritten.
        Color value(0.0f, 0.0f, 0.0f, 0.0f);
        INTERNAL_CALL_GetColorImpl(Ref<Material>(this), nameID, value);
        return value;
    }

    Ref<Texture> Material::GetTexture(Ref<System::String> propertyName) { return GetTexture(ID(propertyName)); }
    Ref<Texture> Material::GetTexture(int32_t nameID) { return GetTextureImpl(nameID); }
    bool Material::HasProperty(Ref<System::String> propertyName) { return HasProperty(ID(propertyName)); }

    bool Material::HasProperty(int32_t nameID)
    {
        // Unlike the getters, this overload makes the engine call itself, with no Impl method in
        // between.
        return QUORAX_ICALL("MorvaEngine.Material::HasProperty(System.Int32)", bool (*)(QuoraxObject*, int32_t))(this, nameID);
    }

    void Material::set_renderQueue(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Material::set_renderQueue(System.Int32)", void (*)(QuoraxObject*, int32_t))(this, value);
    }

    void Material::EnableKeyword(Ref<System::String> keyword)
    {
        // The keyword goes to the engine as a string object; it is not turned into a property ID,
        // since ID is used for shader properties only.
        QUORAX_ICALL("MorvaEngine.Material::EnableKeyword(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, keyword.GetObject());
    }

    void Material::DisableKeyword(Ref<System::String> keyword)
    {
        QUORAX_ICALL("MorvaEngine.Material::DisableKeyword(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, keyword.GetObject());
    }

    void Material::SetFloatImpl(int32_t nameID, float value)
    {
        // The text gives the managed signature and the cast the matching C++ one with the object
        // in front, so a change to one needs the same change in the other.
        QUORAX_ICALL("MorvaEngine.Material::SetFloatImpl(System.Int32,System.Single)", void (*)(QuoraxObject*, int32_t, float))(this, nameID,
                                                                                                                            value);
    }

    void Material::SetIntImpl(int32_t nameID, int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Material::SetIntImpl(System.Int32,System.Int32)", void (*)(QuoraxObject*, int32_t, int32_t))(this, nameID,
                                                                                                                          value);
    }

    void Material::INTERNAL_CALL_SetColorImpl(Ref<Material> self, int32_t nameID, Color& color)
    {
        // Here the material is the first listed parameter of the managed signature as well,
        // whereas SetFloatImpl has it only as the implied object.
        QUORAX_ICALL("MorvaEngine.Material::INTERNAL_CALL_SetColorImpl(MorvaEngine.Material,System.Int32,MorvaEngine.Color&)",
                     void (*)(QuoraxObject*, int32_t, Color*))(self.GetObject(), nameID, &color);
    }

    void Material::SetTextureImpl(int32_t nameID, Ref<Texture> value)
    {
        QUORAX_ICALL("MorvaEngine.Material::SetTextureImpl(System.Int32,MorvaEngine.Texture)", void (*)(QuoraxObject*, int32_t, QuoraxObject*))(
            this, nameID, value.GetObject());
    }

    float Material::GetFloatImpl(int32_t nameID)
    {
        return QUORAX_ICALL("MorvaEngine.Material::GetFloatImpl(System.Int32)", float (*)(QuoraxObject*, int32_t))(this, nameID);
    }

    void Material::INTERNAL_CALL_GetColorImpl(Ref<Material> self, int32_t nameID, Color& value)
    {
        // The reference is the caller's local, so the result is in place once the call returns.
        QUORAX_ICALL("MorvaEngine.Material::INTERNAL_CALL_GetColorImpl(MorvaEngine.Material,System.Int32,MorvaEngine.Color&)",
                     void (*)(QuoraxObject*, int32_t, Color*))(self.GetObject(), nameID, &value);
    }

    Ref<Texture> Material::GetTextureImpl(int32_t nameID)
    {
        return Ref<Texture>::FromObject(
            QUORAX_ICALL("MorvaEngine.Material::GetTextureImpl(System.Int32)", QuoraxObject* (*)(QuoraxObject*, int32_t))(this, nameID));
    }
}

// Lists the members the runtime can find by name. The aliases shorten the signatures below, which
// stand outside the MorvaEngine namespace.
QUORAX_REGISTER(MorvaEngine::Material, MorvaEngine::kImage)
{
    using StringRef = Ref<System::String>;
    using MorvaEngine::Color;
    using TextureRef = Ref<MorvaEngine::Texture>;
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::Shader>);
    QUORAX_CONSTRUCTOR(Ref<MorvaEngine::Material>);
    QUORAX_METHOD(Internal_CreateWithShader, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_CreateWithMaterial, QUORAX_PRIVATE);
    QUORAX_METHOD(get_shader);
    QUORAX_METHOD(get_color);
    QUORAX_METHOD(set_color);
    QUORAX_METHOD(get_texture);
    QUORAX_METHOD(set_texture);
    // An overloaded name alone does not identify a method, so each entry states its signature:
    // SetFloat with a StringRef and SetFloat with an int32_t are registered separately. A new
    // overload needs its own line here.
    QUORAX_OVERLOAD(SetFloat, void(StringRef, float));
    QUORAX_OVERLOAD(SetFloat, void(int32_t, float));
    QUORAX_OVERLOAD(SetInt, void(StringRef, int32_t));
    QUORAX_OVERLOAD(SetInt, void(int32_t, int32_t));
    QUORAX_OVERLOAD(SetColor, void(StringRef, Color));
    QUORAX_OVERLOAD(SetColor, void(int32_t, Color));
    QUORAX_OVERLOAD(SetTexture, void(StringRef, TextureRef));
    QUORAX_OVERLOAD(SetTexture, void(int32_t, TextureRef));
    QUORAX_OVERLOAD(GetFloat, float(StringRef));
    QUORAX_OVERLOAD(GetFloat, float(int32_t));
    QUORAX_OVERLOAD(GetColor, Color(StringRef));
    QUORAX_OVERLOAD(GetColor, Color(int32_t));
    QUORAX_OVERLOAD(GetTexture, TextureRef(StringRef));
    QUORAX_OVERLOAD(GetTexture, TextureRef(int32_t));
    QUORAX_OVERLOAD(HasProperty, bool(StringRef));
    QUORAX_OVERLOAD(HasProperty, bool(int32_t));
    QUORAX_METHOD(set_renderQueue);
    QUORAX_METHOD(EnableKeyword);
    QUORAX_METHOD(DisableKeyword);
    // The Impl methods have one signature each, so the plain form is enough.
    QUORAX_METHOD(SetFloatImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(SetIntImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_SetColorImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(SetTextureImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(GetFloatImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_GetColorImpl, QUORAX_PRIVATE);
    QUORAX_METHOD(GetTextureImpl, QUORAX_PRIVATE);
}
