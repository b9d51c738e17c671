/*
 * Locates the sample relative to the running executable, so a relocated installation is still
 * found, and builds the hint from that result.
 */
#include "data/sample_defs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/quote.h"

#ifndef VLM_DOCDIR
#define VLM_DOCDIR "share/doc/vlmstr"
#endif

std::string InstalledSampleDefinitions() {
  char exe[4096];
  // readlink writes no terminating null, so the string is built from n.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, static_cast<size_t>(n));
  // PREFIX/bin/vlmstr: two steps up is the prefix.
  for (int up = 0; up < 2; ++up) {
    // /usr/bin/vlmstr becomes /usr/bin, then /usr; /vlmstr becomes empty, and the second step
    // returns empty.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
  }
  path += "/" VLM_DOCDIR "/VLM-STR.DAT";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

std::string SampleDefinitionsHint() {
  const std::string sample = InstalledSampleDefinitions();
  if (sample.empty())
    return "A sample VLM-STR.DAT is in " VLM_DOCDIR "/ where vlmstr is installed.";
  return "The sample is " + QuoteName(sample) + "; to start from it: cp " + QuoteName(sample) + " .";
}
