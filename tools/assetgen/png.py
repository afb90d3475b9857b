"""PNG writing through Pillow: straight RGBA always (even for opaque pictures, which cairo's own
writer would save without alpha), strongest compression, and no time stamp, so the same drawing
gives the same bytes."""
from PIL import Image


def write(surface, path):
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    # Cairo's ARGB32 is premultiplied BGRA in memory on little-endian machines.
    img = Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa", stride, 1)
    img.save(path, format="PNG", optimize=True)
