"""A local icecast2 server on 127.0.0.1 with one MP3 mount fed by FFmpeg, and its admin
interface's metadata update: the now-playing title a real internet radio sends in its stream."""

import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request

from lumivo_e2e import Fail, kill, start_player, wait_for

SOURCE_PASSWORD = "source-e2e"
ADMIN_PASSWORD = "admin-e2e"

CONFIG = """<icecast>
  <location>127.0.0.1</location>
  <admin>root@localhost</admin>
  <limits><clients>20</clients><sources>2</sources><burst-size>65536</burst-size></limits>
  <authentication>
    <source-password>{source}</source-password>
    <admin-user>admin</admin-user>
    <admin-password>{admin}</admin-password>
  </authentication>
  <hostname>127.0.0.1</hostname>
  <listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <mount type="normal"><mount-name>{mount}</mount-name><charset>UTF-8</charset></mount>
  <fileserve>0</fileserve>
  <paths>
    <basedir>{folder}</basedir>
    <logdir>{folder}</logdir>
    <webroot>/usr/share/icecast2/web</webroot>
    <adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging><accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel></logging>
  {security}
</icecast>
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Icecast:
    """icecast2 with an FFmpeg source on `mount`. As root, icecast refuses to keep its rights:
    it drops them to nobody once its port is open."""

    def __init__(self, mount="/radio.mp3"):
        self.mount = mount
        self.port = free_port()
        self.folder = tempfile.mkdtemp(prefix="lumivo-icecast-")
        os.chmod(self.folder, 0o777)
        security = ("<security><chroot>0</chroot><changeowner><user>nobody</user><group>nogroup</group>"
                    "</changeowner></security>") if os.geteuid() == 0 else ""
        config = os.path.join(self.folder, "icecast.xml")
        with open(config, "w") as f:
            f.write(CONFIG.format(source=SOURCE_PASSWORD, admin=ADMIN_PASSWORD, port=self.port, mount=mount,
                                  folder=self.folder, security=security))
        self.server = start_player(shutil.which("icecast2") or "icecast2", dict(os.environ), ["-c", config])
        wait_for(self._answers, 20, "icecast2 to answer")
        self.source = start_player("ffmpeg", dict(os.environ), [
            "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "sine=frequency=440:duration=600",
            "-c:a", "libmp3lame", "-b:a", "64k", "-content_type", "audio/mpeg", "-ice_name", "Lumivo e2e",
            "-f", "mp3", f"icecast://source:{SOURCE_PASSWORD}@127.0.0.1:{self.port}{mount}"])
        wait_for(self._mounted, 20, f"the FFmpeg source on {mount}")

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}{self.mount}"

    def _get(self, path, auth=False):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}")
        if auth:
            import base64
            token = base64.b64encode(f"admin:{ADMIN_PASSWORD}".encode()).decode()
            request.add_header("Authorization", f"Basic {token}")
        with urllib.request.urlopen(request, timeout=5) as answer:
            return answer.status, answer.read()

    def _answers(self):
        try:
            return self._get("/status-json.xsl")[0] == 200
        except OSError:
            return False

    def _mounted(self):
        if self.source.poll() is not None:
            raise Fail(f"the FFmpeg source ended with {self.source.returncode}")
        try:
            return self.mount.encode() in self._get("/status-json.xsl")[1]
        except OSError:
            return False

    def set_title(self, title):
        """What the station says is playing now, through the admin interface, as its playout
        software would send it."""
        query = urllib.parse.urlencode({"mount": self.mount, "mode": "updinfo", "song": title, "charset": "UTF-8"})
        status, body = self._get(f"/admin/metadata?{query}", auth=True)
        if status != 200 or b"Metadata update successful" not in body:
            raise Fail(f"icecast refused the metadata update: {status} {body[:200]!r}")

    def close(self):
        kill(self.source)
        kill(self.server)
        time.sleep(0.2)
        shutil.rmtree(self.folder, ignore_errors=True)
