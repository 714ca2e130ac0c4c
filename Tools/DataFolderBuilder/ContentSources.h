#pragma once
// [SECTION] ContentSources: the game's content folder (Game/Content) read into the data-folder
// builder's options, so that the client's build and the scenario tests build the same scenes,
// prefabs, atlases and tables. Every fault names "<file>:<line>: ..." (paths relative to the
// content folder); nothing is half read: on failure the options are left as they were.
//
// The folder:
//   Scenes/<Name>.json            a scene of the build list, "Assets/Scenes/<Name>.morva"
//   Prefabs/<resource path>.json  a prefab of "resources.assets", found by Resources.Load at
//                                 <resource path> (any case)
//   Art/<atlas>.json              an atlas drawn by Tools/ArtBuilder
//   Tables/<n>.txt                data table n, as "datatables/<n>.bytes" in "resources.assets"
// Files are read in name order; any other file is an error, so a misnamed one is noticed.
//
// A scene file: {"buildIndex": N, "objects": [...]}; the indexes of all scenes run 0, 1, ...
// without gaps, and scene 0 is written into "level0" (then the built-in objects are left
// out). {"buildIndex": N, "copyOf": "<Scene>"} takes another scene's objects with its root
// renamed to this scene's name; "types": {"From": "To"} beside it swaps the copy's components
// of type From (and "@path#From" references); "objects" beside it adds the copy's own objects
// under its root after the copied ones, and an object the copy has, given only "components",
// gets those as well. A prefab file: {"objects": [...]}, the first object its root, the others under it.
// Either may carry "about": a text or an array of texts that documents the file (object
// paths that play scripts tap, what the scene is for); the builder reads nothing from it.
// An object:
//   {"path": "Start/Panel/Account",        parents before children, siblings in file order
//    "active": false,                      stored inactive (default true)
//    "rect": {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//             "position": [x, y], "size": [w, h]},
//                                          a rect transform (anchors and pivot default to
//                                          the middle, position to 0, size to 100 x 100); an
//                                          object under one gets one even without "rect"
//    "transform": {"position": [x, y(, z)], "scale": [x, y, z]},
//                                          a plain transform (default for a root; z 0 and
//                                          scale 1 unless given: a mesh's size is its scale)
//    "components": [{"type": "Canvas", "fields": {...}},
//                   {"type": "LoginController", "fields": {"accountInput": "@Start/Panel/Account"}}]}
// Sizes and positions are pixels of the 1280 x 720 layout. A component type is a native
// component class ("Canvas", "CanvasRenderer", "Camera", "CanvasGroup", "MeshFilter" with
// "mesh": "mesh:quad", "MeshRenderer" with "materials": ["material:<atlas>"]) or a managed script
// class by name ("Image", "MorvaEngine.UI.Image" where the short name is ambiguous); its
// fields follow DataFolderBuilder.h's DataFolderField.
//
// An atlas file: {"padding": 2, "grid": {"columns": 16}, "sprites": [sprite...]} ("grid": the
// sprites, all of one size, in equal cells of that size plus the padding around it, columns to
// a row from the texture's top-left, in file order: the layout a card mesh's UV grid reads;
// without it they are packed); a sprite:
//   {"name": "button", "size": [w, h], "border": [left, bottom, right, top], "pivot": [x, y],
//    "resource": "ui/hall/icon_1", "layers": [layer...]}
// ("resource": a further resource path the sprite is listed under, for names the game's
// code builds at run time)
// a layer: one shape and how it is painted:
//   {"rect": [x, y, w, h], "corner": r} | {"circle": [cx, cy, r]} |
//   {"polygon": [[x, y], ...], "closed": true} |
//   {"text": "Orlavo", "font": "DejaVu Serif", "bold": true, "size": 72,
//    "box": [x, y, w, h], "align": "left" | "center" | "right"}
//   plus "fill": paint, "stroke": {"width": w, "align": "center" | "inside" | "outside",
//   "paint": paint}, "feather": px, "opacity": 0..1; a paint is "#RRGGBB[AA]",
//   {"linear": {"from": [x, y], "to": [x, y], "stops": [[t, "#..."], ...]}} or
//   {"radial": {"center": [x, y], "radius": r, "stops": [...]}}. Sprite coordinates run
//   from the top-left corner, y down; fonts are family names found through fontconfig.
//
// A table file: "#" lines are comments; the first other line is "columns" and one column
// per tab-separated field ("int8", "int16", "int32", "uint8", "uint16", "uint32", "float",
// "text"; "key:" before the key column's type); each further line is a row of as many cells
// (texts may hold "\t", "\n" and "\\" escapes).

#include "Runtime/Core/Utilities/CoreString.h"

struct DataFolderOptions;

// The resource path of a table ("datatables/181.bytes"), as the game's loader asks for it.
core::string ContentTablePath(int32_t table);

// Adds the folder's content to options: scene 0 into m_FirstScene (builtinObjects off; left
// out when firstScene is false, so that level0 stays the options' own), the other scenes to
// m_Scenes after those already there, prefabs to m_Resources, atlases to m_Atlases, tables
// to m_TextAssets, the scripts they use to m_Scripts (a script already listed is reused).
bool ReadContentFolder(const char* folder, bool firstScene, DataFolderOptions& options, core::string& error);
