// The file tests and the file copy with its progress box, used when the
// installation is tidied at start-up.
#pragma once

#include <string>
#include <string_view>

namespace util {

bool DirExists(std::string_view path);
bool FileExists(std::string_view name);

// Copies the file into the directory, showing progress (a box for an ANSI
// caller, plain lines otherwise). A missing file or directory ends the
// program with exit code 1. True only when the whole file was written, so a
// caller that moves files deletes the source only then.
bool CopyFile(std::string_view fileName, std::string_view directory);
void DrawCopyBox();

}  // namespace util
