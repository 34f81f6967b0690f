// The debug log that world creation writes, captured from one run and read
// back line by line.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/log.h"

// Everything the run logs at debug level 1, warnings included.
inline std::string capturedlog(const std::function<void()> &run) {
  const int32_t level = debuglevel;
  debuglevel = 1;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run();
  std::string out = testing::internal::GetCapturedStdout();
  out += testing::internal::GetCapturedStderr();
  debuglevel = level;
  return out;
}

// The numbers of every whole line that the format (up to six %d) matches.
inline std::vector<std::vector<int>> loglines(const std::string &log, const char *fmt, int numbers) {
  std::vector<std::vector<int>> found;
  const std::string whole = std::string(fmt) + "%n";
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    int v[6] = {0, 0, 0, 0, 0, 0};
    int used = -1;
    const int n = sscanf(line.c_str(), whole.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &used);
    // %n fills the first pointer after the numbers.
    if (n != numbers) continue;
    used = numbers < 6 ? v[numbers] : used;
    if (used != static_cast<int>(line.size())) continue;
    found.emplace_back(v, v + numbers);
  }
  return found;
}
