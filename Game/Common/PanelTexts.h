#pragma once
// [SECTION] The panel registry's fixed texts, shared with the data-folder builder and the
// tests. A request text is name*scene*layout*apply*raise; a layout text is entries joined by
// '#', each index$x$y$placement. Nothing is escaped: none of '*', '#', '$' or '/' can appear
// inside a field.
//   - kDefaultLayout: the layout of a request with fewer than three parts; empty entries are
//     skipped, so it places nothing.
//   - kYes: parts 3 and 4 are true when they equal it; also the default option value of a
//     spawn item (the effect_param assembly's part marker, whose readers are the same).
//   - kLoadModePrefix: a scene whose name begins with it loads in mode 3, any other in 0.
//   - kUnloadPrefixA, kUnloadPrefixB: a scene is unloaded by name, then by each prefix +
//     name (the names a scene gets when it came from a bundle or from a build path).
//   - kConnectorA follows the layout of a spawned request: the item's third field, or the end
//     of the host's ResolveName answer, "scene*layout", for a state's name; kConnectorB
//     follows the scene of a two-field item and supplies the default layout. Either way the
//     option value lands in part 3 and a spawned request reads back as name, scene, layout,
//     apply and raise.
//   - kPathSeparator follows every object name of a path.

namespace game::panel_texts
{
    inline constexpr char16_t kRequestSeparator = u'*';
    inline constexpr char16_t kEntrySeparator = u'#';
    inline constexpr char16_t kFieldSeparator = u'$';
    inline constexpr char16_t kListSeparator = u'/';

    inline constexpr const char* kDefaultLayout = "";
    inline constexpr const char* kYes = "1";
    inline constexpr const char* kLoadModePrefix = "bundle_";
    inline constexpr const char* kUnloadPrefixA = "bundle_";
    inline constexpr const char* kUnloadPrefixB = "Assets/Scenes/";
    inline constexpr const char* kConnectorA = "*";
    inline constexpr const char* kConnectorB = "**";  // '*', kDefaultLayout, '*'
    inline constexpr const char* kPathSeparator = "/";

    // Log wordings.
    inline constexpr const char* kLogOpen = "PanelRegistry: open ";
    inline constexpr const char* kLogNoLoading = "PanelRegistry: no loading panel for ";
    inline constexpr const char* kLogModeStall = "PanelRegistry: the mode text does not allow binding; loads wait: ";
    inline constexpr const char* kLogBinding = "PanelRegistry: binding ";
    inline constexpr const char* kLogBound = "PanelRegistry: bound ";
    inline constexpr const char* kLogDepth = " depth ";
    inline constexpr const char* kLogClosed = " closed";
    inline constexpr const char* kLogAbandoned = "PanelRegistry: load abandoned for ";
    inline constexpr const char* kLogLayoutX = "PanelRegistry: layout x ";
    inline constexpr const char* kLogLayoutY = " y ";
    inline constexpr const char* kLogPlaced = "PanelRegistry: placed x ";
    inline constexpr const char* kLogRefusedReplace = "PanelRegistry: a replace action is refused in state mode";
    inline constexpr const char* kLogRefusedClose = "PanelRegistry: a close action with states is refused outside state mode";
    inline constexpr const char* kLogSpawnItem = "PanelRegistry: spawn ";
    inline constexpr const char* kLogExecuted = "Execute kind ";
    inline constexpr const char* kLogStates = " states ";
    inline constexpr const char* kLogSpawnList = " spawn ";
    inline constexpr const char* kLogDumpHeader = "PanelRegistry: ";
    inline constexpr const char* kLogDumpRecords = " records ";
    inline constexpr const char* kLogDumpPart = "|";
    inline constexpr const char* kLogDumpState = " state ";
    inline constexpr const char* kLogDumpTag = " tag ";
    inline constexpr const char* kVisitCommand = "states";  // the first argument of a state-mode tree visit
}
