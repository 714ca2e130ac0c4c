#pragma once
// Test support for particles drawn on OpenGL ES: a program that outputs the vertex colour and
// reads every channel of the default particle vertex (the back end takes a stream's stride
// from the declaration it is given), in GLSL ES 3.00 and 1.00, and a one-pass shader of it
// as particles are usually drawn: nothing culled, no depth writes, so the draw order decides
// what is on top. Also the texture-sheet and trail programs and a sheet texture of known
// texels.

#include <stdint.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace particletest
{
    inline const char* VertexColorParticleProgram(bool es2)
    {
        return es2 ? "#ifdef VERTEX\n"
                     "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
                     "attribute highp vec4 in_POSITION0;\nattribute highp vec3 in_NORMAL0;\n"
                     "attribute mediump vec4 in_COLOR0;\nattribute highp vec2 in_TEXCOORD0;\n"
                     "varying mediump vec4 vs_COLOR0;\n"
                     "void main()\n{\n    vs_COLOR0 = in_COLOR0 * step(-2.0, in_TEXCOORD0.x + in_NORMAL0.z);\n"
                     "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
                     "#endif\n"
                     "#ifdef FRAGMENT\nprecision mediump float;\nvarying mediump vec4 vs_COLOR0;\n"
                     "void main()\n{\n    gl_FragColor = vs_COLOR0;\n}\n#endif\n"
                   : "#version 300 es\n"
                     "#ifdef VERTEX\n"
                     "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
                     "in highp vec4 in_POSITION0;\nin highp vec3 in_NORMAL0;\nin mediump vec4 in_COLOR0;\n"
                     "in highp vec2 in_TEXCOORD0;\n"
                     "out mediump vec4 vs_COLOR0;\n"
                     "void main()\n{\n    vs_COLOR0 = in_COLOR0 * step(-2.0, in_TEXCOORD0.x + in_NORMAL0.z);\n"
                     "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
                     "#endif\n"
                     "#ifdef FRAGMENT\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
                     "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = vs_COLOR0;\n}\n#endif\n";
    }

    // A one-pass particle shader of program (GLSL ES 1.00 when es2), with a "_MainTex"
    // property (white by default) when it samples one. Built, not yet read back (a data
    // folder writes it as it is).
    inline Shader* BuildParticleShader(const char* name, const char* program, bool es2, bool mainTexture = false)
    {
        shaderkit::ShaderBuilder builder(name);
        if (mainTexture)
            builder.Property("_MainTex", "Texture", 4, nullptr, "white", 2);
        builder.SubShader();
        builder.Pass("");
        builder.State().culling = shaderkit::Constant(0);
        builder.State().zWrite = shaderkit::Constant(0);
        const std::vector<uint8_t> code(program, program + strlen(program));
        // GLSL ES 1.00 programs are type 5, ES 3.00 ones type 4.
        const int32_t type = es2 ? 5 : 4;
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, type, code});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, type, {}});
        builder.Platform(9);
        return builder.Build();
    }

    // The vertex colour times the sheet's texel at texcoord 0, point sampled.
    inline const char* SheetParticleProgram(bool es2)
    {
        return es2 ? "#ifdef VERTEX\n"
                     "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
                     "attribute highp vec4 in_POSITION0;\nattribute mediump vec4 in_COLOR0;\n"
                     "attribute highp vec2 in_TEXCOORD0;\n"
                     "varying mediump vec4 vs_COLOR0;\nvarying highp vec2 vs_UV;\n"
                     "void main()\n{\n    vs_COLOR0 = in_COLOR0;\n    vs_UV = in_TEXCOORD0;\n"
                     "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
                     "#endif\n"
                     "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\n"
                     "varying mediump vec4 vs_COLOR0;\nvarying highp vec2 vs_UV;\n"
                     "void main()\n{\n    gl_FragColor = vs_COLOR0 * texture2D(_MainTex, vs_UV);\n}\n#endif\n"
                   : "#version 300 es\n"
                     "#ifdef VERTEX\n"
                     "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
                     "in highp vec4 in_POSITION0;\nin mediump vec4 in_COLOR0;\nin highp vec2 in_TEXCOORD0;\n"
                     "out mediump vec4 vs_COLOR0;\nout highp vec2 vs_UV;\n"
                     "void main()\n{\n    vs_COLOR0 = in_COLOR0;\n    vs_UV = in_TEXCOORD0;\n"
                     "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
                     "#endif\n"
                     "#ifdef FRAGMENT\nprecision mediump float;\nuniform sampler2D _MainTex;\n"
                     "in mediump vec4 vs_COLOR0;\nin highp vec2 vs_UV;\nout mediump vec4 morva_FragColor;\n"
                     "void main()\n{\n    morva_FragColor = vs_COLOR0 * texture(_MainTex, vs_UV);\n}\n#endif\n";
    }

    // Trails: the vertex colour, reading position, colour and one texture coordinate (GLSL ES 3.00).
    inline const char* TrailParticleProgram()
    {
        return "#version 300 es\n"
               "#ifdef VERTEX\n"
               "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n"
               "in highp vec4 in_POSITION0;\nin mediump vec4 in_COLOR0;\nin highp vec2 in_TEXCOORD0;\n"
               "out mediump vec4 vs_COLOR0;\n"
               "void main()\n{\n    vs_COLOR0 = in_COLOR0 * step(-1.0, in_TEXCOORD0.x);\n"
               "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n}\n"
               "#endif\n"
               "#ifdef FRAGMENT\nprecision mediump float;\nin mediump vec4 vs_COLOR0;\n"
               "out mediump vec4 morva_FragColor;\nvoid main()\n{\n    morva_FragColor = vs_COLOR0;\n}\n#endif\n";
    }

    // A point-sampled tilesX x tilesY sheet of opaque texels, given left to right in each
    // row, top row first (the frames' order); the caller lists it. Null when it cannot be made.
    inline Texture2D* MakeSheetTexture(int tilesX, int tilesY, const uint8_t (*texels)[3])
    {
        Texture2D* sheet = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
        sheet->AssignNewInstanceID();
        ImageView level;
        if (!sheet->InitTexture(tilesX, tilesY, kTexFormatRGBA32, 0, 1, 1, 0) || !sheet->GetWritableImage(level, 0, 0))
        {
            DestroyObjectImmediate(sheet);
            return nullptr;
        }
        sheet->SetFilterMode(0);
        for (int i = 0; i < tilesX * tilesY; ++i)
        {
            // Texture row tilesY - 1 is the top.
            uint8_t* p = level.GetRowPtr(tilesY - 1 - i / tilesX) + 4 * (i % tilesX);
            memcpy(p, texels[i], 3);
            p[3] = 255;
        }
        sheet->Apply(false, false);
        return sheet;
    }

    // The vertex-colour program's shader.
    inline Shader* BuildVertexColorParticleShader(const char* name, bool es2)
    {
        return BuildParticleShader(name, VertexColorParticleProgram(es2), es2);
    }
}
