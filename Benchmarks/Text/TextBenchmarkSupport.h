#pragma once
// The text benchmarks' fonts: a face file's bytes and a new dynamic font over them with a
// texture of its own (no device: glyph writes stay on the CPU).

#include <stdio.h>
#include <string.h>

#include <vector>

#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace textbench
{
    inline std::vector<char> ReadFile(const char* path)
    {
        std::vector<char> bytes;
        FILE* file = fopen(path, "rb");
        if (file == nullptr)
            return bytes;
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(file);
        return bytes;
    }

    template<class T>
    T* Make()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // A new dynamic font over the face's bytes, with a texture of its own.
    struct TestFont
    {
        TestFont(const std::vector<char>& bytes, int size)
        {
            texture = Make<Texture2D>();
            font = Make<TextRendering::Font>();
            TextRendering::FontImpl& impl = font->GetImpl();
            font->m_FontSize = size;
            impl.m_ConvertCase = TextRendering::FontImpl::kDynamicConvertCase;
            impl.m_FontData.resize_without_fill(bytes.size());
            memcpy(impl.m_FontData.data(), bytes.data(), bytes.size());
            impl.m_FontNames.push_back(core::string("Arial"));
            font->m_Texture = PPtr<Texture>(texture);
            font->AwakeAfterLoad(1);
        }
        ~TestFont()
        {
            DeleteObjectInternal(font);
            DeleteObjectInternal(texture);
        }
        Texture2D* texture;
        TextRendering::Font* font;
    };

}
