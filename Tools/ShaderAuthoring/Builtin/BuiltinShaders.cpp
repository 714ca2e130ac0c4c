/*
 * Builds the builtin shaders from program text kept in the code. A kind is an index into two
 * parallel tables: kInfos gives the name, and kBuilders the function that fills a ShaderBuilder
 * with properties, passes and state. A pass is opened first, and then its state is set and Program
 * adds its programs, with Combine turning one ProgramSource into an ES 3 and, where allowed, an ES
 * 2 text. BuildBuiltinShader carries this through to a Shader, while GetBuiltinShaderSources runs
 * the same function only to gather the combined texts through s_Collected.
 */
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"

#include <ctype.h>

#include "Managed/UI/UiShaderNames.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace shaderkit
{
    namespace
    {
        // The type goes with each program variant, while the platform codes are declared once for
        // the whole shader in BuildBuiltinShader. ES 2 is 5 in both lists, but the two are
        // separate numberings and must not be mixed: ES 3 is 4 in one and 9 in the other.
        enum { kTypeES3 = 4, kTypeES2 = 5, kPlatformES3 = 9, kPlatformES2 = 5 };
        // Codes of the device's state tables.
        enum
        {
            // These values go into the shader's state as they stand, so they have to stay equal to
            // the device's codes. BuildUI and BlendProperties also give some of them out as
            // property defaults, there as floats.
            kCullOff = 0,
            kCompareAlways = 8,
            kCompareLessEqual = 4,
            kStencilReplace = 2,
            kBlendZero = 0,
            kBlendOne = 1,
            kBlendSrcAlpha = 5,
            kBlendOneMinusSrcAlpha = 10,
        };
        // The kind of a property handed to ShaderBuilder::Property. Colours and floats come with
        // four default values, and a float carries its value in the first; textures pass null
        // there and give the name of a default texture and a further number instead.
        enum { kColorProperty = 0, kFloatProperty = 2, kTextureProperty = 4 };

        // Row n must describe the shader that entry n of kBuilders makes, since the name is taken
        // here and the content there: row 2, Hidden/BlitCopy, goes with BuildBlit. The terrain and
        // tree shaders also look up the names of their dependencies here by kind. The array size
        // is fixed, so leaving out a row would still compile, shift the rows behind it and leave a
        // null name at the end.
        const BuiltinShaderInfo kInfos[kBuiltinShaderCount] = {
            {"Hidden/InternalErrorShader", "Internal-ErrorShader.shader", 17},
            {"Hidden/InternalClear", "Internal-Clear.shader", 68},
            {"Hidden/BlitCopy", nullptr, 0},
            {"Hidden/Internal-GUITexture", nullptr, 0},
            {"Hidden/Internal-StencilWrite", nullptr, 0},
            {"Standard", nullptr, 0},
            {"Hidden/Internal-Font", "Font.shader", 10101},
            {"UI/Default", nullptr, 0},
            {"UI/DefaultETC1", nullptr, 0},
            {"Hidden/BlitCopyDepth", nullptr, 0},
            {"Hidden/VR/BlitCopyFromTexArray", nullptr, 0},
            {"Hidden/VR/Internal-VRDistortion", nullptr, 0},
            {"Hidden/CubeBlend", nullptr, 0},
            {"Hidden/CubeCopy", nullptr, 0},
            {"Hidden/CubeBlur", nullptr, 0},
            {"Hidden/Internal-GUITextureClip", nullptr, 0},
            {"Hidden/Internal-GUITextureClipText", nullptr, 0},
            {"Hidden/Internal-DeferredShading", nullptr, 0},
            {"Hidden/Internal-DeferredReflections", nullptr, 0},
            {"Hidden/Internal-MotionVectors", nullptr, 0},
            {"Hidden/Internal-CombineDepthNormals", nullptr, 0},
            {"Nature/Terrain/Standard", nullptr, 0},
            {"Hidden/TerrainEngine/Splatmap/Standard-AddPass", nullptr, 0},
            {"Nature/Terrain/Diffuse", nullptr, 0},
            {"Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", nullptr, 0},
            {"Nature/Terrain/Specular", nullptr, 0},
            {"Hidden/TerrainEngine/Splatmap/Specular-AddPass", nullptr, 0},
            {"Hidden/TerrainEngine/Splatmap/Specular-Base", nullptr, 0},
            {"Diffuse", nullptr, 0},
            {"Hidden/VideoDecode", nullptr, 0},
            {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", nullptr, 0},
            {"Hidden/TerrainEngine/Details/Vertexlit", nullptr, 0},
            {"Hidden/TerrainEngine/Details/WavingDoublePass", nullptr, 0},
            {"Hidden/TerrainEngine/BillboardTree", nullptr, 0},
            {"Nature/Soft Occlusion", nullptr, 0},
            {"Hidden/TerrainEngine/Soft Occlusion Imposter", nullptr, 0},
            {"Hidden/GIDebug/TextureUV", nullptr, 0},
            {"Unlit/Color", nullptr, 0},
            {"Hidden/GIDebug/UV1sAsPositions", nullptr, 0},
        };

        // One program in the shape both forms share: declarations and bodies in ES 3 words
        // ("in"/"out" between the stages as VARYING, texture() as TEX, the colour as OUT).
        struct ProgramSource
        {
            // Every entry has to end in a semicolon, as Declare splits on it and drops whatever
            // follows the last one. The list must contain in_POSITION0, which the generated main()
            // reads.
            const char* attributes;  // vertex inputs, "vec4 in_POSITION0;" each
            // An entry without a precision of its own becomes mediump in both stages.
            const char* varyings;    // "vec4 v_color;" each
            // Goes out ahead of both stage blocks and of the fragment stage's default precision,
            // so float and sampler uniforms name their precision themselves. Uniforms for one
            // stage only are wrapped in an #ifdef within this text.
            const char* uniforms;    // shared declarations
            // Runs after the generated line that sets gl_Position, so it may adjust or replace
            // that value.
            const char* vertex;      // main()'s body
            // Only this text has the words TEX, OUT and DEPTH_WRITE replaced; in the other members
            // they would reach the shader as they are.
            const char* fragment;    // main()'s body
        };

        // Replaces every whole word `from` in text.
        bool IsWordChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

        // A match counts only when no letter, digit or underscore touches it, so TEX inside
        // "in_TEXCOORD0" stays while TEX in "TEX(_MainTex, v_uv)" is replaced. The search goes on
        // behind the inserted text, so a replacement that contains the word itself is not replaced
        // again without end.
        std::string ReplaceWord(std::string text, const std::string& from, const std::string& to)
        {
            size_t at = text.find(from);
            while (at != std::string::npos)
            {
                const size_t end = at + from.size();
                if ((at == 0 || !IsWordChar(text[at - 1])) && (end >= text.size() || !IsWordChar(text[end])))
                {
                    text.replace(at, from.size(), to);
                    at = text.find(from, at + to.size());
                }
                else
                {
                    at = text.find(from, at + 1);
                }
            }
            return text;
        }

        // Each "type name;" of a list with the qualifier in front, and the precision unless
        // the entry names its own ("highp vec2 v_position;").
        std::string Declare(const char* list, const char* qualifier, const char* precision = nullptr)
        {
            // For the list "vec2 v_uv; highp vec2 v_position;" with "out" and "mediump" the result
            // is "out mediump vec2 v_uv;" and "out highp vec2 v_position;", each on a line of its
            // own. An empty list has no semicolon and gives an empty text, which the programs
            // without varyings rely on.
            std::string out;
            std::string text = list;
            size_t start = 0;
            for (size_t semi = text.find(';'); semi != std::string::npos; semi = text.find(';', start))
            {
                std::string one = text.substr(start, semi + 1 - start);
                // The spaces between entries have to go first, because the precision test below
                // looks at the very start of the entry.
                while (!one.empty() && one[0] == ' ')
                    one.erase(0, 1);
                const bool ownPrecision = one.rfind("highp ", 0) == 0 || one.rfind("mediump ", 0) == 0 || one.rfind("lowp ", 0) == 0;
                out += std::string(qualifier) + (precision != nullptr && !ownPrecision ? std::string(" ") + precision : "") +
                       " " + one + "\n";
                start = semi + 1;
            }
            return out;
        }

        // Puts both stages into one text, told apart by the defines VERTEX and FRAGMENT, of which
        // the compiling side has to set one. The order of the parts is fixed by the language:
        // #version must be the first line of an ES 3 source, and declarations must stand before
        // the main() that uses them.
        std::string Combine(const ProgramSource& s, bool es3)
        {
            std::string out;
            if (es3)
                out += "#version 300 es\n";
            // Standing before both stage blocks, these lines reach either stage, and so does a
            // define that WithDefine has put in front of them.
            out += s.uniforms;
            out += "#ifdef VERTEX\n";
            // Declared here for every vertex stage, so programs use these two matrices without
            // listing them. Other matrices, such as morva_MatrixV, have to be in a program's own
            // uniforms.
            out += "uniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n";
            out += Declare(s.attributes, es3 ? "in" : "attribute");
            out += Declare(s.varyings, es3 ? "out" : "varying", "mediump");
            // The usual projection, so that simple programs need no position code at all. Programs
            // that move their vertices (the trees, the detail objects, the lightmap layout) set
            // gl_Position again in their own body, which follows this line and wins.
            out += "void main()\n{\n    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0);\n";
            out += s.vertex;
            // GLSL ES gives floats no default precision in the fragment stage, so one is set
            // before the varyings and the body.
            out += "}\n#endif\n#ifdef FRAGMENT\nprecision mediump float;\n";
            // The same list as in the vertex stage, now as inputs, so the two stages cannot
            // disagree about a varying's name or type.
            out += Declare(s.varyings, es3 ? "in" : "varying", "mediump");
            if (es3)
                out += "out mediump vec4 morva_FragColor;\n";
            // Bodies are written once: ES 3 samples with texture() and writes to a declared
            // output, ES 2 uses texture2D() and gl_FragColor. Bodies that call texture() or
            // textureLod() by name go around this and are built for ES 3 only.
            std::string body = ReplaceWord(s.fragment, "TEX", es3 ? "texture" : "texture2D");
            body = ReplaceWord(body, "OUT", es3 ? "morva_FragColor" : "gl_FragColor");
            // ES 2 has no depth output of its own.
            body = ReplaceWord(body, "DEPTH_WRITE", es3 ? "gl_FragDepth = depth;" : "");
            out += "void main()\n{\n" + body + "}\n#endif\n";
            return out;
        }

        // Copies the characters without a closing zero byte, so the code's length equals the
        // text's.
        std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

        // While set, every combined source made is also appended here.
        std::vector<std::string>* s_Collected = nullptr;

        // Both forms of a program for the current pass: the source in the vertex slot, the
        // same type and keywords with empty code in the fragment slot.
        // Without es2 only the ES 3 form is made (the program needs ES 3).
        void Program(ShaderBuilder& builder, const ProgramSource& source, const std::vector<std::string>& keywords = {},
                     bool es2 = true)
        {
            // ES 3 comes first, so each ES 3 form stands before the ES 2 form of the same program,
            // both among the shader's variants and in the collected sources.
            for (const bool es3 : {true, false})
            {
                if (!es3 && !es2)
                    continue;
                const int32_t type = es3 ? kTypeES3 : kTypeES2;
                const std::string combined = Combine(source, es3);
                if (s_Collected != nullptr)
                    s_Collected->push_back(combined);
                // The combined text already holds both stages, so the fragment variant has nothing
                // left to carry. Its type and keywords still have to match the vertex variant's,
                // or the two slots would list different variants.
                builder.Variant(kProgramVertex, VariantSpec{keywords, 3, type, Bytes(combined)});
                builder.Variant(kProgramFragment, VariantSpec{keywords, 3, type, {}});
            }
        }

        // Depth always, no depth writes, nothing culled: the screen-space passes.
        void OverlayState(SerializedShaderState& state)
        {
            // Only these three settings are touched; blending, colour mask and stencil stay as the
            // pass has them and may be set before or after. A pass that wants depth writes all the
            // same has to turn them on after this call, as BuildBlitDepth does.
            state.zTest = Constant(kCompareAlways);
            state.zWrite = Constant(0);
            state.culling = Constant(kCullOff);
        }

        // Default property values. kWhite also serves as the float default 1 in BuildVideoDecode,
        // where its first component gives the value.
        const float kWhite[4] = {1, 1, 1, 1};
        const float kBlack[4] = {0, 0, 0, 1};

        // Solid magenta from the position alone, so it needs no texture, property or other vertex
        // input to be seen.
        const ProgramSource kErrorProgram = {"vec4 in_POSITION0;", "", "", "",
                                             "    OUT = vec4(1.0, 0.0, 1.0, 1.0);\n"};
        // Passes the vertex colour through. The clear passes use it, so the colour a clear writes
        // comes from the vertices it is drawn with and not from a material.
        const ProgramSource kColorProgram = {"vec4 in_POSITION0; vec4 in_COLOR0;", "vec4 v_color;", "",
                                             "    v_color = in_COLOR0;\n", "    OUT = v_color;\n"};
        // _Color multiplies the texel, so with its white default the copy leaves the picture
        // unchanged.
        const ProgramSource kBlitProgram = {"vec4 in_POSITION0; vec2 in_TEXCOORD0;", "vec2 v_uv;",
                                            "uniform mediump sampler2D _MainTex;\nuniform mediump vec4 _Color;\n",
                                            "    v_uv = in_TEXCOORD0;\n", "    OUT = TEX(_MainTex, v_uv) * _Color;\n"};
        // The depth is sampled and held in highp, as mediump would drop fine steps of it. In ES 3
        // it goes to gl_FragDepth as well as to the colour; in ES 2 DEPTH_WRITE turns into nothing
        // and the value goes out as colour only.
        const ProgramSource kBlitDepthProgram = {"vec4 in_POSITION0; vec2 in_TEXCOORD0;", "vec2 v_uv;",
                                                 "uniform highp sampler2D _MainTex;\n", "    v_uv = in_TEXCOORD0;\n",
                                                 "    highp float depth = TEX(_MainTex, v_uv).r;\n    DEPTH_WRITE\n"
                                                 "    OUT = vec4(depth);\n"};
        // Reads layer 0 of the array. Array textures do not exist in ES 2, so texture() is written
        // out here and BuildBlitFromArray asks for the ES 3 form alone.
        const ProgramSource kBlitArrayProgram = {"vec4 in_POSITION0; vec2 in_TEXCOORD0;", "vec2 v_uv;",
                                                 "uniform mediump sampler2DArray _MainTex;\n", "    v_uv = in_TEXCOORD0;\n",
                                                 "    OUT = texture(_MainTex, vec3(v_uv, 0.0));\n"};
        // Copies the texture as it is: any distortion has to be in the positions and coordinates
        // of the mesh drawn with it.
        const ProgramSource kDistortionProgram = {"vec4 in_POSITION0; vec2 in_TEXCOORD0;", "vec2 v_uv;",
                                                  "uniform mediump sampler2D _MainTex;\n", "    v_uv = in_TEXCOORD0;\n",
                                                  "    OUT = TEX(_MainTex, v_uv);\n"};
        // The factor 2 makes 0.5 the neutral vertex colour: 0.5 * 2.0 leaves the texel as it is,
        // and a vertex colour of 1.0 doubles it.
        const ProgramSource kGUIProgram = {"vec4 in_POSITION0; vec4 in_COLOR0; vec2 in_TEXCOORD0;",
                                           "vec4 v_color; vec2 v_uv;", "uniform mediump sampler2D _MainTex;\n",
                                           "    v_color = in_COLOR0;\n    v_uv = in_TEXCOORD0;\n",
                                           "    OUT = TEX(_MainTex, v_uv) * v_color * 2.0;\n"};
        // The colour is the texel times _Color with no light applied. The emission line compiles
        // only where _EMISSION is defined, which BuildStandard does for its keyword variant; the
        // uniform _EmissionColor is declared in both variants.
        const ProgramSource kStandardProgram = {
            "vec4 in_POSITION0; vec2 in_TEXCOORD0;", "vec2 v_uv;",
            "uniform mediump sampler2D _MainTex;\nuniform mediump vec4 _Color;\nuniform mediump vec4 _EmissionColor;\n",
            "    v_uv = in_TEXCOORD0;\n",
            "    mediump vec4 color = TEX(_MainTex, v_uv) * _Color;\n"
            "#ifdef _EMISSION\n    color.rgb += _EmissionColor.rgb;\n#endif\n"
            "    OUT = color;\n"};
        // Glyph textures are alpha only.
        const ProgramSource kFontProgram = {"vec4 in_POSITION0; vec4 in_COLOR0; vec2 in_TEXCOORD0;",
                                            "vec4 v_color; vec2 v_uv;", "uniform mediump sampler2D _MainTex;\n",
                                            "    v_color = in_COLOR0;\n    v_uv = in_TEXCOORD0;\n",
                                            "    OUT = vec4(v_color.rgb, v_color.a * TEX(_MainTex, v_uv).a);\n"};
        // The immediate-mode GUI's: the mask "_GUIClipTexture" is addressed by the vertex's GUI
        // position (view x world) through the clip-texture matrix, and cuts the alpha.
#define MORVA_GUI_CLIP_UNIFORMS                                    \
    "uniform mediump sampler2D _MainTex;\n"                        \
    "uniform mediump sampler2D _GUIClipTexture;\n"                 \
    "#ifdef VERTEX\n"                                              \
    "uniform highp mat4 morva_MatrixV;\n"                          \
    "uniform highp mat4 morva_GUIClipTextureMatrix;\n"             \
    "#endif\n"
        // The mask coordinates come from the position before projection, so the mask stays fixed
        // in GUI space whatever the projection does. The matrices apply from right to left: object
        // to world, world to view, view to mask texture. v_clipUV is declared highp in both
        // programs that use this body.
        const char* const kGUIClipVertex =
            "    v_color = in_COLOR0;\n    v_uv = in_TEXCOORD0;\n"
            "    v_clipUV = (morva_GUIClipTextureMatrix * (morva_MatrixV * (morva_ObjectToWorld * in_POSITION0))).xy;\n";
        // The mask scales alpha only: a colour alpha of 0.8 under a mask value of 0.5 becomes 0.4,
        // and the blend set by BlendedTexturePass then shows more of the target. The vertex colour
        // is not doubled as in kGUIProgram, so its neutral value here is 1.
        const ProgramSource kGUIClipProgram = {
            "vec4 in_POSITION0; vec4 in_COLOR0; vec2 in_TEXCOORD0;", "vec4 v_color; vec2 v_uv; highp vec2 v_clipUV;",
            MORVA_GUI_CLIP_UNIFORMS, kGUIClipVertex,
            "    mediump vec4 color = TEX(_MainTex, v_uv) * v_color;\n"
            "    color.a *= TEX(_GUIClipTexture, v_clipUV).a;\n    OUT = color;\n"};
        // Glyph textures are alpha only; the text's colours are in its vertices.
        const ProgramSource kGUIClipTextProgram = {
            "vec4 in_POSITION0; vec4 in_COLOR0; vec2 in_TEXCOORD0;", "vec4 v_color; vec2 v_uv; highp vec2 v_clipUV;",
            MORVA_GUI_CLIP_UNIFORMS "uniform mediump vec4 _Color;\n", kGUIClipVertex,
            "    mediump vec4 color = v_color * _Color;\n"
            "    color.a *= TEX(_MainTex, v_uv).a * TEX(_GUIClipTexture, v_clipUV).a;\n    OUT = color;\n"};
#undef MORVA_GUI_CLIP_UNIFORMS
        // A shadow pass is drawn for its depth, so the colour is a constant zero and no input
        // beyond the position is read.
        const ProgramSource kShadowProgram = {"vec4 in_POSITION0;", "", "", "", "    OUT = vec4(0.0);\n"};
        // The UI's: (texture + _TextureSampleAdd) x vertex colour, alpha cut outside _ClipRect
        // (canvas space) while _UseClipRect is 1.
#define MORVA_UI_UNIFORMS                                         \
    "uniform mediump sampler2D _MainTex;\n"                        \
    "uniform mediump vec4 _TextureSampleAdd;\n"                    \
    "uniform mediump float _UseClipRect;\n"                        \
    "uniform highp vec4 _ClipRect;\n"
// The alpha-clip variant drops the nearly clear pixels, so that a mask writes its stencil
// only where its graphic shows.
#define MORVA_UI_CLIP                                                                          \
    "    if (_UseClipRect > 0.5)\n    {\n"                                                      \
    "        highp vec2 inside = step(_ClipRect.xy, v_position) * step(v_position, _ClipRect.zw);\n" \
    "        color.a *= inside.x * inside.y;\n    }\n"                                          \
    "#ifdef MORVA_UI_ALPHACLIP\n    if (color.a < 0.001)\n        discard;\n#endif\n"             \
    "    OUT = color;\n"
        // Both UI programs share inputs, varyings and vertex body, so one mesh layout fits either.
        const char* const kUIAttributes = "vec4 in_POSITION0; vec4 in_COLOR0; vec2 in_TEXCOORD0;";
        // v_position is highp because the fragment stage compares it with the edges of a
        // rectangle; mediump guarantees only about ten bits, which is whole units for positions
        // above a thousand.
        const char* const kUIVaryings = "vec4 v_color; vec2 v_uv; highp vec2 v_position;";
        // The position is passed on before any matrix, so _ClipRect has to be in the same space as
        // the vertices. Its xy are the lower and its zw the upper edges, both included: for 0, 0,
        // 100, 50 the point (100, 20) stays, while (101, 20) gets alpha 0.
        const char* const kUIVertex = "    v_color = in_COLOR0;\n    v_uv = in_TEXCOORD0;\n    v_position = in_POSITION0.xy;\n";
        // _TextureSampleAdd is added before the vertex colour multiplies. For a texture that
        // samples as (0, 0, 0, a), adding (1, 1, 1, 0) gives white with alpha a, so that the
        // vertex colour shows unchanged; zeros leave a coloured texture as it is.
        const ProgramSource kUIProgram = {kUIAttributes, kUIVaryings, MORVA_UI_UNIFORMS, kUIVertex,
                                          "    mediump vec4 color = (TEX(_MainTex, v_uv) + _TextureSampleAdd) * v_color;\n" MORVA_UI_CLIP};
        // ETC1 textures have no alpha: it comes from the alpha texture's red channel.
        const ProgramSource kUIETC1Program = {
            kUIAttributes, kUIVaryings, MORVA_UI_UNIFORMS "uniform mediump sampler2D _AlphaTex;\n", kUIVertex,
            "    mediump vec4 color = (vec4(TEX(_MainTex, v_uv).rgb, TEX(_AlphaTex, v_uv).r) + _TextureSampleAdd) * v_color;\n" MORVA_UI_CLIP};
#undef MORVA_UI_UNIFORMS
#undef MORVA_UI_CLIP

        // The cube filters: a face quad whose first texture coordinate is the cube direction.
        const char* const kCubeAttributes = "vec4 in_POSITION0; vec3 in_TEXCOORD0;";
        // The direction is not normalized here, since a cube lookup does not depend on its length.
        // The blur normalizes it in the fragment stage, because it adds offsets to it and their
        // effect does depend on the length.
        const char* const kCubeVertex = "    v_dir = in_TEXCOORD0;\n";
        // The mip is chosen by hand with textureLod(), which core ES 2 fragment programs lack, so
        // the cube passes are made for ES 3 only. A _value of 0 shows _TexA and 1 shows _TexB;
        // 0.25 gives three quarters of A and one quarter of B.
        const ProgramSource kCubeBlendProgram = {
            kCubeAttributes, "highp vec3 v_dir;",
            "uniform mediump samplerCube _TexA;\nuniform mediump samplerCube _TexB;\n"
            "uniform mediump float _value;\nuniform mediump float _Level;\n",
            kCubeVertex,
            "    OUT = mix(textureLod(_TexA, v_dir, _Level), textureLod(_TexB, v_dir, _Level), _value);\n"};
        // Reads the mip _Level asks for, and not the one the hardware would pick from the size of
        // the face being drawn.
        const ProgramSource kCubeCopyProgram = {kCubeAttributes, "highp vec3 v_dir;",
                                                "uniform mediump samplerCube _MainTex;\nuniform mediump float _Level;\n",
                                                kCubeVertex, "    OUT = textureLod(_MainTex, v_dir, _Level);\n"};
        // A 5 x 5 Gaussian over the face's tangent plane, _Radius texels of the source mip
        // (_Texel of the face's two units, times _Scale) wide.
        const ProgramSource kCubeBlurProgram = {
            kCubeAttributes, "highp vec3 v_dir;",
            "uniform mediump samplerCube _MainTex;\nuniform highp float _Texel;\nuniform highp float _Scale;\n"
            "uniform highp float _Radius;\nuniform mediump float _Level;\n",
            kCubeVertex,
            "    highp vec3 d = normalize(v_dir);\n"
            "    highp vec3 up = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);\n"
            "    highp vec3 t = normalize(cross(up, d));\n"
            "    highp vec3 b = cross(d, t);\n"
            "    highp float step = _Radius * 0.5 * 2.0 * _Texel * _Scale;\n"
            "    mediump vec4 sum = vec4(0.0);\n"
            "    mediump float weights = 0.0;\n"
            "    for (int x = -2; x <= 2; ++x)\n"
            "        for (int y = -2; y <= 2; ++y)\n"
            "        {\n"
            "            highp vec2 o = vec2(float(x), float(y));\n"
            "            mediump float w = exp(-dot(o, o) * 0.25);\n"
            "            sum += textureLod(_MainTex, d + (t * o.x + b * o.y) * step, _Level) * w;\n"
            "            weights += w;\n"
            "        }\n"
            "    OUT = sum / weights;\n"};

        // Plain diffuse light of the fragment's world normal v_normal.
#define MORVA_DIFFUSE_LIGHT_UNIFORMS                                                      \
    "#ifdef FRAGMENT\n"                                                                \
    "uniform mediump vec4 morva_SHAr;\nuniform mediump vec4 morva_SHAg;\nuniform mediump vec4 morva_SHAb;\n" \
    "uniform highp vec4 _WorldSpaceLightPos0;\nuniform mediump vec4 _LightColor0;\n"  \
    "#endif\n"
// The ambient part takes only the w of the three SH vectors, so it does not vary with the normal.
// The max keeps a surface turned away from the light at the ambient level instead of below it. The
// macro declares n and light in the body it lands in, so that body must not declare these names
// itself.
#define MORVA_DIFFUSE_LIGHT                                                                \
    "    highp vec3 n = normalize(v_normal);\n"                                           \
    "    mediump vec3 light = vec3(morva_SHAr.w, morva_SHAg.w, morva_SHAb.w)\n"            \
    "        + max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * _LightColor0.rgb;\n"
        // Shared by the terrain, the plain lit meshes and the tree programs that draw meshes, so
        // an input added here is one that all their meshes would have to supply.
        const char* const kLitAttributes = "vec4 in_POSITION0; vec3 in_NORMAL0; vec2 in_TEXCOORD0;";
        const char* const kLitVaryings = "vec2 v_uv; highp vec3 v_normal;";
        const char* const kLitVertex =
            "    v_uv = in_TEXCOORD0;\n    v_normal = mat3(morva_ObjectToWorld) * in_NORMAL0;\n";
        // Four layers weighted by the control texture's channels, each at its own tiling; the
        // first pass writes alpha 1, the add passes (blended one, one) add their layers.
        const ProgramSource kSplatProgram = {
            kLitAttributes, kLitVaryings,
            "uniform mediump sampler2D _Control;\n"
            "uniform mediump sampler2D _Splat0;\nuniform mediump sampler2D _Splat1;\n"
            "uniform mediump sampler2D _Splat2;\nuniform mediump sampler2D _Splat3;\n"
            "uniform highp vec4 _Splat0_ST;\nuniform highp vec4 _Splat1_ST;\n"
            "uniform highp vec4 _Splat2_ST;\nuniform highp vec4 _Splat3_ST;\n" MORVA_DIFFUSE_LIGHT_UNIFORMS,
            kLitVertex,
            "    mediump vec4 control = TEX(_Control, v_uv);\n"
            "    mediump vec3 color = control.r * TEX(_Splat0, v_uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb\n"
            "        + control.g * TEX(_Splat1, v_uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb\n"
            "        + control.b * TEX(_Splat2, v_uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb\n"
            "        + control.a * TEX(_Splat3, v_uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;\n" MORVA_DIFFUSE_LIGHT
            "#ifdef MORVA_TERRAIN_ADD_PASS\n    OUT = vec4(color * light, 0.0);\n#else\n"
            "    OUT = vec4(color * light, 1.0);\n#endif\n"};
        // The output alpha is fixed at 1, so neither the texture's alpha nor that of _Color has
        // any effect.
        const ProgramSource kDiffuseProgram = {
            kLitAttributes, kLitVaryings,
            "uniform mediump sampler2D _MainTex;\nuniform mediump vec4 _Color;\n" MORVA_DIFFUSE_LIGHT_UNIFORMS, kLitVertex,
            "    mediump vec3 color = TEX(_MainTex, v_uv).rgb * _Color.rgb;\n" MORVA_DIFFUSE_LIGHT
            "    OUT = vec4(color * light, 1.0);\n"};

        // The terrain's detail objects, in the terrain's space (the renderer's matrix is its
        // translation). The renderer hands every mode "_WaveAndDistance" (phase, speed, amount,
        // squared distance), "_CameraPosition" (the camera in that space, 1 / squared distance),
        // "_maxDistanceSqr", "_WavingTint", "_CameraRight" and "_CameraUp". The vertex colour's alpha weights the
        // wave, so the foot of a blade stands still; a pixel fades out towards the distance and
        // is cut below "_Cutoff".
#define MORVA_DETAIL_UNIFORMS                                                                        \
    "uniform mediump sampler2D _MainTex;\nuniform mediump float _Cutoff;\n"                         \
    "#ifdef VERTEX\n"                                                                                \
    "uniform highp vec4 _WaveAndDistance;\nuniform highp vec4 _CameraPosition;\nuniform highp float _maxDistanceSqr;\n" \
    "uniform mediump vec4 _WavingTint;\nuniform highp vec4 _CameraRight;\nuniform highp vec4 _CameraUp;\n" \
    "#endif\n" MORVA_DIFFUSE_LIGHT_UNIFORMS
        // The wave moves pos in x and z and tints the colour by it; then the fade of the
        // distance to the camera; gl_Position from pos.
#define MORVA_DETAIL_WAVE                                                                            \
    "#ifdef MORVA_DETAIL_WAVING\n"                                                                   \
    "    highp float wave = sin(dot(pos.xz, vec2(0.1, 0.07)) * _WaveAndDistance.y * 10.0\n"          \
    "        + _WaveAndDistance.x * 6.2831853);\n"                                                   \
    "    highp float weight = in_COLOR0.a;\n"                                                        \
    "    pos.xz += vec2(wave, wave * 0.5) * (_WaveAndDistance.z * 0.05 * weight);\n"                 \
    "    v_color.rgb *= mix(vec3(1.0), _WavingTint.rgb, (wave * 0.5 + 0.5) * weight);\n"             \
    "#endif\n"
// Full strength up to half the squared distance, then a straight fall to 0: with _maxDistanceSqr
// at 10000, a squared distance of 5000 gives 1, 7500 gives 0.5 and 10000 gives 0. This overwrites
// v_color.a, so the wave takes its weight from in_COLOR0 and not from v_color. It must stand after
// the wave, whose moved pos it measures and projects. The small floor keeps a distance of 0 from
// becoming a division by zero.
#define MORVA_DETAIL_FADE                                                                            \
    "    highp vec3 toCamera = pos.xyz - _CameraPosition.xyz;\n"                                     \
    "    v_color.a = clamp(2.0 * (1.0 - dot(toCamera, toCamera) / max(_maxDistanceSqr, 0.000001)), 0.0, 1.0);\n" \
    "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * pos);\n"
#define MORVA_DETAIL_FRAGMENT                                                                        \
    "    mediump vec4 texel = TEX(_MainTex, v_uv);\n"                                                \
    "    if (texel.a * v_color.a < _Cutoff)\n        discard;\n" MORVA_DIFFUSE_LIGHT                \
    "    OUT = vec4(texel.rgb * v_color.rgb * light, 1.0);\n"
        // The wave is compiled into the grass modes only.
        const char* const kDetailVaryings = "vec2 v_uv; vec4 v_color; highp vec3 v_normal;";
        // Quads standing at their point, spread by the tangent's x and y along the camera's
        // right and up.
        const ProgramSource kDetailBillboardProgram = {
            "vec4 in_POSITION0; vec3 in_NORMAL0; vec4 in_COLOR0; vec2 in_TEXCOORD0; vec4 in_TANGENT0;", kDetailVaryings,
            MORVA_DETAIL_UNIFORMS,
            "    v_uv = in_TEXCOORD0;\n    v_color = in_COLOR0;\n    v_normal = mat3(morva_ObjectToWorld) * in_NORMAL0;\n"
            "    highp vec4 pos = in_POSITION0;\n"
            "    pos.xyz += in_TANGENT0.x * _CameraRight.xyz + in_TANGENT0.y * _CameraUp.xyz;\n" MORVA_DETAIL_WAVE
                MORVA_DETAIL_FADE,
            MORVA_DETAIL_FRAGMENT};
        // Meshes as placed; the grass mode waves and tints them, the vertex-lit one stands still.
        const ProgramSource kDetailMeshProgram = {
            "vec4 in_POSITION0; vec3 in_NORMAL0; vec4 in_COLOR0; vec2 in_TEXCOORD0;", kDetailVaryings,
            MORVA_DETAIL_UNIFORMS,
            "    v_uv = in_TEXCOORD0;\n    v_color = in_COLOR0;\n    v_normal = mat3(morva_ObjectToWorld) * in_NORMAL0;\n"
            "    highp vec4 pos = in_POSITION0;\n" MORVA_DETAIL_WAVE MORVA_DETAIL_FADE,
            MORVA_DETAIL_FRAGMENT};

        // The terrain's mesh trees. Near the camera: the mesh scaled by "_TreeInstanceScale",
        // bent by "_TerrainEngineBendTree", pulled towards the plane through the origin of
        // normal "_SquashPlaneNormal".xyz by 1 - "_SquashAmount", tinted by
        // "_TreeInstanceColor"; lit by the ambient term and the four directional lights of
        // "_TerrainTreeLightDirections" / "_TerrainTreeLightColors".
#define MORVA_TREE_UNIFORMS                                                                          \
    "uniform mediump sampler2D _MainTex;\nuniform mediump float _Cutoff;\nuniform mediump vec4 _Color;\n" \
    "#ifdef VERTEX\n"                                                                                \
    "uniform highp mat4 _TerrainEngineBendTree;\nuniform highp vec4 _TreeInstanceScale;\n"           \
    "uniform highp vec4 _SquashPlaneNormal;\nuniform highp float _SquashAmount;\n"                   \
    "uniform mediump vec4 _TreeInstanceColor;\n"                                                     \
    "uniform mediump vec4 _TerrainTreeLightDirections[4];\nuniform mediump vec4 _TerrainTreeLightColors[4];\n" \
    "uniform mediump vec4 morva_SHAr;\nuniform mediump vec4 morva_SHAg;\nuniform mediump vec4 morva_SHAb;\n" \
    "#endif\n"
// Lights each vertex and not each pixel, with the normal bent like the position but neither scaled
// nor squashed. All four lights are summed every time, so a light adds nothing only if its colour
// is black or the surface faces away from it.
#define MORVA_TREE_LIGHT                                                                             \
    "    highp vec3 n = normalize(mat3(morva_ObjectToWorld) * (mat3(_TerrainEngineBendTree) * in_NORMAL0));\n" \
    "    mediump vec3 light = vec3(morva_SHAr.w, morva_SHAg.w, morva_SHAb.w);\n"                    \
    "    for (int i = 0; i < 4; ++i)\n"                                                               \
    "        light += max(0.0, dot(n, _TerrainTreeLightDirections[i].xyz)) * _TerrainTreeLightColors[i].rgb;\n"
        // The steps depend on their order: scale, bend, squash, then project. The squash finds the
        // point's foot on the plane, which needs a normal of length 1, and mixes it with the point
        // by _SquashAmount, so 1 leaves the tree whole and 0 flattens it. For the normal (0, 0, 1)
        // with w at 0 and an amount of 0.25, a z of 4 becomes 1. The generated gl_Position is
        // replaced, as it knows nothing of these steps.
        const ProgramSource kTreeProgram = {
            kLitAttributes, "vec2 v_uv; vec4 v_color;", MORVA_TREE_UNIFORMS,
            "    highp vec4 pos = vec4(in_POSITION0.xyz * _TreeInstanceScale.xyz, 1.0);\n"
            "    pos = _TerrainEngineBendTree * pos;\n"
            "    highp vec3 plane = _SquashPlaneNormal.xyz;\n"
            "    highp vec3 squashed = pos.xyz - plane * (dot(plane, pos.xyz) + _SquashPlaneNormal.w);\n"
            "    pos.xyz = mix(squashed, pos.xyz, _SquashAmount);\n"
            "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * pos);\n"
            "    v_uv = in_TEXCOORD0;\n" MORVA_TREE_LIGHT
            "    v_color = vec4(_TreeInstanceColor.rgb * light, 1.0);\n",
            "    mediump vec4 texel = TEX(_MainTex, v_uv) * _Color;\n"
            "    if (texel.a < _Cutoff)\n        discard;\n"
            "    OUT = vec4(texel.rgb * v_color.rgb, 1.0);\n"};
        // The same mesh unscaled and unlit into the imposter atlas: colour, and alpha times
        // "_HalfOverCutoff" so that the billboards' cut at 0.5 matches the mesh's.
        const ProgramSource kTreeImposterProgram = {
            kLitAttributes, "vec2 v_uv;",
            "uniform mediump sampler2D _MainTex;\nuniform mediump vec4 _Color;\nuniform mediump float _HalfOverCutoff;\n"
            "#ifdef VERTEX\nuniform highp mat4 _TerrainEngineBendTree;\n#endif\n",
            "    gl_Position = morva_MatrixVP * (morva_ObjectToWorld * (_TerrainEngineBendTree * in_POSITION0));\n"
            "    v_uv = in_TEXCOORD0;\n",
            "    mediump vec4 texel = TEX(_MainTex, v_uv) * _Color;\n"
            "    OUT = vec4(texel.rgb, clamp(texel.a * _HalfOverCutoff, 0.0, 1.0));\n"};
        // Far mesh trees as quads of the billboard batches: every corner at the tree's base
        // (world space), spread by the second coordinate along "_TreeBillboardCameraRight" and
        // "_TreeBillboardCameraUp"; the first coordinate's x is the strip's column, the sign of
        // its y the row. Nothing beyond the tree distance ("_TreeBillboardDistances".x, squared).
        const ProgramSource kTreeBillboardProgram = {
            "vec4 in_POSITION0; vec4 in_COLOR0; vec2 in_TEXCOORD0; vec2 in_TEXCOORD1;", "vec2 v_uv; vec4 v_color;",
            "uniform mediump sampler2D _MainTex;\n"
            "#ifdef VERTEX\n"
            "uniform highp vec4 _TreeBillboardCameraRight;\nuniform highp vec4 _TreeBillboardCameraUp;\n"
            "uniform highp vec4 _TreeBillboardCameraPos;\nuniform highp vec4 _TreeBillboardDistances;\n"
            "#endif\n",
            "    highp vec3 base = in_POSITION0.xyz;\n"
            "    highp vec3 pos = base + _TreeBillboardCameraRight.xyz * in_TEXCOORD1.x\n"
            "        + _TreeBillboardCameraUp.xyz * in_TEXCOORD1.y;\n"
            "    gl_Position = morva_MatrixVP * vec4(pos, 1.0);\n"
            "    v_uv = vec2(in_TEXCOORD0.x, in_TEXCOORD0.y > 0.0 ? 1.0 : 0.0);\n"
            "    highp vec2 toCamera = base.xz - _TreeBillboardCameraPos.xz;\n"
            "    v_color = vec4(in_COLOR0.rgb, dot(toCamera, toCamera) < _TreeBillboardDistances.x ? 1.0 : 0.0);\n",
            "    mediump vec4 texel = TEX(_MainTex, v_uv);\n"
            "    if (texel.a * v_color.a < 0.5)\n        discard;\n"
            "    OUT = vec4(texel.rgb * v_color.rgb, 1.0);\n"};
#undef MORVA_TREE_UNIFORMS
#undef MORVA_TREE_LIGHT
#undef MORVA_DETAIL_UNIFORMS
#undef MORVA_DETAIL_WAVE
#undef MORVA_DETAIL_FADE
#undef MORVA_DETAIL_FRAGMENT
#undef MORVA_DIFFUSE_LIGHT_UNIFORMS
#undef MORVA_DIFFUSE_LIGHT

        // The deferred passes: a light volume or a screen quad (its first texture coordinate the
        // camera-space ray, z forward), the pixel's world point from the camera's depth.
#define MORVA_DEFERRED_UNIFORMS                                                                      \
    "uniform highp mat4 morva_MatrixV;\nuniform highp mat4 morva_CameraToWorld;\n"                  \
    "uniform highp vec4 _ProjectionParams;\nuniform highp vec4 _ScreenParams;\n"                    \
    "uniform highp float _LightAsQuad;\nuniform highp sampler2D _CameraDepthTexture;\n"
// Rebuilds a pixel's world point. eye undoes the perspective of the depth d: 0 gives n and 1 gives
// f, and with n = 1, f = 100 and d = 0.5 it is 200 / 101, about 1.98. The ray is then scaled until
// its z equals eye, so it may have any length but must point forward in z. The macro leaves uv and
// world for the lines after it; those lines must not declare d, n, f or eye again.
#define MORVA_DEFERRED_WORLD                                                                         \
    "    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"                                      \
    "    highp float d = TEX(_CameraDepthTexture, uv).r;\n"                                          \
    "    highp float n = _ProjectionParams.y, f = _ProjectionParams.z;\n"                             \
    "    highp float eye = 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));\n"                     \
    "    highp vec3 world = (morva_CameraToWorld * vec4(v_ray * (eye / v_ray.z), 1.0)).xyz;\n"
        const char* const kDeferredAttributes = "vec4 in_POSITION0; vec3 in_TEXCOORD0;";
        // The -1 turns the view's z around so that it points forward, as MORVA_DEFERRED_WORLD
        // expects. _LightAsQuad chooses the ray: 0 takes it from the vertex's own view position,
        // for a volume, and 1 from the texture coordinate, for a quad.
        const char* const kDeferredVertex =
            "    highp vec3 view = (morva_MatrixV * (morva_ObjectToWorld * in_POSITION0)).xyz * vec3(1.0, 1.0, -1.0);\n"
            "    v_ray = mix(view, in_TEXCOORD0, _LightAsQuad);\n";
        // Lambert lighting of the G-buffer's albedo and normal, fading to the light's range;
        // without HDR the light buffer holds exp2(-light), multiplied in.
        const ProgramSource kDeferredLightProgram = {
            kDeferredAttributes, "highp vec3 v_ray;",
            MORVA_DEFERRED_UNIFORMS
            "uniform highp vec4 _LightPos;\nuniform highp vec4 _LightDir;\nuniform mediump vec4 _LightColor;\n"
            "uniform mediump sampler2D _CameraGBufferTexture0;\nuniform mediump sampler2D _CameraGBufferTexture2;\n",
            kDeferredVertex,
            MORVA_DEFERRED_WORLD
            "    highp vec3 toLight = _LightPos.xyz - world;\n"
            "    highp float local = step(1e-12, _LightPos.w);\n"
            "    highp vec3 l = normalize(mix(-_LightDir.xyz, toLight, local));\n"
            "    mediump float atten = mix(1.0, clamp(1.0 - dot(toLight, toLight) * _LightPos.w, 0.0, 1.0), local);\n"
            "    mediump vec3 normal = normalize(TEX(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);\n"
            "    mediump vec3 light = TEX(_CameraGBufferTexture0, uv).rgb * _LightColor.rgb * max(dot(normal, l), 0.0) * atten;\n"
            "#ifdef MORVA_HDR_ON\n    OUT = vec4(light, 1.0);\n#else\n    OUT = vec4(exp2(-light), 1.0);\n#endif\n"};
        // Undoes the exp2(-light) of the light passes. Multiplying such values adds the lights
        // behind them: 1.5 and 0.5 are stored as about 0.354 and 0.707, and their product 0.25
        // decodes to -log2(0.25) = 2. The floor of 1/1024 limits the result to 10 and keeps log2
        // away from 0.
        const ProgramSource kDeferredFinalProgram = {
            "vec4 in_POSITION0;", "",
            "uniform highp vec4 _ScreenParams;\nuniform mediump sampler2D _LightBuffer;\n", "",
            "    mediump vec3 c = TEX(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n"
            "    OUT = vec4(-log2(max(c, vec3(1.0 / 1024.0))), 1.0);\n"};
        // The probe's cube along the view's reflection off the G-buffer's normal, times its
        // specular colour, inside the probe's box.
        const ProgramSource kDeferredProbeProgram = {
            kDeferredAttributes, "highp vec3 v_ray;",
            MORVA_DEFERRED_UNIFORMS
            "uniform highp vec3 _WorldSpaceCameraPos;\nuniform mediump samplerCube morva_SpecCube0;\n"
            "uniform mediump vec4 morva_SpecCube0_HDR;\nuniform highp vec4 morva_SpecCube0_BoxMin;\n"
            "uniform highp vec4 morva_SpecCube0_BoxMax;\n"
            "uniform mediump sampler2D _CameraGBufferTexture1;\nuniform mediump sampler2D _CameraGBufferTexture2;\n",
            kDeferredVertex,
            MORVA_DEFERRED_WORLD
            "    mediump vec3 normal = normalize(TEX(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);\n"
            "    highp vec3 r = reflect(normalize(world - _WorldSpaceCameraPos), normal);\n"
            "    mediump vec3 probe = texture(morva_SpecCube0, r).rgb * morva_SpecCube0_HDR.x;\n"
            "    bool inside = all(greaterThanEqual(world, morva_SpecCube0_BoxMin.xyz)) &&\n"
            "                  all(lessThanEqual(world, morva_SpecCube0_BoxMax.xyz));\n"
            "    OUT = vec4(probe * TEX(_CameraGBufferTexture1, uv).rgb, inside ? 1.0 : 0.0);\n"};
        // Follows the encoding of the light passes: without MORVA_HDR_ON a reflection goes out as
        // exp2(-c), so multiplying it into the light buffer adds it to the light there. The
        // texture is read at the pixel's own screen position, so no texture coordinates are
        // needed.
        const ProgramSource kDeferredReflectionsBlendProgram = {
            "vec4 in_POSITION0;", "",
            "uniform highp vec4 _ScreenParams;\nuniform mediump sampler2D _CameraReflectionsTexture;\n", "",
            "    mediump vec3 c = TEX(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n"
            "#ifdef MORVA_HDR_ON\n    OUT = vec4(c, 1.0);\n#else\n    OUT = vec4(exp2(-c), 1.0);\n#endif\n"};
        // An object's screen motion between its previous and current positions, in half
        // clip units; none when forced.
        const ProgramSource kObjectMotionProgram = {
            "vec4 in_POSITION0;", "highp vec4 v_now; highp vec4 v_before;",
            "uniform highp mat4 _NonJitteredVP;\nuniform highp mat4 _PreviousVP;\nuniform highp mat4 _PreviousM;\n"
            "uniform highp float _ForceNoMotion;\nuniform highp float _MotionVectorDepthBias;\n",
            "    v_now = _NonJitteredVP * (morva_ObjectToWorld * in_POSITION0);\n"
            "    v_before = _PreviousVP * (_PreviousM * in_POSITION0);\n"
            "    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;\n",
            "    highp vec2 motion = (v_now.xy / v_now.w - v_before.xy / v_before.w) * 0.5;\n"
            "    OUT = _ForceNoMotion > 0.5 ? vec4(0.0) : vec4(motion, 0.0, 1.0);\n"};
        // The camera's motion at each pixel's world point from the depth.
        const ProgramSource kCameraMotionProgram = {
            kDeferredAttributes, "highp vec3 v_ray;",
            MORVA_DEFERRED_UNIFORMS "uniform highp mat4 _NonJitteredVP;\nuniform highp mat4 _PreviousVP;\n",
            kDeferredVertex,
            MORVA_DEFERRED_WORLD
            "    highp vec4 now = _NonJitteredVP * vec4(world, 1.0);\n"
            "    highp vec4 before = _PreviousVP * vec4(world, 1.0);\n"
            "    OUT = vec4((now.xy / now.w - before.xy / before.w) * 0.5, 0.0, 1.0);\n"};
        // The view-space normal in stereographic form and the linear depth in two bytes.
        const ProgramSource kCombineDepthNormalsProgram = {
            "vec4 in_POSITION0;", "",
            "uniform highp mat4 morva_MatrixV;\nuniform highp vec4 _ProjectionParams;\nuniform highp vec4 _ScreenParams;\n"
            "uniform highp sampler2D _CameraDepthTexture;\nuniform mediump sampler2D _CameraGBufferTexture2;\n", "",
            "    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
            "    highp float d = TEX(_CameraDepthTexture, uv).r;\n"
            "    highp float n = _ProjectionParams.y, f = _ProjectionParams.z;\n"
            "    highp float eye = 2.0 * n * f / (f + n - (d * 2.0 - 1.0) * (f - n));\n"
            "    highp vec3 normal = (morva_MatrixV * vec4(TEX(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0, 0.0)).xyz;\n"
            "    normal = normalize(normal * vec3(1.0, 1.0, -1.0));\n"
            "    highp vec2 encoded = normal.xy / (max(normal.z + 1.0, 1e-4) * 1.7777) * 0.5 + 0.5;\n"
            "    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(eye / f, 0.0, 1.0));\n"
            "    depth.x -= depth.y / 255.0;\n"
            "    OUT = vec4(encoded, depth);\n"};
#undef MORVA_DEFERRED_UNIFORMS
#undef MORVA_DEFERRED_WORLD

        // Inside "#ifdef FRAGMENT" a keyword is a define the variant carries.
        ProgramSource WithDefine(const ProgramSource& source, const char* define, std::string& storage)
        {
            // The define lands right after the #version line, ahead of every #ifdef that tests it.
            // The result points into storage, so that string must stay alive and unchanged until
            // Program has combined the source; a second call with the same string would spoil the
            // first result. Callers therefore keep storage as a local beside the Program call.
            storage = std::string("#define ") + define + "\n" + source.uniforms;
            ProgramSource out = source;
            out.uniforms = storage.c_str();
            return out;
        }

        void BuildError(ShaderBuilder& b)
        {
            // State() belongs to the pass opened last, so the subshader and the pass have to exist
            // before any state is set. The other builders keep to the same order.
            b.SubShader().Pass("");
            SerializedShaderState& state = b.State();
            // Unlike the overlay passes this one tests and writes depth, so objects drawn with it
            // hide and are hidden like ordinary ones. With culling off, a mesh seen from behind
            // shows up too.
            state.zTest = Constant(kCompareLessEqual);
            state.zWrite = Constant(1);
            state.culling = Constant(kCullOff);
            Program(b, kErrorProgram);
        }

        void BuildClear(ShaderBuilder& b)
        {
            b.SubShader();
            // The pass index is a set of bits: 1 writes all four colour channels, 2 depth and 4
            // stencil. Pass 5 thus covers colour and stencil and leaves depth alone, pass 7 covers
            // all three, and pass 0 writes nothing. Code that picks a pass by this index depends
            // on the order the loop makes them in.
            for (int k = 0; k < 8; ++k)
            {
                b.Pass("");
                // Taken again in each round, since every pass has a state of its own.
                SerializedShaderState& state = b.State();
                state.zTest = Constant(kCompareAlways);
                state.zWrite = Constant((k & 2) != 0 ? 1.0f : 0.0f);
                state.culling = Constant(kCullOff);
                state.rtBlend[0].colMask = Constant((k & 1) != 0 ? 15.0f : 0.0f);
                // A comparison that passes everywhere, the replace operation and a full write mask
                // together put the reference value, 0 here, into all 8 stencil bits. Passes
                // without bit 4 keep the stencil settings the builder starts with.
                if ((k & 4) != 0)
                {
                    state.stencilOp.comp = Constant(kCompareAlways);
                    state.stencilOp.pass = Constant(kStencilReplace);
                    state.stencilRef = Constant(0);
                    state.stencilReadMask = Constant(255);
                    state.stencilWriteMask = Constant(255);
                }
                Program(b, kColorProgram);
            }
        }

        void BuildBlit(ShaderBuilder& b)
        {
            // With both defaults in place a material that sets nothing draws plain white, white
            // texel times white tint.
            b.Property("_MainTex", "Texture", kTextureProperty, nullptr, "white", 2);
            b.Property("_Color", "Tint", kColorProperty, kWhite);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kBlitProgram);
        }

        // Depth always and written: the copy replaces the target's depth.
        void BuildBlitDepth(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Texture", kTextureProperty, nullptr, "white", 2);
            b.SubShader().Pass("");
            OverlayState(b.State());
            // Has to follow OverlayState, which turns depth writes off.
            b.State().zWrite = Constant(1);
            Program(b, kBlitDepthProgram);
        }

        void BuildBlitFromArray(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Texture", kTextureProperty, nullptr, "", 5);
            b.SubShader().Pass("");
            OverlayState(b.State());
            // The empty keyword list is spelled out only to reach the last argument, which leaves
            // out the ES 2 form.
            Program(b, kBlitArrayProgram, {}, false);
        }

        const float kZero[4] = {0, 0, 0, 0};

        void BuildCubeBlend(ShaderBuilder& b)
        {
            b.Property("_TexA", "Cubemap A", kTextureProperty, nullptr, "", 4);
            b.Property("_TexB", "Cubemap B", kTextureProperty, nullptr, "", 4);
            b.Property("_value", "Value", kFloatProperty, kZero);
            b.Property("_Level", "Level", kFloatProperty, kZero);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kCubeBlendProgram, {}, false);
        }

        void BuildCubeCopy(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Cubemap", kTextureProperty, nullptr, "", 4);
            b.Property("_Level", "Level", kFloatProperty, kZero);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kCubeCopyProgram, {}, false);
        }

        // The program takes 5 x 5 samples along two tangents of the direction with weights exp(-r
        // * r / 4): 1 in the middle, about 0.78 one step aside and 0.14 in a corner. Dividing by
        // the sum of the weights keeps an evenly coloured cube unchanged. Near the poles the up
        // vector changes to the x axis, because the cross product of two parallel vectors has no
        // length to normalize.
        void BuildCubeBlur(ShaderBuilder& b)
        {
            const float one[4] = {1, 0, 0, 0}, three[4] = {3, 0, 0, 0};
            b.Property("_MainTex", "Cubemap", kTextureProperty, nullptr, "", 4);
            b.Property("_Texel", "Texel", kFloatProperty, one);
            b.Property("_Scale", "Scale", kFloatProperty, one);
            b.Property("_Radius", "Radius", kFloatProperty, three);
            b.Property("_Level", "Level", kFloatProperty, kZero);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kCubeBlurProgram, {}, false);
        }

        void BuildVRDistortion(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Texture", kTextureProperty, nullptr, "white", 2);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kDistortionProgram);
        }

        // One pass of OverlayState blending by source alpha, over a "_MainTex".
        void BlendedTexturePass(ShaderBuilder& b, const char* textureLabel, const ProgramSource& program)
        {
            // A shader with more properties adds them before calling this, as BuildGUIClipText
            // does with _Color.
            b.Property("_MainTex", textureLabel, kTextureProperty, nullptr, "white", 2);
            b.SubShader().Pass("");
            SerializedShaderState& state = b.State();
            OverlayState(state);
            // The target becomes source * a + target * (1 - a): a source of 1.0 with alpha 0.25
            // over a target of 0.4 gives 0.25 + 0.3 = 0.55. The alpha channel is blended with the
            // same two factors.
            state.rtBlend[0].srcBlend = Constant(kBlendSrcAlpha);
            state.rtBlend[0].destBlend = Constant(kBlendOneMinusSrcAlpha);
            state.rtBlend[0].srcBlendAlpha = Constant(kBlendSrcAlpha);
            state.rtBlend[0].destBlendAlpha = Constant(kBlendOneMinusSrcAlpha);
            Program(b, program);
        }

        void BuildGUI(ShaderBuilder& b) { BlendedTexturePass(b, "Texture", kGUIProgram); }

        void BuildFont(ShaderBuilder& b) { BlendedTexturePass(b, "Font Texture", kFontProgram); }

        void BuildGUIClip(ShaderBuilder& b) { BlendedTexturePass(b, "Texture", kGUIClipProgram); }

        void BuildGUIClipText(ShaderBuilder& b)
        {
            b.Property("_Color", "Text Color", kColorProperty, kWhite);
            BlendedTexturePass(b, "Font Texture", kGUIClipTextProgram);
        }

        void BuildStencilWrite(ShaderBuilder& b)
        {
            const float one[4] = {1, 0, 0, 0};
            b.Property("_StencilRef", "Stencil Reference", kFloatProperty, one);
            b.SubShader().Pass("");
            SerializedShaderState& state = b.State();
            OverlayState(state);
            // No colour channel is written, so the program's output is dropped and the pass
            // changes nothing but the stencil.
            state.rtBlend[0].colMask = Constant(0);
            state.stencilOp.comp = Constant(kCompareAlways);
            state.stencilOp.pass = Constant(kStencilReplace);
            // Taken from the material, so one shader can mark with different values; without one
            // it writes the default 1. The mask of 255 lets all 8 bits of the value through.
            state.stencilRef = ByProperty("_StencilRef");
            state.stencilReadMask = Constant(255);
            state.stencilWriteMask = Constant(255);
            Program(b, kColorProgram);
        }

        void BuildStandard(ShaderBuilder& b)
        {
            b.Property("_Color", "Color", kColorProperty, kWhite);
            b.Property("_MainTex", "Albedo", kTextureProperty, nullptr, "white", 2);
            b.Property("_EmissionColor", "Emission", kColorProperty, kBlack);
            b.SubShader().Tag("RenderType", "Opaque");
            b.Pass("FORWARD").Tag("LightMode", "ForwardBase");
            SerializedShaderState& state = b.State();
            state.zTest = Constant(kCompareLessEqual);
            state.zWrite = Constant(1);
            // The factors one and zero replace the target's colour, which is the same as no
            // blending.
            state.rtBlend[0].srcBlend = Constant(kBlendOne);
            state.rtBlend[0].destBlend = Constant(kBlendZero);
            Program(b, kStandardProgram);
            std::string storage;
            // The define and the keyword have to go together: the define makes the #ifdef in the
            // program compile, and the keyword is what the variant is chosen by. Both variants
            // belong to the FORWARD pass, so this must come before the next Pass call.
            Program(b, WithDefine(kStandardProgram, "_EMISSION", storage), {"_EMISSION"});
            b.Pass("ShadowCaster").Tag("LightMode", "ShadowCaster");
            // State() is asked again because the reference above still belongs to the FORWARD
            // pass.
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(1);
            Program(b, kShadowProgram);
        }

        // Alpha-blended, nothing culled, no depth writes, depth test from the global
        // "morva_GUIZTestMode" (always for overlays, less-or-equal in cameras). The stencil
        // test and write and the colour mask come from the six properties the masks' material
        // variants set (by default: always passes, writes nothing, all channels); the
        // alpha-clip keyword selects the program that discards clear pixels.
        void BuildUI(ShaderBuilder& b, const ProgramSource& program, bool alphaTexture)
        {
            namespace names = MorvaEngine::UI::UiShaderNames;
            // Each array carries its value in the first component: comparison 8 lets everything
            // pass, 255 opens all 8 stencil bits, and 15 opens all four colour channels. A
            // material that sets none of these therefore draws as if there were no mask.
            const float always[4] = {kCompareAlways, 0, 0, 0}, zero[4] = {0, 0, 0, 0}, all[4] = {255, 0, 0, 0},
                        allChannels[4] = {15, 0, 0, 0};
            b.Property("_MainTex", "Sprite Texture", kTextureProperty, nullptr, "white", 2);
            // Only the ETC1 program samples this texture, so the plain shader does not offer it.
            if (alphaTexture)
                b.Property("_AlphaTex", "Alpha Texture", kTextureProperty, nullptr, "white", 2);
            b.Property(names::kStencilComp, "Stencil Comparison", kFloatProperty, always);
            b.Property(names::kStencilRef, "Stencil ID", kFloatProperty, zero);
            b.Property(names::kStencilOp, "Stencil Operation", kFloatProperty, zero);
            b.Property(names::kStencilWriteMask, "Stencil Write Mask", kFloatProperty, all);
            b.Property(names::kStencilReadMask, "Stencil Read Mask", kFloatProperty, all);
            b.Property(names::kColorMask, "Color Mask", kFloatProperty, allChannels);
            // No state below is bound to this switch. The keyword, and not this value, selects the
            // alpha-clip program, so whoever sets one has to set the other.
            b.Property(names::kAlphaClipSwitch, "Use Alpha Clip", kFloatProperty, zero);
            b.SubShader().Tag("Queue", "Transparent").Tag("RenderType", "Transparent");
            b.Pass("");
            SerializedShaderState& state = b.State();
            state.zTest = ByProperty("morva_GUIZTestMode");
            state.zWrite = Constant(0);
            state.culling = Constant(kCullOff);
            state.rtBlend[0].srcBlend = Constant(kBlendSrcAlpha);
            state.rtBlend[0].destBlend = Constant(kBlendOneMinusSrcAlpha);
            state.rtBlend[0].srcBlendAlpha = Constant(kBlendSrcAlpha);
            state.rtBlend[0].destBlendAlpha = Constant(kBlendOneMinusSrcAlpha);
            state.rtBlend[0].colMask = ByProperty(names::kColorMask);
            state.stencilRef = ByProperty(names::kStencilRef);
            state.stencilReadMask = ByProperty(names::kStencilReadMask);
            state.stencilWriteMask = ByProperty(names::kStencilWriteMask);
            state.stencilOp.comp = ByProperty(names::kStencilComp);
            state.stencilOp.pass = ByProperty(names::kStencilOp);
            Program(b, program);
            std::string storage;
            // One name serves both as the define and as the variant's keyword. The #ifdef in the
            // shared clip text tests MORVA_UI_ALPHACLIP, so the constant has to keep that very
            // spelling, or both variants would compile to the same program.
            Program(b, WithDefine(program, names::kAlphaClipKeyword, storage), {names::kAlphaClipKeyword});
        }
        void BuildUIDefault(ShaderBuilder& b) { BuildUI(b, kUIProgram, false); }
        void BuildUIDefaultETC1(ShaderBuilder& b) { BuildUI(b, kUIETC1Program, true); }

        // Blending from "_SrcBlend" and "_DstBlend" (the light and probe passes take them
        // from the render); no depth writes; the rest is set by the render.
        void PropertyBlendState(SerializedShaderState& state)
        {
            state.zWrite = Constant(0);
            state.rtBlend[0].srcBlend = ByProperty("_SrcBlend");
            state.rtBlend[0].destBlend = ByProperty("_DstBlend");
            // Alpha uses the same two factors as the colour, so a render sets two values and not
            // four.
            state.rtBlend[0].srcBlendAlpha = ByProperty("_SrcBlend");
            state.rtBlend[0].destBlendAlpha = ByProperty("_DstBlend");
        }

        void BlendProperties(ShaderBuilder& b)
        {
            // The defaults 1 and 0 are the codes kBlendOne and kBlendZero, so until the render
            // sets its own factors a pass replaces its target.
            const float one[4] = {1, 0, 0, 0};
            b.Property("_SrcBlend", "Source blend", kFloatProperty, one);
            b.Property("_DstBlend", "Destination blend", kFloatProperty, kZero);
        }

        // Both forms of a pass that differs with HDR.
        void HDRPrograms(ShaderBuilder& b, const ProgramSource& source)
        {
            // The variant without the keyword writes exp2(-light) and the one with it plain light.
            // The blend factors have to match the variant in use: encoded values are multiplied
            // into the target, plain ones are added.
            Program(b, source, {}, false);
            std::string storage;
            Program(b, WithDefine(source, "MORVA_HDR_ON", storage), {"MORVA_HDR_ON"}, false);
        }

        void BuildDeferredShading(ShaderBuilder& b)
        {
            BlendProperties(b);
            b.Property("_LightTexture0", "Cookie", kTextureProperty, nullptr, "white", 2);
            b.Property("_LightTextureB0", "Attenuation", kTextureProperty, nullptr, "white", 2);
            b.Property("_ShadowMapTexture", "Shadows", kTextureProperty, nullptr, "white", 2);
            b.Property("_LightBuffer", "Light buffer", kTextureProperty, nullptr, "white", 2);
            b.Property("_StencilNonBackground", "Not background", kFloatProperty, kZero);
            b.SubShader();
            b.Pass("LIGHT");
            PropertyBlendState(b.State());
            // The program takes a light as local when _LightPos.w is above zero. It then shines
            // from _LightPos.xyz and fades by 1 - squared distance * w: with w at 0.01 a surface
            // at distance 5 keeps 0.75 and one at distance 10 gets nothing. With w at 0 the light
            // comes along _LightDir and does not fade. The result is the albedo times the light,
            // so the buffer already holds lit colour.
            HDRPrograms(b, kDeferredLightProgram);
            b.Pass("FINAL");
            SerializedShaderState& state = b.State();
            OverlayState(state);
            state.stencilRef = ByProperty("_StencilNonBackground");
            // The test looks at bit 7 alone: it passes where (reference & 128) equals (stored &
            // 128), whatever the lower bits hold. The write mask of 0 leaves the stencil as it
            // was.
            state.stencilReadMask = Constant(128);
            state.stencilWriteMask = Constant(0);
            state.stencilOp.comp = Constant(3);  // equal: only where the G-buffer drew
            // This program decodes exp2(-light) in every case, so the pass belongs after light
            // passes drawn without MORVA_HDR_ON. It has no keyword variant for that reason.
            Program(b, kDeferredFinalProgram, {}, false);
        }

        void BuildDeferredReflections(ShaderBuilder& b)
        {
            BlendProperties(b);
            b.SubShader();
            b.Pass("PROBE");
            PropertyBlendState(b.State());
            // The program writes alpha 1 inside the probe's box and 0 outside, and does not
            // discard. The box therefore limits the probe only when the blend factors from the
            // render use the source alpha; with the default factors one and zero the whole volume
            // would be written.
            Program(b, kDeferredProbeProgram, {}, false);
            b.Pass("BLEND");
            OverlayState(b.State());
            // Adds the blend factors to the overlay state. Both calls turn depth writes off and
            // share no other setting, so their order does not matter.
            PropertyBlendState(b.State());
            HDRPrograms(b, kDeferredReflectionsBlendProgram);
        }

        void BuildMotionVectors(ShaderBuilder& b)
        {
            b.SubShader();
            b.Pass("OBJECT").Tag("LightMode", "MotionVectors");
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(0);
            // Each vertex is projected with the current and the previous matrices, and the
            // division by w waits for the fragment stage, since divided positions would not
            // interpolate correctly under perspective. A point that moves from 0.2 to 0.6 in
            // normalized x gives 0.2, a fifth of the screen's width. The depth bias is multiplied
            // by w so that it is the same at every distance after the division.
            Program(b, kObjectMotionProgram, {}, false);
            // The two camera passes get the same state and program and differ only in name.
            for (const char* name : {"CAMERA", "CAMERA_ALWAYS"})
            {
                b.Pass(name);
                OverlayState(b.State());
                // The world point is taken as fixed and projected with both view-projection
                // matrices, so this covers the motion of the camera alone. Objects that move
                // themselves need the OBJECT pass.
                Program(b, kCameraMotionProgram, {}, false);
            }
        }

        void BuildCombineDepthNormals(ShaderBuilder& b)
        {
            b.SubShader().Pass("");
            OverlayState(b.State());
            // The program splits the linear depth over two channels. At 0.5, 255 * 0.5 = 127.5
            // leaves 0.5 for the second channel, and the first becomes 0.5 - 0.5 / 255 = 127 /
            // 255, a whole step of an 8-bit channel. The first plus the second over 255 gives 0.5
            // back. Without the subtraction the second channel's part would be counted twice.
            Program(b, kCombineDepthNormalsProgram, {}, false);
        }

        // The terrain's shaders. Kinds of splat shader: the surface properties each declares
        // beside the layers (the material set fills those a shader has).
        enum TerrainSurface { kTerrainStandard, kTerrainDiffuse, kTerrainSpecular };

        void TerrainSurfaceProperties(ShaderBuilder& b, TerrainSurface surface)
        {
            const float half[4] = {0.5f, 0, 0, 0}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
            // The specular kind has one colour and one shininess for all layers, the standard kind
            // a metallic and a smoothness value for each layer (_Metallic0 to _Metallic3 and so
            // on), and the diffuse kind adds nothing.
            if (surface == kTerrainSpecular)
            {
                b.Property("_SpecColor", "Specular Color", kColorProperty, grey);
                b.Property("_Shininess", "Shininess", kFloatProperty, half);
            }
            for (int j = 0; j < 4; ++j)
            {
                const std::string n = std::to_string(j);
                if (surface == kTerrainStandard)
                {
                    b.Property(("_Metallic" + n).c_str(), "Metallic", kFloatProperty, kZero);
                    b.Property(("_Smoothness" + n).c_str(), "Smoothness", kFloatProperty, half);
                }
            }
        }

        void SplatPass(ShaderBuilder& b, TerrainSurface surface, bool addPass)
        {
            // The default counts when no control texture is set: red puts the weight on layer 0,
            // so the first pass still shows a layer, while black gives the first three layers of
            // an add pass no weight.
            b.Property("_Control", "Control (RGBA)", kTextureProperty, nullptr, addPass ? "black" : "red", 2);
            for (int j = 0; j < 4; ++j)
            {
                const std::string n = std::to_string(j);
                // The program samples each layer at v_uv * xy + zw of its own _ST value, while the
                // control texture uses v_uv as it is. With an xy of 20 a layer repeats 20 times
                // across the area that one control texture covers.
                b.Property(("_Splat" + n).c_str(), ("Layer " + n).c_str(), kTextureProperty, nullptr, "white", 2);
            }
            // The base map, which the first pass's material is also given.
            b.Property("_MainTex", "Base Map", kTextureProperty, nullptr, "white", 2);
            b.Property("_Color", "Main Color", kColorProperty, kWhite);
            TerrainSurfaceProperties(b, surface);
            // The add passes stand one step later in the queue, because they add to colour and
            // depth that the first pass must have laid down already.
            b.SubShader().Tag("Queue", addPass ? "Geometry-99" : "Geometry-100").Tag("RenderType", "Opaque");
            b.Pass("FORWARD").Tag("LightMode", "ForwardBase");
            SerializedShaderState& state = b.State();
            state.zTest = Constant(kCompareLessEqual);
            // An add pass draws the same surface once more, so its depth equals the stored one:
            // less-or-equal lets it through, and there is nothing new to write.
            state.zWrite = Constant(addPass ? 0.0f : 1.0f);
            state.rtBlend[0].srcBlend = Constant(kBlendOne);
            // With one and one an add pass's layers are summed onto the target. Its alpha is 0, so
            // the 1 written by the first pass stays.
            state.rtBlend[0].destBlend = Constant(addPass ? kBlendOne : kBlendZero);
            state.rtBlend[0].srcBlendAlpha = Constant(kBlendOne);
            state.rtBlend[0].destBlendAlpha = Constant(addPass ? kBlendOne : kBlendZero);
            std::string storage;
            // The add form is chosen by a define with no keyword, so it makes a shader of its own
            // and not a variant that could be switched. storage is declared outside the call
            // because the source points into it until Program is done.
            Program(b, addPass ? WithDefine(kSplatProgram, "MORVA_TERRAIN_ADD_PASS", storage) : kSplatProgram);
        }

        void FirstSplatPass(ShaderBuilder& b, TerrainSurface surface, int addPass, int baseMap)
        {
            SplatPass(b, surface, false);
            // Names come from kInfos by kind, so these links follow when a row is renamed. They
            // are added after SplatPass, and only here, so the add-pass shaders carry no links of
            // their own.
            b.Form().m_Dependencies.push_back({"AddPassShader", kInfos[addPass].parsedName});
            b.Form().m_Dependencies.push_back({"BaseMapShader", kInfos[baseMap].parsedName});
        }

        void BuildTerrainStandard(ShaderBuilder& b)
        {
            // The standard and the diffuse terrain both name the plain diffuse shader for their
            // base map; only the specular terrain has a base shader of its own.
            FirstSplatPass(b, kTerrainStandard, kBuiltinTerrainStandardAddPass, kBuiltinDiffuse);
        }
        void BuildTerrainStandardAddPass(ShaderBuilder& b) { SplatPass(b, kTerrainStandard, true); }
        void BuildTerrainDiffuse(ShaderBuilder& b)
        {
            FirstSplatPass(b, kTerrainDiffuse, kBuiltinTerrainDiffuseAddPass, kBuiltinDiffuse);
        }
        void BuildTerrainDiffuseAddPass(ShaderBuilder& b) { SplatPass(b, kTerrainDiffuse, true); }
        void BuildTerrainSpecular(ShaderBuilder& b)
        {
            FirstSplatPass(b, kTerrainSpecular, kBuiltinTerrainSpecularAddPass, kBuiltinTerrainSpecularBase);
        }
        void BuildTerrainSpecularAddPass(ShaderBuilder& b) { SplatPass(b, kTerrainSpecular, true); }

        // The whole of the Diffuse shader and the second half of the specular base shader, which
        // puts its extra properties in first.
        void LitTexturePass(ShaderBuilder& b)
        {
            b.Property("_Color", "Main Color", kColorProperty, kWhite);
            b.Property("_MainTex", "Base (RGB)", kTextureProperty, nullptr, "white", 2);
            b.SubShader().Tag("RenderType", "Opaque");
            b.Pass("FORWARD").Tag("LightMode", "ForwardBase");
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(1);
            Program(b, kDiffuseProgram);
        }

        void BuildTerrainSpecularBase(ShaderBuilder& b)
        {
            b.Property("_SpecularTex", "Specular (RGB)", kTextureProperty, nullptr, "black", 2);
            TerrainSurfaceProperties(b, kTerrainSpecular);
            LitTexturePass(b);
        }
        void BuildDiffuse(ShaderBuilder& b) { LitTexturePass(b); }

        // The video conversions. The planes are one-channel textures (sampled as alpha); the
        // planar passes use the processor conversion's integer coefficients on 0..255 values,
        // so that they give the picture it gives (within its rounding down). With alpha the
        // luma plane holds the colour on the left and the alpha picture on the right, and the
        // chroma planes cover both halves. The flipped passes take a top-down picture.
