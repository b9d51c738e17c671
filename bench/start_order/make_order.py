#!/usr/bin/env python3
"""Writes the functions (and data) the editor touches from exec to its first frame, through the actions
the bench measures (Down, PgDn, Enter, a typed character) and on its way out (Enter, Esc,
Yes to the abort question: the bench reads the peak memory at that question), one symbol a
line: the link gathers them at the front of the code (app/start_order.txt), so that the
start faults in a few 64 kB windows of code instead of nearly all of them.

    bench/start_order/make_order.py BUILT_VLMSTR SAMPLES_DIR > app/start_order.txt

The editor runs on an 80x25 pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8) in a
scratch copy of the samples; each key goes once its output has been quiet for a second.
It runs four times:

1. under callgrind on the bare samples: the first start, which writes STRINGS.DAT and
   STRINGS.LCK;
2. natively, both files present: at the first frame the IFUNC slots (.got.plt) are read
   from the process, naming the string functions this processor runs (memmove, strlen ...
   in SSE2, AVX2, EVEX forms; valgrind's processor is not the real one);
3. under callgrind, both files present: the usual start, the one the bench measures;
4. under lackey, both files present: every load and store in the read-only data, data and
   bss, named by the symbol that holds it (a jump table without a symbol of its own by the
   one it follows, when that one has no size; a byte past a sized symbol's end by none), in
   the order first touched, so that the data the start touches lies together, before the
   rest of its section (code and data are ordered each in its own output section).

The list: the usual start's functions in the order callgrind first names them, the IFUNC
choosers and the .init_array functions (the start runs them natively; valgrind names few),
the string forms this processor runs, the locks a process of one thread takes natively but
not under valgrind and the lookup of the vDSO's functions (valgrind offers no vDSO); then
what only the first start runs; then the data (but the C locale's character tables, below);
last every other form of each string
family that ran, those valgrind's processor ran first (another processor's pick still lies
near the front, after all that this one runs). Symbols the link no longer has are skipped by it, so a stale
list costs only memory, never a wrong program."""
import bisect, fcntl, os, pty, re, select, shutil, signal, struct, subprocess, sys, tempfile, termios, time

# Sections whose layout the list can change beside the code: the data the start touches.
DATA_SECTIONS = (".rodata", ".data.rel.ro", ".data", ".bss")
# The first frame, the measured keys, then the way out the bench takes (Enter, Esc, and Yes
# to the abort question), whose code is resident when the bench reads the peak.
# Data the list leaves where the link puts it. The C locale's character tables lie in one
# section of 56 kB with the transliteration tables (the C library is built without a section
# for each object), of which the start reads about 6 kB at its head. Listed, the whole section
# goes first and pushes the merged strings and constants, which the list cannot move and the
# start reads too, into one more 64 kB window; unlisted, its head lies in their last one.
UNLISTED_DATA = re.compile(r"^_nl_C_LC_CTYPE_")
KEYS = (None, b"\x1b[B", b"\x1b[6~", b"\r", b"x", b"\r", b"\x1b", b"y\r")


