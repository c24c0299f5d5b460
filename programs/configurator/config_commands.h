/*
 * Declares the numbers that the configuration program's menus and views share. CfgCmd holds the
 * command codes the menu entries send, grouped by thousands: 1000s for Info and the area manager,
 * 3000s for setup, 4000s for the link and area manager, 5000s for export and 6000s for import.
 * CfgHc holds the help contexts, which are also topic numbers in TXRCFG.hlp. All are uint16_t
 * constants, so code that goes by the number treats two names with one value as one command or one
 * topic. Some names appear in both namespaces with different values; the namespace tells whether a
 * command or a topic is meant.
 */
#pragma once
// The command numbers of the configuration program's menus and the help
// contexts its views carry. The status line and the F1 help go by the help
// context of the focused view: 0..148 show "F10 Menü", 132 is the area
// list, 149 the area list of a link, 180 a window closed by Alt-F3 or Esc;
// the hint texts are listed in hint_status_line.cpp. Commands below 1000
// belong to the window layer (ui/commands.h).
#include <cstdint>

namespace CfgCmd {
// Info.
inline constexpr uint16_t MemoryEstimate = 1001;
// Set apart from the other 1000s, at the value the window layer uses for its own log command.
inline constexpr uint16_t ShowLog = 1098;  // ui::cmShowLog
// Area manager.
inline constexpr uint16_t TestRouting = 1003;
inline constexpr uint16_t ResetAreaStatistics = 1006;
inline constexpr uint16_t DropNoTrafficAreas = 1008;
inline constexpr uint16_t DropZeroLinkAreas = 1009;
inline constexpr uint16_t RelinkAreas = 1010;
// Setup.
inline constexpr uint16_t DirectorySetup = 3002;
inline constexpr uint16_t PackerSetup = 3003;
inline constexpr uint16_t SaveAll = 3004;
inline constexpr uint16_t TosserFlags = 3006;
inline constexpr uint16_t AkaSetup = 3007;
inline constexpr uint16_t GroupSetup = 3008;
inline constexpr uint16_t UplinkManager = 3009;
inline constexpr uint16_t AliasSetup = 3010;
inline constexpr uint16_t MailerMailbox = 3012;
inline constexpr uint16_t Limits = 3013;
inline constexpr uint16_t InOutboundSetup = 3014;
// Link and area manager.
inline constexpr uint16_t LinkEdit = 4003;
inline constexpr uint16_t AreaEdit = 4004;
inline constexpr uint16_t GlobalAreaEdit = 4005;
inline constexpr uint16_t GlobalLinkEdit = 4006;
inline constexpr uint16_t SaveAreas = 4007;
inline constexpr uint16_t AreaMgrSetup = 4008;
inline constexpr uint16_t SaveLinks = 4010;
inline constexpr uint16_t RoutingSetup = 4011;
inline constexpr uint16_t LinkDefaults = 4012;
// Export.
inline constexpr uint16_t AutoExportSetup = 5000;
inline constexpr uint16_t ExportAreasBbs = 5001;
inline constexpr uint16_t ExportOrderedAreaList = 5002;
inline constexpr uint16_t EchoStatistics = 5003;
inline constexpr uint16_t LinkStatistics = 5004;
inline constexpr uint16_t ExportZeroLinkEchos = 5005;
inline constexpr uint16_t ExportNoTrafficEchos = 5006;
inline constexpr uint16_t ExportToMailbox = 5007;
inline constexpr uint16_t ExportTimEdCfg = 5008;
inline constexpr uint16_t ExportPasswordList = 5009;
inline constexpr uint16_t ExportGoldEdCfg = 5010;
inline constexpr uint16_t ExportGoldEd25Cfg = 5011;
inline constexpr uint16_t ExportRuleFileList = 5012;
inline constexpr uint16_t ExportAreaTagList = 5013;
inline constexpr uint16_t ExportSquishCfg = 5014;
inline constexpr uint16_t UserAreaListExport = 5015;
// Import.
inline constexpr uint16_t ImportAreasBbs = 6001;
inline constexpr uint16_t ImportSquishCfg = 6005;
inline constexpr uint16_t ImportEzycomBoards = 6006;
inline constexpr uint16_t ImportAreaDescriptions = 6010;
inline constexpr uint16_t ImportRuleFileList = 6011;
}  // namespace CfgCmd