#define MORVA_VIDEO_YCBCR                                                                      \
    "    highp float r = (74.0 * y + 102.0 * cr - 14240.0) / 64.0;\n"                         \
    "    highp float g = (74.0 * y - 25.0 * cb - 52.0 * cr + 8672.0) / 64.0;\n"               \
    "    highp float b = (74.0 * y + 127.0 * cb - 17440.0) / 64.0;\n"                         \
    "    highp vec3 rgb = clamp(vec3(r, g, b), 0.0, 255.0) / 255.0;\n"
#define MORVA_VIDEO_THREE_PLANES(U)                                                            \
    "    highp float y = TEX(_MainTex, vec2(" U ", v_uv.y)).a * 255.0;\n"                      \
    "    highp float cb = TEX(_SecondTex, vec2(" U ", v_uv.y)).a * 255.0;\n"                   \
    "    highp float cr = TEX(_ThirdTex, vec2(" U ", v_uv.y)).a * 255.0;\n" MORVA_VIDEO_YCBCR
        const char* const kVideoAttributes = "vec4 in_POSITION0; vec2 in_TEXCOORD0;";
        // Marked highp because Declare would otherwise make it mediump, whose guaranteed ten or so
        // bits cannot tell apart the texels of a frame 1920 wide.
        const char* const kVideoVaryings = "highp vec2 v_uv;";
        const char* const kVideoVertex = "    v_uv = in_TEXCOORD0;\n";
        // One list for all the conversion programs, whether or not a program reads each entry. The
        // semi-planar ones depend on _SecondTex_TexelSize.x being one over the width of the chroma
        // texture.
        const char* const kVideoPlaneUniforms =
            "uniform highp sampler2D _MainTex;\nuniform highp sampler2D _SecondTex;\nuniform highp sampler2D _ThirdTex;\n"
            "uniform highp vec4 _SecondTex_TexelSize;\nuniform mediump float _AlphaParam;\n";
        // One pair of coordinates serves all three planes. They are relative to each texture's
        // size, so chroma planes smaller than the luma plane still line up with it.
        const ProgramSource kVideoPlanarProgram = {kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
                                                   MORVA_VIDEO_THREE_PLANES("v_uv.x") "    OUT = vec4(rgb, 1.0);\n"};
        // The alpha picture's samples as they are.
        const ProgramSource kVideoPlanarAlphaFullProgram = {
            kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
            MORVA_VIDEO_THREE_PLANES("v_uv.x * 0.5")
            "    OUT = vec4(rgb, TEX(_MainTex, vec2(0.5 + v_uv.x * 0.5, v_uv.y)).a);\n"};
        // The alpha picture in video range, expanded as the luma is.
        const ProgramSource kVideoPlanarAlphaProgram = {
            kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
            MORVA_VIDEO_THREE_PLANES("v_uv.x * 0.5")
            "    highp float a = TEX(_MainTex, vec2(0.5 + v_uv.x * 0.5, v_uv.y)).a * 255.0;\n"
            "    OUT = vec4(rgb, clamp((74.0 * a - 1184.0) / 64.0, 0.0, 255.0) / 255.0);\n"};
        // Reading row 1 - v turns the picture over, so v = 0 takes the row at 1. Colour and alpha
        // pass through without conversion.
        const ProgramSource kVideoFlipRGBAProgram = {kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
                                                     "    OUT = TEX(_MainTex, vec2(v_uv.x, 1.0 - v_uv.y));\n"};
        // The alpha picture is grey in the right half: a decoded frame has no alpha channel of
        // its own (it reads opaque), so the alpha is the grey's level.
        const ProgramSource kVideoFlipRGBASplitProgram = {
            kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
            "    highp float v = 1.0 - v_uv.y;\n"
            "    OUT = vec4(TEX(_MainTex, vec2(v_uv.x * 0.5, v)).rgb, TEX(_MainTex, vec2(0.5 + v_uv.x * 0.5, v)).g);\n"};
        // One chroma plane as wide as the luma, Cb and Cr interleaved.
