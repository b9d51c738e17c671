// Writes the bash completion of vlmstr to the file named by its argument. The build runs it,
// so that the completion offers what the parser accepts: the commands, their options and
// what each value or argument is all come from the one table in cli/.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "data/itemdefs.h"

namespace {

// The words returned here are the patterns that the case in _vlmstr_values tests, so the two must
// agree: a new kind needs a word here and a branch there. "none" has no branch of its own and
// lands in the catch-all, which offers nothing.
const char* KindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::File: return "file";
    case ArgKind::Directory: return "directory";
    case ArgKind::Item: return "item";
    case ArgKind::Choice: return "choice";
    // Leaves the switch for the return below, which also answers a value outside the enumeration.
    case ArgKind::None: break;
  }
  return "none";
}

// One option as the script's table holds it: NAME:HOW:KIND:CHOICES, choices parted by commas.
std::string Entry(const std::string& name, const CommandOption& o) {
  // HasArg holds getopt_long's constants. The script treats the next word as a value only after
  // "required"; an optional value counts only when attached to its option.
  const char* how = o.HasArg == required_argument ? "required" : o.HasArg == optional_argument ? "optional" : "flag";
  // A null Choices becomes an empty last field, and its colon is still written, since the script
  // finds the fields by cutting at colons.
  std::string choices = o.Choices ? o.Choices : "";
  // The script walks the entries by splitting at blanks, so a blank inside the choices would cut
  // one entry in two. "a b" is stored as "a,b", and _vlmstr_values turns the commas back into
  // blanks.
  for (char& c : choices)
    if (c == ' ') c = ',';
  // A flag gets the kind "none" whatever its table row says. A required choice --mode of a and b
  // would read "--mode:required:choice:a,b"; the name ends at the first colon, so it may not
  // contain one.
  return name + ":" + how + ":" + KindName(o.HasArg == no_argument ? ArgKind::None : o.Kind) + ":" + choices;
}

// Gives an option with a short letter two entries with the same tail, so the script can look up
// either spelling by plain comparison. The result goes between single quotes in main, so no name
// or choice may contain one.
std::string Entries(std::span<const CommandOption> options, const CommandOption* help) {
  std::string list;
  auto add = [&](const CommandOption& o) {
    // A zero Short means there is no one-letter form; the long name is added unconditionally and
    // must not be null.
    if (o.Short) list += " " + Entry(std::string("-") + o.Short, o);
    list += " " + Entry(std::string("--") + o.Long, o);
  };
  for (const CommandOption& o : options) add(o);
  if (help) add(*help);
  // Drops the blank that the first add put in front. An empty list is returned as it is, because
  // substr(1) on it would throw.
  return list.empty() ? list : list.substr(1);
}

