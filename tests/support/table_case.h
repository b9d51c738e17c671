// One row of a table test: a name, the input, and what is wanted. gtest prints a case
// through PrintTo as its name and its input, so a failing parameterised case, or a loop
// that traces each case with SCOPED_TRACE(CaseTrace(c)), shows what went in.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

template <class In, class Out>
struct TableCase {
  const char* Name;
  In Input;
  Out Want;
};

// The name and the input as gtest prints it, cut after 200 characters (a whole file is
// an input too).
template <class In, class Out>
void PrintTo(const TableCase<In, Out>& c, std::ostream* os) {
  std::string input = ::testing::PrintToString(c.Input);
  if (input.size() > 200) input = input.substr(0, 200) + "...";
  *os << c.Name << " (input " << input << ")";
}

// The case as gtest prints it, for SCOPED_TRACE in a loop over a table.
template <class In, class Out>
std::string CaseTrace(const TableCase<In, Out>& c) {
  return ::testing::PrintToString(c);
}