#define MORVA_VIDEO_SEMI_PLANAR(U)                                                                  \
    "    highp float v = 1.0 - v_uv.y;\n"                                                          \
    "    highp float w = 1.0 / _SecondTex_TexelSize.x;\n"                                          \
    "    highp float pair = floor(" U " * w * 0.5) * 2.0;\n"                                       \
    "    highp float y = TEX(_MainTex, vec2(" U ", v)).a * 255.0;\n"                               \
    "    highp float cb = TEX(_SecondTex, vec2((pair + 0.5) / w, v)).a * 255.0;\n"                 \
    "    highp float cr = TEX(_SecondTex, vec2((pair + 1.5) / w, v)).a * 255.0;\n" MORVA_VIDEO_YCBCR
        // Cb and Cr alternate along a chroma row, so the column of the pair is found first. With a
        // chroma texture 8 wide and U at 0.4, floor(0.4 * 8 * 0.5) * 2 gives column 2, and Cb is
        // read at 2.5 / 8 and Cr at 3.5 / 8. These are texel centres, so filtering along the row
        // cannot mix one into the other.
        const ProgramSource kVideoSemiPlanarProgram = {kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
                                                       MORVA_VIDEO_SEMI_PLANAR("v_uv.x") "    OUT = vec4(rgb, 1.0);\n"};
        // The colour comes from the left half, hence U at half of v_uv.x, and the alpha from the
        // right half of the luma plane, taken as it is without range expansion. v, the flipped
        // row, is declared by the macro, so colour and alpha are turned over together.
        const ProgramSource kVideoSemiPlanarAlphaProgram = {
            kVideoAttributes, kVideoVaryings, kVideoPlaneUniforms, kVideoVertex,
            MORVA_VIDEO_SEMI_PLANAR("v_uv.x * 0.5") "    OUT = vec4(rgb, TEX(_MainTex, vec2(0.5 + v_uv.x * 0.5, v)).a);\n"};
        // A finished frame over a camera: its alpha times _AlphaParam, blended.
        const ProgramSource kVideoCompositeProgram = {kVideoAttributes, kVideoVaryings,
                                                      "uniform mediump sampler2D _MainTex;\nuniform mediump float _AlphaParam;\n",
                                                      kVideoVertex,
                                                      "    mediump vec4 c = TEX(_MainTex, v_uv);\n"
                                                      "    OUT = vec4(c.rgb, c.a * _AlphaParam);\n"};
