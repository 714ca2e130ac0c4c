// [SECTION] The fake engine behind Mesh and MeshFilter: a mesh with channels of raw element
// bytes, sub-meshes of indices, a readable flag, and the engine's error entries.

#include <stdio.h>
#include <string.h>

#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwardersInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace fake_engine
{
    using namespace MorvaEngine;
    using namespace detail;

    namespace
    {
        using Q = QuoraxObject*;
        using Channel = Mesh::InternalShaderChannel;
        using Format = Mesh::InternalVertexChannelType;

        // Indexed by the numeric value of InternalShaderChannel, so the order here has to follow
        // that enum. The names appear only in the access error text.
        const char* const kChannelNames[] = { "vertices", "normals", "colors", "uv", "uv2", "uv3", "uv4", "tangents" };

        // Receiver raises the NullReferenceException for a wrapper with no native object, so
        // callers use the result without a null test. The cast is unchecked and holds only for
        // objects whose native record is a NativeMesh, which Create and NewMesh both attach.
        NativeMesh* MeshOf(QuoraxObject* self) { return static_cast<NativeMesh*>(Receiver(self)); }

        // Bytes of one element: dim floats, or dim Color32 values (4 bytes each) for the colour format.
        size_t ElementBytes(Format, int32_t dim) { return 4u * (size_t)dim; }

        // The managed element class of (channel, format, dimension).
        const QuoraxClass* ElementClass(Channel channel, Format format, int32_t dim)
        {
            // The format is tested before the dimension because a colour element has dimension 1,
            // which the switch would otherwise turn into float.
            if (format == Format::Color)
                return ClassOf<Color32>();
            switch (dim)
            {
                case 2: return ClassOf<Vector2>();
                case 3: return ClassOf<Vector3>();
                // Four floats are ambiguous: the colour channel reads them back as Color, while
                // other channels such as tangents get Vector4.
                case 4: return channel == Channel::Color ? ClassOf<Color>() : ClassOf<Vector4>();
                default: return ClassOf<float>();
            }
        }

        // Shared by the channel and the index error calls, which differ only in the text passed as
        // what. A long mesh name is cut off by snprintf at the buffer size, and the message stays
        // terminated.
        void CantAccess(NativeMesh* mesh, const char* what)
        {
            char message[256];
            snprintf(message, sizeof(message),
                     "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import settings)", what,
                     mesh->name.c_str());
            ErrorString(message);
        }

        // Attaches a fresh record to a managed mesh under construction. It starts readable, with
        // no channels present, no vertices and one empty sub-mesh.
        void Create(QuoraxObject* self) { FakeEngine::Get().Adopt(self, new NativeMesh()); }

        void Clear(QuoraxObject* self, bool keepVertexLayout)
        {
            // Recorded before the receiver is resolved, so a call on a mesh without a native
            // object still shows up in the record ahead of its exception. The other recorded calls
            // here keep the same order.
            Recorder().Call<void>("MorvaEngine.Mesh::Clear(System.Boolean)", self, keepVertexLayout);
            NativeMesh* mesh = MeshOf(self);
            for (int i = 0; i < 8; ++i)
            {
                mesh->channels[i].clear();
                // Keeping the layout drops the data but not the flags: HasChannel goes on
                // answering true for a channel that now reads back as an empty array.
                if (!keepVertexLayout)
                    mesh->present[i] = false;
            }
            mesh->vertexCount = 0;
            mesh->subMeshes.assign(1, {});  // as the engine: one empty sub-mesh stays
        }

        bool CanAccess(QuoraxObject* self) { return MeshOf(self)->readable; }

        void PrintCantAccess(QuoraxObject* self, Channel channel)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::PrintErrorCantAccessMesh(MorvaEngine.Mesh/InternalShaderChannel)", self, channel);
            const int32_t c = (int32_t)channel;
            // A channel outside 0 to 7 is reported as "?" instead of indexing past the name table.
            CantAccess(MeshOf(self), c >= 0 && c < 8 ? kChannelNames[c] : "?");
        }

        void PrintCantAccessIndices(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::PrintErrorCantAccessMeshForIndices()", self);
            CantAccess(MeshOf(self), "triangles/indices");
        }

        void PrintBadTriangles(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()", self);
            ErrorString("Failed getting triangles. Submesh index is out of bounds.");
        }

        void PrintBadIndices(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::PrintErrorBadSubmeshIndexIndices()", self);
            ErrorString("Failed getting indices. Submesh index is out of bounds.");
        }

        // Replaces a channel's whole contents with the first count elements of values. SetChannel
        // and SetVertexLists both end here, and neither the recorder nor lastChannelArray is
        // touched, so each caller decides what its call leaves behind.
        void WriteChannel(QuoraxObject* self, Channel channel, Format format, int32_t dim, QuoraxObject* values, int32_t count)
        {
            NativeMesh* mesh = MeshOf(self);
            const int32_t c = (int32_t)channel;
            const size_t bytes = ElementBytes(format, dim) * (size_t)count;
            QuoraxArray* array = static_cast<QuoraxArray*>(values);
            // The sizes are compared in bytes, not elements: 4 vertices of 3 floats need 48 bytes,
            // which a Vector3 array of length 4 just provides. The throw comes before the mesh
            // changes, so the old channel data survives it. A null array passes only when nothing
            // is to be copied.
            if (count > 0 && (array == nullptr || bytes > (size_t)QuoraxArrayLength(array) * QuoraxClassGetElementSize(QuoraxObjectGetClass(array))))
                ThrowArgument("The array is shorter than the count.");
            std::vector<float>& data = mesh->channels[c];
            // Storage is counted in floats, rounded up to hold the bytes: 48 bytes give 12 floats.
            // Color32 values are kept as raw bytes in those floats, one float per colour, and are
            // not converted, so the numbers mean nothing until read back in the same format.
            data.assign((bytes + 3) / 4, 0.0f);
            if (bytes > 0)
                memcpy(data.data(), ArrayData(array), bytes);
            // Set for a count of 0 too, so a channel written empty still counts as present.
            mesh->present[c] = true;
            // Only the vertex channel decides the vertex count. The lengths of the other channels
            // are not compared with it.
            if (channel == Channel::Vertex)
                mesh->vertexCount = count;
        }

        void SetChannel(QuoraxObject* self, Channel channel, Format format, int32_t dim, QuoraxObject* values, int32_t count)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::SetArrayForChannelImpl", self, channel, format, dim, values, count);
            // Kept as a bare pointer so that a test can check which array object arrived. It is
            // set before the write, so it also names an array that WriteChannel then refuses.
            Forwarders().lastChannelArray = values;
            WriteChannel(self, channel, format, dim, values, count);
        }

        QuoraxObject* GetAllocChannel(QuoraxObject* self, Channel channel, Format format, int32_t dim)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::GetAllocArrayFromChannelImpl", self, channel, format, dim);
            const NativeMesh* mesh = MeshOf(self);
            const std::vector<float>& data = mesh->channels[(int32_t)channel];
            const size_t elementBytes = ElementBytes(format, dim);
            // The element count follows from the stored bytes and the requested layout, not from
            // vertexCount: 12 floats read as Vector3 give 48 / 12 = 4 elements, read as Vector2
            // they give 6. An empty channel yields an array of length 0, not null.
            const int32_t count = (int32_t)(data.size() * 4 / elementBytes);
            QuoraxArray* array = QuoraxArrayNew(ElementClass(channel, format, dim), count);
            if (count > 0)
                memcpy(ArrayData(array), data.data(), (size_t)count * elementBytes);
            return array;
        }

        void GetChannel(QuoraxObject* self, Channel channel, Format format, int32_t dim, QuoraxObject* values)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::GetArrayFromChannelImpl", self, channel, format, dim, values);
            const NativeMesh* mesh = MeshOf(self);
            const std::vector<float>& data = mesh->channels[(int32_t)channel];
            QuoraxArray* array = static_cast<QuoraxArray*>(values);
            const size_t capacity = (size_t)QuoraxArrayLength(array) * QuoraxClassGetElementSize(QuoraxObjectGetClass(array));
            // Copies the smaller of the stored bytes and the array's room. With 48 bytes stored, a
            // Vector3 array of length 3 receives 36, and a longer array keeps its old values past
            // the copied part. The element size comes from the array's class, which is why format
            // and dim are not needed.
            const size_t bytes = data.size() * 4 < capacity ? data.size() * 4 : capacity;
            (void)format;
            (void)dim;
            if (bytes > 0)
                memcpy(ArrayData(array), data.data(), bytes);
        }

        bool HasChannel(QuoraxObject* self, Channel channel)
        {
            const int32_t c = (int32_t)channel;
            // The range test comes first, so a channel outside the table answers false without
            // resolving the mesh.
            return c >= 0 && c < 8 && MeshOf(self)->present[c];
        }

        void ResizeListCall(QuoraxObject* list, int32_t size)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::ResizeList(System.Object,System.Int32)", list, size);
            if (list == nullptr)
                Throw(New<System::NullReferenceException>(QUORAX_STR("")));
            ResizeList(list, size);
        }

        // Hands out the list's own item array, not a copy. That array may be longer than the list,
        // so callers must take the element count from the list's size.
        QuoraxObject* ExtractArray(QuoraxObject* list)
        {
            if (list == nullptr)
                return nullptr;
            return *ListOf(list).items;
        }

        QuoraxObject* GetIndices(QuoraxObject* self, int32_t submesh)
        {
            const NativeMesh* mesh = MeshOf(self);
            // A bad index quietly gives an empty array. The error message is a separate call,
            // PrintBadTriangles or PrintBadIndices.
            if (submesh < 0 || (size_t)submesh >= mesh->subMeshes.size())
                return QuoraxArrayNew(ClassOf<int32_t>(), 0);
            const std::vector<int32_t>& indices = mesh->subMeshes[(size_t)submesh];
            QuoraxArray* array = QuoraxArrayNew(ClassOf<int32_t>(), (int32_t)indices.size());
            if (!indices.empty())
                memcpy(ArrayData(array), indices.data(), indices.size() * sizeof(int32_t));
            return array;
        }

        // Copies the indices into the mesh, so later changes to the managed array do not reach it.
        // A count of 0 or less stores an empty sub-mesh.
        void WriteTriangles(QuoraxObject* self, int32_t submesh, QuoraxObject* triangles, int32_t count)
        {
            NativeMesh* mesh = MeshOf(self);
            std::vector<int32_t> indices((size_t)(count > 0 ? count : 0));
            if (count > 0)
                memcpy(indices.data(), ArrayData(static_cast<QuoraxArray*>(triangles)), indices.size() * sizeof(int32_t));
            // A negative sub-mesh index replaces the whole list: a mesh with three sub-meshes is
            // left with one. An index past the last sub-mesh changes nothing, as this call never
            // adds one.
            if (submesh < 0)
                mesh->subMeshes.assign(1, indices);
            else if ((size_t)submesh < mesh->subMeshes.size())
                mesh->subMeshes[(size_t)submesh] = indices;
        }

        void SetTriangles(QuoraxObject* self, int32_t submesh, QuoraxObject* triangles, int32_t count, bool calculateBounds)
        {
            // calculateBounds is only recorded, since the fake mesh keeps no bounds.
            Recorder().Call<void>("MorvaEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)", self, submesh,
                                  triangles, count, calculateBounds);
            WriteTriangles(self, submesh, triangles, count);
        }

        // The channel and triangle writes of the engine's whole-mesh call, recorded as the one call.
        bool SetVertexLists(QuoraxObject* self, QuoraxObject* positions, QuoraxObject* colors, QuoraxObject* uv0s, QuoraxObject* uv1s,
                            QuoraxObject* uv2s, QuoraxObject* uv3s, QuoraxObject* normals, QuoraxObject* tangents, QuoraxObject* indices)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::SetVertexListsImpl", self, positions, colors, uv0s, uv1s, uv2s, uv3s, normals, tangents,
                                  indices);
            NativeMesh* mesh = MeshOf(self);
            // An unreadable mesh is reported through the result alone: no error is logged here and
            // no channel changes.
            if (!mesh->readable)
                return false;
            const auto write = [&](Channel channel, Format format, int32_t dim, QuoraxObject* list)
            {
                // The count is the list's size, not its array's length: a list of 3 positions over
                // an array of 4 writes 36 bytes. A null list writes 0 elements, which empties the
                // channel and marks it present.
                const int32_t count = list != nullptr ? *ListOf(list).size : 0;
                WriteChannel(self, channel, format, dim, ExtractArray(list), count);
            };
            write(Channel::Vertex, Format::Float, 3, positions);
            write(Channel::Color, Format::Color, 1, colors);
            write(Channel::TexCoord0, Format::Float, 2, uv0s);
            write(Channel::TexCoord1, Format::Float, 2, uv1s);
            write(Channel::TexCoord2, Format::Float, 2, uv2s);
            write(Channel::TexCoord3, Format::Float, 2, uv3s);
            write(Channel::Normal, Format::Float, 3, normals);
            write(Channel::Tangent, Format::Float, 4, tangents);
            // Clear and WriteTriangles both leave at least one sub-mesh, so this branch needs a
            // list emptied from outside, as a test can do through NativeMeshOf. The channels are
            // already written by then and the call still returns true. Otherwise only sub-mesh 0
            // is replaced.
            if (mesh->subMeshes.empty())
                ErrorString("Failed getting triangles. Submesh index is out of bounds.");
            else
                WriteTriangles(self, 0, ExtractArray(indices), indices != nullptr ? *ListOf(indices).size : 0);
            return true;
        }

        // Computes nothing: beyond the record, its one effect is the error for an unreadable mesh.
        void RecalculateBounds(QuoraxObject* self)
        {
            Recorder().Call<void>("MorvaEngine.Mesh::RecalculateBounds()", self);
            NativeMesh* mesh = MeshOf(self);
            if (!mesh->readable)
            {
                char message[256];
                snprintf(message, sizeof(message), "Not allowed to call RecalculateBounds() on mesh '%s'", mesh->name.c_str());
                ErrorString(message);
            }
        }

        int32_t VertexCount(QuoraxObject* self) { return MeshOf(self)->vertexCount; }
        int32_t SubMeshCount(QuoraxObject* self) { return (int32_t)MeshOf(self)->subMeshes.size(); }

