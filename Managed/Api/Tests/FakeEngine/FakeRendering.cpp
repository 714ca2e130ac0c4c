// [SECTION] The fake engine behind textures, renderers, sprites, rigid bodies, terrain, text
// generation, text assets (FakeRendering.h).

#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"

#include <string.h>

#include <atomic>
#include <mutex>

#include <math.h>

#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Runtime/Core/Threads/Thread.h"

namespace fake_engine
{
    using namespace MorvaEngine;
    using namespace detail;

    namespace
    {
        using Q = QuoraxObject*;
        using S = QuoraxString*;

        // The script tests edit through TextGeneration(). Populate copies it into the generator it
        // fills, so changing it later does not alter text that was already generated.
        TextGenerationScript s_Script;
        // Counts completed DisposeGenerator calls. It is atomic because a dispose may come from a
        // thread other than the main one, which the main-thread test there allows for.
        // ResetRenderingFakes leaves it running, so the disposals of one stretch are the
        // difference between two readings.
        std::atomic<int32_t> s_Disposed{ 0 };
        // Guards s_TerrainCalls and nothing else; both Limit and TerrainLimitCalls take it.
        std::mutex s_TerrainMutex;
        // Names of the terrain limit calls in order of arrival, duplicates kept. It is a log
        // separate from the recorder's, and ResetRenderingFakes does not empty it.
        std::vector<std::string> s_TerrainCalls;
        // Each renderer's own material list once a material or a list was set (strong handles
        // to arrays of the fake's own).
        std::vector<std::pair<const NativeObject*, QuoraxGCHandle>> s_RendererMaterials;

        using MaterialList = quorax::Array<quorax::Ref<Material>>;

        // Linear search by the native object's address. Null means nothing was ever kept for this
        // renderer, which the getters take as the sign to answer with the scripted result; an
        // empty array that was kept comes back as an array of length 0, not as null.
        MaterialList* OwnMaterials(const NativeObject* renderer)
        {
            for (const auto& [owner, handle] : s_RendererMaterials)
                if (owner == renderer)
                    return static_cast<MaterialList*>(QuoraxGCHandleGetTarget(handle));
            return nullptr;
        }
        // Keeps at most one entry per renderer: an existing entry has its handle swapped,
        // otherwise a new one is added. Entries stay until ResetRenderingFakes.
        void KeepMaterials(const NativeObject* renderer, quorax::Ref<MaterialList> list)
        {
            for (auto& [owner, handle] : s_RendererMaterials)
                if (owner == renderer)
                {
                    // The old handle is released before it is overwritten, since the pair holds a
                    // bare handle and nothing else would free it.
                    QuoraxGCHandleFree(handle);
                    handle = QuoraxGCHandleNew(list.GetObject(), false);
                    return;
                }
            s_RendererMaterials.push_back({ renderer, QuoraxGCHandleNew(list.GetObject(), false) });
        }
        // Copies the array, not the materials: both arrays refer to the same Material objects. A
        // null list gives an empty array. Used on the way in and on the way out, so that neither
        // the caller's array nor one handed out earlier shares storage with the kept list.
        quorax::Ref<MaterialList> CopyOf(MaterialList* list)
        {
            const int32_t length = list != nullptr ? list->get_Length() : 0;
            quorax::Ref<MaterialList> copy = MaterialList::New(length);
            for (int32_t i = 0; i < length; ++i)
                copy->at(i) = list->at(i);
            return copy;
        }

        // [SECTION] Renderers: a renderer keeps the materials set on it; its material is the
        // list's first.
        QuoraxObject* RendererMaterial(QuoraxObject* self)
        {
            // An own list of length 0 has no first material, so it falls through to the scripted
            // answer just like a renderer with no list.
            if (MaterialList* list = OwnMaterials(Receiver(self)); list != nullptr && list->get_Length() > 0)
                return list->at(0).GetObject();
            return Recorder().Call<QuoraxObject*>("MorvaEngine.Renderer::get_material()", self);
        }
        // Replaces element 0 of the kept list in place and leaves the others alone: with {A, B}
        // kept, setting C gives {C, B}. Arrays returned earlier by RendererMaterials are copies
        // and still show A.
        void SetRendererMaterial(QuoraxObject* self, QuoraxObject* material)
        {
            Recorder().Call<void>("MorvaEngine.Renderer::set_material(MorvaEngine.Material)", self, material);
            const NativeObject* renderer = Receiver(self);
            MaterialList* list = OwnMaterials(renderer);
            // There must be an element 0 to write to, so a missing or empty list is first replaced
            // by one of length 1. The list is then fetched again, because the old pointer is null
            // or refers to the array just let go.
            if (list == nullptr || list->get_Length() == 0)
            {
                KeepMaterials(renderer, MaterialList::New(1));
                list = OwnMaterials(renderer);
            }
            list->at(0) = quorax::Ref<Material>::FromObject(material);
        }
        // A new array each call, as the engine's.
        QuoraxObject* RendererMaterials(QuoraxObject* self)
        {
            if (MaterialList* list = OwnMaterials(Receiver(self)))
            {
                // Called for the record alone: with a list of its own the renderer ignores any
                // scripted result and answers from the list.
                Recorder().Call<void>("MorvaEngine.Renderer::get_materials()", self);
                return CopyOf(list).GetObject();
            }
            return Recorder().Call<QuoraxObject*>("MorvaEngine.Renderer::get_materials()", self);
        }
        void SetRendererMaterials(QuoraxObject* self, QuoraxObject* materials)
        {
            Recorder().Call<void>("MorvaEngine.Renderer::set_materials(MorvaEngine.Material[])", self, materials);
            // A null array is recorded but changes nothing, so materials set earlier stay in
            // force. An empty array does replace them, after which RendererMaterials returns an
            // empty array and RendererMaterial goes back to the script.
            if (materials == nullptr)
                return;
            // Storing a copy means that later writes by the caller to its own array do not reach
            // the renderer.
            KeepMaterials(Receiver(self), CopyOf(static_cast<MaterialList*>(materials)));
        }

