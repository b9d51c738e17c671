// The board kept in git: whether the current directory lies in a git work tree, and the
// words for line ends that git's conversion took away, for check and the editor alike.
#pragma once
#include <string>
#include <vector>

// True when the current directory or one above it holds a ".git" (a directory, or the
// file of a linked work tree or submodule). Nothing is run: git need not be installed.
bool InGitWorkTree();

// The .gitattributes line that keeps a file's bytes as they are (no line-end conversion).
std::string KeepBytesAttribute(const std::string& file);
// The shell command that puts CR LF back at every line end of the file and stores it in
// git as it then is (the attribute line above must be in place first).
std::string RestoreCrLfCommand(const std::string& file);
// The editor's lines after its refusal of a file whose lines end with LF alone, in a git
// work tree: git's conversion as the likely cause, and the fix. Each fits one screen row.
std::vector<std::string> GitLineEndLines(const std::string& file);

// A path as one word of a command line in a message's next step: as QuoteName shows it
// where the shell takes every character literally (or QuoteName's $'...' form, for a
// control byte), else between single quotes, a quote in it as '\''.
std::string ShellWord(const std::string& path);
