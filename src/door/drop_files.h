// The readers of the seven drop-file formats a board writes for the door.
// Each finds its file in DoorSession.DropPath, takes the caller's details
// into DoorSession and returns, or reports on the local console why the file
// could not be read and ends the program (door::ProgramExit{0}).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace door {

void ReadDoorSys();    // DOOR.SYS      (board type GAP)
void ReadDorinfo();    // DORINFO1.DEF  (RBBS)
void ReadCallinfo();   // CALLINFO.BBS  (WC)
void ReadSfdoors();    // SFDOORS.DAT   (SF)
void ReadChainTxt();   // CHAIN.TXT     (WWIV)
void ReadTribbsSys();  // TRIBBS.SYS    (TRIBBS)
void ReadPcboard();    // PCBOARD.SYS and the board's USERS file (PCB)

// The file a name (a drop path and a file name) stands for: "\" read as
// "/", the file name matched whatever its case (an exact match first).
// Nothing when there is no such regular file; read access is not tested.
std::optional<std::filesystem::path> FindDropFile(std::string_view name);

// True when the name is not empty and FindDropFile finds it.
bool DropFileExists(std::string_view name);

// Removes blanks from both ends; tabs and every other byte stay.
void TrimBlanks(std::string& text);

}  // namespace door