def drive(argv, scratch, at_first_frame=None):
    """Runs argv in scratch on a pseudo-terminal through the measured keys; calls
    at_first_frame(pid) once the first frame is quiet."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(scratch)
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ["PATH"], "HOME": scratch}
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    result = None
    for keys in KEYS:
        if keys:
            os.write(fd, keys)
        last, deadline = None, time.time() + 60
        while time.time() < deadline:
            if select.select([fd], [], [], 0.2)[0]:
                try:
                    os.read(fd, 65536)
                except OSError:
                    break
                last = time.time()
            elif last and time.time() - last > 1.0:
                break
        if keys is None and at_first_frame:
            result = at_first_frame(pid)
    try:
        os.killpg(os.getpgid(pid), signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.time() + 30
    while time.time() < deadline and not os.waitpid(pid, os.WNOHANG)[0]:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                os.read(fd, 65536)
            except OSError:
                pass
    os.close(fd)
    return result


def callgrind_names(program, scratch):
    out = os.path.join(scratch, "callgrind.out")
    drive(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out, program], scratch)
    seen = []
    for line in open(out, errors="replace"):
        m = re.match(r"^c?fn=\(\d+\) (.*)$", line)
        if not m:
            continue
        name = re.sub(r"'\d+$", "", m.group(1))
        if not name.startswith(("(", "0x")) and name not in seen:
            seen.append(name)
    os.remove(out)
    return seen


def sections(program):
    """(address, size, name) of each allocated section."""
    found = []
    for line in subprocess.run(["readelf", "-SW", program], capture_output=True, text=True).stdout.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m and int(m.group(2), 16):
            found.append((int(m.group(2), 16), int(m.group(3), 16), m.group(1)))
    return found


def section_of(secs, address):
    return next((name for start, size, name in secs if start <= address < start + size), None)


def ifunc_picks(program, symbols_at):
    """At the first frame: the functions the IFUNC slots (.got.plt) point to."""
    secs = [s for s in sections(program) if s[2] == ".got.plt"]

    def read(pid):
        if not secs:
            return []
        with open("/proc/%d/mem" % pid, "rb") as mem:
            mem.seek(secs[0][0])
            words = mem.read(secs[0][1])
        return [symbols_at.get(w) for w in struct.unpack("<%dQ" % (len(words) // 8), words)]
    return read


def lackey_data(program, scratch, secs, nm_lines):
    """The data symbols touched, in the order first touched."""
    out = os.path.join(scratch, "lackey.out")
    drive(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + out, program], scratch)
    data = [s for s in secs if s[2] in DATA_SECTIONS]
    low, high = min(s[0] for s in data), max(s[0] + s[1] for s in data)
    # The symbol at or before an address, in the same section: a table without a size of
    # its own (a jump table) is named by the one it follows.
    syms = []
    for address, kind, name in nm_lines:
        if kind in "rRdDbBvVu" and low <= address < high:
            syms.append((address, name, section_of(secs, address)))
    starts = [s[0] for s in syms]
    # The size of each symbol, the largest of its aliases: a byte past a symbol's end is not
    # its own (merged strings and constants have no names and the list cannot move them;
    # naming the symbol before them would bring that symbol's section to the front).
    sizes = {}
    for line in subprocess.run(["nm", "-n", "-S", "--defined-only", program], capture_output=True, text=True).stdout.splitlines():
        p = line.split()
        if len(p) == 4:
            sizes[int(p[0], 16)] = max(sizes.get(int(p[0], 16), 0), int(p[1], 16))
    seen, order = set(), []
    for line in open(out, errors="replace"):
        m = re.match(r"^ [LSM] ([0-9a-f]+),", line)
        if not m:
            continue
        address = int(m.group(1), 16)
        if not low <= address < high:
            continue
        i = bisect.bisect_right(starts, address) - 1
        if i < 0 or syms[i][2] != section_of(secs, address) or syms[i][2] not in DATA_SECTIONS:
            continue
        if sizes.get(syms[i][0]) and address >= syms[i][0] + sizes[syms[i][0]]:
            continue
        # Every name at that address (aliases), so that the link finds the one it keeps.
        j = i
        while j >= 0 and syms[j][0] == syms[i][0]:
            if syms[j][1] not in seen:
                seen.add(syms[j][1])
                order.append(syms[j][1])
            j -= 1
    os.remove(out)
    return order


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, samples = os.path.abspath(sys.argv[1]), sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="start-order.")
    try:
        for name in os.listdir(samples):
            shutil.copy(os.path.join(samples, name), scratch)
        nm_lines = []
        for line in subprocess.run(["nm", "-n", "--defined-only", program], capture_output=True, text=True).stdout.splitlines():
            p = line.split()
            if len(p) == 3:
                nm_lines.append((int(p[0], 16), p[1], p[2]))
        symbols = [n for _, _, n in nm_lines]
        text_at = {}
        for address, kind, name in nm_lines:
            if kind in "tTiW":
                text_at.setdefault(address, name)

        first_start = callgrind_names(program, scratch)
        picks = [n for n in drive([program], scratch, ifunc_picks(program, text_at)) or [] if n]
        usual_start = callgrind_names(program, scratch)
        data = lackey_data(program, scratch, sections(program), nm_lines)

        # The choosers of the IFUNC relocations: the start runs every one natively, not all
        # of them under valgrind.
        relocs = subprocess.run(["readelf", "-rW", program], capture_output=True, text=True).stdout
        choosers = [text_at.get(int(m.group(1), 16)) for m in re.finditer(r"R_X86_64_IRELATIVE\s+([0-9a-f]+)", relocs)]

        # The functions the start calls through .preinit_array and .init_array (crtbegin's
        # frame_dummy, which valgrind does not name).
        inits = []
        with open(program, "rb") as elf:
            for line in subprocess.run(["readelf", "-SW", program], capture_output=True, text=True).stdout.splitlines():
                m = re.match(r"\s*\[\s*\d+\]\s+\.(?:pre)?init_array\s+\S+\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
                if m:
                    elf.seek(int(m.group(1), 16))
                    words = elf.read(int(m.group(2), 16))
                    inits += [text_at.get(w) for w in struct.unpack("<%dQ" % (len(words) // 8), words)]

        # The usual start's code first and together, then what only the first start runs.
        # A string function's form that valgrind's processor ran but this one does not waits
        # with the other forms at the end.
        form = re.compile(r"^__(?:mem|str|stp|raw|wmem|wcs)[a-z_]*_(?:sse2|ssse3|sse4|sse42|avx|evex)")
        valgrinds = [n for n in usual_start + first_start if picks and form.match(n) and n not in picks]
        seen = []
        for name in usual_start + [n for n in choosers + inits if n] + picks:
            if name not in seen and name not in valgrinds:
                seen.append(name)
        # The locks a process of one thread takes natively but not under valgrind, and the
        # lookup of the vDSO's functions, which valgrind does not give the program.
        seen += [s for s in ("___pthread_mutex_lock", "___pthread_mutex_unlock", "__pthread_mutex_unlock_usercnt",
                             "_dl_lookup_symbol_x", "do_lookup_x", "check_match", "_dl_vdso_vsym",
                             "setup_vdso_pointers", "_dl_name_match_p", "_dl_new_hash")
                 if s in symbols and s not in seen]
        seen += [s for s in first_start if s not in seen and s not in valgrinds]
        # Every form of each string family that ran: it shows as one of its forms or as its
        # chooser (strcmp_ifunc).
        code = set(text_at.values())
        others = list(dict.fromkeys(valgrinds))
        for name in list(seen) + others:
            m = re.match(r"^_*((?:mem|str|stp|raw|wmem|wcs)[a-z]*)(_ifunc$|_)", name)
            if m:
                family = "__" + m.group(1) + "_"
                others += [s for s in symbols if s.startswith(family) and s in code and s not in seen and s not in others]
        seen += [s for s in data if s not in seen and not UNLISTED_DATA.match(s)]
        sys.stdout.write("".join(n + "\n" for n in seen + others))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


main()
