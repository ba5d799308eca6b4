"""What the hall's benchmarks share: a copy of the runtime tree without what a run of the hall
left in it, and the program that the benchmark's own lobby started, held by a process descriptor
so that no other process is ever signalled.
"""
import os
import shutil
import signal


def written_by_a_run(folder, name):
    """Whether a file of the runtime tree is one that running the programs writes (logs, the
    start-up file, screenshots, the picture library's error log, and lobby-run.ini, the copy of
    lobby.ini that the start command of older builds wrote)."""
    return (name.endswith(".log") or
            name in ("qnvrun.dat", "lobby-run.ini", "ErrMsg.TXT", "log") or
            os.path.basename(folder) == "Picture")


def copy_runtime_tree(source, target):
    shutil.copytree(source, target, symlinks=True,
                    ignore=lambda folder, names: [n for n in names
                                                  if written_by_a_run(folder, n)])


def started_pid(lobby_log):
    """The pid of the first "started pid=" line of the lobby's log (0 when there is none)."""
    try:
        with open(lobby_log, "rb") as f:
            text = f.read().decode("latin-1")
    except OSError:
        return 0
    at = text.find("started pid=")
    digits = ""
    for c in text[at + 12:] if at >= 0 else "":
        if not c.isdigit():
            break
        digits += c
    return int(digits or 0)


def _stat(pid):
    """(parent, start time) of a process, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return int(fields[1]), int(fields[19])


class StartedProcess:
    """A process that parent started as program, held by a process descriptor."""

    def __init__(self, pid, fd):
        self.pid = pid
        self._fd = fd

    @classmethod
    def child_of(cls, parent, pid, program):
        """The process pid when it is parent's child running program (the same file); None for
        any other process and for a pid that names none."""
        if pid <= 0 or parent <= 0:
            return None
        seen = _stat(pid)
        if not seen or seen[0] != parent:
            return None
        try:
            if not os.path.samefile("/proc/%d/exe" % pid, program):
                return None
            fd = os.pidfd_open(pid)
        except OSError:
            return None
        # The descriptor holds the process seen above when its parent and start time are the same.
        if _stat(pid) != seen:
            os.close(fd)
            return None
        return cls(pid, fd)

    def signal(self, sig):
        """Sends sig to this process only; False when it has ended."""
        try:
            signal.pidfd_send_signal(self._fd, sig)
            return True
        except ProcessLookupError:
            return False

    def close(self):
        if self._fd >= 0:
            os.close(self._fd)
            self._fd = -1
