#pragma once
// Test support for fonts: scoped engine objects, font files of the fixture packages, a
// private fontconfig configuration over a folder of chosen fonts, and the graphics device
// of a test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Host/HostFonts.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Textures/Texture2D.h"

namespace texttest
{
    inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    inline const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    inline const char* const kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    inline std::vector<char> ReadFile(const char* path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // An engine object of the test, destroyed with the scope.
    template<class T>
    class Scoped
    {
    public:
        Scoped() : m_Object(CreateTestObject<T>()) {}
        ~Scoped()
        {
            if (m_Object != nullptr)
                DeleteObjectInternal(m_Object);
        }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;
        T* operator->() const { return m_Object; }
        T& operator*() const { return *m_Object; }
        T* get() const { return m_Object; }

    private:
        T* m_Object;
    };

    // A dynamic font over the bytes of a font file, with an alpha texture of its own.
    class DynamicFont
    {
    public:
        explicit DynamicFont(const char* file, int fontSize = 16, const char* name = nullptr)
        {
            TextRendering::FontImpl& impl = m_Font->GetImpl();
            m_Font->m_FontSize = fontSize;
            impl.m_ConvertCase = TextRendering::FontImpl::kDynamicConvertCase;
            if (file != nullptr)
            {
                const std::vector<char> bytes = ReadFile(file);
                for (char c : bytes)
                    impl.m_FontData.push_back(c);
            }
            if (name != nullptr)
                impl.m_FontNames.push_back(core::string(name));
            m_Font->m_Texture = PPtr<Texture>(m_Texture.get());
            m_Font->SetName("TestFont");
        }
        void Awake(int mode = 1) { m_Font->AwakeAfterLoad(mode); }
        TextRendering::Font& font() { return *m_Font; }
        TextRendering::FontImpl& impl() { return m_Font->GetImpl(); }
        Texture2D& texture() { return *m_Texture; }

    private:
        Scoped<Texture2D> m_Texture;
        Scoped<TextRendering::Font> m_Font;
    };

#ifdef MORVA_TEXT_TEST_CACHE_DIR
    // The lookup sees only the named font files (linked into a folder of their own), and the
    // system-font cache starts empty; both are undone with the scope. (For the text area's
    // own tests, which have the cache folder.)
    class PrivateFonts
    {
    public:
        explicit PrivateFonts(const std::vector<const char*>& files)
        {
            // One folder per process: ctest runs the cases of this binary side by side.
            m_Folder = std::filesystem::path(::testing::TempDir()) / ("morva_text_fonts_" + std::to_string(getpid()));
            std::filesystem::remove_all(m_Folder);
            std::filesystem::create_directories(m_Folder);
            for (const char* file : files)
            {
                if (!std::filesystem::exists(file))
                    missing = true;
                else
                    std::filesystem::create_symlink(file, m_Folder / std::filesystem::path(file).filename());
            }
            const std::string folder = m_Folder.string();
            const char* folders[] = {folder.c_str()};
            std::filesystem::create_directories(MORVA_TEXT_TEST_CACHE_DIR);
            ok = HostUsePrivateFontFolders(folders, 1, MORVA_TEXT_TEST_CACHE_DIR);
            TextRendering::ForgetSystemFontCache();
        }
        ~PrivateFonts()
        {
            HostUsePrivateFontFolders(nullptr, 0, nullptr);
            TextRendering::ForgetSystemFontCache();
            std::filesystem::remove_all(m_Folder);
        }
        bool ok = false;
        bool missing = false;

    private:
        std::filesystem::path m_Folder;
    };
#endif

    // The device of a test, with the capability fields the font code reads set back after.
    class ScopedDevice
    {
    public:
        ScopedDevice()
        {
            m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
            m_SavedCPU = GetGraphicsCaps().usesCPUTextureUpdates;
            SetGfxDevice(&device);
        }
        ~ScopedDevice()
        {
            SetGfxDevice(nullptr);
            GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
            GetGraphicsCaps().usesCPUTextureUpdates = m_SavedCPU;
        }
        RecordingGfxDevice device;

    private:
        int m_SavedMaxTextureSize;
        bool m_SavedCPU;
    };
}
