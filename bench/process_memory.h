// What this process holds, as the memory benchmarks read it.
#pragma once

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

// Bytes the heap has handed out and not taken back (reserved but untouched included).
inline size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A figure of the process's status file, in bytes: "VmHWM:" the high-water
// mark of resident memory, "VmRSS:" the current one; 0 when absent.
inline std::uint64_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + field.size(), nullptr, 10) * 1024;
  return 0;
}