        // [SECTION] Values filled through a reference: what the test set as the call's result.
        template<CallName Name, class T>
        void OutValue(Q self, T* out)
        {
            *out = Recorder().Call<T>(Name.text, self);
        }
// The call's name is both the registration key and a template argument, so each name gets its own
// OutValue function that knows what to record. The cast to void pointer drops the signature, so
// nothing checks Type: it must be the type behind the call's reference parameter, or OutValue
// would write a value of the wrong size.
#define OUT_VALUE(Name, Type) CallRegistration { Name, reinterpret_cast<const void*>(&OutValue<Name, Type>) }

        // [SECTION] Textures
        NativeTexture* SizedReceiver(Q self)
        {
            // The dynamic_cast yields null both for a null pointer and for a native object of
            // another kind, so either case ends in the NullReferenceException. Callers can use the
            // result without a check.
            NativeTexture* texture = dynamic_cast<NativeTexture*>(Receiver(self));
            if (texture == nullptr)
                Throw(New<System::NullReferenceException>(QUORAX_STR("")));
            return texture;
        }

        // One body serves both Texture and RenderTexture, with the registered name as template
        // argument so that each call is recorded under its own name. The answer comes from the
        // native texture, not from a scripted result.
        template<CallName Name>
        int32_t Width(Q self)
        {
            Recorder().Call<void>(Name.text, self);
            return SizedReceiver(self)->width;
        }
        // The counterpart of Width; here too the call is recorded before the receiver is checked,
        // so a call that throws still leaves its trace.
        template<CallName Name>
        int32_t Height(Q self)
        {
            Recorder().Call<void>(Name.text, self);
            return SizedReceiver(self)->height;
        }

        // Only the size is kept on the native texture; format, mipmap, linear and the native
        // pointer go to the recorder and have no further effect. No texels are stored until
        // SetPixels first writes some, so until then GetPixelBilinear answers from the script.
        void CreateTexture2D(Q self, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear, void* nativeTex)
        {
            Recorder().Call<void>("MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,"
                                  "MorvaEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
                                  self, width, height, format, mipmap, linear, (uintptr_t)nativeTex);
            NativeTexture* texture = new NativeTexture();
            texture->width = width;
            texture->height = height;
            FakeEngine::Get().Adopt(self, texture);
        }

        // Reads only a PNG's header: the texture takes its size and the answer is true; anything
        // else leaves the texture as it was and answers what the test scripted (false).
        bool LoadImage(Q self, Q data, bool markNonReadable)
        {
            // Asked for up front, so that the call is recorded whichever way the method ends, a
            // PNG included.
            const bool scripted =
                Recorder().Call<bool>("MorvaEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)", self, data, markNonReadable);
            static const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
            QuoraxArray* bytes = static_cast<QuoraxArray*>(data);
            // 24 bytes is the least that holds both sizes: 8 of signature, 4 of chunk length, 4 of
            // chunk type, 4 of width and 4 of height. Checking this first keeps the reads below
            // within the array.
            if (bytes == nullptr || QuoraxArrayLength(bytes) < 24)
                return scripted;
            const uint8_t* b = reinterpret_cast<const uint8_t*>(ArrayData(bytes));
            // The chunk type sits at offset 12, after the signature and the chunk length. A PNG
            // has its IHDR chunk first, so the sizes are at fixed offsets 16 and 20.
            if (memcmp(b, kSignature, 8) != 0 || memcmp(b + 12, "IHDR", 4) != 0)
                return scripted;
            // PNG stores integers with the high byte first. The bytes 00 00 01 40 give 1 << 8 |
            // 0x40 = 320. Each byte is widened to unsigned before the shift, so a high top byte is
            // not shifted into the sign bit of an int.
            auto big = [](const uint8_t* p) { return (int32_t)((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]); };
            NativeTexture* texture = SizedReceiver(self);
            texture->width = big(b + 16);
            texture->height = big(b + 20);
            return true;
        }

        // Level 0 blocks inside the texture become its texels.
        void SetPixels(Q self, int32_t x, int32_t y, int32_t width, int32_t height, Q colors, int32_t miplevel)
        {
            // Recorded before any check, so a block that is then ignored, such as one for another
            // mip level, still shows up as a call.
            Recorder().Call<void>("MorvaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,MorvaEngine.Color[],"
                                  "System.Int32)",
                                  self, x, y, width, height, colors, miplevel);
            NativeTexture* texture = NativeTextureOf(self);
            QuoraxArray* array = static_cast<QuoraxArray*>(colors);
            // A block that does not fit entirely is dropped whole, not clipped: on a 4 by 4
            // texture, x = 3 with width = 2 gives 5 > 4 and writes nothing. The array may be
            // longer than width * height, but not shorter.
            if (texture == nullptr || array == nullptr || miplevel != 0 || x < 0 || y < 0 || width < 0 || height < 0 ||
                x + width > texture->width || y + height > texture->height || (size_t)QuoraxArrayLength(array) < (size_t)width * height)
                return;
            // Storage is made on the first accepted write, four floats per texel, all zero. Texels
            // outside the blocks written so far therefore read as zero in all four channels, alpha
            // included.
            if (texture->pixels.empty())
                texture->pixels.assign((size_t)texture->width * texture->height * 4, 0.0f);
            const Color* given = reinterpret_cast<const Color*>(ArrayData(array));
            for (int32_t row = 0; row < height; ++row)
                for (int32_t column = 0; column < width; ++column)
                {
                    const Color& c = given[(size_t)row * width + column];
                    // Texels are stored row by row, so the index uses the texture's width while
                    // the source index uses the block's. On a texture 4 wide, the block's first
                    // texel at x = 1, y = 2 starts at float (2 * 4 + 1) * 4 = 36.
                    float* texel = &texture->pixels[((size_t)(y + row) * texture->width + x + column) * 4];
                    texel[0] = c.r;
                    texel[1] = c.g;
                    texel[2] = c.b;
                    texel[3] = c.a;
                }
        }

