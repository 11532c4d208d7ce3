"""A headless Chromium driven over the DevTools protocol, and a local static server."""
import base64
import contextlib
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def static_server(folder):
    """Serves folder on 127.0.0.1 with no special headers, as any static host would."""
    handler = lambda *a, **k: QuietHandler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def chromium_binary():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError("no chromium on PATH (apt-get install chromium)")


class Browser:
    """One headless Chromium with a page target; events are kept for the checks."""

    def __init__(self, extra_flags=(), profile=None):
        self.profile = profile or tempfile.mkdtemp(prefix="sf-web-")
        self.own_profile = profile is None
        port = free_port()
        flags = [chromium_binary(), "--headless", "--no-sandbox", "--use-angle=swiftshader",
                 "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
                 "--disable-background-timer-throttling", "--window-size=800,600",
                 "--remote-debugging-port=%d" % port, "--user-data-dir=" + self.profile]
        flags += list(extra_flags) + ["about:blank"]
        self.process = subprocess.Popen(flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        targets = []
        while time.monotonic() < deadline:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as r:
                    targets = [t for t in json.load(r) if t.get("type") == "page"]
                if targets:
                    break
            except OSError:
                pass
            time.sleep(0.1)
        if not targets:
            self.close()
            raise RuntimeError("chromium did not offer a page to drive")
        self.ws = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], timeout=120)
        self.next_id = 0
        self.events = []
        self.modifiers = 0
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        # A 640 x 480 view: the page scales the game's 640 x 480 picture by exactly 1.
        self.send("Emulation.setDeviceMetricsOverride", width=640, height=480,
                  deviceScaleFactor=1, mobile=False)

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60, what=None):
        """Waits until the page's expression is true; the wait is for the page, not a timing."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.05)
        raise AssertionError("the page never got to: " + (what or expression))

    def event_count(self):
        return len(self.events)

    def wait_event(self, method, since=0, timeout=60):
        """Waits, without asking the page anything, for an event of the browser's that came
        after the first `since` events; a page being loaded again is never read half made."""
        deadline = time.monotonic() + timeout
        while not any(e["method"] == method for e in self.events[since:]):
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("the browser never sent " + method)
            self.ws.settimeout(left)
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue
            finally:
                self.ws.settimeout(120)
            if "method" in message:
                self.events.append(message)

    def add_script(self, source):
        """Runs source in every page opened from now on, before the page's own scripts; returns
        the handle that remove_script takes."""
        return self.send("Page.addScriptToEvaluateOnNewDocument", source=source)["identifier"]

    def remove_script(self, handle):
        self.send("Page.removeScriptToEvaluateOnNewDocument", identifier=handle)

    def clear_storage(self, url):
        """Forgets everything the browser keeps for url's origin (IndexedDB among it)."""
        origin = "/".join(url.split("/")[:3])
        self.send("Storage.clearDataForOrigin", origin=origin, storageTypes="all")

    def navigate(self, url):
        """Opens url and returns once its page has loaded, so its elements are there to read."""
        since = self.event_count()
        self.send("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired", since=since, timeout=120)

    def screenshot_png(self, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(clip, scale=1)
        data = self.send("Page.captureScreenshot", **params)["data"]
        return base64.b64decode(data)

    # The DevTools protocol's bits for the modifier keys held, which a keyboard gives every key
    # event (a page reads them as event.shiftKey and the like).
    MODIFIERS = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": 8}

    def key(self, code, key_code, down=True):
        kind = "rawKeyDown" if down else "keyUp"
        bit = next((b for name, b in self.MODIFIERS.items() if code.startswith(name)), 0)
        if bit:
            self.modifiers = self.modifiers | bit if down else self.modifiers & ~bit
        self.send("Input.dispatchKeyEvent", type=kind, code=code, key=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code,
                  modifiers=self.modifiers)

    def tap(self, code, key_code, frames=3):
        """Presses the key for the given frames, then lets it go for as many."""
        self.key(code, key_code, True)
        self.wait_frames(frames)
        self.key(code, key_code, False)
        self.wait_frames(frames)

    def frames(self):
        return self.evaluate("Module.framesShown || 0")

    def wait_frames(self, count):
        start = self.frames()
        self.wait_for("(Module.framesShown || 0) >= %d" % (start + count),
                      what="%d more frames" % count)

    def console_errors(self, since=0):
        """The errors the pages reported after the first `since` events."""
        errors = []
        for e in self.events[since:]:
            if e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] == "error":
                errors.append(" ".join(str(a.get("value", a.get("description")))
                                       for a in e["params"]["args"]))
            elif e["method"] == "Runtime.exceptionThrown":
                errors.append(e["params"]["exceptionDetails"].get("text", "exception"))
            elif e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error":
                errors.append(e["params"]["entry"].get("text", ""))
        return errors

    def close(self):
        with contextlib.suppress(Exception):
            self.ws.close()
        self.process.terminate()
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
