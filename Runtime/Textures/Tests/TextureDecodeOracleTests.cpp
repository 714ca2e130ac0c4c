// The software decoders against Mesa's: each level is uploaded to an OpenGL ES 3 context,
// fetched texel by texel into an RGBA8 target and read back. Skipped where the machine has
// no OpenGL ES 3 (or no ASTC in it).
#include <gtest/gtest.h>
#include <string.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <astcenc.h>

#include <random>
#include <string>
#include <vector>

#include "Platform/Host/HostGraphics.h"
#include "Runtime/Textures/Decompression/TextureDecompression.h"

namespace texture_decode_oracle_tests
{

namespace
{
    // Needs no vertex buffer: ids 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), which are
    // stretched to -1..1, so a four-vertex strip covers the whole viewport.
    constexpr const char* kVertexShader = R"(#version 300 es
        void main()
        {
            vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
            gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
        })";
    // texelFetch: the decoded texel itself, no filtering or coordinate rounding.
    constexpr const char* kFragmentShader = R"(#version 300 es
        precision highp float;
        uniform highp sampler2D level;
        out vec4 colour;
        void main() { colour = texelFetch(level, ivec2(gl_FragCoord.xy), 0); })";

    // A compile error is recorded without stopping, and the shader is returned anyway; the link
    // check in SetUp then ends the test.
    GLuint Compile(GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok);
        return shader;
    }

    // Gives each test its own context, program and vertex array, and holds the two decoders' entry
    // points, Decode and Ours, along with the comparison of their results.
    class MesaDecoder : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A null context doubles as the mark of a skipped test: googletest still calls
            // TearDown after a skip in SetUp, and TearDown returns early on it.
            m_Context = host::CreateGLContext(3);
            if (m_Context == nullptr)
                GTEST_SKIP() << "no OpenGL ES 3 on this machine";
            ASSERT_TRUE(host::MakeGLContextCurrent(m_Context));
            m_Program = glCreateProgram();
            const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
            glAttachShader(m_Program, vs);
            glAttachShader(m_Program, fs);
            glLinkProgram(m_Program);
            // Deleting an attached shader only flags it; GL keeps it until the program goes, so
            // TearDown has just the program to delete.
            glDeleteShader(vs);
            glDeleteShader(fs);
            GLint linked = 0;
            glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
            ASSERT_TRUE(linked);
            // The array stays without attributes, since the vertex shader works from gl_VertexID
            // alone.
            glGenVertexArrays(1, &m_VertexArray);
        }

        void TearDown() override
        {
            if (m_Context == nullptr)
                return;
            // GL objects have to be deleted while their context is still current, so the context
            // is released and destroyed last. Names that are still 0 after a failed SetUp are
            // ignored by GL.
            glDeleteVertexArrays(1, &m_VertexArray);
            glDeleteProgram(m_Program);
            host::MakeGLContextCurrent(nullptr);
            host::DestroyGLContext(m_Context);
        }

        // Needs a current context. Whole names are compared, so an extension whose name merely
        // begins with the wanted one does not match.
        static bool HasExtension(const char* name)
        {
            GLint count = 0;
            glGetIntegerv(GL_NUM_EXTENSIONS, &count);
            for (GLint i = 0; i < count; ++i)
                if (strcmp((const char*)glGetStringi(GL_EXTENSIONS, (GLuint)i), name) == 0)
                    return true;
            return false;
        }

        // The level as Mesa decodes it, RGBA8 rows from the top; empty when GL refuses it.
        std::vector<uint8_t> Decode(GLenum internalFormat, int width, int height, const std::vector<uint8_t>& data)
        {
            GLuint texture = 0, target = 0, framebuffer = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            // The default minifying filter expects mipmaps. With level 0 alone the texture would
            // be incomplete, and texelFetch would not return its texels.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            // GL checks the byte count against the format and size, so data of the wrong length is
            // refused just like an unknown format.
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, (GLsizei)data.size(), data.data());
            std::vector<uint8_t> pixels;
            // On a refusal pixels stays empty, and the callers assert that it is not.
            if (glGetError() == GL_NO_ERROR)
            {
                glGenTextures(1, &target);
                glBindTexture(GL_TEXTURE_2D, target);
                // Immutable storage with exactly one level makes the target complete without
                // setting any filter on it.
                glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
                glGenFramebuffers(1, &framebuffer);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
                EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
                glActiveTexture(GL_TEXTURE0);
                // Creating the target replaced the texture bound to this unit. Without binding the
                // source again the shader would read the very texture it draws into.
                glBindTexture(GL_TEXTURE_2D, texture);
                glUseProgram(m_Program);
                glUniform1i(glGetUniformLocation(m_Program, "level"), 0);
                glBindVertexArray(m_VertexArray);
                // One fragment per texel: gl_FragCoord is (0.5, 0.5) at the first pixel and
                // truncates to texel (0, 0).
                glViewport(0, 0, width, height);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
                // Row 0 of the target is texel row 0: the order the engine's decoders write.
                pixels.resize((size_t)width * height * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
                // These two exist only when the upload succeeded; the source texture is deleted on
                // both paths.
                glDeleteFramebuffers(1, &framebuffer);
                glDeleteTextures(1, &target);
            }
            glDeleteTextures(1, &texture);
            return pixels;
        }

        // Source and destination have the same size, so nothing is cropped or padded. The 0xCD
        // filler makes a pixel the decoder failed to write likely to show up as a difference.
        static std::vector<uint8_t> Ours(TextureFormat format, int width, int height, const std::vector<uint8_t>& data)
        {
            std::vector<uint8_t> pixels((size_t)width * height * 4, 0xCD);
            EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, data.data(), data.size(), width, height,
                                                      pixels.data()));
            return pixels;
        }

        // The first differing channel beyond the tolerance, as text; empty when none.
        static std::string FirstDifference(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& mesa, int width,
                                           int tolerance)
        {
            // Must come first, because the loop indexes both arrays by the size of ours. It also
            // catches an empty result from Mesa.
            if (ours.size() != mesa.size())
                return "sizes differ";
            for (size_t i = 0; i < ours.size(); ++i)
                if (abs((int)ours[i] - (int)mesa[i]) > tolerance)
                {
                    // Four bytes make a pixel: with width 64, byte 1030 is pixel 257, that is x 1,
                    // y 4, channel 2.
                    const size_t pixel = i / 4;
                    return "pixel (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + ") channel " +
                           std::to_string(i % 4) + ": ours " + std::to_string(ours[i]) + ", Mesa " + std::to_string(mesa[i]);
                }
            return "";
        }

        host::GLContext* m_Context = nullptr;
        GLuint m_Program = 0, m_VertexArray = 0;
    };

    // Every bit pattern is a valid ETC2 block, so random blocks reach the individual,
    // differential, T, H and planar modes, punch-through and every EAC table.
    struct ETC2Case
    {
        TextureFormat format;
        GLenum glFormat;
        int blockBytes;
        const char* name;
    };

    // The fixture derives from plain Test, so the parameter support is mixed in through
    // WithParamInterface.
    class MesaETC2 : public MesaDecoder, public ::testing::WithParamInterface<ETC2Case>
    {
    };

    TEST_P(MesaETC2, RandomBlocksDecodeExactly)
    {
        const ETC2Case& c = GetParam();
        constexpr int kSide = 64;
        // 16 x 16 blocks: 2048 bytes for the 8-byte formats and 4096 for RGBA8.
        std::vector<uint8_t> blocks((size_t)(kSide / 4) * (kSide / 4) * c.blockBytes);
        // The seed is fixed for a format, so a failure repeats with the same blocks, while
        // different formats get different ones.
        std::mt19937 rng(45 + c.format);
        for (uint8_t& b : blocks)
            b = (uint8_t)rng();
        const std::vector<uint8_t> mesa = Decode(c.glFormat, kSide, kSide, blocks);
        // ETC2 is a required part of OpenGL ES 3, so a refusal is a failure here and not a reason
        // to skip.
        ASSERT_FALSE(mesa.empty());
        // The tolerance is 0 because ETC2 decoding is defined in exact integer arithmetic.
        EXPECT_EQ(FirstDifference(Ours(c.format, kSide, kSide, blocks), mesa, kSide, 0), "");
    }

    INSTANTIATE_TEST_SUITE_P(Formats, MesaETC2, ::testing::Values(
        ETC2Case{kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8, "RGB"},
        ETC2Case{kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8, "RGBA1"},
        ETC2Case{kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16, "RGBA8"}),
        [](const ::testing::TestParamInfo<ETC2Case>& info) { return std::string(info.param.name); });

    // A smooth picture with noise and a varying alpha, so the encoder uses varied modes.
    std::vector<uint8_t> Picture(int width, int height, bool opaque)
    {
        std::vector<uint8_t> pixels((size_t)width * height * 4);
        // A constant seed gives the same picture for every footprint of the same size.
        std::mt19937 rng(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = &pixels[((size_t)y * width + x) * 4];
                // Near the right edge the sum can pass 255 and wrap: at width 61, x 60 gives 250,
                // and noise of 15 makes it 9. The jump is just more detail for the encoder.
                p[0] = (uint8_t)(x * 255 / width + (rng() & 15));
                p[1] = (uint8_t)(y * 255 / height);
                p[2] = (uint8_t)((x ^ y) * 4 + (rng() & 7));
                // For the 61 x 37 picture alpha falls from 255 to 255 - 96 * 2 = 63, so it does
                // not wrap.
                p[3] = opaque ? 255 : (uint8_t)(255 - (x + y) * 2);
            }
        return pixels;
    }

    // Encodes the picture with astcenc into 16-byte blocks stored row by row. The context is
    // created for this call and freed before returning.
    std::vector<uint8_t> CompressASTC(int block, int width, int height, const std::vector<uint8_t>& picture)
    {
        astcenc_config config;
        EXPECT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, (unsigned)block, (unsigned)block, 1, ASTCENC_PRE_FAST, 0, &config),
                  ASTCENC_SUCCESS);
        astcenc_context* context = nullptr;
        EXPECT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
        // astcenc takes the image through non-const pointers, so it is given a copy and not the
        // caller's const picture.
        std::vector<uint8_t> copy = picture;
        void* slices[1] = {copy.data()};
        astcenc_image image{(unsigned)width, (unsigned)height, 1, ASTCENC_TYPE_U8, slices};
        const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
        // Partial blocks count as whole ones: 61 x 37 at 8 x 8 needs 8 * 5 = 40 blocks, or 640
        // bytes.
        std::vector<uint8_t> data((size_t)((width + block - 1) / block) * ((height + block - 1) / block) * 16);
        // The context was allocated for one thread, so the thread index is 0.
        EXPECT_EQ(astcenc_compress_image(context, &image, &identity, data.data(), data.size(), 0), ASTCENC_SUCCESS);
        astcenc_context_free(context);
        return data;
    }

    // GL has no separate RGB formats for ASTC, so an RGB format and its RGBA counterpart map to
    // the same value. The default stands for 12, the one remaining footprint in the suite; a new
    // footprint needs its own case.
    GLenum GLASTCFormat(int block)
    {
        switch (block)
        {
            case 4: return GL_COMPRESSED_RGBA_ASTC_4x4_KHR;
            case 5: return GL_COMPRESSED_RGBA_ASTC_5x5_KHR;
            case 6: return GL_COMPRESSED_RGBA_ASTC_6x6_KHR;
            case 8: return GL_COMPRESSED_RGBA_ASTC_8x8_KHR;
            case 10: return GL_COMPRESSED_RGBA_ASTC_10x10_KHR;
            default: return GL_COMPRESSED_RGBA_ASTC_12x12_KHR;
        }
    }

    // The parameter is the engine's format; the footprint and the GL format are derived from it in
    // the test.
    class MesaASTC : public MesaDecoder, public ::testing::WithParamInterface<TextureFormat>
    {
    };

    // Both sides are one step from the same 16-bit intermediate: within one step of 8 bits.
    TEST_P(MesaASTC, EncodedPicturesDecodeWithinOne)
    {
        // Unlike ETC2, ASTC is optional in OpenGL ES 3, so its absence skips the test.
        if (!HasExtension("GL_KHR_texture_compression_astc_ldr"))
            GTEST_SKIP() << "no ASTC in this OpenGL ES";
        const TextureFormat format = GetParam();
        const int block = GetASTCBlockSize(format);
        // Relies on the RGB formats being numbered before the RGBA ones. The RGB formats get a
        // picture with alpha 255 throughout, so both decoders should return opaque pixels.
        const bool opaque = format <= kTexFormatASTC_RGB_12x12;
        // Not a multiple of any footprint, so the edge blocks are partly outside.
        constexpr int kWidth = 61, kHeight = 37;
        const std::vector<uint8_t> data = CompressASTC(block, kWidth, kHeight, Picture(kWidth, kHeight, opaque));
        const std::vector<uint8_t> mesa = Decode(GLASTCFormat(block), kWidth, kHeight, data);
        ASSERT_FALSE(mesa.empty());
        EXPECT_EQ(FirstDifference(Ours(format, kWidth, kHeight, data), mesa, kWidth, 1), "");
    }

    // Test names end in the format's number, because the parameter has no text of its own.
    INSTANTIATE_TEST_SUITE_P(Footprints, MesaASTC, ::testing::Values(
        kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGB_5x5, kTexFormatASTC_RGB_6x6, kTexFormatASTC_RGB_8x8,
        kTexFormatASTC_RGB_10x10, kTexFormatASTC_RGB_12x12, kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGBA_5x5,
        kTexFormatASTC_RGBA_6x6, kTexFormatASTC_RGBA_8x8, kTexFormatASTC_RGBA_10x10, kTexFormatASTC_RGBA_12x12),
        [](const ::testing::TestParamInfo<TextureFormat>& info) { return "Format" + std::to_string((int)info.param); });
}

}  // namespace texture_decode_oracle_tests
