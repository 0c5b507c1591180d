#!/usr/bin/env python3
"""The launcher of every compile of the build (cmake/VemoBuild.cmake).

    UnityCompile.py [--compiler PATH --instead-of PATH] COMMAND...

Runs COMMAND, a compile of one unit, as it stands (with --compiler, the first word of COMMAND
that is the --instead-of compiler becomes PATH: test code is compiled by clang), and adds the processor time it took to
the build folder's .vemo_compile_cpu (tools/build-cost reads it). A unit that is a unity source of CMake's
(Unity/unity_N_cxx.cxx, one #include per source of the batch) is compiled the same way; when
that fails, the sources whose errors it reports (names that collide with another source of the
batch, or a plain fault) leave the batch, the rest is compiled again as one unit, and the sources
that left are compiled on their own. The objects are joined into the batch's object file
(`ld -r`) and their dependency lists into its dependency file, so the build goes on as if the
batch had compiled. A fault of a source then shows as its own compile reports it. One line on
standard error names the sources that left the batch: listed in cmake/unity-alone.txt, they
compile on their own from the start.
"""
# A compile that goes well, nearly every one, starts only what Python itself needs (the build
# runs this once a unit, and cmake/VemoBuild.cmake starts it without the site's packages):
# regular expressions are compiled when a batch has failed.
import os
import resource
import sys

RETRIES = 8


class Patterns:
    """What a failed batch's messages are read with, compiled on first use."""

    def __init__(self):
        import re

        self.include = re.compile(r'^\s*#\s*include\s+"([^"]+)"\s*$')
        # The unit of the batch a diagnostic belongs to: the last mention of the unity file in
        # the "In file included from" chain before it.
        self.mention = re.compile(r"unity_\d+_(?:cxx|c)\.(?:cxx|c):(\d+)")
        self.error_at = re.compile(r"^(.+?):\d+(?::\d+)?: (?:fatal )?error:")


_patterns = None


def patterns():
    global _patterns
    if _patterns is None:
        _patterns = Patterns()
    return _patterns


def is_unity_source(path):
    """Whether path is a unity source of CMake's: .../Unity/unity_N_cxx.cxx or unity_N_c.c."""
    folder, _, name = path.rpartition("/")
    if not folder.endswith("/Unity") or not name.startswith("unity_"):
        return False
    number, _, rest = name[len("unity_"):].partition("_")
    return number.isdigit() and rest in ("cxx.cxx", "c.c")


def option(cmd, name):
    i = cmd.index(name) if name in cmd else -1
    return (i, cmd[i + 1]) if 0 <= i < len(cmd) - 1 else (-1, None)


def with_unit(cmd, source, obj, dep):
    out = list(cmd)
    for name, value in (("-c", source), ("-o", obj), ("-MF", dep)):
        i, _ = option(out, name)
        if i >= 0:
            out[i + 1] = value
    return out


def unnamed_file():
    """A file of the build folder (the compile's working folder) that has no name."""
    try:
        return os.open(".", os.O_RDWR | os.O_TMPFILE, 0o600)
    except OSError:
        unnamed_file.made = getattr(unnamed_file, "made", 0) + 1
        name = f".vemo-compile-output.{os.getpid()}.{unnamed_file.made}"
        fd = os.open(name, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
        os.unlink(name)
        return fd


def run(cmd, capture=True):
    """Runs cmd: its exit code and, captured, what it wrote to standard output and error."""
    if not capture:
        pid = os.posix_spawnp(cmd[0], cmd, os.environ)
        return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]), "", ""
    # Into two unlinked files rather than pipes: nothing to read while it runs.
    fds = [unnamed_file() for _ in range(2)]
    try:
        pid = os.posix_spawnp(cmd[0], cmd, os.environ,
                              file_actions=[(os.POSIX_SPAWN_DUP2, fds[0], 1),
                                            (os.POSIX_SPAWN_DUP2, fds[1], 2)])
        rc = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        texts = []
        for fd in fds:
            with open(fd, "rb", closefd=False) as f:
                f.seek(0)
                texts.append(f.read().decode("utf-8", "replace"))
        return rc, texts[0], texts[1]
    finally:
        for fd in fds:
            os.close(fd)


def unity_lines(path):
    """Each source of a unity file, by the line of its #include."""
    by_line = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for n, line in enumerate(f, 1):
            m = patterns().include.match(line)
            if m:
                by_line[n] = m.group(1)
    return by_line


reasons = {}  # each source that left its batch: the first error that named it


def culprits(stderr, by_line):
    """The sources of the batch that the errors are in: the file an error names when it is one
    of them, else (an error in a header) the source that included the header."""
    found = []
    sources = set(by_line.values())
    current = None
    for line in stderr.splitlines():
        for m in patterns().mention.finditer(line):
            current = by_line.get(int(m.group(1)))
        m = patterns().error_at.match(line)
        if not m:
            continue
        source = m.group(1) if m.group(1) in sources else current
        if source and source not in found:
            found.append(source)
            reasons[source] = line.strip()
    return found


