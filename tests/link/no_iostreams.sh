#!/bin/sh
# Fails when the program given links in iostreams or the C++ locale machinery: the console
# writes straight into the window engine, and nothing else needs them.
set -eu
bin=$1
command -v nm >/dev/null || { echo "nm not found"; exit 1; }
found=$(nm -C "$bin" | grep -E 'std::(basic_ostream|basic_istream|basic_iostream|ios_base|basic_filebuf|basic_stringbuf|basic_ostringstream|locale::locale)|std::cout|std::cin' | head -5 || true)
if [ -n "$found" ]; then
  echo "$bin links iostreams:"
  echo "$found"
  exit 1
fi
echo "$bin: no iostreams"
