// The file copy with its progress box, used when the installation is
// tidied at start-up.
#pragma once

#include <string>
#include <string_view>

namespace screen {

// Copies the file into the directory, showing progress (a box for an ANSI
// caller, plain lines otherwise). A missing file or directory ends the
// program with exit code 1. True only when the whole file was written, so a
// caller that moves files deletes the source only then.
bool CopyFile(std::string_view fileName, std::string_view directory);
void DrawCopyBox();

}  // namespace screen
