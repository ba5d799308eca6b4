"""What the two server stand-ins' command lines share: whole numbers and numbers named with their
option, and the descriptor a server tells its port on. A value an option cannot take is a
BadValue, which the server says in one line before it ends with status 1."""

import errno
import fcntl
import math
import os
import re
import stat


class BadValue(Exception):
    """A value an option cannot take, named with its option. The server says it in one line and
    ends with status 1, as it says every other reason it cannot start."""


INT32 = (-2**31, 2**31 - 1)  # the numbers the messages of the game and of the shop carry
WHOLE = re.compile(r"-?[0-9]+")


def _range(low, high):
    if low is not None and high is not None:
        return " (%d to %d)" % (low, high)
    return " (%d or more)" % low if low is not None else ""


def whole(option, low=INT32[0], high=INT32[1], why=None):
    """The type of an option that takes a whole number from low to high (None: no bound):
    anything else is a BadValue, said as why or as the number wanted."""
    def convert(text):
        value = int(text) if WHOLE.fullmatch(text) else None
        if (value is None or low is not None and value < low
                or high is not None and value > high):
            raise BadValue("%s %s: %s" % (option, text,
                                          why or "not a whole number" + _range(low, high)))
        return value
    return convert


def number(option, low=None, high=None, what="a number"):
    """The type of an option that takes a number (a fraction too) from low to high (None: no
    bound); anything else, infinities and NaN among it, is a BadValue."""
    def convert(text):
        try:
            value = float(text)
        except ValueError:
            value = math.nan
        if (not math.isfinite(value) or low is not None and value < low
                or high is not None and value > high):
            raise BadValue("%s %s: not %s%s" % (option, text, what, _range(low, high)))
        return value
    return convert


def port_option():
    """The type of --port: 0 (any free port) to 65535."""
    return whole("--port", 0, 65535, why="no port (0 to 65535)")


def check_ready_fd(server, fd):
    """Stops the server (named as it names itself) with one line unless fd is a descriptor of its
    own open for writing to a pipe or a file: the port written to standard input, output or
    error, which it then closed, would be lost to the log, and one the descriptor does not take
    would be lost to the reader."""
    def refuse(why):
        raise SystemExit("%s: --ready-fd %d: %s" % (server, fd, why))
    if 0 <= fd <= 2:
        refuse("not a descriptor of its own (0, 1 and 2 are standard input, output and error)")
    try:
        mode = os.fstat(fd).st_mode
        flags = fcntl.fcntl(fd, fcntl.F_GETFL)
    except OSError as e:
        refuse(e.strerror)
    except OverflowError:
        refuse(os.strerror(errno.EBADF))
    if flags & os.O_ACCMODE == os.O_RDONLY:  # also a mere path (O_PATH)
        refuse("not open for writing")
    if not (stat.S_ISFIFO(mode) or stat.S_ISREG(mode) or stat.S_ISCHR(mode)):
        refuse("neither a pipe nor a file")
