// Finding a file whatever the case of its name. A board copied from DOS
// writes DOOR.SYS where the door looks for door.sys, and a data directory
// copied from a DOS installation is DATA/ZEMBRIT.DAT: both are the same
// files here. One rule for every name the door looks up.
#pragma once

#include <string>
#include <string_view>

namespace door {

// What the last part of a path must be for a match.
enum class LastPart {
  kAnyEntry,     // anything of that name: a file, a directory, a link to nothing
  kRegularFile,  // a regular file, or a link to one
};

// The path as it stands on disk, resolved part by part: a part that exists
// as written is taken as it is; one that does not is matched without regard
// to the case of ASCII letters, and of several matches the first in byte
// order is taken, so a folder always gives the same one; a part that
// matches nothing stays as written (where a new file would be created).
// "." and ".." are never matched.
std::string PathInAnyCase(std::string_view path, LastPart last = LastPart::kAnyEntry);

}  // namespace door
