// Multitasker support. A Linux host's waits give the processor away by
// themselves, so no multitasker is ever found and no time slice is released.
#pragma once

namespace door {

inline int MultitaskerKind = 0;

inline int DetectMultitasker() { return 0; }

}  // namespace door
