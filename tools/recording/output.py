"""Writing results so that a reader never sees half a file."""

import contextlib
import os
import tempfile


@contextlib.contextmanager
def open_atomic(path, mtime=None):
    """A binary file beside `path` that replaces it once the block ends
    without an exception; on failure nothing is left behind."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix='.' + os.path.basename(path) + '.',
                               suffix='.tmp', dir=folder)
    try:
        # mkstemp makes the file private; give it the usual permissions.
        umask = os.umask(0)
        os.umask(umask)
        os.fchmod(fd, 0o666 & ~umask)
        with os.fdopen(fd, 'wb') as f:
            yield f
            f.flush()
            os.fsync(f.fileno())
        if mtime is not None:
            os.utime(tmp, (mtime, mtime))
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def write_atomic(path, data, mtime=None):
    """Write to a temporary file beside `path`, then rename over it."""
    with open_atomic(path, mtime) as f:
        f.write(data.encode('utf-8') if isinstance(data, str) else data)
