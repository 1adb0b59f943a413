"""What the tests of the real player start with: this build's content tree, with FFmpeg test
streams under /stream/, served on the build's content port of 127.0.0.1, and an empty sandbox for
the player's folders."""

import os
import shutil
import subprocess
import tempfile

from lumivo_e2e import Sandbox, StaticServer, local_port, make_test_stream


class ContentSite:
    """`streams` maps a file name under /stream/ to the keyword arguments of make_test_stream, or
    to a function that makes the file at the path it is given. Every channel plays `default`, and
    `channels` maps a channel's key to its own; each is a file name under /stream/ or a whole
    address. close() stops the server and removes the site and the sandbox."""

    def __init__(self, content_tree, port, default, streams=None, channels=None, sandbox_parent=None):
        self.port = port
        self.root = tempfile.mkdtemp(prefix="lumivo-site-")
        args = [content_tree, self.root, "--stream-default", self.url(default)]
        for key, stream in (channels or {}).items():
            args += ["--stream", f"{key}={self.url(stream)}"]
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
        os.makedirs(os.path.join(self.root, "stream"), exist_ok=True)
        for name, make in (streams or {}).items():
            path = os.path.join(self.root, "stream", name)
            make(path) if callable(make) else make_test_stream(path, **make)
        self.server = StaticServer(self.root, port)
        self.sandbox = Sandbox(sandbox_parent)

    def url(self, stream):
        return stream if "://" in stream else f"http://127.0.0.1:{self.port}/stream/{stream}"

    def close(self):
        self.server.close()
        self.sandbox.close()
        shutil.rmtree(self.root, ignore_errors=True)


def content_site(content_tree, content_server, default, **kwargs):
    """The site on the build's content port, or None (with a SKIP line) when the build's content
    server is not on 127.0.0.1."""
    port = local_port(content_server)
    if not port:
        print("SKIP: the content server of this build is not on 127.0.0.1")
        return None
    return ContentSite(content_tree, port, default, **kwargs)
