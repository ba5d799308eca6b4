"""What the two server stand-ins' command lines share: whole numbers and numbers named with their
option and their range, the files they read, the link constant, and the descriptor a server tells
its port on. A value an option cannot take is a BadValue, which the server says in one line
before it ends with status 1."""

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
MAX_SECONDS = 3600  # of every wait an option sets: an hour, which any timer takes
MAX_INPUT = 1 << 20  # bytes of an input file, the bound of the lobby's own settings file
LINK_CONSTANT = (0, 0xFFFFFFFF)


def parse_options(server, parser, argv=None):
    """The options, or the server (named as it names itself) stopped with one line naming a
    value an option cannot take."""
    try:
        return parser.parse_args(argv)
    except BadValue as e:
        raise SystemExit("%s: %s" % (server, e))


def whole(option, low=INT32[0], high=INT32[1], why=None):
    """The type of an option that takes a whole number from low to high: anything else is a
    BadValue, said as why or as the number wanted with its range."""
    def convert(text):
        try:
            value = int(text) if WHOLE.fullmatch(text) else None
        except ValueError:  # more digits than Python turns into a number: beyond any bound
            value = None
        if value is None or not low <= value <= high:
            raise BadValue("%s %s: %s" % (option, text, why or "not a whole number (%d to %d)"
                                          % (low, high)))
        return value
    return convert


def number(option, low, high, what="a number"):
    """The type of an option that takes a number (a fraction too) from low to high; anything
    else, infinities and NaN among it, is a BadValue."""
    def convert(text):
        try:
            value = float(text)
        except ValueError:
            value = math.nan
        if not low <= value <= high:  # NaN too
            raise BadValue("%s %s: not %s (%g to %g)" % (option, text, what, low, high))
        return value
    return convert


def seconds(option):
    """The type of an option that sets a wait: 0 to MAX_SECONDS seconds."""
    return number(option, 0, MAX_SECONDS, what="a number of seconds")


def port_option():
    """The type of --port: 0 (any free port) to 65535."""
    return whole("--port", 0, 65535, why="no port (0 to 65535)")


def ready_fd_option():
    """The type of --ready-fd: a whole number, which check_ready_fd then checks as a descriptor.
    One of more digits than Python turns into a number is no descriptor either."""
    def convert(text):
        if not WHOLE.fullmatch(text):
            raise BadValue("--ready-fd %s: not a whole number" % text)
        try:
            return int(text)
        except ValueError:
            raise BadValue("--ready-fd %s: %s" % (text, os.strerror(errno.EBADF)))
    return convert


def link_constant(text):
    """K as the build's link_constant.txt writes it (a number as Python writes one, blanks
    around it); ValueError for anything else or a number beyond 32 bits."""
    value = int(text.strip(), 0)
    if not LINK_CONSTANT[0] <= value <= LINK_CONSTANT[1]:
        raise ValueError("link constant out of range: %s" % text.strip())
    return value


def read_input(path, limit=MAX_INPUT):
    """The bytes of an input file (the lobby's settings, a stack, a script, the link constant),
    read as the stand-in lobby reads its own settings: a regular file only, opened without
    waiting for the writer of a named pipe, and at most limit bytes. ValueError "cannot read
    <file> (<why>)" for anything else, the reason in the lobby's words."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        try:
            mode = os.fstat(fd).st_mode
            if stat.S_ISDIR(mode):
                raise OSError(errno.EISDIR, os.strerror(errno.EISDIR))
            if not stat.S_ISREG(mode):
                raise OSError(errno.EINVAL, "not a regular file")
            data = bytearray()
            while len(data) <= limit:
                chunk = os.read(fd, limit + 1 - len(data))
                if not chunk:
                    return bytes(data)
                data += chunk
            raise OSError(errno.EFBIG, "larger than %d bytes" % limit)
        finally:
            os.close(fd)
    except OSError as e:
        raise ValueError("cannot read %s (%s)" % (os.path.abspath(path), e.strerror))


def read_link_constant(path):
    """K from the file at path, read as read_input reads; BadValue naming the file when it
    cannot be read or holds no K."""
    try:
        data = read_input(path)
    except ValueError as e:
        raise BadValue(str(e))
    try:
        return link_constant(data.decode("ascii"))
    except ValueError:  # UnicodeDecodeError too
        raise BadValue("%s: no link constant (0 to 0xFFFFFFFF)" % os.path.abspath(path))


def check_ready_fd(server, fd):
    """Stops the server (named as it names itself) with one line unless fd is a descriptor of its
    own open for writing to a pipe or a regular file: the port written to standard input, output
    or error, which it then closed, would be lost to the log, and one written to a device or a
    descriptor that does not take it would be lost to the reader."""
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
    if not (stat.S_ISFIFO(mode) or stat.S_ISREG(mode)):
        refuse("neither a pipe nor a file")
