#pragma once
// The GI tests' OpenGL ES 3 shaders, written by the authoring kit: a meta shader whose
// vertex stage lays the object out in GI texture space (the second UV set through
// "morva_LightmapST" when "morva_MetaVertexControl".x is set, else the third through
// "morva_DynamicLightmapST") and whose fragment stage writes "_Color" for the albedo
// ("morva_MetaFragmentControl".x) or "_EmissionColor" for the emission (.y), alpha 1; the
// same vertex stage with a fragment stage of the test's own; a six-pass sky with one constant
// colour per pass. Passes draw both faces, in the order of their light modes ("" untagged).
// The Build forms give the shader as written (for a data folder), the Make forms as the
// player reads it back under the current device.

#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace gi_test
{
    inline const char* GIMetaVertexStage()
    {
        return "#ifdef VERTEX\n"
               "uniform highp mat4 morva_MatrixVP;\n"
               "uniform highp vec4 morva_LightmapST;\nuniform highp vec4 morva_DynamicLightmapST;\n"
               "uniform highp vec4 morva_MetaVertexControl;\n"
               "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD1;\nin highp vec2 in_TEXCOORD2;\n"
               "void main()\n{\n"
               "    highp vec2 uv = morva_MetaVertexControl.x > 0.5\n"
               "        ? in_TEXCOORD1 * morva_LightmapST.xy + morva_LightmapST.zw\n"
               "        : in_TEXCOORD2 * morva_DynamicLightmapST.xy + morva_DynamicLightmapST.zw;\n"
               "    gl_Position = morva_MatrixVP * vec4(uv, 0.0, 1.0) + in_POSITION0 * 0.0;\n}\n"
               "#endif\n";
    }

    inline const char* GIMetaColorFragmentStage()
    {
        return "#ifdef FRAGMENT\nprecision highp float;\n"
               "uniform highp vec4 morva_MetaFragmentControl;\nuniform mediump vec4 _Color;\n"
               "uniform mediump vec4 _EmissionColor;\nout mediump vec4 morva_FragColor;\n"
               "void main()\n{\n"
               "    morva_FragColor = morva_MetaFragmentControl.x > 0.5 ? vec4(_Color.rgb, 1.0)\n"
               "        : morva_MetaFragmentControl.y > 0.5 ? vec4(_EmissionColor.rgb, 1.0) : vec4(0.0);\n}\n"
               "#endif\n";
    }

    inline void AddGIProgram(shaderkit::ShaderBuilder& builder, const std::string& body)
    {
        const std::string text = "#version 300 es\n" + body;
        builder.State().culling = shaderkit::Constant(0);
        builder.Variant(kProgramVertex, shaderkit::VariantSpec{{}, 3, 4, std::vector<uint8_t>(text.begin(), text.end())});
        builder.Variant(kProgramFragment, shaderkit::VariantSpec{{}, 3, 4, {}});
    }

    // One pass per light mode, each running the meta vertex stage and the fragment stage.
    inline Shader* BuildGIMetaShader(const char* name, std::initializer_list<const char*> lightModes,
                                     const char* fragmentStage = GIMetaColorFragmentStage())
    {
        shaderkit::ShaderBuilder builder(name);
        const float white[4] = {1, 1, 1, 1};
        const float black[4] = {0, 0, 0, 1};
        builder.Property("_Color", "Color", 0, white);
        builder.Property("_EmissionColor", "Emission", 0, black);
        builder.SubShader();
        for (const char* mode : lightModes)
        {
            builder.Pass("");
            if (mode[0] != '\0')
                builder.Tag("LightMode", mode);
            AddGIProgram(builder, std::string(GIMetaVertexStage()) + fragmentStage);
        }
        builder.Platform(9);
        return builder.Build();
    }
    inline Shader* MakeGIMetaShader(const char* name, std::initializer_list<const char*> lightModes,
                                    const char* fragmentStage = GIMetaColorFragmentStage())
    {
        return shaderkit::ReadBackShader(BuildGIMetaShader(name, lightModes, fragmentStage));
    }

    // Six untagged passes: pass i writes colors[i] (alpha 1) over the sky cube's face i.
    inline Shader* BuildSixSidedSkyShader(const char* name, const ColorRGBAf colors[6])
    {
        shaderkit::ShaderBuilder builder(name);
        builder.SubShader();
        for (int i = 0; i < 6; ++i)
        {
            char fragment[256];
            snprintf(fragment, sizeof(fragment),
                     "#ifdef FRAGMENT\nprecision highp float;\nout mediump vec4 morva_FragColor;\n"
                     "void main()\n{\n    morva_FragColor = vec4(%.6f, %.6f, %.6f, 1.0);\n}\n#endif\n",
                     colors[i].r, colors[i].g, colors[i].b);
            builder.Pass("");
            builder.State().zWrite = shaderkit::Constant(0);
            AddGIProgram(builder,
                         std::string("#ifdef VERTEX\nuniform highp mat4 morva_ObjectToWorld;\n"
                                     "uniform highp mat4 morva_MatrixVP;\nin highp vec4 in_POSITION0;\n"
                                     "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * "
                                     "in_POSITION0);\n}\n#endif\n") +
                             fragment);
        }
        builder.Platform(9);
        return builder.Build();
    }
    inline Shader* MakeSixSidedSkyShader(const char* name, const ColorRGBAf colors[6])
    {
        return shaderkit::ReadBackShader(BuildSixSidedSkyShader(name, colors));
    }

    // The square [x0, x1] x [y0, y1] of GI texture space as a mesh: positions and both
    // lightmap UV sets (1 and 2) at the corners.
    inline Mesh* MakeGIQuadMesh(float x0, float y0, float x1, float y1)
    {
        const Vector3f points[4] = {Vector3f(x0, y0, 0), Vector3f(x1, y0, 0), Vector3f(x0, y1, 0), Vector3f(x1, y1, 0)};
        const float uv[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const int32_t indices[6] = {0, 2, 1, 1, 2, 3};
        Mesh* mesh = NewMesh();
        mesh->SetVertices(points, 4);
        mesh->SetUv(1, uv, 2, 4);
        mesh->SetUv(2, uv, 2, 4);
        mesh->SetTriangles(indices, 6, 0, true);
        return mesh;
    }
}
