#!/usr/bin/env python3
"""Writes the functions the editor runs from exec to its first frame and through the
actions the bench measures (Down, PgDn, Enter, a typed character), one symbol a line, in
the order valgrind's callgrind first names them: the link gathers them at the front of
the program (app/start_order.txt), so that the start faults in a few 64 kB windows of
code instead of nearly all of them.

    bench/start_order/make_order.py BUILT_VLMSTR SAMPLES_DIR > app/start_order.txt

The editor runs on an 80x25 pseudo-terminal (TERM=xterm-256color, LANG=C.UTF-8) in a
scratch copy of the samples; each key goes once its output has been quiet for a second,
and after the last it is told to end. Every processor-specific form of a C library string
function that ran is listed too. Symbols the link no longer has are skipped by it, so a stale list costs only
memory, never a wrong program."""
import os, pty, re, select, shutil, signal, struct, subprocess, sys, tempfile, time, fcntl, termios


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, samples = os.path.abspath(sys.argv[1]), sys.argv[2]
    scratch = tempfile.mkdtemp(prefix="start-order.")
    try:
        for name in os.listdir(samples):
            shutil.copy(os.path.join(samples, name), scratch)
        out = os.path.join(scratch, "callgrind.out")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(scratch)
            env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ["PATH"], "HOME": scratch}
            os.execvpe("valgrind", ["valgrind", "--tool=callgrind", "--demangle=no",
                                    "--callgrind-out-file=" + out, program], env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        # The first frame, then the actions the bench measures, each once the screen is quiet.
        for keys in (None, b"\x1b[B", b"\x1b[6~", b"\r", b"x"):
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
        os.killpg(os.getpgid(pid), signal.SIGTERM)
        deadline = time.time() + 30
        while time.time() < deadline and not os.waitpid(pid, os.WNOHANG)[0]:
            if select.select([fd], [], [], 0.2)[0]:
                try:
                    os.read(fd, 65536)
                except OSError:
                    pass
        seen = []
        for line in open(out, errors="replace"):
            m = re.match(r"^c?fn=\(\d+\) (.*)$", line)
            if not m:
                continue
            name = re.sub(r"'\d+$", "", m.group(1))
            if name.startswith(("(", "0x")) or name in seen:
                continue
            seen.append(name)
        # The C library picks its string functions by the processor (memmove, strlen ...
        # in SSE2, AVX2, EVEX forms); valgrind's processor is not the real one, so every
        # form of a family it ran goes in.
        symbols = subprocess.run(["nm", "--defined-only", program], capture_output=True, text=True).stdout.split()
        # A family shows as one of its forms or as its chooser (strcmp_ifunc).
        for name in list(seen):
            m = re.match(r"^_*((?:mem|str|stp|raw|wmem|wcs)[a-z]*)(_ifunc$|_)", name)
            if m:
                family = "__" + m.group(1) + "_"
                seen += [s for s in symbols if s.startswith(family) and s not in seen]
        # The locks a process of one thread takes natively but not under valgrind.
        seen += [s for s in ("___pthread_mutex_lock", "___pthread_mutex_unlock", "__pthread_mutex_unlock_usercnt")
                 if s in symbols and s not in seen]
        sys.stdout.write("".join(n + "\n" for n in seen))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


main()
