// The configuration model's module-level state: what controllers, lines, devices and the run's later steps read
// without holding the model. One set per process; every construction of a configuration resets it, so it always
// belongs to the run under way and nothing of one run's workbook reaches the next.
#pragma once

#include "platform/win/Folders.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace pellimor {

class qorConfiguration;

// Bits of the settings word (the Description sheet's general settings).
inline constexpr std::uint32_t kSettingRs485Link = 0x01;    // nodes linked over RS485
inline constexpr std::uint32_t kSettingMesProject = 0x02;   // project type МЭС
inline constexpr std::uint32_t kSettingPrp = 0x04;          // Ethernet redundancy by PRP
inline constexpr std::uint32_t kSettingSimpleSwitch = 0x08; // Ethernet redundancy by a simple switch
inline constexpr std::uint32_t kSettingTestMode = 0x10;     // test mode
inline constexpr std::uint32_t kSettingNoIpFilter = 0x20;   // networks without IP filter
inline constexpr std::uint32_t kSettingIecNotUnique = 0x40; // IEC addresses need not be unique

// The configuration of the run; null before the first and after the last one.
extern qorConfiguration* currentConfiguration;
// The settings flags of the run; 0 after construction.
extern std::uint32_t settingsWord;
// True when the operator-station node is a node of the workbook (not the placeholder).
extern bool operatorStationPresent;
// The largest number of ping targets per controller; 4 after construction.
extern std::int32_t maxIpCount;

// The run's folders; empty after construction.
extern std::string projectPath;
extern std::string templatePath;
extern std::string modelPath;
extern std::string workstationProjectPath;
extern std::string workbookFolder;
extern std::string norikPath;

// Generated controller files: folder -> file name -> contents.
extern std::map<std::string, std::map<std::string, std::string>> generatedFiles;

// The files a build writes into the model folder and the project folder, staged as each is written; the run puts
// them in place together once it has written them all, or none of them when one could not be written.
extern platform::win::FileStaging outputFiles;

// Node ids already reported as unusable for a controller's folder of the project (each reported once per run).
extern std::set<std::string> refusedFolderKeys;

// Kinds of line whose rows this run skipped because their line class is not built yet (each noticed once).
extern std::set<std::string> unbuiltLineKinds;

// Registry settings of the program for which this run took the default (each noticed once).
extern std::set<std::string> defaultedSettings;

// "prp0" when the PRP bit of the settings word is set, else "eth0".
std::string getMainInterfaceName();

// Puts every value back as at program start (the construction of a configuration does it for its run).
void resetModelState();

} // namespace pellimor