// What does not depend on the table: reading the words and offering what fits.
const char* const Logic = R"BASH(
# The option NAME of the command (or "-", the program): true when it has one, with
# _vlmstr_found set to HOW:KIND:CHOICES.
_vlmstr_option() {
  local entry
  for entry in ${_vlmstr_options[$1]}; do
    if [[ ${entry%%:*} == "$2" ]]; then
      _vlmstr_found=${entry#*:}
      return 0
    fi
  done
  return 1
}

# The directory named by DIR, taken from the one before as the program takes -C.
_vlmstr_join() {
  local dir=$1 next=$2
  # The word as typed: a leading ~ is the home directory, which the shell has not expanded.
  [[ $next == \~ || $next == \~/* ]] && next=$HOME${next#\~}
  if [[ -z $dir || $next == /* ]]; then
    printf '%s' "$next"
  else
    printf '%s' "$dir/$next"
  fi
}

# Offers values of KIND (CHOICES parted by commas) that begin with CUR; relative file names
# are the board's, in DIR.
_vlmstr_values() {
  local kind=$1 choices=$2 cur=$3 dir=$4
  case $kind in
    file | directory)
      compopt -o filenames 2>/dev/null
      local flag=-f
      [[ $kind == directory ]] && flag=-d
      if [[ -n $dir && $cur != /* ]]; then
        mapfile -t COMPREPLY < <(cd -- "$dir" 2>/dev/null && compgen "$flag" -- "$cur")
      else
        mapfile -t COMPREPLY < <(compgen "$flag" -- "$cur")
      fi
      ;;
    choice)
      mapfile -t COMPREPLY < <(compgen -W "${choices//,/ }" -- "$cur")
      ;;
    item)
      local words=$_vlmstr_items
      if [[ $cur =~ ^([0-9]+)-[0-9]*$ ]]; then
        local from=$((10#${BASH_REMATCH[1]})) n
        words=
        for n in $_vlmstr_items; do
          ((n >= from)) && words+=" ${BASH_REMATCH[1]}-$n"
        done
      fi
      mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
      # Shown as offered, in numeric order (1, 2, ... 10), not sorted as text (1, 10, 11).
      compopt -o nosort 2>/dev/null
      ;;
    *)
      COMPREPLY=()
      ;;
  esac
}

# Offers the options of the command (or of the program) that begin with CUR; one that takes
# a value as --NAME=, the value typed next to it.
_vlmstr_offer_options() {
  local entry name how words=
  for entry in ${_vlmstr_options[$1]}; do
    name=${entry%%:*}
    how=${entry#*:}
    how=${how%%:*}
    [[ $how != flag && $name == --* ]] && name+="="
    words+=" $name"
  done
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$2")
  [[ ${COMPREPLY[*]} == *= || ${COMPREPLY[*]} == *"= "* ]] && compopt -o nospace 2>/dev/null
  return 0
}

_vlmstr() {
  COMPREPLY=()
  # The words up to the cursor, "--NAME" "=" "VALUE" joined again as the program sees them.
  local -a words=()
  local i w join=0
  for ((i = 0; i <= COMP_CWORD; i++)); do
    w=${COMP_WORDS[i]}
    if ((join)); then
      words[-1]+=$w
      join=0
    elif [[ $w == "=" && ${#words[@]} -gt 1 && ${words[-1]} == --* && ${words[-1]} != *=* ]]; then
      words[-1]+="="
      join=1
    else
      words+=("$w")
    fi
  done
  local cur=${words[-1]} command='' dir='' pending='' name value
  # What comes before the cursor: the program's options, the command, the command's options.
  for ((i = 1; i < ${#words[@]} - 1; i++)); do
    w=${words[i]}
    if [[ -n $pending ]]; then
      [[ -z $command && $pending == directory:* ]] && dir=$(_vlmstr_join "$dir" "$w")
      pending=
      continue
    fi
    if [[ $w != -?* ]]; then
      [[ -z $command ]] && command=$w
      continue
    fi
    name=$w value=
    if [[ $w == --*=* ]]; then
      name=${w%%=*} value=${w#*=}
    elif [[ $w != --* && ${#w} -gt 2 ]]; then
      name=${w:0:2} value=${w:2}
    fi
    _vlmstr_option "${command:--}" "$name" || continue
    if [[ $name != "$w" ]]; then
      [[ -z $command && $_vlmstr_found == *:directory:* ]] && dir=$(_vlmstr_join "$dir" "$value")
    elif [[ $_vlmstr_found == required:* ]]; then
      pending=${_vlmstr_found#*:}
    fi
  done

  if [[ -n $pending ]]; then
    _vlmstr_values "${pending%%:*}" "${pending#*:}" "$cur" "$dir"
    return 0
  fi
  if [[ $cur == --*=* ]]; then
    name=${cur%%=*}
    if _vlmstr_option "${command:--}" "$name" && [[ $_vlmstr_found != flag:* ]]; then
      local kind=${_vlmstr_found#*:}
      _vlmstr_values "${kind%%:*}" "${kind#*:}" "${cur#*=}" "$dir"
      # Where "=" parts no words, the reply stands for the whole word.
      if [[ $COMP_WORDBREAKS != *=* ]]; then
        for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]="$name=${COMPREPLY[i]}"; done
      fi
    fi
    return 0
  fi
  if [[ $cur == -* ]]; then
    _vlmstr_offer_options "${command:--}" "$cur"
    return 0
  fi
  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$_vlmstr_commands" -- "$cur")
    return 0
  fi
  [[ -n ${_vlmstr_arguments[$command]+set} ]] && _vlmstr_values "${_vlmstr_arguments[$command]}" "" "$cur" "$dir"
  return 0
}
complete -F _vlmstr vlmstr
)BASH";

}  // namespace

// Builds the whole script in memory, the tables first and the fixed functions after them, before
// any file is opened. Exits with 2 for a wrong argument count, 1 when the output cannot be written
// and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT\n";
    return 2;
  }
  std::string script =
      "# bash completion for vlmstr. Made at build time from the program's own table of\n"
      "# commands and options: edit that table (cli/), not this file.\n\n"
      "# Each command's options and the program's own (\"-\"): NAME:HOW:KIND:CHOICES, HOW being\n"
      "# flag, required or optional; and what each command's other arguments are.\n";
  std::string commands, arguments;
  // The key "-" stands for the program itself: the script looks it up through ${command:--} until
  // a command word has been seen. The -g keeps the array global even when the script is sourced
  // from inside a function.
  std::string options = "declare -gA _vlmstr_options=(\n  [-]='" + Entries(ProgramOptions, nullptr) + "'\n";
  for (const CommandSpec* c : Commands) {
    commands += std::string(commands.empty() ? "" : " ") + c->Name;
    // Each element starts with a blank, the first included, which substr(1) takes off below.
    arguments += std::string(" [") + c->Name + "]=" + KindName(c->ArgsKind);
    options += std::string("  [") + c->Name + "]='" + Entries(c->Options, &CommandHelpOption) + "'\n";
  }
  script += "_vlmstr_commands='" + commands + "'\n";
  // Relies on at least one command in the table: with none, arguments is empty and substr(1)
  // throws.
  script += "declare -gA _vlmstr_arguments=(" + arguments.substr(1) + ")\n";
  // This parenthesis closes the array opened where options was started.
  script += options + ")\n";
  std::string items;
  // Item numbers run from 1 to RequiredItems inclusive; a limit of 3 would give "1 2 3". Ranges
  // are not listed, as the script builds them from these numbers once a "-" is typed.
  for (int i = 1; i <= RequiredItems; ++i) items += (i > 1 ? " " : "") + std::to_string(i);
  script += "_vlmstr_items='" + items + "'\n";
  script += Logic;

  // The temporary lies beside the output, so the rename stays within one file system and a failed
  // write leaves an earlier output untouched.
  const std::string temporary = std::string(argv[1]) + ".new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << script;
  // Closing comes before the test because it flushes the buffered bytes: an error that shows only
  // then, such as a full disk, still sets the stream's fail state.
  out.close();
  // The rename is tried only when the stream is good, so a partly written script never takes the
  // output's name.
  if (!out || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
