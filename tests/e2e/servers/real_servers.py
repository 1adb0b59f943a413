#!/usr/bin/env python3
"""Starts the third-party servers that channels really live on, each on a free port of 127.0.0.1
with its own temporary configuration, and tells their addresses:

  vlc-mmsh   VLC 3 serving an ASF stream as MMS over HTTP
  reference  a stand-in for a Windows Media server's front: a plain GET gets a "[Reference]"
             answer naming the same address, a client that speaks MMS over HTTP gets VLC's stream
  vlc-rtsp   VLC 3's own RTSP server (it takes RTP over UDP only)
  gst-rtsp   GStreamer's RTSP server library (tests/e2e/servers/gst_rtsp_server.py)
  icecast    icecast2 with two FFmpeg sources: /live (AAC) and /stream.mp3 (MP3)
  nginx      nginx serving the content tree that lumivo-content-tree writes, whose playlists name
             the streams above, and a recorded MPEG-TS file at /stream/a.ts

Usage: real_servers.py CONTENT_TREE_BINARY
Prints one JSON line, {"urls": {name: url}, "missing": {server: reason}}, once every server that
could start answers. Then reads commands from stdin, one a line:
  restart MOUNT   stops the icecast source of MOUNT (/live or /stream.mp3), restarts it 1 s later
  quit            (or end of input) stops every server and removes the configurations
Servers that refuse to run as root (VLC, icecast2) run as the ordinary user lumivo-e2e, which is
created when missing."""
import json
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from pathlib import Path

HERE = Path(__file__).resolve().parent
USER = "lumivo-e2e"

# The content-server channels whose playlist names each real stream: the playlist's name, the
# channel key, its path on the content server, and the stream's name.
ASX_CHANNELS = [
    ("asx:nginx-ts", "btv-1", "/asx/bj/btv-1.asx", "nginx-ts"),
    ("asx:vlc-mmsh-mms", "yitao1", "/asx/cctv/cctv1.asx", "vlc-mmsh-mms"),
    ("asx:vlc-mmsh-http", "ertao", "/asx/cctv/cctv2.asx", "vlc-mmsh"),
    ("asx:reference-http", "santao1", "/asx/cctv/cctv3.asx", "reference"),
    ("asx:vlc-rtsp", "sitao1", "/asx/cctv/cctv4.asx", "vlc-rtsp"),
    ("asx:gst-rtsp", "wutao1", "/asx/cctv/cctv5.asx", "gst-rtsp"),
    ("asx:icecast-mp3", "liutao", "/asx/cctv/cctv6.asx", "icecast-mp3"),
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(check, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            if check():
                return
        except OSError:
            pass
        time.sleep(0.1)
    raise RuntimeError(f"{what} did not come up within {timeout} s")


def port_open(port):
    with socket.create_connection(("127.0.0.1", port), timeout=1):
        return True


def http_ok(url):
    with urllib.request.urlopen(url, timeout=2) as r:
        return r.status == 200 and len(r.read(1)) == 1


def ordinary_user():
    """The account servers that refuse root run as; None when we are not root."""
    if os.geteuid() != 0:
        return None
    try:
        return pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER], check=True)
        return pwd.getpwnam(USER)