#undef MORVA_VIDEO_YCBCR
#undef MORVA_VIDEO_THREE_PLANES
#undef MORVA_VIDEO_SEMI_PLANAR

        void BuildVideoDecode(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Luma or picture", kTextureProperty, nullptr, "white", 2);
            b.Property("_SecondTex", "First chroma", kTextureProperty, nullptr, "white", 2);
            b.Property("_ThirdTex", "Second chroma", kTextureProperty, nullptr, "white", 2);
            // Read by the composite pass alone; the default of 1 keeps the frame's own alpha.
            b.Property("_AlphaParam", "Alpha", kFloatProperty, kWhite);
            b.SubShader();
            // The order of this table is the order of the passes. The two planar alpha passes
            // differ in the alpha's range: the Full one takes the sample as it is, while the other
            // expands it, so that 16 becomes 0 and 126 becomes (74 * 126 - 1184) / 64, about 127.
            const struct
            {
                const char* name;
                const ProgramSource* program;
            } passes[] = {
                {"YCbCr_TO_RGB1", &kVideoPlanarProgram},
                {"YCbCrA_TO_RGBAFull", &kVideoPlanarAlphaFullProgram},
                {"YCbCrA_TO_RGBA", &kVideoPlanarAlphaProgram},
                {"Flip_RGBA_To_RGBA", &kVideoFlipRGBAProgram},
                {"Flip_RGBASplit_To_RGBA", &kVideoFlipRGBASplitProgram},
                {"Flip_SemiPlanarYCbCr_To_RGB1", &kVideoSemiPlanarProgram},
                {"Flip_SemiPlanarYCbCrA_To_RGBA", &kVideoSemiPlanarAlphaProgram},
            };
            for (const auto& pass : passes)
            {
                b.Pass(pass.name);
                OverlayState(b.State());
                Program(b, *pass.program);
            }
            // Depth tested and written: the far-plane quad (depth 1) lies behind the scene, the
            // near-plane one in front of what follows it.
            b.Pass("Composite_RGBA_TO_RGBA");
            SerializedShaderState& state = b.State();
            state.zTest = Constant(kCompareLessEqual);
            state.zWrite = Constant(1);
            state.culling = Constant(kCullOff);
            // Alpha decides how much of the frame covers the camera's picture: an opaque frame
            // with _AlphaParam at 0.5 mixes the two in equal parts.
            state.rtBlend[0].srcBlend = Constant(kBlendSrcAlpha);
            state.rtBlend[0].destBlend = Constant(kBlendOneMinusSrcAlpha);
            state.rtBlend[0].srcBlendAlpha = Constant(kBlendSrcAlpha);
            state.rtBlend[0].destBlendAlpha = Constant(kBlendOneMinusSrcAlpha);
            Program(b, kVideoCompositeProgram);
        }

        // The detail shaders: alpha-cut, in the queue after the opaque geometry; the grass
        // modes wave and are seen from both sides.
        void DetailPass(ShaderBuilder& b, const ProgramSource& program, const char* renderType, bool waving)
        {
            const float cutoff[4] = {0.5f, 0, 0, 0};
            b.Property("_MainTex", "Base (RGB) Alpha (A)", kTextureProperty, nullptr, "white", 2);
            b.Property("_Cutoff", "Cutoff", kFloatProperty, cutoff);
            b.SubShader().Tag("Queue", "Geometry+200").Tag("RenderType", renderType);
            b.Pass("FORWARD").Tag("LightMode", "ForwardBase");
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(1);
            // The mode that stands still keeps the culling the builder starts with.
            if (waving)
                b.State().culling = Constant(kCullOff);
            std::string storage;
            // The wave is fixed by a define with no keyword, so a shader either waves or does not.
            // In the program the vertex alpha scales both the movement and the tint: at 0 the
            // vertex keeps its place and colour, and at 1 it moves by the full amount and takes up
            // to the whole of _WavingTint at the crest of the wave.
            Program(b, waving ? WithDefine(program, "MORVA_DETAIL_WAVING", storage) : program);
        }
        // The program sets each corner off from in_POSITION0 by the tangent's x and y, so all
        // corners of a quad carry the same point. With camera axes of length 1, the tangents (-1,
        // 0), (1, 0), (-1, 2) and (1, 2) make a quad 2 wide and 2 high that stands on the point
        // and faces the camera.
        void BuildDetailBillboard(ShaderBuilder& b) { DetailPass(b, kDetailBillboardProgram, "GrassBillboard", true); }
        // Both mesh modes share a program and a render type; only the last argument, which adds
        // the wave and turns culling off, separates them.
        void BuildDetailVertexLit(ShaderBuilder& b) { DetailPass(b, kDetailMeshProgram, "Grass", false); }
        void BuildDetailGrass(ShaderBuilder& b) { DetailPass(b, kDetailMeshProgram, "Grass", true); }

        // The terrain's tree shaders: the mesh trees' (alpha-cut, lit, naming their imposter
        // shader as "BillboardShader"), that imposter shader, and the billboard batches'.
        void TreeTextureProperties(ShaderBuilder& b)
        {
            const float cutoff[4] = {0.3f, 0, 0, 0};
            // The mesh shader and its imposter shader declare the same three properties, so the
            // values of a tree's material fit both.
            b.Property("_Color", "Main Color", kColorProperty, kWhite);
            b.Property("_MainTex", "Base (RGB) Alpha (A)", kTextureProperty, nullptr, "white", 2);
            b.Property("_Cutoff", "Alpha cutoff", kFloatProperty, cutoff);
        }
        void BuildSoftOcclusion(ShaderBuilder& b)
        {
            TreeTextureProperties(b);
            b.SubShader().Tag("Queue", "Geometry+200").Tag("RenderType", "TreeOpaque");
            b.Pass("FORWARD").Tag("LightMode", "ForwardBase");
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(1);
            b.State().culling = Constant(kCullOff);
            Program(b, kTreeProgram);
            // Looked up by kind, so the link follows the imposter shader's row in kInfos.
            b.Form().m_Dependencies.push_back({"BillboardShader", kInfos[kBuiltinTreeImposter].parsedName});
        }
        void BuildTreeImposter(ShaderBuilder& b)
        {
            const float half[4] = {1, 0, 0, 0};
            TreeTextureProperties(b);
            // The program multiplies alpha by this value, which moves the mesh's cutoff to the 0.5
            // at which the billboards cut. For a cutoff of 0.3 it is 0.5 / 0.3, about 1.67, and an
            // alpha of 0.3 becomes 0.5. The default of 1 leaves alpha as it is and so fits a
            // cutoff of 0.5.
            b.Property("_HalfOverCutoff", "0.5 / Alpha cutoff", kFloatProperty, half);
            b.SubShader().Pass("");
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(1);
            b.State().culling = Constant(kCullOff);
            Program(b, kTreeImposterProgram);
        }
        void BuildTreeBillboard(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Base (RGB) Alpha (A)", kTextureProperty, nullptr, "white", 2);
            b.SubShader().Tag("Queue", "Geometry+200").Tag("RenderType", "TreeBillboard");
            b.Pass("");
            b.State().zTest = Constant(kCompareLessEqual);
            b.State().zWrite = Constant(1);
            b.State().culling = Constant(kCullOff);
            // The program tests the distance from the base point, which all corners of a quad
            // share, so a tree shows or vanishes as a whole. Squared distances on the ground plane
            // are compared: with a limit of 2500, a tree 40 away (1600) shows, and one 60 away
            // (3600) gets alpha 0, which the cut removes. gl_Position is set again without
            // morva_ObjectToWorld, because the corners are already in world space.
            Program(b, kTreeBillboardProgram);
        }

        // [SECTION] The GI debug views' shaders. The lightmap coordinates are uv1 (static) or
        // uv2 (realtime) through morva_LightmapST / morva_DynamicLightmapST.
