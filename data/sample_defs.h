// Where the sample VLM-STR.DAT that comes with the program is, for the refusal of a board
// that has none: the sysop is told the file and the command that copies it.
#pragma once
#include <string>

// The installed sample beside this program (PREFIX/share/doc/vlmstr/VLM-STR.DAT for a
// program in PREFIX/bin), when it is there; empty otherwise.
std::string InstalledSampleDefinitions();

// One sentence: "The sample is PATH; to start from it: cp PATH ." with the installed
// sample, or where a sample comes from when none is installed beside the program.
std::string SampleDefinitionsHint();
