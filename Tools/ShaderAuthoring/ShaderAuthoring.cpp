/*
 * Collects a shader's parsed form, its program variants and its platforms through chained builder
 * calls, then turns them into a Shader object whose binary write includes the compressed program
 * blobs. The builder calls work on the newest sub-shader and pass, so their order decides where
 * tags, state and variants land. Build lays the platform lists first, because that step writes the
 * blob indices into the form that is then copied to the shader. The remaining functions write a
 * shader to bytes, read it back as a loaded object, and lay old-format records as a type tree with
 * matching bytes.
 */
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Compression.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Serialize/ProgramBlob.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace shaderkit
{
    namespace
    {
        // The depth comparison code of GfxDepthState that compiled passes default to.
        constexpr float kAuthoredPassDepthTest = 4.0f;
    }

    namespace
    {
        // A Shader whose binary write also carries the platform lists. It answers the
        // Shader's type record, so files store it as class 48 with the Shader's tree.
        class AuthoredShader : public Shader
        {
        public:
            AuthoredShader(MemLabelIdentifier label, CreationMode mode) : Shader(label, mode), m_Lists() {}

            // The order of these transfers is the stored layout, so it has to match the order of
            // the fields in the Shader's type tree. The platform lists sit between the parsed form
            // and the dependencies; moving one line shifts all data after it for a reader.
            void TransferBinaryWrite(BinaryWriteTransfer& transfer) override
            {
                NamedObject::Transfer(transfer);
                transfer.Transfer(*GetParsedForm(), "m_ParsedForm");
                m_Lists.TransferFields(transfer);
                transfer.Transfer(GetDependencies(), "m_Dependencies");
                bool baked = IsBaked();
                transfer.Transfer(baked, "m_ShaderIsBaked");
                // The bool takes one byte, so the stream is brought back to its alignment before
                // the object ends.
                transfer.Align();
            }

            // Filled by ShaderBuilder::MakePlatformLists during Build, before anything can write
            // the object.
            ShaderPlatformLists m_Lists;

        protected:
            ~AuthoredShader() override {}
        };

        // Shifts the value out lowest byte first, so the result is little-endian whatever the
        // host's byte order: 0x12345678 becomes 78 56 34 12.
        void AppendWord(std::vector<uint8_t>& out, uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back((uint8_t)(v >> (8 * i)));
        }
        // Pads by the size of the whole buffer, not of the piece added. The two agree as long as
        // the buffer was a multiple of 4 before the call, which holds for entries built only from
        // words and padded pieces. Zero bytes of input add nothing.
        void AppendPadded(std::vector<uint8_t>& out, const void* bytes, size_t size)
        {
            const uint8_t* p = static_cast<const uint8_t*>(bytes);
            out.insert(out.end(), p, p + size);
            while (out.size() % 4 != 0)
                out.push_back(0);
        }
        // The length word holds the unpadded size, so a reader has to round it up to find the next
        // field. "FOG_ON" takes 12 bytes: 4 for the length 6, 6 characters and 2 zeros.
        void AppendText(std::vector<uint8_t>& out, const std::string& text)
        {
            AppendWord(out, (uint32_t)text.size());
            AppendPadded(out, text.data(), text.size());
        }

        void Copy(dynamic_array<uint32_t>& to, const std::vector<uint32_t>& from)
        {
            to.clear();
            for (uint32_t v : from)
                to.push_back(v);
        }
    }

    // [SECTION] Values
    SerializedShaderFloatValue Constant(float v)
    {
        return SerializedShaderFloatValue(v);
    }

    // Only the name is set here; the numeric part keeps what the default constructor gave it.
    SerializedShaderFloatValue ByProperty(const char* propertyName)
    {
        SerializedShaderFloatValue value;
        value.name.Init(propertyName);
        return value;
    }

    // [SECTION] The builder
    ShaderBuilder::ShaderBuilder(const char* name) : m_InPass(false)
    {
        m_Form.m_Name = name;
    }

    ShaderBuilder& ShaderBuilder::Property(const char* name, const char* description, int32_t type,
                                           const float defaults[4], const char* defaultTexture,
                                           int32_t textureDimension)
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Description = description;
        property.m_Type = type;
        // Null defaults leave the values as SerializedProperty constructs them. Otherwise the copy
        // takes the full size of m_DefValue, so the caller's array has to hold all four floats.
        if (defaults != nullptr)
            memcpy(property.m_DefValue, defaults, sizeof(property.m_DefValue));
        property.m_DefTexture.m_DefaultName = defaultTexture != nullptr ? defaultTexture : "";
        property.m_DefTexture.m_TexDim = textureDimension;
        m_Form.m_PropInfo.m_Props.push_back(static_cast<SerializedProperty&&>(property));
        return *this;
    }

    ShaderBuilder& ShaderBuilder::Fallback(const char* name)
    {
        m_Form.m_FallbackName = name;
        return *this;
    }

    ShaderBuilder& ShaderBuilder::SubShader(int32_t lod)
    {
        m_Form.m_SubShaders.emplace_back();
        m_Form.m_SubShaders.back().m_LOD = lod;
        // Leaving the pass state makes the next Tag apply to the sub-shader, and makes State or
        // Variant start a fresh pass here instead of touching the previous sub-shader's last one.
        m_InPass = false;
        return *this;
    }

    ShaderBuilder& ShaderBuilder::Pass(const char* name)
    {
        // Runs before m_InPass is set below, since SubShader clears that flag.
        if (m_Form.m_SubShaders.empty())
            SubShader();
        m_Form.m_SubShaders.back().m_Passes.emplace_back();
        // A normal pass is known by its state's name, a grab pass by its own.
        m_Form.m_SubShaders.back().m_Passes.back().m_Name = name;
        m_Form.m_SubShaders.back().m_Passes.back().m_State.m_Name = name;
        // A compiled pass that says nothing of depth tests less-or-equal and writes.
        m_Form.m_SubShaders.back().m_Passes.back().m_State.zTest = Constant(kAuthoredPassDepthTest);
        m_Form.m_SubShaders.back().m_Passes.back().m_State.zWrite = Constant(1);
        m_InPass = true;
        return *this;
    }

    // Starts an unnamed pass when none is open, so State and Variant can be called straight after
    // SubShader. The reference points into a vector: it stays good only until another pass or
    // sub-shader is added.
    SerializedPass& ShaderBuilder::CurrentPass()
    {
        if (!m_InPass)
            Pass("");
        return m_Form.m_SubShaders.back().m_Passes.back();
    }

    ShaderBuilder& ShaderBuilder::Tag(const char* key, const char* value)
    {
        if (m_Form.m_SubShaders.empty())
            SubShader();
        // m_InPass is true only after Pass has run, so in that case CurrentPass returns the open
        // pass and never creates one. Setting the same key twice keeps the last value.
        SerializedTagMap& tags = m_InPass ? CurrentPass().m_Tags : m_Form.m_SubShaders.back().m_Tags;
        tags.tags[Pictrix::GetShaderTagID(key)] = Pictrix::GetShaderTagID(value);
        // A normal pass reads its state's tags, a grab pass its own: a pass gets both.
        if (m_InPass)
            CurrentPass().m_State.m_Tags.tags[Pictrix::GetShaderTagID(key)] = Pictrix::GetShaderTagID(value);
        return *this;
    }

    // Take the reference anew after each Pass or SubShader call, as those can move the passes in
    // memory.
    SerializedShaderState& ShaderBuilder::State()
    {
        return CurrentPass().m_State;
    }

    ShaderBuilder& ShaderBuilder::Variant(int kind, const VariantSpec& variant)
    {
        // A kind out of range is dropped before CurrentPass is called, so it neither opens a pass
        // nor plans a variant.
        if (kind <= kProgramNone || kind >= kProgramKindCount)
            return *this;
        SerializedPass& pass = CurrentPass();
        // One bit per program kind, numbered by the kind itself: kind 1 sets 2, kind 2 sets 4.
        // Further variants of the same kind leave the mask unchanged.
        pass.m_ProgramMask |= 1u << kind;
        SerializedSubProgram sub;
        sub.m_ShaderHardwareTier = variant.tier;
        sub.m_GpuProgramType = variant.programType;
        for (const std::string& keyword : variant.keywords)
            sub.m_KeywordSet.Enable(GetOrCreateKeyword(keyword.c_str()));
        pass.m_Programs[kind].m_SubPrograms.push_back(static_cast<SerializedSubProgram&&>(sub));
        // The place of the sub-program is kept as indices, not as a pointer, because the
        // sub-shader, pass and sub-program vectors may reallocate as the builder goes on. The
        // indices hold because the builder only appends.
        m_Variants.push_back(PlannedVariant{kind, m_Form.m_SubShaders.size() - 1,
                                            m_Form.m_SubShaders.back().m_Passes.size() - 1,
                                            pass.m_Programs[kind].m_SubPrograms.size() - 1, variant});
        return *this;
    }

    ShaderBuilder& ShaderBuilder::Platform(uint32_t platform)
    {
        m_Platforms.push_back(platform);
        return *this;
    }

    // Can be called repeatedly: the indices are set again and the lists replaced. With no
    // platforms it succeeds and leaves the lists empty; with no variants the blob is just a zero
    // count.
    bool ShaderBuilder::MakePlatformLists(ShaderPlatformLists& lists)
    {
        std::vector<std::vector<uint8_t>> entries;
        for (size_t i = 0; i < m_Variants.size(); ++i)
        {
            const PlannedVariant& v = m_Variants[i];
            // The blob index is the variant's position in m_Variants, and the entries are pushed
            // in that same order. The numbering runs across the whole shader, so a second pass
            // continues where the first one stopped.
            m_Form.m_SubShaders[v.subShader].m_Passes[v.pass].m_Programs[v.kind].m_SubPrograms[v.index].m_BlobIndex =
                (uint32_t)i;
            entries.push_back(MakeProgramBlobEntry(v.spec));
        }
        const std::vector<uint8_t> blob = MakeProgramBlob(entries);

        ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
        if (compressor == nullptr)
            return false;
        std::vector<uint32_t> offsets, compressed, decompressed;
        lists.compressedBlob.clear();
        bool ok = true;
        for (size_t p = 0; p < m_Platforms.size() && ok; ++p)
        {
            // Every platform gets the same entries; each part is compressed on its own.
            dynamic_array<uint8_t> part(kMemTempAlloc);
            // Size goes in as the room available and comes back as the bytes actually written, so
            // it is reset to the maximum for each platform.
            size_t size = compressor->GetMaxCompressedSize(blob.size());
            part.resize_without_fill(size, true);
            ok = compressor->Compress(blob.data(), blob.size(), part.data(), size);
            // Taken before the part is appended, so it is the part's start in the joined blob.
            // With two platforms and parts of 300 bytes, the offsets are 0 and 300.
            offsets.push_back((uint32_t)lists.compressedBlob.size());
            compressed.push_back((uint32_t)size);
            decompressed.push_back((uint32_t)blob.size());
            for (size_t i = 0; ok && i < size; ++i)
                lists.compressedBlob.push_back(part[i]);
        }
        // Reached on success and on failure alike, as the loop ends through ok instead of
        // returning early. After a failure the lists are incomplete and Build throws the shader
        // away.
        MORVA_DELETE(compressor, kMemTempAlloc);
        Copy(lists.platforms, m_Platforms);
        Copy(lists.offsets, offsets);
        Copy(lists.compressedLengths, compressed);
        Copy(lists.decompressedLengths, decompressed);
        return ok;
    }

    Shader* ShaderBuilder::Build(MemLabelIdentifier label)
    {
        // The label is given both to the allocation and to the object, so that the two agree when
        // it is freed.
        AuthoredShader* shader = MORVA_NEW(AuthoredShader, label)(label, kCreateObjectDefault);
        shader->AssignNewInstanceID();
        // Has to come before the form is copied below: it writes m_BlobIndex into m_Form, and a
        // copy made earlier would lack the indices.
        if (!MakePlatformLists(shader->m_Lists))
        {
            DeleteObjectInternal(shader);
            return nullptr;
        }
        shader->NamedObject::SetName(m_Form.m_Name.c_str());  // the asset name too
        shader->SetName(m_Form.m_Name.c_str());
        *shader->GetParsedForm() = m_Form;
        return shader;
    }

    bool WriteShaderBytes(Shader& shader, bool bigEndian, dynamic_array<uint8_t>& out)
    {
        // The memory write is little-endian, so that case is finished here; the big-endian one is
        // swapped in place afterwards. The tree is needed because swapping depends on each field's
        // width and position.
        WriteObjectToMemory(shader, out);
        if (!bigEndian)
            return true;
        TypeTree tree;
        GenerateTypeTree(shader, tree);
        return SwapObjectDataByTree(tree, out.data(), out.size());
    }

    // Takes ownership of the written shader and deletes it even when writing failed, so the caller
    // must not use that pointer again.
    Shader* ReadBackShader(Shader* written)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        const bool ok = written != nullptr && WriteShaderBytes(*written, false, bytes);
        if (written != nullptr)
            DeleteObjectInternal(written);
        if (!ok)
            return nullptr;
        // A plain Shader, not the authored subclass, so the lists and programs must come from the
        // bytes alone. It is created as for a loading thread, and the awake calls follow in load
        // order: the threaded one, then the main one.
        Shader* shader = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectFromNonMainThread);
        shader->AssignNewInstanceID();
        if (!ReadObjectFromMemory(*shader, bytes))
        {
            DeleteObjectInternal(shader);
            return nullptr;
        }
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(0);
        return shader;
    }

    // [SECTION] Blob entries
    std::vector<uint8_t> MakeProgramBlobEntry(const VariantSpec& variant)
    {
        std::vector<uint8_t> out;
        AppendWord(out, kProgramBlobEntryMagic);
        AppendWord(out, (uint32_t)variant.programType);
        for (int i = 0; i < 4; ++i)
            AppendWord(out, 0);
        // The keyword count precedes the strings. An entry without keywords or code is 12 words,
        // 48 bytes; adding "FOG_ON" and 5 bytes of code gives 48 + 12 + 8 = 68.
        AppendWord(out, (uint32_t)variant.keywords.size());
        for (const std::string& keyword : variant.keywords)
            AppendText(out, keyword);
        // The true code length is stored, while the bytes after it are padded so the following
        // words stay aligned.
        AppendWord(out, (uint32_t)variant.code.size());
        AppendPadded(out, variant.code.data(), variant.code.size());
        AppendWord(out, 0);  // source map
        AppendWord(out, 0);  // channels
        AppendWord(out, 0);  // constant buffers
        AppendWord(out, 0);  // bindings
        return out;
    }

    std::vector<uint8_t> MakeProgramBlob(const std::vector<std::vector<uint8_t>>& entries)
    {
        std::vector<uint8_t> out;
        AppendWord(out, (uint32_t)entries.size());
        // The first entry starts after the count and one 8-byte row per entry. Offsets count from
        // the blob's start: two entries of 48 and 68 bytes get offsets 20 and 68, and the blob
        // ends at 136.
        uint32_t offset = 4 + 8 * (uint32_t)entries.size();
        for (const std::vector<uint8_t>& entry : entries)
        {
            AppendWord(out, offset);
            AppendWord(out, (uint32_t)entry.size());
            offset += (uint32_t)entry.size();
        }
        for (const std::vector<uint8_t>& entry : entries)
            out.insert(out.end(), entry.begin(), entry.end());
        return out;
    }

    // [SECTION] Older layouts
    namespace
    {
        // Appends nodes to a tree under construction, in pre-order.
        class TreeBuilder
        {
        public:
            explicit TreeBuilder(TypeTree& tree) : m_Tree(tree) {}

            // Must be called first: it resets the tree and fills node 0, which later calls use as
            // the parent index of top-level fields. A byte size of -1 marks a size that varies.
            void Root(const char* type, int version)
            {
                m_Tree.Reset();
                TypeTreeNode& root = m_Tree.Nodes()[0];
                root.typeNameOffset = m_Tree.StoreName(type);
                root.nameOffset = m_Tree.StoreName("Base");
                root.version = (int16_t)version;
                root.byteSize = -1;
                root.metaFlags = kAnyChildUsesAlignBytesFlag;
            }
            int Node(int parent, const char* type, const char* name, int32_t byteSize, uint32_t flags = 0, bool array = false)
            {
                // Children are linked by index, and the node is looked up only after the append,
                // since appending may move the node storage.
                const int index = m_Tree.AppendChild(parent, type, name);
                TypeTreeNode& node = m_Tree.Nodes()[(size_t)index];
                node.byteSize = byteSize;
                node.metaFlags = flags;
                node.isArray = array ? 1 : 0;
                return index;
            }
            // A field whose layout is a value's own tree: the value's nodes under parent.
            template<class T>
            void Field(int parent, T& value, const char* name, uint32_t extraFlags = 0)
            {
                TypeTree sub;
                GenerateTypeTree(value, name, sub);
                // stack[d] is the target parent for a copied node of depth d. For depths 0, 1, 1
                // the first node goes under parent and is pushed as stack[1]; both others go under
                // it, as the resize drops the first sibling before the second is placed.
                std::vector<int> stack{parent};
                for (int i = 0; i < sub.GetNodeCount(); ++i)
                {
                    const TypeTreeIterator it(&sub, i);
                    const TypeTreeNode& from = it.GetNode();
                    stack.resize((size_t)from.depth + 1);
                    // The extra flags go only on the value's top node, which stands for the field
                    // itself; its children keep their own flags.
                    const int index = Node(stack[from.depth], it.GetType(), it.GetName(), from.byteSize,
                                           from.metaFlags | (i == 0 ? extraFlags : 0), from.isArray != 0);
                    // Node does not set a version, so it is carried over here.
                    m_Tree.Nodes()[(size_t)index].version = from.version;
                    stack.push_back(index);
                }
            }

        private:
            TypeTree& m_Tree;
        };

        // Writes fields one after the other as the binary kinds lay them.
        struct ByteWriter
        {
            // Clears the target, so earlier contents are lost. The bytes are complete only once
            // the writer is destroyed, since the destructor finishes the cached writing; don't
            // read them while it lives.
            explicit ByteWriter(dynamic_array<uint8_t>& bytes) : cacher(bytes)
            {
                bytes.clear();
                transfer.GetCachedWriter().InitWrite(cacher);
            }
            ~ByteWriter() { transfer.GetCachedWriter().CompleteWriting(); }
            template<class T>
            ByteWriter& Field(T& value)
            {
                // The binary write stores no field names, so a fixed one will do; the real names
                // are in the tree built beside the bytes.
                transfer.Transfer(value, "f");
                return *this;
            }
            ByteWriter& Align()
            {
                transfer.Align();
                return *this;
            }
            // Declared before the transfer so that it is built first and destroyed last, as the
            // transfer's cached writer writes into it.
            MemoryCacheWriter cacher;
            BinaryWriteTransfer transfer;
        };
    }

    // Builds the tree and the bytes in two separate passes over the same fields. Their order and
    // alignment have to stay in step: a field added, moved or aligned in one must change the same
    // way in the other.
    void MakeVersion1State(const SerializedShaderState& source, TypeTree& tree, dynamic_array<uint8_t>& bytes)
    {
        // A working copy, because the transfers take non-const references and the source must stay
        // as it is.
        SerializedShaderState state = source;
        SerializedShaderRTBlendState& blend = state.rtBlend[0];
        // Each pointer array is paired by position with the name array after it, and the loops
        // below use the fixed lengths 7 and 6. A new entry needs its pointer, its name and the
        // count changed together.
        SerializedShaderFloatValue* blendValues[] = {&blend.srcBlend, &blend.destBlend, &blend.srcBlendAlpha,
                                                     &blend.destBlendAlpha, &blend.blendOp, &blend.blendOpAlpha,
                                                     &blend.colMask};
        static const char* const kBlendNames[] = {"srcBlend", "destBlend", "srcBlendAlpha", "destBlendAlpha",
                                                  "blendOp", "blendOpAlpha", "colMask"};
        SerializedShaderFloatValue* rest[] = {&state.zTest, &state.zWrite, &state.culling, &state.offsetFactor,
                                              &state.offsetUnits, &state.alphaToMask};
        static const char* const kRestNames[] = {"zTest", "zWrite", "culling", "offsetFactor", "offsetUnits",
                                                 "alphaToMask"};

        TreeBuilder builder(tree);
        builder.Root("SerializedShaderState", 1);
        // The align flag tells a reader to skip padding after the name, and matches the Align call
        // after the name is written below. The same pairing closes the record at lighting.
        builder.Field(0, state.m_Name, "m_Name", kAlignBytesFlag);
        for (int i = 0; i < 7; ++i)
            builder.Field(0, *blendValues[i], kBlendNames[i]);
        for (int i = 0; i < 6; ++i)
            builder.Field(0, *rest[i], kRestNames[i]);
        builder.Field(0, state.fogMode, "fogMode");
        builder.Field(0, state.m_LOD, "m_LOD");
        builder.Field(0, state.lighting, "lighting", kAlignBytesFlag);

        ByteWriter writer(bytes);
        writer.Field(state.m_Name).Align();
        for (SerializedShaderFloatValue* v : blendValues)
            writer.Field(*v);
        for (SerializedShaderFloatValue* v : rest)
            writer.Field(*v);
        writer.Field(state.fogMode).Field(state.m_LOD).Field(state.lighting).Align();
    }

    void MakeVersion2PropertySheet(const MorvaPropertySheet& sheet, TypeTree& tree, dynamic_array<uint8_t>& bytes)
    {
        TreeBuilder builder(tree);
        builder.Root("MorvaPropertySheet", 2);
        // These four are only samples whose types give the nodes their layout; their values never
        // reach the bytes.
        MorvaTexEnv env;
        float number = 0.0f;
        ColorRGBAf color(0, 0, 0, 0);
        core::string text;
        // Lays one map as a field holding an array of pairs, with the key as a record around a
        // string. The nodes describe one element, so the tree is the same whether the map is empty
        // or full.
        auto map = [&](const char* name, auto& value) {
            const int field = builder.Node(0, "map", name, -1, kAnyChildUsesAlignBytesFlag);
            const int array = builder.Node(field, "Array", "Array", -1, kAnyChildUsesAlignBytesFlag, true);
            builder.Node(array, "int", "size", 4);
            const int pair = builder.Node(array, "pair", "data", -1, kAnyChildUsesAlignBytesFlag);
            const int key = builder.Node(pair, "FastPropertyName", "first", -1, kAnyChildUsesAlignBytesFlag);
            builder.Field(key, text, "name", kAlignBytesFlag);
            builder.Field(pair, value, "second");
        };
        map("m_TexEnvs", env);
        map("m_Floats", number);
        map("m_Colors", color);

        ByteWriter writer(bytes);
        // Writes what the map nodes describe: the count, then for each entry the name, padding and
        // the value. An empty map is a count of 0 alone.
        auto entries = [&](auto& entriesOfMap) {
            int32_t count = (int32_t)entriesOfMap.size();
            writer.Field(count);
            for (auto& entry : entriesOfMap)
            {
                core::string name(entry.first.GetName());
                // Copied to a local because Field takes a non-const reference.
                auto value = entry.second;
                writer.Field(name).Align().Field(value);
            }
        };
        MorvaPropertySheet copy = sheet;
        // Same order as the three map calls above; swapping two here would make the tree read one
        // map's bytes as another's.
        entries(copy.m_TexEnvs);
        entries(copy.m_Floats);
        entries(copy.m_Colors);
    }
}