#define MORVA_GI_DEBUG_UV                                                                              \
    "uniform highp vec4 morva_LightmapST;\nuniform highp vec4 morva_DynamicLightmapST;\nuniform mediump float _StaticUV1;\n"
// Each lightmap transform has its scale in xy and its offset in zw: a coordinate of 0.5 with a
// scale of 0.25 and an offset of 0.5 lands at 0.625.
#define MORVA_GI_DEBUG_UV_VERTEX                                                                        \
    "    v_uv = _StaticUV1 > 0.5 ? in_TEXCOORD1 * morva_LightmapST.xy + morva_LightmapST.zw\n"              \
    "                            : in_TEXCOORD2 * morva_DynamicLightmapST.xy + morva_DynamicLightmapST.zw;\n"
        // A negative _Decode_HDR.x marks a texture that holds plain colour. Otherwise the colour
        // is multiplied by x times the texel's alpha, so x = 5 with an alpha of 0.4 doubles it.
        // The max before pow is needed because pow of a negative base is undefined in GLSL.
        const ProgramSource kGIDebugTextureProgram = {
            "vec4 in_POSITION0; vec2 in_TEXCOORD0; vec2 in_TEXCOORD1; vec2 in_TEXCOORD2;", "vec2 v_uv;",
            MORVA_GI_DEBUG_UV "uniform mediump sampler2D _MainTex;\nuniform mediump vec4 _Decode_HDR;\n"
            "uniform mediump float _ConvertToLinearSpace;\n",
            "    v_uv = in_TEXCOORD0 * morva_DynamicLightmapST.xy + morva_DynamicLightmapST.zw;\n",
            "    mediump vec4 t = TEX(_MainTex, v_uv);\n"
            "    mediump vec3 c = _Decode_HDR.x < 0.0 ? t.rgb : t.rgb * (_Decode_HDR.x * t.a);\n"
            "    if (_ConvertToLinearSpace > 0.5)\n"
            "        c = pow(max(c, vec3(0.0)), vec3(2.2));\n"
            "    OUT = vec4(c, 1.0);\n"};
        const ProgramSource kUnlitColorProgram = {"vec4 in_POSITION0;", "", "uniform mediump vec4 _Color;\n", "",
                                                  "    OUT = _Color;\n"};
        // gl_Position is replaced: the mesh lands at its lightmap coordinates over the viewport.
        const ProgramSource kGIDebugLayoutProgram = {
            "vec4 in_POSITION0; vec2 in_TEXCOORD1; vec2 in_TEXCOORD2;", "vec2 v_uv;",
            MORVA_GI_DEBUG_UV "uniform mediump vec4 _Color;\n",
            MORVA_GI_DEBUG_UV_VERTEX "    gl_Position = vec4(v_uv * 2.0 - 1.0, 0.0, 1.0);\n", "    OUT = _Color;\n"};
