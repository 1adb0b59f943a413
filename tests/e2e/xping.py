"""How long a window's program takes to answer: the window manager's ping (_NET_WM_PING in
WM_PROTOCOLS), sent every 10 ms and answered on the program's user-interface thread. The worst
round trip is the event loop's lateness as a user would feel it; nothing inside the program is
needed to measure it."""

import ctypes
import ctypes.util
import threading
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

_CLIENT_MESSAGE = 33
_NOTIFY_MASKS = (1 << 17) | (1 << 19)  # structure and substructure notify


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class PingProbe:
    """Pings one window from a thread of its own until stopped; worst_ms() is the longest wait
    for an answer (a ping still unanswered counts with its age)."""

    def __init__(self, wid):
        self.wid = int(wid)
        self.rtts = []
        self._pending_since = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        display = _x11.XOpenDisplay(None)
        if not display:
            return
        try:
            root = _x11.XDefaultRootWindow(display)
            protocols = _x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            ping = _x11.XInternAtom(display, b"_NET_WM_PING", 0)
            # The answer goes to the root window with this mask: whoever listens there hears it.
            _x11.XSelectInput(display, root, _NOTIFY_MASKS)
            serial = 0
            while not self._stop.is_set():
                serial += 1
                event = _Event()
                event.xclient.type = _CLIENT_MESSAGE
                event.xclient.window = self.wid
                event.xclient.message_type = protocols
                event.xclient.format = 32
                event.xclient.data[0] = ping
                event.xclient.data[1] = serial
                event.xclient.data[2] = self.wid
                sent = time.monotonic()
                self._pending_since = sent
                _x11.XSendEvent(display, self.wid, 0, 0, ctypes.byref(event))
                _x11.XFlush(display)
                answered = False
                while not answered and not self._stop.is_set():
                    while _x11.XPending(display):
                        got = _Event()
                        _x11.XNextEvent(display, ctypes.byref(got))
                        c = got.xclient
                        if c.type == _CLIENT_MESSAGE and c.data[0] == ping and c.data[1] == serial:
                            answered = True
                    if not answered:
                        time.sleep(0.001)
                if answered:
                    self.rtts.append((time.monotonic() - sent) * 1000)
                    self._pending_since = None
                time.sleep(0.01)
        finally:
            _x11.XCloseDisplay(display)

    def worst_ms(self):
        worst = max(self.rtts, default=0.0)
        if self._pending_since is not None:
            worst = max(worst, (time.monotonic() - self._pending_since) * 1000)
        return worst

    def answers(self):
        return len(self.rtts)

    def stop(self):
        worst = self.worst_ms()
        self._stop.set()
        self._thread.join(2)
        return worst


def hold_display():
    """One connection kept open for the whole test: a display left with no client resets itself,
    and a program connecting in that moment (the player checks the display, lets go, then
    connects again) fails to start, or the virtual server does not survive the reset."""
    return _x11.XOpenDisplay(None)
