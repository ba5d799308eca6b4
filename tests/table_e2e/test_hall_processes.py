"""The benchmarks' side of what a run of the hall leaves behind: the copy of the runtime tree holds
only what the build laid out, and the only process a benchmark signals is one its own child
started and that still runs the program the benchmark expects."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from unittest import mock

import hall_processes
from hall_processes import StartedProcess, copy_runtime_tree, started_pid

LAID_OUT = ["lobby", "lobby.ini", "start", "shop", "libQnvRes.so", "vxk40217/vxk40217",
            "vxk40217/resource/back.wad", "vxk40217/sound/bj_draw.wav", "QNVClient/QNVClient",
            "QNVClient/ShopResource/dlgshop.ini"]
# lobby-run.ini: the copy of lobby.ini that the start command of older builds wrote.
LEFT_BY_A_RUN = ["lobby.log", "gameserver.log", "shopserver.log", "qnvrun.dat", "lobby-run.ini",
                 "Picture/R70000.bmp", "vxk40217/ErrMsg.TXT", "vxk40217/old.log",
                 "vxk40217/log/a.txt", "QNVClient/ErrMsg.TXT"]


def write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class RuntimeTreeCopy(unittest.TestCase):
    def test_leaves_out_what_a_run_wrote_and_keeps_what_the_build_laid_out(self):
        with tempfile.TemporaryDirectory() as temp:
            built = os.path.join(temp, "zone")
            for f in LAID_OUT:
                write(built, f, f)
            for f in LEFT_BY_A_RUN:
                write(built, f, "started pid=4194304 program=elsewhere\n")
            copy = os.path.join(temp, "copy")
            copy_runtime_tree(built, copy)
            for f in LAID_OUT:
                with self.subTest(f):
                    with open(os.path.join(copy, f)) as kept:
                        self.assertEqual(kept.read(), f)
            for f in LEFT_BY_A_RUN:
                with self.subTest(f):
                    self.assertFalse(os.path.lexists(os.path.join(copy, f)))
            # The screenshot folder stays, empty, as the build lays it out.
            self.assertEqual(os.listdir(os.path.join(copy, "Picture")), [])


class LobbyLog(unittest.TestCase):
    def test_names_the_first_started_process(self):
        with tempfile.TemporaryDirectory() as temp:
            log = os.path.join(temp, "lobby.log")
            cases = [
                ("22:19:13.097 open window=7150593\n"
                 "22:19:13.099 started pid=7152 program=/zone/vxk40217/vxk40217 folder=/zone\n"
                 "22:19:20.001 started pid=7160 program=/zone/vxk40217/vxk40217 folder=/zone\n",
                 7152),
                ("22:19:13.097 open window=1\n", 0),
                ("started pid=", 0),
            ]
            for text, pid in cases:
                with self.subTest(text):
                    with open(log, "w") as f:
                        f.write(text)
                    self.assertEqual(started_pid(log), pid)
            self.assertEqual(started_pid(os.path.join(temp, "none.log")), 0)


def sleep_program():
    return os.path.realpath(shutil.which("sleep"))


def runs(pid, program):
    try:
        return os.path.samefile("/proc/%d/exe" % pid, program)
    except OSError:
        return False


class StartedProcessTest(unittest.TestCase):
    def test_only_the_child_of_the_tests_own_process_running_the_expected_program_is_taken(self):
        # A shell of the test's own starts a sleeper, as the lobby starts the table, and says its
        # pid.
        shell = subprocess.Popen(["/bin/sh", "-c", "sleep 60 & echo $!; wait"],
                                 stdout=subprocess.PIPE)
        try:
            sleeper = int(shell.stdout.readline())
            # Until the sleeper's fork has run sleep, it is still the shell.
            end = time.monotonic() + 30
            while not runs(sleeper, sleep_program()) and time.monotonic() < end:
                time.sleep(0.01)
            self.assertTrue(runs(sleeper, sleep_program()))
            parent = shell.pid
            refused = [
                ("a pid the system cannot assign", parent, 4194304 + 1, sleep_program()),
                ("no pid", parent, 0, sleep_program()),
                ("another parent's process", os.getpid(), sleeper, sleep_program()),
                ("another program", parent, sleeper, "/bin/sh"),
                ("the parent itself", parent, parent, sleep_program()),
                ("a process the test did not start", parent, 1, sleep_program()),
                # The first process has no parent: no parent's pid names it, whatever it runs.
                ("no parent", 0, 1, "/proc/1/exe"),
            ]
            for name, of, pid, program in refused:
                with self.subTest(name):
                    self.assertIsNone(StartedProcess.child_of(of, pid, program))

            # The pid names another process by the time its descriptor is open (the sleeper
            # ended and its pid went to a new one): the second look at its start time tells,
            # and the descriptor is given back.
            looks = iter([(parent, 100), (parent, 200)])
            opened = []

            def pidfd_open(pid):
                opened.append(real_pidfd_open(pid))
                return opened[-1]
            real_pidfd_open = os.pidfd_open
            with mock.patch.object(hall_processes, "_stat", lambda pid: next(looks)), \
                    mock.patch.object(hall_processes.os, "pidfd_open", pidfd_open):
                self.assertIsNone(StartedProcess.child_of(parent, sleeper, sleep_program()))
            self.assertEqual(len(opened), 1)
            with self.assertRaises(OSError):
                os.fstat(opened[0])

            taken = StartedProcess.child_of(parent, sleeper, sleep_program())
            self.assertIsNotNone(taken)
            try:
                self.assertEqual(taken.pid, sleeper)
                self.assertTrue(taken.signal(signal.SIGKILL))
                # The shell collects it and ends; the sleeper is then gone for good, and nothing
                # else can be signalled in its name.
                shell.wait(30)
                self.assertFalse(taken.signal(signal.SIGKILL))
            finally:
                taken.close()
        finally:
            if shell.poll() is None:
                shell.kill()
                shell.wait()
            shell.stdout.close()


if __name__ == "__main__":
    unittest.main()