        // Samples the stored texels if there are any, and otherwise returns the scripted color. A
        // sample taken from stored texels is not recorded; only the scripted path goes through the
        // recorder.
        void GetPixelBilinear(Q self, float u, float v, Color* value)
        {
            if (NativeTexture* texture = NativeTextureOf(self))
            {
                // Checked before the texels, so a texture marked unreadable throws even when it
                // has none and a scripted color would have been available.
                if (texture->unreadable)
                    Throw(New<MorvaException>(QUORAX_STR("Texture is not readable.")));
                if (!texture->pixels.empty())
                {
                    // Coordinates outside the texture are clamped to the nearest edge texel. The
                    // sampling below relies on this, since it asks for neighbours at -1 and at
                    // width or height.
                    auto texel = [texture](int32_t x, int32_t y, int32_t c) {
                        x = x < 0 ? 0 : x >= texture->width ? texture->width - 1 : x;
                        y = y < 0 ? 0 : y >= texture->height ? texture->height - 1 : y;
                        return texture->pixels[((size_t)y * texture->width + x) * 4 + c];
                    };
                    // Texel centres lie at half steps, hence the 0.5. With a width of 4, u = 0.5
                    // gives fx = 1.5, an even mix of texels 1 and 2, and u = 0.125 gives exactly
                    // 0, texel 0 alone.
                    const float fx = u * texture->width - 0.5f, fy = v * texture->height - 0.5f;
                    // Floor, not a plain cast, because fx can be negative: u = 0 gives -0.5, so x0
                    // = -1 and tx = 0.5. A cast would round to 0 and make tx -0.5, which
                    // extrapolates instead of blending.
                    const int32_t x0 = (int32_t)floorf(fx), y0 = (int32_t)floorf(fy);
                    const float tx = fx - x0, ty = fy - y0;
                    float out[4];
                    for (int32_t c = 0; c < 4; ++c)
                    {
                        // Blends along x in the two rows y0 and y0 + 1, then along y between the
                        // two results, separately for each channel.
                        const float bottom = texel(x0, y0, c) + (texel(x0 + 1, y0, c) - texel(x0, y0, c)) * tx;
                        const float top = texel(x0, y0 + 1, c) + (texel(x0 + 1, y0 + 1, c) - texel(x0, y0 + 1, c)) * tx;
                        out[c] = bottom + (top - bottom) * ty;
                    }
                    *value = Color(out[0], out[1], out[2], out[3]);
                    return;
                }
            }
            *value = Recorder().Call<Color>("MorvaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(MorvaEngine.Texture2D,System.Single,"
                                            "System.Single,MorvaEngine.Color&)",
                                            self, u, v);
        }

        // Takes the rectangle apart into its four floats for the recorder. The texture's stored
        // texels are not touched.
        void ReadPixels(Q self, Rect* source, int32_t destX, int32_t destY, bool recalculateMipMaps)
        {
            Recorder().Call<void>("MorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels(MorvaEngine.Texture2D,MorvaEngine.Rect&,System.Int32,"
                                  "System.Int32,System.Boolean)",
                                  self, source->m_XMin, source->m_YMin, source->m_Width, source->m_Height, destX, destY, recalculateMipMaps);
        }

        // Attaches a native texture without giving it a size. This has to come before the width
        // and height calls, since both go through SizedReceiver, which throws when the object has
        // no native texture.
        void CreateRenderTexture(Q self)
        {
            Recorder().Call<void>("MorvaEngine.RenderTexture::Internal_CreateRenderTexture(MorvaEngine.RenderTexture)", self);
            FakeEngine::Get().Adopt(self, new NativeTexture());
        }
        // Stores the value that the registered Internal_GetWidth call later returns; no range is
        // enforced.
        void SetRenderTextureWidth(Q self, int32_t width)
        {
            Recorder().Call<void>("MorvaEngine.RenderTexture::Internal_SetWidth(MorvaEngine.RenderTexture,System.Int32)", self, width);
            SizedReceiver(self)->width = width;
        }
        void SetRenderTextureHeight(Q self, int32_t height)
        {
            Recorder().Call<void>("MorvaEngine.RenderTexture::Internal_SetHeight(MorvaEngine.RenderTexture,System.Int32)", self, height);
            SizedReceiver(self)->height = height;
        }

