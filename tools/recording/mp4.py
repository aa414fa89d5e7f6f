"""MP4 box walking and insertion of the telemetry atoms into moov/udta.

Everything reads through a read(pos, n) callable so that the same walker
serves in-memory building and header-only inspection of large files.
"""

import struct

# Containers on the way to the chunk offset tables.
_STBL_PATH = (b'trak', b'mdia', b'minf', b'stbl')


class Mp4Error(Exception):
    pass


class Box:
    __slots__ = ('type', 'start', 'header', 'end')

    def __init__(self, type_, start, header, end):
        self.type, self.start, self.header, self.end = type_, start, header, end

    @property
    def payload(self):
        return self.start + self.header

    @property
    def size(self):
        return self.end - self.start

    def name(self):
        return self.type.decode('latin-1')


def bytes_reader(data):
    return lambda pos, n: bytes(data[pos:pos + n])


def file_reader(f):
    def read(pos, n):
        f.seek(pos)
        return f.read(n)
    return read


def list_boxes(read, start, end):
    """Boxes from start up to end, as declared.

    Returns (boxes, stop): stop is where the walk ended. A box whose
    declared size runs past `end` is listed and ends the walk; stop < end
    means a header that did not fit in the remaining bytes.
    """
    boxes = []
    pos = start
    while pos + 8 <= end:
        size, type_ = struct.unpack('>I4s', read(pos, 8))
        header = 8
        if size == 1:
            if pos + 16 > end:
                break
            size = struct.unpack('>Q', read(pos + 8, 8))[0]
            header = 16
        elif size == 0:
            size = end - pos
        if size < header:
            raise Mp4Error('atom %r at %d has impossible size %d'
                           % (type_, pos, size))
        boxes.append(Box(type_, pos, header, pos + size))
        pos += size
        if pos > end:
            break
    return boxes, pos


def child_boxes(read, box):
    """Children of a container that must fit it exactly."""
    kids, stop = list_boxes(read, box.payload, box.end)
    if stop != box.end:
        raise Mp4Error('children of %r do not fill it' % box.type)
    return kids


def find_first(boxes, type_):
    for b in boxes:
        if b.type == type_:
            return b
    return None


def make_box(type_, payload):
    size = 8 + len(payload)
    if size > 0xFFFFFFFF:
        return struct.pack('>I4sQ', 1, type_, size + 8) + payload
    return struct.pack('>I4s', size, type_) + payload


def chunk_offset_tables(read, moov):
    """Yield (box, first entry position, entry count, entry width) for each
    stco (32-bit) and co64 (64-bit) table of every track."""
    def walk(box, depth):
        for kid in child_boxes(read, box):
            if depth < len(_STBL_PATH):
                if kid.type == _STBL_PATH[depth]:
                    yield from walk(kid, depth + 1)
            elif kid.type in (b'stco', b'co64'):
                width = 4 if kid.type == b'stco' else 8
                count = struct.unpack('>I', read(kid.payload + 4, 4))[0]
                first = kid.payload + 8
                if first + count * width > kid.end:
                    raise Mp4Error('%r table larger than its atom' % kid.type)
                yield kid, first, count, width
    yield from walk(moov, 0)


def locate_udta_child(read, moov, type_):
    """The first `type_` box inside the first moov/udta, or None."""
    udta = find_first(child_boxes(read, moov), b'udta')
    if udta is None:
        return None
    kids, _ = list_boxes(read, udta.payload, udta.end)
    return find_first(kids, type_)


def _extended_udta(data, udta, new_children):
    kids, stop = list_boxes(bytes_reader(data), udta.payload, udta.end)
    # Keep any residue after the last child (e.g. a 4-byte zero terminator)
    # at the very end, where a QuickTime reader expects it.
    return make_box(b'udta', bytes(data[udta.payload:stop]) + new_children
                    + bytes(data[stop:udta.end]))


def _new_moov(data, moov, new_children, drop_udta):
    read = bytes_reader(data)
    parts = []
    added = False
    for kid in child_boxes(read, moov):
        raw = bytes(data[kid.start:kid.end])
        if kid.type == b'udta':
            if drop_udta:
                continue
            if new_children and not added:
                raw = _extended_udta(data, kid, new_children)
                added = True
        parts.append(raw)
    if new_children and not added:
        parts.append(make_box(b'udta', new_children))
    return bytearray(make_box(b'moov', b''.join(parts)))


def _patch_offsets(moov_bytes, moved):
    """Shift every chunk offset by the move of the top-level atom it lies in.

    moved: (old start, old end, delta) of each top-level atom other than moov.
    """
    read = bytes_reader(moov_bytes)
    moov = list_boxes(read, 0, len(moov_bytes))[0][0]
    for box, first, count, width in chunk_offset_tables(read, moov):
        fmt = '>I' if width == 4 else '>Q'
        for i in range(count):
            pos = first + i * width
            off = struct.unpack_from(fmt, moov_bytes, pos)[0]
            for start, end, delta in moved:
                if start <= off < end:
                    break
            else:
                raise Mp4Error('chunk offset %d lies in no media atom' % off)
            new = off + delta
            if width == 4 and new > 0xFFFFFFFF:
                raise Mp4Error('chunk offset %d no longer fits stco' % new)
            struct.pack_into(fmt, moov_bytes, pos, new)


def build(data, children, layout, drop_udta=False):
    """Return (new file bytes, (start, end) of the fram atom or None).

    children: [(type, payload)] appended to moov/udta (made if missing).
    layout: 'moov-last' or 'moov-first' (moov just before the first mdat).
    drop_udta: remove every moov/udta (a recording without telemetry).
    """
    read = bytes_reader(data)
    top, stop = list_boxes(read, 0, len(data))
    if stop != len(data):
        raise Mp4Error('top-level atoms do not chain to the end of the file')
    moovs = [b for b in top if b.type == b'moov']
    if len(moovs) != 1 or find_first(top, b'mdat') is None:
        raise Mp4Error('expected one moov and at least one mdat atom')
    moov = moovs[0]
    new_children = b''.join(make_box(t, p) for t, p in children)
    new_moov = _new_moov(data, moov, new_children, drop_udta)

    rest = [b for b in top if b is not moov]
    if layout == 'moov-last':
        order = rest + [moov]
    elif layout == 'moov-first':
        i = rest.index(find_first(rest, b'mdat'))
        order = rest[:i] + [moov] + rest[i:]
    else:
        raise Mp4Error('unknown layout %r' % layout)

    pos = 0
    moved = []
    moov_at = None
    for b in order:
        if b is moov:
            moov_at = pos
            pos += len(new_moov)
        else:
            moved.append((b.start, b.end, pos - b.start))
            pos += b.size
    _patch_offsets(new_moov, moved)

    out = bytearray()
    for b in order:
        out += new_moov if b is moov else data[b.start:b.end]

    read = bytes_reader(new_moov)
    fram = locate_udta_child(read, list_boxes(read, 0, len(new_moov))[0][0],
                             b'fram')
    span = None if fram is None else (moov_at + fram.start, moov_at + fram.end)
    return bytes(out), span
