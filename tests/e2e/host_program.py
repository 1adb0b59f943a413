"""The test host programs' stdin and stdout (radio_window_e2e.cpp) as commands and answers."""

import queue
import threading
import time

from lumivo_e2e import Fail


class Program:
    def __init__(self, proc):
        self.proc = proc
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.strip())

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def expect(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=max(0.05, deadline - time.monotonic()))
            except queue.Empty:
                break
            if line.startswith(prefix):
                return line
        raise Fail(f"no '{prefix}' line from the program within {timeout}s")

    def _fields(self, command):
        self.send(command)
        line = self.expect(command + " ", 10)[len(command) + 1:]
        line, _, status = line.partition(" status=")
        values = {}
        for field in line.split():
            key, value = field.split("=", 1)
            values[key] = float(value) if key == "position" else int(value)
        if status or "status=" in line:
            values["status"] = status
        return values

    def state(self):
        """The radio: stage, visible, icons, position, status (the status line's text)."""
        return self._fields("state")

    def tv_state(self):
        """The main window's player: stage, paused, volume."""
        return self._fields("tvstate")
