#!/usr/bin/env python3
"""Renders the program icons (*.svg here) to PNG files of the sizes the hicolor theme wants,
through librsvg and cairo (the C libraries, which Debian's desktop installs anyway). The PNG
files are kept beside the SVG files; run this again after changing a drawing.

Usage: render-png.py [SIZE ...]   (default 48 128): writes NAME-SIZE.png for each NAME.svg
"""
import ctypes
import pathlib
import sys

rsvg = ctypes.CDLL("librsvg-2.so.2")
cairo = ctypes.CDLL("libcairo.so.2")
gobject = ctypes.CDLL("libgobject-2.0.so.0")

rsvg.rsvg_handle_new_from_file.restype = ctypes.c_void_p
rsvg.rsvg_handle_new_from_file.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
rsvg.rsvg_handle_render_document.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                             ctypes.c_void_p]
cairo.cairo_image_surface_create.restype = ctypes.c_void_p
cairo.cairo_image_surface_create.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_int]
cairo.cairo_create.restype = ctypes.c_void_p
cairo.cairo_create.argtypes = [ctypes.c_void_p]
cairo.cairo_surface_write_to_png.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
cairo.cairo_surface_write_to_png.restype = ctypes.c_int
cairo.cairo_destroy.argtypes = [ctypes.c_void_p]
cairo.cairo_surface_destroy.argtypes = [ctypes.c_void_p]
gobject.g_object_unref.argtypes = [ctypes.c_void_p]

CAIRO_FORMAT_ARGB32 = 0


class Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("width", ctypes.c_double),
                ("height", ctypes.c_double)]


def render(svg: pathlib.Path, size: int) -> pathlib.Path:
    handle = rsvg.rsvg_handle_new_from_file(str(svg).encode(), None)
    if not handle:
        sys.exit(f"render-png: cannot read {svg}")
    surface = cairo.cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)
    context = cairo.cairo_create(surface)
    viewport = Rectangle(0, 0, size, size)
    if not rsvg.rsvg_handle_render_document(handle, context, ctypes.byref(viewport), None):
        sys.exit(f"render-png: cannot render {svg}")
    out = svg.with_name(f"{svg.stem}-{size}.png")
    if cairo.cairo_surface_write_to_png(surface, str(out).encode()) != 0:
        sys.exit(f"render-png: cannot write {out}")
    cairo.cairo_destroy(context)
    cairo.cairo_surface_destroy(surface)
    gobject.g_object_unref(handle)
    return out


def main() -> None:
    sizes = [int(size) for size in sys.argv[1:]] or [48, 128]
    folder = pathlib.Path(__file__).resolve().parent
    for svg in sorted(folder.glob("*.svg")):
        for size in sizes:
            print(render(svg, size))


if __name__ == "__main__":
    main()