        // [SECTION] Rigid bodies: the values that arrived; the fake then scribbles over them, so
        // a caller that passed its own storage would see it change.
        void AddForce(Q self, Vector3* force, int32_t mode)
        {
            Recorder().Call<void>("MorvaEngine.Rigidbody::INTERNAL_CALL_AddForce(MorvaEngine.Rigidbody,MorvaEngine.Vector3&,MorvaEngine.ForceMode)",
                                  self, force->x, force->y, force->z, mode);
            *force = Vector3(-1.0f, -1.0f, -1.0f);
        }
        // As in AddForce, the record comes first and the overwrite last.
        void MovePosition(Q self, Vector3* position)
        {
            Recorder().Call<void>("MorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition(MorvaEngine.Rigidbody,MorvaEngine.Vector3&)", self,
                                  position->x, position->y, position->z);
            *position = Vector3(-1.0f, -1.0f, -1.0f);
        }
        // All four components are overwritten with -1, so a caller that passed its own quaternion
        // would notice, whichever component it checks.
        void MoveRotation(Q self, Quaternion* rotation)
        {
            Recorder().Call<void>("MorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation(MorvaEngine.Rigidbody,MorvaEngine.Quaternion&)", self,
                                  rotation->x, rotation->y, rotation->z, rotation->w);
            *rotation = Quaternion(-1.0f, -1.0f, -1.0f, -1.0f);
        }

        // [SECTION] Terrain limits: the engine's constants.
        template<CallName Name, int32_t Value>
        int32_t Limit()
        {
            {
                // The inner block ends the lock before the recorder is called, so the mutex is
                // held just for the push and not during the recorder's work.
                std::lock_guard<std::mutex> lock(s_TerrainMutex);
                s_TerrainCalls.push_back(Name.text);
            }
            Recorder().Call<void>(Name.text);
            return Value;
        }
// The limit itself is a template argument, so a plain function without parameters or state can
// return it. Each pair of name and value makes a function of its own.
#define LIMIT(Name, Value) CallRegistration { Name, reinterpret_cast<const void*>(&Limit<Name, Value>) }

        // [SECTION] Sprites
        Q CreateSprite(Q texture, Rect* rect, Vector2* pivot, float pixelsPerUnit, uint32_t extrude, int32_t meshType, Vector4* border)
        {
            return Recorder().Call<Q>("MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                      "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)",
                                      texture, rect->m_XMin, rect->m_YMin, rect->m_Width, rect->m_Height, pivot->x, pivot->y, pixelsPerUnit,
                                      extrude, meshType, border->x, border->y, border->z, border->w);
        }
        // Only recorded, channel by channel in the order r, g, b, a; the color is not kept.
        void SetSpriteColor(Q self, Color* color)
        {
            Recorder().Call<void>("MorvaEngine.SpriteRenderer::INTERNAL_set_color(MorvaEngine.Color&)", self, color->r, color->g, color->b,
                                  color->a);
        }

        // [SECTION] Text generator
        struct NativeGenerator
        {
            // A copy of the script taken by Populate. LayOut overwrites its counts and extents,
            // and because it is a copy those changes do not leak into the script or into other
            // generators.
            TextGenerationScript result;
            // Stays false until the first Populate; before that the counts and the list getters
            // report nothing, whatever result holds.
            bool generated = false;
            std::vector<UICharInfo> characters;  // the fixed-advance layout
            // Parallel to characters: LayOut fills both together, and after it has run both are
            // non-empty.
            std::vector<UILineInfo> lines;
        };

        // The fixed-advance layout of str into the generator's result.
        void LayOut(NativeGenerator* g, S str, int32_t horizontalOverflow, bool updateBounds, float extentsX, float extentsY)
        {
            // Example with an advance of 10, line height 20, wrapping on, width 25 and the text
            // abc: a lies at (0, 0) and b at (10, 0). For c, 20 + 10 exceeds 25, so it starts a
            // second line at (0, -20). With the closing entry at (10, -20) that makes 4
            // characters, 2 lines and 16 vertices, and a widest line of 20.
            const float advance = g->result.fixedAdvance;
            const int32_t h = g->result.lineHeight;
            g->characters.clear();
            g->lines.clear();
            // The first line exists before any character is read, so back() below is valid and an
            // empty text still counts one line.
            g->lines.push_back(UILineInfo{ 0, h, 0.0f, 0.0f });
            Ref<System::String> text = Ref<System::String>(str);
            // A null string is laid out like an empty one: one line and just the closing character
            // entry.
            const int32_t length = text.Get() != nullptr ? text->get_Length() : 0;
            float x = 0.0f, widest = 0.0f;
            // Closes the current line and opens one whose first character has index start. The y
            // offset uses the number of lines before the push: the second line gets -h, the third
            // -2h. Lines go downwards, so y falls.
            auto newLine = [&](int32_t start) {
                widest = x > widest ? x : widest;
                x = 0.0f;
                g->lines.push_back(UILineInfo{ start, h, -(float)(h * (int32_t)g->lines.size()), 0.0f });
            };
            for (int32_t i = 0; i < length; ++i)
            {
                const char16_t c = text->get_Chars(i);
                // Wrapping applies only for overflow mode 0, and breaks between any two
                // characters, not at words. The test x > 0 puts at least one character on each
                // line; without it, an advance wider than the extent would open a needless empty
                // line before every character.
                if (c != u'\n' && horizontalOverflow == 0 && x > 0.0f && x + advance > extentsX)
                    newLine(i);
                const float top = g->lines.back().topY;
                // A line break gets an entry too, of width 0, at the end of the line it closes, so
                // indices in characters match those in the string.
                g->characters.push_back(UICharInfo{ Vector2(x, top), c == u'\n' ? 0.0f : advance });
                // The next line starts after the break. For a text that ends in a break, i + 1
                // equals the length, which is the index of the closing entry added below.
                if (c == u'\n')
                    newLine(i + 1);
                else
                    x += advance;
            }
            // The last line is not closed by newLine, so its width has to be taken in here.
            widest = x > widest ? x : widest;
            // One entry beyond the text, of width 0, marks the position after the last character.
            // The character count is therefore the text's length plus one.
            g->characters.push_back(UICharInfo{ Vector2(x, g->lines.back().topY), 0.0f });
            g->result.characterCount = (int32_t)g->characters.size();
            g->result.lineCount = (int32_t)g->lines.size();
            // Four vertices for each character entry, including line breaks and the closing entry;
            // GetVertices relies on this when it maps vertex i to character i / 4.
            g->result.vertexCount = 4 * g->result.characterCount;
            // With updateBounds the extents are those measured, in the example above 20 by 40;
            // otherwise those asked for are returned unchanged.
            g->result.extentsWidth = updateBounds ? widest : extentsX;
            g->result.extentsHeight = updateBounds ? (float)(h * g->result.lineCount) : extentsY;
        }

