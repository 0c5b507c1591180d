#!/usr/bin/env python3
"""The launcher of every link: a program's heaviest system libraries come first in its search
order when it starts.

The dynamic loader looks each symbol a library refers to up in the program's libraries in
order: the program, the libraries it names, then what those name. A program of the suite
names its own libraries first and loads 80 to 170 libraries in all, so a symbol of the C or
C++ runtime, or of a large library that refers to its own symbols through the loader (the
cryptography, protocol-buffer or GLib libraries), was looked up in a hundred libraries before
it was found: those lookups were most of a program's start.

Given the link command of a program, this launcher adds, ahead of everything else the program
names, the system libraries it loads anyway (those named by the libraries it links, read
with the loader's own list), the runtime libraries first and then the others by how many of
their own references the loader resolves at start. It adds none that the program does not
already load, so what a program loads and which definition of a symbol it binds to (each is
defined once) stay as they were. Libraries (-shared) and programs built with a sanitizer (whose
runtime must come first) are linked as given.

usage: LinkFront.py <link command...>
       LinkFront.py --self-test <C++ compiler>
"""

import fcntl
import json
import os
import re
import subprocess
import sys
import tempfile

RUNTIME = ["libc.so.6", "libstdc++.so.6", "libm.so.6", "libgcc_s.so.1"]
# A library whose start-up references are fewer costs little where it is (the self-test names
# every library).
HEAVY = int(os.environ.get("VEMO_LINK_FRONT_HEAVY", "200"))
LOADER = "/lib64/ld-linux-x86-64.so.2"
SHARED_OBJECT = re.compile(r"\.so(\.\d+)*$")


def run_as_given(argv):
    os.execvp(argv[0], argv)


def output_of(argv):
    for i, a in enumerate(argv):
        if a == "-o" and i + 1 < len(argv):
            return argv[i + 1]
    return None


