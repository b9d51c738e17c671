// The line mode's commands: one table that the dispatch and help both read.
#pragma once
#include <span>
#include <string_view>

// What may follow a command's word.
enum class LineArgs {
  None,     // nothing: anything else is refused
  Trimmed,  // arguments, the blanks around them dropped
  AsTyped,  // a text, every blank kept
};

struct LineCommand {
  std::string_view Name;               // the word that starts the line
  std::string_view Args;               // what may follow it, as help shows it ("ITEM TEXT")
  LineArgs Takes;                      // how what follows is taken
  std::string_view Help;               // help's words for it
  bool (*Run)(std::string_view args);  // answers with Say; false when the command failed
};

// Every command, in the order help lists them.
extern const std::span<const LineCommand> LineCommands;

// Runs one command line by the table; false when it failed (an unknown word included).
bool RunLineCommand(std::string_view line);

// The commands of the table, by the file that holds them.
// On the items (itemcommands.cpp):
bool LineList(std::string_view range);
bool LineShow(std::string_view item);
bool LineSet(std::string_view itemAndText);
bool LineDefault(std::string_view item);
bool LineFind(std::string_view text);
bool LineChanges(std::string_view against);
// On the session (sessioncommands.cpp):
bool LineUndo(bool redo);
bool LineSave(bool anyway);
bool LineQuit(bool anyway);
// On a file that a merge left in conflict (conflictcommands.cpp):
bool LineConflicts(std::string_view);
bool LineResolve(std::string_view itemAndSide);
// The codes a prompt may carry, as the editor's keys-and-codes box shows them (codes.cpp).
bool LineCodes(std::string_view);