// The cast erases the function's type, so the compiler cannot check a fake against the signature
// its caller uses. Parameters and result have to be kept in step by hand.
#define FAKE(name, function) CallRegistration { name, reinterpret_cast<const void*>(&function) }
        // FAKE entries run the functions above. RECORDED entries have no behaviour here beyond the
        // recorder, and list the result type first, then the receiver and the arguments.
        const CallRegistration kFakeMeshRegistrations[] = {
            FAKE("MorvaEngine.Mesh::Internal_Create(MorvaEngine.Mesh)", Create),
            FAKE("MorvaEngine.Mesh::Clear(System.Boolean)", Clear),
            FAKE("MorvaEngine.Mesh::get_canAccess()", CanAccess),
            FAKE("MorvaEngine.Mesh::PrintErrorCantAccessMesh(MorvaEngine.Mesh/InternalShaderChannel)", PrintCantAccess),
            FAKE("MorvaEngine.Mesh::PrintErrorCantAccessMeshForIndices()", PrintCantAccessIndices),
            FAKE("MorvaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()", PrintBadTriangles),
            FAKE("MorvaEngine.Mesh::PrintErrorBadSubmeshIndexIndices()", PrintBadIndices),
            // Registered bare, as the engine's table may: the managed side finds them by the
            // name before "(".
            FAKE("MorvaEngine.Mesh::SetArrayForChannelImpl", SetChannel),
            FAKE("MorvaEngine.Mesh::GetAllocArrayFromChannelImpl", GetAllocChannel),
            FAKE("MorvaEngine.Mesh::GetArrayFromChannelImpl", GetChannel),
            FAKE("MorvaEngine.Mesh::HasChannel(MorvaEngine.Mesh/InternalShaderChannel)", HasChannel),
            FAKE("MorvaEngine.Mesh::ResizeList(System.Object,System.Int32)", ResizeListCall),
            FAKE("MorvaEngine.Mesh::ExtractArrayFromList(System.Object)", ExtractArray),
            FAKE("MorvaEngine.Mesh::GetIndicesImpl(System.Int32)", GetIndices),
            FAKE("MorvaEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)", SetTriangles),
            FAKE("MorvaEngine.Mesh::SetVertexListsImpl", SetVertexLists),
            FAKE("MorvaEngine.Mesh::RecalculateBounds()", RecalculateBounds),
            FAKE("MorvaEngine.Mesh::get_vertexCount()", VertexCount),
            FAKE("MorvaEngine.Mesh::get_subMeshCount()", SubMeshCount),
            RECORDED("MorvaEngine.Mesh::CombineMeshes(MorvaEngine.CombineInstance[],System.Boolean,System.Boolean,System.Boolean)", void, Q, Q,
                     bool, bool, bool),
            RECORDED("MorvaEngine.MeshFilter::get_mesh()", Q, Q),
            RECORDED("MorvaEngine.MeshFilter::set_mesh(MorvaEngine.Mesh)", void, Q, Q),
        };
#undef FAKE
    }

    // The span refers to a table with static storage, so it stays valid for the whole run.
    std::span<const CallRegistration> MeshFakes() { return kFakeMeshRegistrations; }

    // Reads the native slot directly instead of going through Receiver, so it does not make the
    // check that MeshOf relies on.
    NativeMesh* NativeMeshOf(QuoraxObject* mesh) { return static_cast<NativeMesh*>(NativeSlot(mesh)); }

    // Builds a mesh as Create does but straight from the test side, so no managed constructor call
    // is needed. The name is what the access and bounds errors print.
    QuoraxObject* NewMesh(const char* name)
    {
        QuoraxObject* mesh = QuoraxObjectNew(ClassOf<Mesh>());
        NativeMesh* native = new NativeMesh();
        native->name = name;
        FakeEngine::Get().Adopt(mesh, native);
        return mesh;
    }
}