def closure(path):
    """The libraries the loader would load for path: soname -> file."""
    env = dict(os.environ, LD_TRACE_LOADED_OBJECTS="1")
    try:
        out = subprocess.run([LOADER, path], capture_output=True, text=True, env=env, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return {}
    found = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\S+) => (/\S+) \(", line)
        if m:
            found[m.group(1)] = os.path.realpath(m.group(2))
    return found


def soname(path):
    try:
        out = subprocess.run(["readelf", "-dW", path], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return os.path.basename(path)
    m = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", out)
    return m.group(1) if m else os.path.basename(path)


def startup_references(path):
    """The references the loader resolves by name when the library is loaded (not the calls it
    binds lazily)."""
    try:
        out = subprocess.run(["readelf", "-rW", path], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.SubprocessError):
        return 0
    return sum(1 for line in out.splitlines() if "R_X86_64_GLOB_DAT" in line or "R_X86_64_64 " in line)


class Cache:
    """What was read of each library file, kept in the build folder between links (a file is
    read again when it changes)."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "CMakeFiles", "vemo-link-front.json")
        self.entries = {}
        self.changed = False
        try:
            with open(self.path) as f:
                self.entries = json.load(f)
        except (OSError, ValueError):
            self.entries = {}

    def _entry(self, path):
        try:
            st = os.stat(path)
        except OSError:
            return None
        stamp = f"{st.st_mtime_ns}:{st.st_size}"
        e = self.entries.get(path)
        if not e or e.get("stamp") != stamp:
            e = {"stamp": stamp}
            self.entries[path] = e
            self.changed = True
        return e

    def closure(self, path):
        e = self._entry(path)
        if e is None:
            return {}
        if "closure" not in e:
            e["closure"] = closure(path)
            self.changed = True
        return e["closure"]

    def soname(self, path):
        e = self._entry(path)
        if e is None:
            return os.path.basename(path)
        if "soname" not in e:
            e["soname"] = soname(path)
            self.changed = True
        return e["soname"]

    def weight(self, path):
        e = self._entry(path)
        if e is None:
            return 0
        if "weight" not in e:
            e["weight"] = startup_references(path)
            self.changed = True
        return e["weight"]

    def save(self):
        if not self.changed:
            return
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        with open(self.path + ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            merged = {}
            try:
                with open(self.path) as f:
                    merged = json.load(f)
            except (OSError, ValueError):
                pass
            merged.update(self.entries)
            tmp = f"{self.path}.{os.getpid()}"
            with open(tmp, "w") as f:
                json.dump(merged, f)
            os.replace(tmp, self.path)


def front_of(argv, build):
    cache = Cache(build)
    loaded = {}
    for a in argv:
        if SHARED_OBJECT.search(a) and os.path.isfile(a):
            real = os.path.realpath(a)
            loaded.update(cache.closure(real))
            # The library itself, as the program names it.
            loaded[cache.soname(real)] = real
    own = os.path.realpath(build) + os.sep
    system = {name: path for name, path in loaded.items() if not path.startswith(own)}
    front = [system[n] for n in RUNTIME if n in system]
    rest = [(cache.weight(p), n, p) for n, p in system.items() if n not in RUNTIME]
    front += [p for w, n, p in sorted(rest, key=lambda r: (-r[0], r[1])) if w >= HEAVY]
    cache.save()
    return front


def needed(path):
    out = subprocess.run(["readelf", "-dW", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def self_test(compiler):
    """Links a program over a library of its own (which needs the C++ runtime) and zlib (named
    by its file, as the build names the system's libraries), as given and through the launcher,
    and checks that the launcher's program names the runtimes and zlib first and loads exactly
    what the other loads."""
    with tempfile.TemporaryDirectory() as d:
        def write(name, text):
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        write("own.cpp", '#include <string>\n'
                         'extern "C" unsigned long own() { return std::to_string(1).size() - 1; }\n')
        write("main.cpp", '#include <zlib.h>\nextern "C" unsigned long own();\n'
                          'int main() { return static_cast<int>(own() + crc32(0, nullptr, 0)); }\n')
        # The build folder holds the program's own library, as build/bin does.
        build = os.path.join(d, "build")
        os.makedirs(build)
        lib = os.path.join(build, "libown.so")
        subprocess.run([compiler, "-shared", "-fPIC", "-o", lib, os.path.join(d, "own.cpp")], check=True)
        zlib = subprocess.run([compiler, "-print-file-name=libz.so"], capture_output=True, text=True,
                              check=True).stdout.strip()
        main_o = os.path.join(d, "main.o")
        subprocess.run([compiler, "-c", "-o", main_o, os.path.join(d, "main.cpp")], check=True)
        link = [compiler, main_o, "-Wl,-rpath," + build]
        given, fronted = os.path.join(d, "given"), os.path.join(d, "fronted")
        subprocess.run(link + ["-o", given, lib, zlib], check=True)
        subprocess.run([sys.executable, os.path.abspath(__file__)] + link + ["-o", fronted, lib, zlib],
                       check=True, cwd=build, env=dict(os.environ, VEMO_LINK_FRONT_HEAVY="0"))
        failures = []
        first = needed(fronted)
        if first[:2] != ["libc.so.6", "libstdc++.so.6"]:
            failures.append(f"the runtimes are not named first: {first}")
        if "libz.so.1" not in first or first.index("libz.so.1") > first.index(lib):
            failures.append(f"zlib is not named ahead of the program's own library: {first}")
        if sorted(closure(given)) != sorted(closure(fronted)):
            failures.append(f"the loaded libraries differ: {sorted(closure(given))} and {sorted(closure(fronted))}")
        if subprocess.run([fronted]).returncode != 0:
            failures.append("the program linked through the launcher does not run")
        if needed(given)[0] != lib:
            failures.append(f"the program linked as given was changed: {needed(given)}")
        if not os.path.exists(os.path.join(build, "CMakeFiles", "vemo-link-front.json")):
            failures.append("nothing was kept of the libraries read")
        for f in failures:
            print(f"LinkFront self-test: {f}")
        return 1 if failures else 0


def main():
    argv = sys.argv[1:]
    if len(argv) == 2 and argv[0] == "--self-test":
        sys.exit(self_test(argv[1]))
    if not argv:
        sys.exit("usage: LinkFront.py <link command...>")
    out = output_of(argv)
    if (out is None or "-shared" in argv or any(a.startswith("-fsanitize=") for a in argv)
            or SHARED_OBJECT.search(out)):
        run_as_given(argv)
    build = os.getcwd()
    front = front_of(argv, build)
    if front:
        argv = argv[:1] + ["-Wl,--push-state,--no-as-needed"] + front + ["-Wl,--pop-state"] + argv[1:]
    run_as_given(argv)


if __name__ == "__main__":
    main()