        // Throws for a null object and for one whose slot is empty, which is the state after
        // DisposeGenerator. The slot holds a plain NativeGenerator, so it must be cast back to
        // exactly that type, here and in DisposeGenerator.
        NativeGenerator* GeneratorOf(Q self)
        {
            if (self == nullptr || NativeSlot(self) == nullptr)
                Throw(New<System::NullReferenceException>(QUORAX_STR("")));
            return static_cast<NativeGenerator*>(NativeSlot(self));
        }

        // The object owns the new generator through its native slot until DisposeGenerator deletes
        // it. The other text generator calls that use GeneratorOf need this to have run.
        void InitGenerator(Q self)
        {
            Recorder().Call<void>("MorvaEngine.TextGenerator::Init()", self);
            NativeSlot(self) = new NativeGenerator();
        }

        void DisposeGenerator(Q self)
        {
            // The recorder is used from the main thread only; a dispose on another thread is not
            // recorded and shows up just in s_Disposed.
            if (Thread::CurrentThreadIsMainThread())
                Recorder().Call<void>("MorvaEngine.TextGenerator::Dispose_cpp()", self);
            if (self == nullptr)
                return;
            // Deleting a null slot does nothing, so disposing twice is harmless as long as the
            // slot is cleared afterwards. The second dispose is counted as well.
            delete static_cast<NativeGenerator*>(NativeSlot(self));
            NativeSlot(self) = nullptr;
            s_Disposed.fetch_add(1);
        }

        bool Populate(Q self, S str, Q font, Color* color, int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style,
                      bool richText, bool bestFit, int32_t minSize, int32_t maxSize, int32_t verticalOverflow, int32_t horizontalOverflow,
                      bool updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds,
                      bool alignByGeometry, uint32_t* error)
        {
            Recorder().Call<void>("MorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(MorvaEngine.TextGenerator,System.String,"
                                  "MorvaEngine.Font,MorvaEngine.Color&,System.Int32,System.Single,System.Single,MorvaEngine.FontStyle,"
                                  "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
                                  "MorvaEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,"
                                  "System.Boolean,System.UInt32&)",
                                  self, (Q)str, font, color->r, color->g, color->b, color->a, fontSize, scaleFactor, lineSpacing, style,
                                  richText, bestFit, minSize, maxSize, verticalOverflow, horizontalOverflow, updateBounds, anchor, extentsX,
                                  extentsY, pivotX, pivotY, generateOutOfBounds, alignByGeometry);
            // Looked up after the call was recorded, so using a disposed generator leaves a record
            // and then throws, before the error output is written.
            NativeGenerator* generator = GeneratorOf(self);
            generator->result = s_Script;
            generator->generated = true;
            // Without a fixed advance the counts and extents stay as scripted; with one, LayOut
            // replaces them with values measured from the text.
            if (s_Script.fixedAdvance > 0.0f)
                LayOut(generator, str, horizontalOverflow, updateBounds, extentsX, extentsY);
            *error = s_Script.errorFlags;
            // Run last, when the generator and the error output are complete, so the hook can look
            // at a finished state. The generator already has its copy of the script: a change the
            // hook makes to valid affects the value returned here, not that copy.
            if (s_Script.onPopulate != nullptr)
                s_Script.onPopulate();
            return s_Script.valid;
        }

        // The rectangle starts at the origin and takes its size from the last result, either
        // scripted or measured by LayOut.
        void RectExtents(Q self, Rect* value)
        {
            Recorder().Call<void>("MorvaEngine.TextGenerator::INTERNAL_get_rectExtents(MorvaEngine.Rect&)", self);
            const NativeGenerator* g = GeneratorOf(self);
            *value = Rect(0.0f, 0.0f, g->result.extentsWidth, g->result.extentsHeight);
        }

        // Zero unless Populate has run and its script was valid. After LayOut the number includes
        // the closing entry, so a text of 3 characters reports 4.
        int32_t CharacterCount(Q self)
        {
            Recorder().Call<void>("MorvaEngine.TextGenerator::get_characterCount()", self);
            const NativeGenerator* g = GeneratorOf(self);
            return g->generated && g->result.valid ? g->result.characterCount : 0;
        }

        // The same rule as for CharacterCount. After a valid layout the result is at least 1, even
        // for an empty text.
        int32_t LineCount(Q self)
        {
            Recorder().Call<void>("MorvaEngine.TextGenerator::get_lineCount()", self);
            const NativeGenerator* g = GeneratorOf(self);
            return g->generated && g->result.valid ? g->result.lineCount : 0;
        }

