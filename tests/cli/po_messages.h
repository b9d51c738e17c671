// The messages of a PO file read, as the PO tests compare them.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli/po.h"

// A message as a test names it; Context "-" for none.
struct Msg {
  std::string Context, Id, Str;
  bool operator==(const Msg&) const = default;
};

inline void PrintTo(const Msg& m, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(m.Context) << ", " << ::testing::PrintToString(m.Id) << ", "
      << ::testing::PrintToString(m.Str) << "}";
}

inline std::vector<Msg> MessagesOf(const PoFile& po) {
  std::vector<Msg> out;
  for (const PoMessage& m : po.Messages) out.push_back({m.HasContext ? m.Context : "-", m.Id, m.Str});
  return out;
}