def dependencies(dep_file):
    with open(dep_file, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n", " ")
    deps = []
    for rule in text.splitlines():
        # "target: dep dep ..." (a space in a path is written "\ ").
        _, _, rest = rule.partition(": ")
        deps.extend(p.replace("\0", "\\ ") for p in rest.replace("\\ ", "\0").split())
    return deps


def main():
    cmd = sys.argv[1:]
    if len(cmd) >= 4 and cmd[0] == "--compiler" and cmd[2] == "--instead-of":
        compiler, instead = cmd[1], cmd[3]
        cmd = cmd[4:]
        if instead in cmd:
            cmd[cmd.index(instead)] = compiler
        # A precompiled header is made as GCC makes one ("-include H" of the header, written to
        # H.gch), but clang's driver takes an H.gch it finds for "-include H" as the header
        # itself: the one being replaced goes first, or the new one would be made from it.
        # It is never taken from ccache: clang's names the header by its path in the build
        # folder that made it, which another build folder (a worktree) would then read.
        _, obj = option(cmd, "-o")
        if obj and obj.endswith(".gch") and option(cmd, "-x")[1] == "c++-header":
            os.environ["CCACHE_DISABLE"] = "1"
            if os.path.exists(obj):
                os.remove(obj)
    rc = compile_unit(cmd)
    # The processor time of the compile (user and system, of every program it ran), for
    # tools/build-cost: one line "OUTPUT<TAB>SECONDS" per compile in the build folder.
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    _, obj = option(cmd, "-o")
    if rc == 0 and obj:
        try:
            fd = os.open(".vemo_compile_cpu", os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
            os.write(fd, f"{obj}\t{used.ru_utime + used.ru_stime:.3f}\n".encode())
            os.close(fd)
        except OSError:
            pass
    return rc


def compile_unit(cmd):
    _, source = option(cmd, "-c")
    if not source or not is_unity_source(source):
        return run(cmd, capture=False)[0]
    rc, out, err = run(cmd)
    if rc == 0:
        sys.stdout.write(out)
        sys.stderr.write(err)
        return 0

    _, obj = option(cmd, "-o")
    _, dep = option(cmd, "-MF")
    _, target = option(cmd, "-MT")
    batch = list(unity_lines(source).values())
    alone = []
    rest = batch
    joined = None
    for attempt in range(RETRIES):
        by_line = unity_lines(source) if attempt == 0 else rest_lines
        bad = culprits(err, by_line)
        if not bad:
            break
        alone.extend(bad)
        rest = [s for s in rest if s not in bad]
        if len(rest) < 2:
            break
        rest_source = f"{obj}.rest.{os.path.splitext(source)[1].lstrip('.')}"
        with open(rest_source, "w", encoding="utf-8") as f:
            f.write("/* the batch less the sources compiled on their own */\n")
            for s in rest:
                f.write(f'#include "{s}"\n')
        rest_lines = unity_lines(rest_source)
        rc, out, err = run(with_unit(cmd, rest_source, obj + ".rest.o", obj + ".rest.d"))
        if rc == 0:
            joined = obj + ".rest.o"
            sys.stderr.write(err)
            break
    if joined is None:
        alone = [s for s in batch if s in alone] + [s for s in rest if s not in alone]

    parts, deps, failed = [], [], 0
    if joined:
        parts.append(joined)
        deps.extend(dependencies(obj + ".rest.d"))
    for n, s in enumerate(alone):
        part, part_dep = f"{obj}.alone{n}.o", f"{obj}.alone{n}.d"
        rc, out, err = run(with_unit(cmd, s, part, part_dep))
        sys.stdout.write(out)
        sys.stderr.write(err)
        if rc != 0:
            failed = rc
            continue
        parts.append(part)
        deps.extend(dependencies(part_dep))
    if failed:
        return failed
    rc, out, err = run(["ld", "-r", "-o", obj] + parts)
    if rc != 0:
        sys.stderr.write(err)
        return rc
    for p in parts + [p[:-2] + ".d" for p in parts] + [obj + ".rest." + source.rsplit(".", 1)[1]]:
        if os.path.exists(p):
            os.remove(p)
    if dep:
        seen = set()
        rest_name = os.path.basename(obj) + ".rest."
        unique = [d for d in deps if rest_name not in d and not (d in seen or seen.add(d))]
        with open(dep, "w", encoding="utf-8") as f:
            f.write(f"{target or obj}: " + " \\\n  ".join(d.replace(" ", "\\ ") for d in unique)
                    + "\n")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for s in alone:
        reason = reasons.get(s, "(its batch failed)").replace(root + "/", "")
        sys.stderr.write(f"unity: {os.path.relpath(s, root)} compiled on its own "
                         f"(cmake/unity-alone.txt): {reason}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