#undef MORVA_GI_DEBUG_UV
#undef MORVA_GI_DEBUG_UV_VERTEX

        void BuildGIDebugTextureUV(ShaderBuilder& b)
        {
            b.Property("_MainTex", "Texture", kTextureProperty, nullptr, "white", 2);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kGIDebugTextureProgram);
        }

        void BuildUnlitColor(ShaderBuilder& b)
        {
            b.Property("_Color", "Main Color", kColorProperty, kWhite);
            b.SubShader().Pass("");
            OverlayState(b.State());
            Program(b, kUnlitColorProgram);
        }

        void BuildGIDebugUV1sAsPositions(ShaderBuilder& b)
        {
            b.Property("_Color", "Main Color", kColorProperty, kWhite);
            b.SubShader().Pass("");
            OverlayState(b.State());
            // The program draws the mesh flat at its lightmap coordinates: 0..1 becomes -1..1, so
            // (0.25, 0.5) lands at (-0.5, 0) on the screen. With the overlay state neither depth
            // nor winding hides a triangle, so overlapping and mirrored parts of the layout are
            // drawn too.
            Program(b, kGIDebugLayoutProgram);
        }

        typedef void (*BuildFunction)(ShaderBuilder&);
        // Follows the order of kInfos entry by entry. The array size is fixed, so an entry left
        // out would still compile, give the functions behind it the wrong names and leave a null
        // pointer last.
        const BuildFunction kBuilders[kBuiltinShaderCount] = {BuildError, BuildClear, BuildBlit, BuildGUI,
                                                               BuildStencilWrite, BuildStandard, BuildFont, BuildUIDefault,
                                                               BuildUIDefaultETC1, BuildBlitDepth, BuildBlitFromArray,
                                                               BuildVRDistortion, BuildCubeBlend, BuildCubeCopy,
                                                               BuildCubeBlur, BuildGUIClip, BuildGUIClipText,
                                                               BuildDeferredShading, BuildDeferredReflections,
                                                               BuildMotionVectors, BuildCombineDepthNormals,
                                                               BuildTerrainStandard, BuildTerrainStandardAddPass,
                                                               BuildTerrainDiffuse, BuildTerrainDiffuseAddPass,
                                                               BuildTerrainSpecular, BuildTerrainSpecularAddPass,
                                                               BuildTerrainSpecularBase, BuildDiffuse, BuildVideoDecode,
                                                               BuildDetailBillboard, BuildDetailVertexLit,
                                                               BuildDetailGrass, BuildTreeBillboard, BuildSoftOcclusion,
                                                               BuildTreeImposter, BuildGIDebugTextureUV,
                                                               BuildUnlitColor, BuildGIDebugUV1sAsPositions};
    }

    const BuiltinShaderInfo& GetBuiltinShaderInfo(int kind)
    {
        // A kind out of range gets row 0, the error shader, so the returned reference is valid for
        // every argument. The two functions below differ: they answer null and an empty list.
        return kInfos[kind >= 0 && kind < kBuiltinShaderCount ? kind : 0];
    }

    Shader* BuildBuiltinShader(int kind, MemLabelIdentifier label)
    {
        if (kind < 0 || kind >= kBuiltinShaderCount)
            return nullptr;
        ShaderBuilder builder(kInfos[kind].parsedName);
        // Fills in properties, passes and programs, so it has to run before Build, which makes the
        // shader from what the builder holds by then.
        kBuilders[kind](builder);
        builder.Platform(kPlatformES3).Platform(kPlatformES2);
        return builder.Build(label);
    }

    std::vector<std::string> GetBuiltinShaderSources(int kind)
    {
        std::vector<std::string> sources;
        if (kind < 0 || kind >= kBuiltinShaderCount)
            return sources;
        // This builder is thrown away. Only the texts that Program appends on the way are wanted,
        // so neither platforms nor Build are needed. Each Program call gives two texts, ES 3
        // before ES 2, or one where ES 2 is left out: the clear shader with its 8 passes gives 16.
        ShaderBuilder builder(kInfos[kind].parsedName);
        // Program appends through this pointer, which all builds in the process share. No other
        // build may run until it is null again, or its texts would land in this list too. It has
        // to be reset before the function returns, since it points at a local.
        s_Collected = &sources;
        kBuilders[kind](builder);
        s_Collected = nullptr;
        return sources;
    }
}
