/*
 * Turns a label id into readable text for diagnostics, using a constant table whose position is
 * the id itself. The lookup checks the id against the built-in range, then either indexes the
 * table or answers one shared name for everything outside it. No state changes and no memory is
 * allocated, so a name can be fetched even while an allocation failure is being reported. The
 * order of the entries must follow the numbering of the label constants, because nothing else ties
 * a name to its label.
 */
#include "Runtime/Core/Memory/MemoryLabels.h"

namespace
{
    // Printed by the out-of-memory report; indexed by label id.
    const char* const kMemLabelNames[] =
    {
        "TempLabels",                  // 0
        "TempAlloc",                   // 1
        "TempJobAlloc",                // 2
        "TempOverflow",                // 3
        "RegularLabels",               // 4
        "Default",                     // 5
        "Permanent",                   // 6
        "Log",                         // 7
        "NewDelete",                   // 8
        "MallocFree",                  // 9
        "Thread",                      // 10
        "PVS",                         // 11
        "Manager",                     // 12
        "DynamicGeometry",             // 13
        "VertexData",                  // 14
        "ImmediateGeometry",           // 15
        "Geometry",                    // 16
        "BatchedGeometry",             // 17
        "Particles",                   // 18
        "Texture",                     // 19
        "Shader",                      // 20
        "Material",                    // 21
        "TextureCache",                // 22
        "GfxDevice",                   // 23
        "GfxThread",                   // 24
        "Animation",                   // 25
        "Audio",                       // 26
        "AudioData",                   // 27
        "AudioProcessing",             // 28
        "AudioTemp",                   // 29
        "FMOD",                        // 30
        "FMODStream",                  // 31
        "FMODSample",                  // 32
        "FMODExtraDSP",                // 33
        "Font",                        // 34
        "Physics",                     // 35
        "Physics2D",                   // 36
        "Serialization",               // 37
        "Input",                       // 38
        "IO",                          // 39
        "IO2",                         // 40
        "ThreadStack",                 // 41
        "JobScheduler",                // 42
        "TextAsset",                   // 43
        "GarbageCollector",            // 44
        "GLib",                        // 45
        "GLibImage",                   // 46
        "Managed",                     // 47
        "ManagedCode",                 // 48
        "ScriptingNativeRuntime",      // 49
        "BaseObject",                  // 50
        "Resource",                    // 51
        "Renderer",                    // 52
        "Transform",                   // 53
        "File",                        // 54
        "Network",                     // 55
        "WebCam",                      // 56
        "Profiler",                    // 57
        "MemoryProfiler",              // 58
        "MemoryProfilerString",        // 59
        "Culling",                     // 60
        "Skinning",                    // 61
        "Terrain",                     // 62
        "TerrainPhysics",              // 63
        "Shadow",                      // 64
        "STL",                         // 65
        "String",                      // 66
        "StaticString",                // 67
        "DynamicArray",                // 68
        "UTF16String",                 // 69
        "Utility",                     // 70
        "Curl",                        // 71
        "PoolAlloc",                   // 72
        "AI",                          // 73
        "AssetServerCache",            // 74
        "TypeTree",                    // 75
        "ScriptManager",               // 76
        "Substance",                   // 77
        "Sprites",                     // 78
        "GI",                          // 79
        "Mnet",                        // 80
        "ClusterRenderer",             // 81
        "ClusterInput",                // 82
        "Director",                    // 83
        "GPUMemory",                   // 84
        "CloudService",                // 85
        "WebRequest",                  // 86
        "VR",                          // 87
        "SceneManager",                // 88
        "Video",                       // 89
        "LazyScriptCache",             // 90
        "Speech",                      // 91
        "SceneLoad",                   // 92
        "ManagedAttributeManager",     // 93
        "NativeArray",                 // 94
        "Camera",                      // 95
        "Test",                        // 96
        "EditorGui",                   // 97
        "EditorUtility",               // 98
        "VersionControl",              // 99
        "UndoBuffer",                  // 100
        "Undo",                        // 101
        "AssetDatabase",               // 102
        "AssetUsage",                  // 103
        "StreamingManager",            // 104
        "PreviewImage",                // 105
        "AssetImporter",               // 106
        "RestService",                 // 107
        "FBXImporter",                 // 108
        "EditorGi",                    // 109
        "Yaml",                        // 110
        "Reserved",                    // 111: no allocation uses it
        "CADImporter",                 // 112
        "MorvaConnect",                // 113
        "WebViewCallback",             // 114
        "Collab",                      // 115
        "PSP2GXMBuffers",              // 116
        "PSP2GXMVertexData",           // 117
        "PS4ShaderUcode",              // 118
        "WinRTTLS",                    // 119
        "XboxOneGpuOnionMemory",       // 120
        "XboxOneGpuGarlicMemory",      // 121
        "WiiUMP4",                     // 122
        "CafeOSDynLoad",               // 123
        "InvalidAlloc",                // 124
        "SketchUp",                    // 125
        "SpatialMapping",              // 126
        "GestureRecognition",          // 127
        "HolographicPersistence",      // 128
        "HolographicSharing",          // 129
        "HolographicAnchors",          // 130
        "AssetReference",              // 131
    };
    // Stops the build when a label is added or removed on one side only. It also catches a lost
    // comma between two names: the compiler would join the adjacent literals, leaving 131 entries
    // instead of 132. It compares counts and nothing more, so two swapped names, or a name
    // inserted at the wrong position, still compile and mislabel every id between the two places.
    // The numbers beside the entries are there to check the order by eye.
    static_assert(sizeof(kMemLabelNames) / sizeof(kMemLabelNames[0]) == kMemLabelCount, "one name per built-in label");
}

// The result is never null and points to a string literal, so callers may keep it for the life of
// the process and must not free it. It names the label passed in, not the allocator that served
// the request. Once the memory manager is initialised, a request in label 1 that falls through the
// thread's scratch stack continues as label 3, so its failure is reported as "TempOverflow" rather
// than "TempAlloc".
const char* GetMemLabelName(MemLabelIdentifier label)
{
    // Both bounds are needed to keep the index inside the table: 131 still yields
    // "AssetReference", while 132 and -1 yield "Custom". Ids from kMemLabelCount upwards are the
    // memory manager's custom allocator slots, numbered at run time, so they can have no entry
    // here. The answer does not show that such a slot is registered; an unregistered or negative
    // id gets the same name, although the manager serves it like the default label.
    if (label < 0 || label >= kMemLabelCount)
        return "Custom";
    // The id is used directly as the index, with no offset, so label 0 reads the first entry.
    return kMemLabelNames[label];
}