class Servers:
    def __init__(self, content_tree):
        self.content_tree = content_tree
        self.work = Path(tempfile.mkdtemp(prefix="lumivo-realservers-"))
        self.work.chmod(0o755)
        self.user = ordinary_user()
        self.procs = {}
        self.urls = {}
        self.missing = {}
        self.lock = threading.Lock()

    # --- helpers -------------------------------------------------------------------------------

    def folder(self, name):
        path = self.work / name
        path.mkdir()
        if self.user:
            os.chown(path, self.user.pw_uid, self.user.pw_gid)
        return path

    def spawn(self, name, args, as_user=False, env=None, **kw):
        if as_user and self.user:
            args = ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}", "--clear-groups", *args]
        log = open(self.work / f"{name.replace('/', '_')}.log", "wb")
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True, env=env, **kw)
        self.procs[name] = proc
        return proc

    def stop(self, name):
        proc = self.procs.pop(name, None)
        if proc and proc.poll() is None:
            os.killpg(proc.pid, signal.SIGTERM)
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()

    def stop_all(self):
        for name in list(self.procs):
            self.stop(name)
        shutil.rmtree(self.work, ignore_errors=True)

    def log_tail(self, name):
        try:
            return (self.work / f"{name.replace('/', '_')}.log").read_text(errors="replace")[-600:]
        except OSError:
            return ""

    def ffmpeg(self, out, *args):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", *args, str(out)], check=True)
        out.chmod(0o644)
        return out

    # --- the servers ---------------------------------------------------------------------------

    def start_vlc(self):
        if not shutil.which("cvlc"):
            self.missing["vlc"] = "vlc-bin is not installed"
            return
        home = self.folder("vlc-home")
        env = {"HOME": str(home), "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        # Windows Media video and audio in ASF, as MMS servers carry them. Long enough for VLC not to
        # loop while the tests run: a client that connects as VLC starts the file anew gets a broken
        # stream header (a fault of VLC's, which live encoders never meet).
        asf = self.ffmpeg(self.work / "a.asf", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi",
                          "-i", "sine=frequency=440:sample_rate=44100", "-t", "120", "-c:v", "wmv2", "-b:v", "200k",
                          "-g", "25", "-c:a", "wmav2", "-b:a", "48k")
        ts = self.ffmpeg(self.work / "rtsp.ts", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi",
                         "-i", "sine=frequency=440:sample_rate=44100", "-t", "120", "-c:v", "libx264", "-preset",
                         "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k", "-f", "mpegts")
        vlc = ["cvlc", "-q", "--intf", "dummy", "--no-video-title-show", "--loop"]
        mmsh = free_port()
        self.spawn("vlc-mmsh", [*vlc, str(asf), "--sout", f"#std{{access=mmsh,mux=asfh,dst=127.0.0.1:{mmsh}/}}"],
                   as_user=True, env=env)
        rtsp = free_port()
        self.spawn("vlc-rtsp", [*vlc, str(ts), "--sout", f"#rtp{{sdp=rtsp://127.0.0.1:{rtsp}/live}}"],
                   as_user=True, env=env)
        self.urls["vlc-mmsh"] = f"http://127.0.0.1:{mmsh}/"
        self.urls["vlc-mmsh-mms"] = f"mms://127.0.0.1:{mmsh}/"
        self.urls["vlc-rtsp"] = f"rtsp://127.0.0.1:{rtsp}/live"
        self.ready_checks.append((lambda: port_open(mmsh), "VLC (MMS over HTTP)", "vlc-mmsh"))
        self.ready_checks.append((lambda: port_open(rtsp), "VLC (RTSP)", "vlc-rtsp"))
        self.start_reference_front(mmsh)

    def start_reference_front(self, backend):
        """What a Windows Media server answers: the stream to a client that says it speaks MMS over
        HTTP (its user agent names NSPlayer), and otherwise a "[Reference]" file whose Ref1 is the
        address asked for with ?MSWMExt=.asf added."""
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        port = listener.getsockname()[1]

        def pipe(src, dst):
            try:
                while data := src.recv(65536):
                    dst.sendall(data)
            except OSError:
                pass
            finally:
                for s in (src, dst):
                    try:
                        s.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass

        def serve(conn):
            head = b""
            conn.settimeout(10)
            try:
                while b"\r\n\r\n" not in head and len(head) < 16384:
                    chunk = conn.recv(4096)
                    if not chunk:
                        return
                    head += chunk
            except OSError:
                conn.close()
                return
            conn.settimeout(None)
            lines = head.split(b"\r\n")
            method, target, version = (lines[0].split(b" ") + [b"", b""])[:3]
            if b"nsplayer" in head.lower():
                upstream = socket.create_connection(("127.0.0.1", backend))
                upstream.sendall(b" ".join([method, b"/", version]) + b"\r\n" + b"\r\n".join(lines[1:]))
                threading.Thread(target=pipe, args=(upstream, conn), daemon=True).start()
                pipe(conn, upstream)
                return
            path = target.split(b"?")[0].decode("latin-1")
            body = (f"[Reference]\r\nRef1=http://127.0.0.1:{port}{path}?MSWMExt=.asf\r\n"
                    f"Ref2=http://127.0.0.1:{port}{path}?MSWMExt=.asf\r\n").encode()
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: video/x-ms-asf\r\nServer: Cougar/9.01.01.3814\r\n"
                         b"Content-Length: " + str(len(body)).encode() + b"\r\nConnection: close\r\n\r\n" + body)
            conn.close()

        def accept():
            while True:
                try:
                    conn, _ = listener.accept()
                except OSError:
                    return
                threading.Thread(target=serve, args=(conn,), daemon=True).start()

        threading.Thread(target=accept, daemon=True).start()
        self.urls["reference"] = f"http://127.0.0.1:{port}/live"

    def start_gst_rtsp(self):
        # The bindings come with Debian's own Python, which need not be the one running this.
        probe = "import gi; gi.require_version('Gst', '1.0'); gi.require_version('GstRtspServer', '1.0')"
        python = next((p for p in (sys.executable, "/usr/bin/python3") if Path(p).exists()
                       and subprocess.run([p, "-c", probe], capture_output=True).returncode == 0), None)
        if not python:
            self.missing["gst-rtsp"] = "gir1.2-gst-rtsp-server-1.0 (or python3-gi) is not installed"
            return
        port = free_port()
        self.spawn("gst-rtsp", [python, str(HERE / "gst_rtsp_server.py"), str(port)])
        self.urls["gst-rtsp"] = f"rtsp://127.0.0.1:{port}/live"
        self.ready_checks.append((lambda: port_open(port), "GStreamer RTSP server", "gst-rtsp"))

    def start_icecast(self):
        if not shutil.which("icecast2"):
            self.missing["icecast"] = "icecast2 is not installed"
            return
        port = free_port()
        logs = self.folder("icecast-log")
        config = self.work / "icecast.xml"
        config.write_text(f"""<icecast>
  <location>127.0.0.1</location><admin>nobody@127.0.0.1</admin><hostname>127.0.0.1</hostname>
  <limits><clients>50</clients><sources>4</sources><burst-on-connect>1</burst-on-connect>
    <burst-size>65536</burst-size><source-timeout>10</source-timeout></limits>
  <authentication><source-password>source-pw</source-password><admin-user>admin</admin-user>
    <admin-password>admin-pw</admin-password></authentication>
  <listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths><basedir>/usr/share/icecast2</basedir><logdir>{logs}</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot></paths>
  <logging><accesslog>-</accesslog><errorlog>-</errorlog><loglevel>2</loglevel></logging>
  <security><chroot>0</chroot></security>
</icecast>
""")
        config.chmod(0o644)
        self.spawn("icecast", ["icecast2", "-c", str(config)], as_user=True)
        self.icecast_port = port
        self.urls["icecast-live"] = f"http://127.0.0.1:{port}/live"
        self.urls["icecast-mp3"] = f"http://127.0.0.1:{port}/stream.mp3"
        self.ready_checks.append((lambda: port_open(port), "icecast2", "icecast"))
        self.after_ready.append(self.start_sources)

    SOURCES = {
        "/live": ["-c:a", "aac", "-b:a", "64k", "-content_type", "audio/aac", "-f", "adts"],
        "/stream.mp3": ["-c:a", "libmp3lame", "-b:a", "64k", "-content_type", "audio/mpeg", "-f", "mp3"],
    }

    def start_source(self, mount):
        self.spawn("source" + mount, ["ffmpeg", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=44100", *self.SOURCES[mount],
                                      f"icecast://source:source-pw@127.0.0.1:{self.icecast_port}{mount}"])

    def start_sources(self):
        for mount in self.SOURCES:
            self.start_source(mount)
        for mount in self.SOURCES:
            url = f"http://127.0.0.1:{self.icecast_port}{mount}"
            wait_until(lambda: http_ok(url), 20, f"icecast mount {mount}")

    def restart_source(self, mount):
        self.stop("source" + mount)
        time.sleep(1)
        self.start_source(mount)

    def start_nginx(self):
        nginx = shutil.which("nginx") or ("/usr/sbin/nginx" if Path("/usr/sbin/nginx").exists() else None)
        if not nginx:
            self.missing["nginx"] = "nginx-light is not installed"
            return
        port = free_port()
        base = f"http://127.0.0.1:{port}"
        self.urls["nginx-ts"] = base + "/stream/a.ts"
        self.urls["nginx-missing"] = f"mms://127.0.0.1:{port}/missing"
        self.nginx = (nginx, port, base)

    def finish_nginx(self):
        """The tree names every other server's stream, so it is written once their ports are known."""
        if not hasattr(self, "nginx"):
            return
        nginx, port, base = self.nginx
        tree = self.folder("tree")
        args = [self.content_tree, str(tree), "--stream-default", base + "/stream/a.ts"]
        for _, key, _, stream in ASX_CHANNELS:
            if stream in self.urls:
                args += ["--stream", f"{key}={self.urls[stream]}"]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        (tree / "stream").mkdir()
        self.ffmpeg(tree / "stream" / "a.ts", "-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25", "-f", "lavfi",
                    "-i", "sine=frequency=440", "-t", "20", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                    "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mpegts")
        # "[Reference]" files as ordinary web servers host them: one naming the Windows Media front,
        # one naming an ordinary radio stream.
        (tree / "ref").mkdir()
        for name, target in (("live", "reference"), ("radio", "icecast-mp3")):
            if target in self.urls:
                (tree / "ref" / f"{name}.asx").write_text(f"[Reference]\r\nRef1={self.urls[target]}\r\n")
                self.urls[f"nginx-reference-{name}"] = f"{base}/ref/{name}.asx"
        for path in tree.rglob("*"):
            path.chmod(0o755 if path.is_dir() else 0o644)
        prefix = self.folder("nginx")
        conf = prefix / "nginx.conf"
        temp = "".join(f"  {t}_temp_path {prefix}/{t};\n" for t in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        conf.write_text(f"""daemon off;
worker_processes 1;
pid {prefix}/nginx.pid;
error_log stderr;
events {{ worker_connections 64; }}
http {{
  access_log off;
{temp}  types {{ video/x-ms-asf asx; video/mp2t ts; text/html html; }}
  default_type application/octet-stream;
  server {{ listen 127.0.0.1:{port}; root {tree}; }}
}}
""")
        conf.chmod(0o644)
        self.spawn("nginx", [nginx, "-e", "stderr", "-p", str(prefix), "-c", str(conf)], as_user=True)
        for name, _, path, stream in ASX_CHANNELS:
            if stream in self.urls:
                self.urls[name] = base + path
        self.ready_checks.append((lambda: port_open(port), "nginx", "nginx"))

    def start(self):
        self.ready_checks = []
        self.after_ready = []
        self.start_vlc()
        self.start_gst_rtsp()
        self.start_icecast()
        self.start_nginx()
        self.finish_nginx()
        for check, what, name in self.ready_checks:
            try:
                wait_until(check, 20, what)
            except RuntimeError as e:
                raise RuntimeError(f"{e}; its log: {self.log_tail(name)}") from None
        for step in self.after_ready:
            step()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    servers = Servers(sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        try:
            servers.start()
        except (RuntimeError, subprocess.CalledProcessError) as e:
            print(json.dumps({"error": str(e)}), flush=True)
            return 1
        print(json.dumps({"urls": servers.urls, "missing": servers.missing}), flush=True)
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["restart"] and len(words) == 2 and words[1] in Servers.SOURCES:
                servers.restart_source(words[1])
                print("restarted", flush=True)
            elif words[:1] == ["quit"]:
                break
    finally:
        servers.stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