// Help contexts (topic numbers of the help source TXRCFG.hlp).
namespace CfgHc {
// A menu entry left at None fails the menu test, which requires each entry to have a topic other
// than 0.
inline constexpr uint16_t None = 0;
inline constexpr uint16_t TosserFlagsLeft = 51;
inline constexpr uint16_t TosserFlagsRight = 67;
inline constexpr uint16_t AreaMgrFlags = 34;
inline constexpr uint16_t CopySentNetmail = 72;
inline constexpr uint16_t DirectorySetup = 78;
inline constexpr uint16_t GlobalLinkEdit = 82;
inline constexpr uint16_t ListInsertDelete = 95;
inline constexpr uint16_t GroupField = 98;
inline constexpr uint16_t GroupsField = 99;
// InBound through SemaphorePath take the consecutive topics 109 to 119, one for each directory
// field.
inline constexpr uint16_t InBound = 109;
inline constexpr uint16_t UnSecInBound = 110;
inline constexpr uint16_t OutBound = 111;
inline constexpr uint16_t TmpOutBound = 112;
inline constexpr uint16_t LocalInbound = 113;
inline constexpr uint16_t HMBPath = 114;
inline constexpr uint16_t EzyMsgBase = 115;
inline constexpr uint16_t WorkPath = 116;
inline constexpr uint16_t TmpInbound = 117;
inline constexpr uint16_t LogPath = 118;
inline constexpr uint16_t SemaphorePath = 119;
// The mailer dialog's topic, which says which mailer reads which outbound.
inline constexpr uint16_t MailerMailbox = SemaphorePath;
inline constexpr uint16_t Loglevel = 120;
inline constexpr uint16_t EchoTossLog = 121;
inline constexpr uint16_t JamLog = 122;
inline constexpr uint16_t ImportLog = 123;
inline constexpr uint16_t LinkEdit = 127;
inline constexpr uint16_t LinkDefaults = 128;
// 132 is also the value the status line takes for the area list.
inline constexpr uint16_t AreaEdit = 132;
inline constexpr uint16_t ExportToMailbox = 133;
inline constexpr uint16_t ExportAreasBbs = 134;
inline constexpr uint16_t ExportOrderedAreaList = 135;
inline constexpr uint16_t ImportAreaDescriptions = 136;
inline constexpr uint16_t UserAreaListExport = 137;
inline constexpr uint16_t UserAreaListName = 138;
inline constexpr uint16_t UserAreaListFile = 139;
inline constexpr uint16_t UserAreaListTemplate = 140;
inline constexpr uint16_t ImportEzycomBoards = 142;
inline constexpr uint16_t ImportRuleFileList = 143;
inline constexpr uint16_t PackerSetupMenu = 144;
inline constexpr uint16_t PackerSetup = 146;
inline constexpr uint16_t PackerListChar = 147;
// The top of the range 0..148, in which the status line shows "F10 Menü". LinkAreaList, at 149,
// already lies outside that range.
inline constexpr uint16_t LastMenuContext = 148;
inline constexpr uint16_t LinkAreaList = 149;
inline constexpr uint16_t AreaListTags = 151;
inline constexpr uint16_t UplinkManager = 152;
inline constexpr uint16_t UplinkEdit = 153;
inline constexpr uint16_t NetmailFolder = 154;
inline constexpr uint16_t BaseTypes = 155;
inline constexpr uint16_t DefaultZone = 156;
inline constexpr uint16_t SentArea = 157;
inline constexpr uint16_t Quit = 158;
inline constexpr uint16_t EchoStatistics = 159;
inline constexpr uint16_t LinkStatistics = 160;
inline constexpr uint16_t ExportNoTrafficEchos = 161;
inline constexpr uint16_t ExportZeroLinkEchos = 162;
inline constexpr uint16_t ExportPasswordList = 163;
inline constexpr uint16_t DropNoTrafficAreas = 164;
inline constexpr uint16_t DropZeroLinkAreas = 165;
inline constexpr uint16_t AreaKinds = 166;
// Windows carrying this context are the ones closed by Alt-F3 or Esc, as stated above.
inline constexpr uint16_t ClosableWindow = 180;
inline constexpr uint16_t AkaMemo = 181;
inline constexpr uint16_t GlobalAreaEdit = 183;
// DupeDays through MaxFilesOpen take the consecutive topics 185 to 194, one for each limit field.
inline constexpr uint16_t DupeDays = 185;
inline constexpr uint16_t DupeMaxSaveDays = 186;
inline constexpr uint16_t DupeMaxSaveMsgs = 187;
inline constexpr uint16_t MaxTime = 188;
inline constexpr uint16_t HoldDays = 189;
inline constexpr uint16_t MaxMsgSize = 190;
inline constexpr uint16_t MaxPktSize = 191;
inline constexpr uint16_t MaxZipSize = 192;
inline constexpr uint16_t MinDiskSpace = 193;
inline constexpr uint16_t MaxFilesOpen = 194;
inline constexpr uint16_t ResetAreaStatistics = 195;
inline constexpr uint16_t RoutingSetup = 196;
inline constexpr uint16_t RelinkAreas = 213;
inline constexpr uint16_t AutoExportAreasBbs = 215;
inline constexpr uint16_t AutoExportTimEd = 216;
inline constexpr uint16_t AutoExportGoldEd = 217;
inline constexpr uint16_t AutoExportSquish = 218;
// Menu entries whose window has no topic of its own to open on F1; the
// status line shows no hint for them.
inline constexpr uint16_t MenuAkas = 240;
inline constexpr uint16_t MenuGroups = 241;
inline constexpr uint16_t MenuTosserFlags = 242;
inline constexpr uint16_t MenuAliases = 243;
inline constexpr uint16_t MenuDirectories = 244;
inline constexpr uint16_t MenuInOutbound = 245;
inline constexpr uint16_t MenuMailer = 246;
inline constexpr uint16_t MenuLimits = 247;
inline constexpr uint16_t MenuSaveAll = 248;
inline constexpr uint16_t MenuSaveLinks = 249;
inline constexpr uint16_t MenuSaveAreas = 250;
inline constexpr uint16_t MenuAreaMgrSetup = 251;
inline constexpr uint16_t MenuTestRouting = 252;
inline constexpr uint16_t MenuAutoExport = 253;
inline constexpr uint16_t MenuAreaTagList = 254;
inline constexpr uint16_t MenuTimEdExport = 255;
inline constexpr uint16_t MenuGoldEdExport = 256;
inline constexpr uint16_t MenuGoldEd25Export = 257;
inline constexpr uint16_t MenuSquishExport = 258;
inline constexpr uint16_t MenuRuleFileExport = 259;
inline constexpr uint16_t MenuAreasBbsImport = 260;
inline constexpr uint16_t MenuSquishImport = 261;
inline constexpr uint16_t MenuMemory = 262;
inline constexpr uint16_t MenuShowLog = 263;
// These bound the Menu* block. A new Menu* topic after MenuShowLog lies outside it until
// LastMenuEntry is moved to it.
inline constexpr uint16_t FirstMenuEntry = MenuAkas;
inline constexpr uint16_t LastMenuEntry = MenuShowLog;
}  // namespace CfgHc