        // Shared first half of the three list getters: records under the given name, then sizes
        // the list by the count that the member pointer selects. The values are filled in by the
        // caller afterwards. The null check comes before the generator lookup, so a null list
        // gives the ArgumentException even on a disposed generator.
        void FillList(const char* name, Q self, Q list, int32_t TextGenerationScript::*count)
        {
            Recorder().Call<void>(name, self, list);
            if (list == nullptr)
                Throw(New<System::ArgumentException>(QUORAX_STR("The results list cannot be null")));
            const NativeGenerator* g = GeneratorOf(self);
            // Depends on generated alone, not on valid, so the lists follow the stored count after
            // any Populate. Before the first one they are resized to 0.
            ResizeList(list, g->generated ? g->result.*count : 0);
        }
        void GetVertices(Q self, Q list)
        {
            FillList("MorvaEngine.TextGenerator::GetVerticesInternal(System.Object)", self, list, &TextGenerationScript::vertexCount);
            Ref<System::Collections::Generic::List<UIVertex>> verts = Ref<System::Collections::Generic::List<UIVertex>>::FromObject(list);
            const NativeGenerator* g = GeneratorOf(self);
            const std::vector<float>& xy = g->result.vertexXY;
            // Scripted positions come as x, y pairs, and a vertex is set only if its whole pair is
            // there: 5 floats fill vertices 0 and 1 and the odd one is ignored. Vertices beyond
            // that are not written here.
            for (int32_t i = 0; i < verts->get_Count() && (size_t)(2 * i + 1) < xy.size(); ++i)
            {
                // The element is read, changed and written back with set_Item, so just its
                // position changes and the other fields keep their values.
                UIVertex v = verts->get_Item(i);
                v.position = Vector3(xy[2 * i], xy[2 * i + 1], 0.0f);
                verts->set_Item(i, v);
            }
            // When the script asks for quads on a fixed advance, they are applied after the
            // scripted pairs and so win over them.
            if (g->result.fixedAdvance > 0.0f && g->result.vertexQuads)
                for (int32_t i = 0; i < verts->get_Count() && (size_t)(i / 4) < g->characters.size(); ++i)
                {
                    const UICharInfo& c = g->characters[(size_t)(i / 4)];
                    // Corners run from top left to top right, bottom right and bottom left. Vertex
                    // 6 is corner 2 of character 1: with its cursor at (10, 0), width 10 and line
                    // height 20, it lands at (20, -20). Entries of width 0 collapse to a vertical
                    // line.
                    const int32_t corner = i & 3;
                    UIVertex v = verts->get_Item(i);
                    v.position = Vector3(c.cursorPosition.x + (corner == 1 || corner == 2 ? c.charWidth : 0.0f),
                                         c.cursorPosition.y - (corner >= 2 ? (float)g->result.lineHeight : 0.0f), 0.0f);
                    verts->set_Item(i, v);
                }
        }
        // Stops at the shorter of the two, so a scripted count larger than the layout leaves the
        // remaining elements as the resize made them. T must be the list's actual element type, as
        // the list arrives untyped.
        template<class T>
        void CopyLayout(Q list, const std::vector<T>& items)
        {
            Ref<System::Collections::Generic::List<T>> typed = Ref<System::Collections::Generic::List<T>>::FromObject(list);
            for (int32_t i = 0; i < typed->get_Count() && (size_t)i < items.size(); ++i)
                typed->set_Item(i, items[(size_t)i]);
        }
        // FillList must go first: CopyLayout writes only to elements that already exist and does
        // not grow the list.
        void GetCharacters(Q self, Q list)
        {
            FillList("MorvaEngine.TextGenerator::GetCharactersInternal(System.Object)", self, list, &TextGenerationScript::characterCount);
            CopyLayout(list, GeneratorOf(self)->characters);
        }
        // Works like GetCharacters, with one element for each line of the layout.
        void GetLines(Q self, Q list)
        {
            FillList("MorvaEngine.TextGenerator::GetLinesInternal(System.Object)", self, list, &TextGenerationScript::lineCount);
            CopyLayout(list, GeneratorOf(self)->lines);
        }

// As with OUT_VALUE, the cast hides the signature: a function's parameters and result must match
// what callers of that name pass and expect, and the compiler will not report a mismatch.
#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
        // For the Width and Height entries the name stands twice, as key and as template argument,
        // and both must agree or the call would be recorded under another name. RECORDED entries
        // list the result type first, then the arguments, the receiver included for instance
        // calls.
        const CallRegistration kFakeRenderingRegistrations[] = {
            // Textures
            FAKE("MorvaEngine.Texture::Internal_GetWidth(MorvaEngine.Texture)", Width<"MorvaEngine.Texture::Internal_GetWidth(MorvaEngine.Texture)">),
            FAKE("MorvaEngine.Texture::Internal_GetHeight(MorvaEngine.Texture)",
                 Height<"MorvaEngine.Texture::Internal_GetHeight(MorvaEngine.Texture)">),
            RECORDED("MorvaEngine.Texture::get_wrapMode()", int32_t, Q),
            RECORDED("MorvaEngine.Texture::set_mipMapBias(System.Single)", void, Q, float),
            OUT_VALUE("MorvaEngine.Texture::INTERNAL_get_texelSize(MorvaEngine.Vector2&)", Vector2),
            FAKE("MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,MorvaEngine.TextureFormat,"
                 "System.Boolean,System.Boolean,System.IntPtr)",
                 CreateTexture2D),
            RECORDED("MorvaEngine.Texture2D::get_whiteTexture()", Q),
            FAKE("MorvaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(MorvaEngine.Texture2D,System.Single,System.Single,MorvaEngine.Color&)",
                 GetPixelBilinear),
            FAKE("MorvaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,MorvaEngine.Color[],System.Int32)",
                 SetPixels),
            FAKE("MorvaEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)", LoadImage),
            RECORDED("MorvaEngine.Texture2D::Apply(System.Boolean,System.Boolean)", void, Q, bool, bool),
            RECORDED("MorvaEngine.Texture2D::PackTextures(MorvaEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)", Q, Q, Q, int32_t,
                     int32_t, bool),
            FAKE("MorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels(MorvaEngine.Texture2D,MorvaEngine.Rect&,System.Int32,System.Int32,"
                 "System.Boolean)",
                 ReadPixels),
            RECORDED("MorvaEngine.Texture2D::EncodeToPNG()", Q, Q),
            RECORDED("MorvaEngine.Texture2D::EncodeToJPG(System.Int32)", Q, Q, int32_t),
            // Render textures
            FAKE("MorvaEngine.RenderTexture::Internal_CreateRenderTexture(MorvaEngine.RenderTexture)", CreateRenderTexture),
            FAKE("MorvaEngine.RenderTexture::Internal_GetWidth(MorvaEngine.RenderTexture)",
                 Width<"MorvaEngine.RenderTexture::Internal_GetWidth(MorvaEngine.RenderTexture)">),
            FAKE("MorvaEngine.RenderTexture::Internal_GetHeight(MorvaEngine.RenderTexture)",
                 Height<"MorvaEngine.RenderTexture::Internal_GetHeight(MorvaEngine.RenderTexture)">),
            FAKE("MorvaEngine.RenderTexture::Internal_SetWidth(MorvaEngine.RenderTexture,System.Int32)", SetRenderTextureWidth),
            FAKE("MorvaEngine.RenderTexture::Internal_SetHeight(MorvaEngine.RenderTexture,System.Int32)", SetRenderTextureHeight),
            RECORDED("MorvaEngine.RenderTexture::Internal_SetSRGBReadWrite(MorvaEngine.RenderTexture,System.Boolean)", void, Q, bool),
            RECORDED("MorvaEngine.RenderTexture::set_depth(System.Int32)", void, Q, int32_t),
            RECORDED("MorvaEngine.RenderTexture::set_format(MorvaEngine.RenderTextureFormat)", void, Q, int32_t),
            RECORDED("MorvaEngine.RenderTexture::get_active()", Q),
            RECORDED("MorvaEngine.RenderTexture::set_active(MorvaEngine.RenderTexture)", void, Q),
            // Shaders (PropertyToID is the fake engine's)
            RECORDED("MorvaEngine.Shader::Find(System.String)", Q, Q),
            // Renderers
            RECORDED("MorvaEngine.Renderer::get_enabled()", bool, Q),
            RECORDED("MorvaEngine.Renderer::set_enabled(System.Boolean)", void, Q, bool),
            RECORDED("MorvaEngine.Renderer::set_shadowCastingMode(MorvaEngine.Rendering.ShadowCastingMode)", void, Q, int32_t),
            RECORDED("MorvaEngine.Renderer::set_receiveShadows(System.Boolean)", void, Q, bool),
            FAKE("MorvaEngine.Renderer::get_material()", RendererMaterial),
            FAKE("MorvaEngine.Renderer::set_material(MorvaEngine.Material)", SetRendererMaterial),
            FAKE("MorvaEngine.Renderer::get_materials()", RendererMaterials),
            FAKE("MorvaEngine.Renderer::set_materials(MorvaEngine.Material[])", SetRendererMaterials),
            RECORDED("MorvaEngine.Renderer::set_lightProbeUsage(MorvaEngine.Rendering.LightProbeUsage)", void, Q, int32_t),
            RECORDED("MorvaEngine.Renderer::set_reflectionProbeUsage(MorvaEngine.Rendering.ReflectionProbeUsage)", void, Q, int32_t),
            RECORDED("MorvaEngine.Renderer::get_sortingLayerID()", int32_t, Q),
            RECORDED("MorvaEngine.Renderer::get_sortingOrder()", int32_t, Q),
            RECORDED("MorvaEngine.SkinnedMeshRenderer::get_bones()", Q, Q),
            RECORDED("MorvaEngine.SkinnedMeshRenderer::set_bones(MorvaEngine.Transform[])", void, Q, Q),
            RECORDED("MorvaEngine.SkinnedMeshRenderer::get_sharedMesh()", Q, Q),
            RECORDED("MorvaEngine.SkinnedMeshRenderer::set_sharedMesh(MorvaEngine.Mesh)", void, Q, Q),
            // Rigid bodies
            RECORDED("MorvaEngine.Rigidbody::set_isKinematic(System.Boolean)", void, Q, bool),
            FAKE("MorvaEngine.Rigidbody::INTERNAL_CALL_AddForce(MorvaEngine.Rigidbody,MorvaEngine.Vector3&,MorvaEngine.ForceMode)", AddForce),
            FAKE("MorvaEngine.Rigidbody::INTERNAL_CALL_MovePosition(MorvaEngine.Rigidbody,MorvaEngine.Vector3&)", MovePosition),
            FAKE("MorvaEngine.Rigidbody::INTERNAL_CALL_MoveRotation(MorvaEngine.Rigidbody,MorvaEngine.Quaternion&)", MoveRotation),
            // Terrain
            RECORDED("MorvaEngine.Terrain::GetTerrainDataInternal()", Q, Q),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMaximumResolution()", 34816),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMinimumDetailResolutionPerPatch()", 8),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMaximumDetailResolutionPerPatch()", 1000),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMaximumDetailPatchCount()", 10000),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMinimumAlphamapResolution()", 16),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMaximumAlphamapResolution()", 2048),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMinimumBaseMapResolution()", 16),
            LIMIT("MorvaEngine.TerrainData::Internal_GetMaximumBaseMapResolution()", 2048),
            RECORDED("MorvaEngine.TerrainData::GetAlphamapResolutionInternal()", float, Q),
            // Sprites and sorting layers
            FAKE("MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,System.Single,"
                 "System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)",
                 CreateSprite),
            OUT_VALUE("MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)", Rect),
            RECORDED("MorvaEngine.Sprite::get_pixelsPerUnit()", float, Q),
            RECORDED("MorvaEngine.Sprite::get_texture()", Q, Q),
            RECORDED("MorvaEngine.Sprite::get_associatedAlphaSplitTexture()", Q, Q),
            OUT_VALUE("MorvaEngine.Sprite::INTERNAL_get_textureRect(MorvaEngine.Rect&)", Rect),
            RECORDED("MorvaEngine.Sprite::get_packed()", bool, Q),
            OUT_VALUE("MorvaEngine.Sprite::INTERNAL_get_border(MorvaEngine.Vector4&)", Vector4),
            RECORDED("MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)", void, Q, Q),
            FAKE("MorvaEngine.SpriteRenderer::INTERNAL_set_color(MorvaEngine.Color&)", SetSpriteColor),
            OUT_VALUE("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", Vector4),
            OUT_VALUE("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)", Vector4),
            OUT_VALUE("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(MorvaEngine.Sprite,MorvaEngine.Vector4&)", Vector4),
            OUT_VALUE("MorvaEngine.Sprites.DataUtility::Internal_GetMinSize(MorvaEngine.Sprite,MorvaEngine.Vector2&)", Vector2),
            RECORDED("MorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32)", int32_t, int32_t),
            // Text
            RECORDED("MorvaEngine.TextAsset::get_text()", Q, Q),
            RECORDED("MorvaEngine.TextAsset::get_bytes()", Q, Q),
            FAKE("MorvaEngine.TextGenerator::Init()", InitGenerator),
            FAKE("MorvaEngine.TextGenerator::Dispose_cpp()", DisposeGenerator),
            FAKE("MorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(MorvaEngine.TextGenerator,System.String,MorvaEngine.Font,"
                 "MorvaEngine.Color&,System.Int32,System.Single,System.Single,MorvaEngine.FontStyle,System.Boolean,System.Boolean,"
                 "System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,MorvaEngine.TextAnchor,System.Single,System.Single,"
                 "System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)",
                 Populate),
            FAKE("MorvaEngine.TextGenerator::INTERNAL_get_rectExtents(MorvaEngine.Rect&)", RectExtents),
            FAKE("MorvaEngine.TextGenerator::get_characterCount()", CharacterCount),
            FAKE("MorvaEngine.TextGenerator::get_lineCount()", LineCount),
            FAKE("MorvaEngine.TextGenerator::GetVerticesInternal(System.Object)", GetVertices),
            FAKE("MorvaEngine.TextGenerator::GetCharactersInternal(System.Object)", GetCharacters),
            FAKE("MorvaEngine.TextGenerator::GetLinesInternal(System.Object)", GetLines),
            RECORDED("MorvaEngine.TextMesh::set_text(System.String)", void, Q, Q),
        };
