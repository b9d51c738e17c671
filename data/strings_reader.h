// The one reader of STRINGS.DAT, for the editor and every command. The board's own file
// is reached the way the editor reaches it: its symbolic links followed one name at a
// time, a link that belongs to another user than the caller (root's aside) refused, then
// the record read with the size and version checks. Headless: nothing here writes to the
// console or ends the process; a refusal comes back as an outcome with its exit code and
// the editor's message.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "data/strings_file.h"
#include "base/exit_codes.h"

// What reading STRINGS.DAT came to.
struct StringsOutcome {
  int Exit = ExitOk;     // ExitOk, or the refusal's code of the ExitCode table
  std::string Message;   // the refusal as the editor shows it, its lines joined by '\n'; empty when read
  std::string Where;     // a name on the way that could not be walked, as walked from the board's
                         // directory ("d/sub"); empty when the file itself could not be opened or read
  std::string Reason;    // why, in the system's words ("Not a directory")
  std::string Link;      // a link refused, as walked from the board's directory ("d/hop")
  uid_t LinkOwner = 0;   // the user that link belongs to
  bool Missing = false;  // no file has the name: the record holds the defaults the editor would create
  off_t Size = 0;        // the file's size in bytes (of one that is not a regular file: the bytes read)
  int WriteError = 0;    // why the file could not be opened for reading and writing, as the editor
                         // opens it, or created when it is missing (an errno); 0 when it could. Set
                         // by ReadBoardStrings, and by the session's open when that open failed
  bool Ok() const { return Exit == ExitOk; }
};

// The board's STRINGS.DAT in the current directory, for a look: no lock taken, nothing
// kept open, nothing created or removed (export, diff, show, check, import --dry-run).
// It meets the refusals of the editor's open (data/strings_store.h) about what the
// board holds and whether it may be read: a link of another user (ExitUnsafeLink); a
// name on the way that cannot be walked, a file that cannot be opened for reading or
// read, a directory in its place (ExitNoStrings); another version, a short one included
// (ExitVersion). A pipe in its place reads as empty instead of hanging. A file that may
// be read but not written is read; WriteError tells that the editor would refuse it. A
// missing file reads as the defaults (Missing).
StringsOutcome ReadBoardStrings(StringsRecord& into);

// A file in STRINGS.DAT's form named on the command line, opened by its name as given
// (the system follows its links) and read as cat reads it: a pipe to its writer's end
// (one with no writer reads as empty). ExitFileError when it cannot be opened or read
// (Missing when it does not exist), ExitVersion for another version.
StringsOutcome ReadNamedStrings(const std::string& path, StringsRecord& into);

// The pieces that the session's open (data/strings_store.h) is made of too.

// The end of STRINGS.DAT's chain of links.
struct StringsChainEnd {
  int Dir = -1;          // the directory that holds the last name; the caller closes it
  std::string Name;      // the last name, not a symbolic link
  bool Missing = false;  // no file has that name
};

// Follows STRINGS.DAT from the directory start, one name at a time and without letting
// the kernel follow any link, so that each link's owner can be checked. False with the
// refusal in outcome: ExitUnsafeLink for a link of another user, ExitNoStrings for a name
// on the way that cannot be walked.
bool WalkStringsChain(int start, StringsChainEnd& end, StringsOutcome& outcome);

// Opens the file at the end of the chain, for reading and writing (the session) or for
// reading only, without blocking and without following a link; a directory is refused.
// -1 with the refusal (ExitNoStrings) in outcome.
int OpenStringsAt(int dir, const std::string& name, bool forWriting, StringsOutcome& outcome);

// Reads the record from the start of fd: into is zeroed first; a file shorter than 6486
// bytes gives what it holds, a longer one its first 6486 bytes. A pipe gives what it
// holds now, or with wait what its writer writes until it closes. Sets outcome.Size, st
// (the file's stat), and the refusal of another version (ExitVersion) or of a read that
// failed (ExitNoStrings). Answers the number of bytes read.
size_t ReadStringsFrom(int fd, StringsRecord& into, struct stat& st, StringsOutcome& outcome, bool wait = false);

// The refusal of a name on STRINGS.DAT's way that cannot be walked (ExitNoStrings),
// for the error number err; where names it ("" for the way as a whole).
void RefuseUnreachable(StringsOutcome& outcome, const std::string& where, int err);

// The system's own words for an error number, never translated.
std::string SystemReason(int err);