#undef FAKE
#undef LIMIT
#undef OUT_VALUE
    }

    // The span points into a static array, so it stays valid for the whole run and nothing needs
    // to be freed.
    std::span<const CallRegistration> RenderingFakes() { return kFakeRenderingRegistrations; }

    // Gives null when the slot is empty or holds another kind of native object, where
    // SizedReceiver would throw; SetPixels and GetPixelBilinear use it for that reason. The slot
    // must hold a NativeObject or nothing, since the first cast is unchecked.
    NativeTexture* NativeTextureOf(QuoraxObject* texture) { return dynamic_cast<NativeTexture*>(static_cast<NativeObject*>(NativeSlot(texture))); }

    // Builds a texture for a test directly, without going through a registered call, so nothing is
    // recorded here. It has a name and a size but no texels, which SetPixels can add.
    QuoraxObject* NewTexture(const QuoraxClass* klass, const char* name, int32_t width, int32_t height)
    {
        QuoraxObject* texture = QuoraxObjectNew(klass);
        NativeTexture* native = new NativeTexture();
        native->name = name;
        native->width = width;
        native->height = height;
        FakeEngine::Get().Adopt(texture, native);
        return texture;
    }

    // Returns the live script by reference; what a test changes takes effect at the next Populate,
    // on whichever generator that is.
    TextGenerationScript& TextGeneration() { return s_Script; }
    int32_t DisposedGenerators() { return s_Disposed.load(); }

    // Returns a copy made under the lock, so the caller can walk through it while further limit
    // calls are being logged.
    std::vector<std::string> TerrainLimitCalls()
    {
        std::lock_guard<std::mutex> lock(s_TerrainMutex);
        return s_TerrainCalls;
    }

    // Puts the script back to its defaults and forgets the materials kept for renderers, which
    // then answer from the recorder again. The count of disposed generators and the terrain log
    // carry on.
    void ResetRenderingFakes()
    {
        s_Script = TextGenerationScript{};
        // The handles have to be freed before the clear: the vector stores them as plain values,
        // and dropping them would leave the material arrays held for good.
        for (const auto& entry : s_RendererMaterials)
            QuoraxGCHandleFree(entry.second);
        s_RendererMaterials.clear();
    }
}
