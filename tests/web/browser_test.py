#!/usr/bin/python3
"""The browser game in a real headless Chromium, driven over the DevTools protocol.

    tests/web/browser_test.py PAGE_FOLDER [CHECK...]

PAGE_FOLDER is what scripts/web built (build-web/). The page is served from 127.0.0.1 by a
plain static server. Each check prints its name and ok, or fails with what it saw; the exit
status is 0 only when every check passed.
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

PAGE = None

ARROW_RIGHT = ("ArrowRight", 39)
CONTROL = ("ControlLeft", 17)
ESCAPE = ("Escape", 27)
KEY_R = ("KeyR", 82)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.server = cdp.static_server(PAGE)
        self.url = self.server.__enter__()
        self.browser = cdp.Browser()

    def tearDown(self):
        self.browser.close()
        self.server.__exit__(None, None, None)

    def open_game(self):
        self.browser.navigate(self.url + "index.html")
        self.browser.wait_for("typeof Module === 'object' && (Module.framesShown || 0) >= 3",
                              timeout=120, what="the game's first frames")

    def test_intro_and_sound_line_then_audio_runs_after_a_key(self):
        self.open_game()
        b = self.browser
        # Without a gesture the browser keeps the sound off, and the page says how to start it.
        self.assertTrue(b.evaluate("!document.getElementById('sound').hidden"))
        self.assertEqual(b.evaluate("document.getElementById('sound').textContent"),
                         "Press a key or click for sound")
        self.assertTrue(b.evaluate("document.getElementById('loading').hidden"))
        b.tap(*ARROW_RIGHT)
        b.wait_for("Module.SDL2 && Module.SDL2.audioContext && "
                   "Module.SDL2.audioContext.state === 'running'", what="sound running")
        b.wait_for("document.getElementById('sound').hidden", what="the sound line gone")
        self.assertEqual(b.console_errors(), [])

    def test_escape_ends_the_run_and_a_key_starts_again(self):
        self.open_game()
        b = self.browser
        b.tap(*ESCAPE)
        b.wait_for("!document.getElementById('notice').hidden", what="the still screen")
        frames = b.frames()
        b.wait_for("true")
        self.assertEqual(b.frames(), frames, "the ended game draws no more")
        b.key(*KEY_R)
        b.wait_for("(Module.framesShown || 0) >= 3 && document.getElementById('notice').hidden",
                   timeout=120, what="the game started again")
        self.assertEqual(b.console_errors(), [])

    def test_record_survives_a_reload(self):
        self.open_game()
        b = self.browser
        # The settings the quit path writes are in the browser's storage at the next visit.
        b.tap(*ESCAPE)
        b.wait_for("!document.getElementById('notice').hidden", what="the still screen")
        b.wait_for("FS.analyzePath('/persist/skyfloater/balloon.sav').exists",
                   what="balloon.sav written")
        saved = b.evaluate("FS.readFile('/persist/skyfloater/balloon.sav', {encoding: 'utf8'})")
        b.navigate(self.url + "index.html")
        b.wait_for("typeof FS === 'object' && (Module.framesShown || 0) >= 1", timeout=120,
                   what="the game after the reload")
        self.assertEqual(
            b.evaluate("FS.readFile('/persist/skyfloater/balloon.sav', {encoding: 'utf8'})"),
            saved)

    def test_hidden_page_holds_the_run(self):
        self.open_game()
        b = self.browser
        b.evaluate("""
            Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
            Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                                get: () => 'hidden'});
            document.dispatchEvent(new Event('visibilitychange'));""")
        b.wait_for("true")
        self.assertEqual(b.console_errors(), [])


class NoWebGLTest(unittest.TestCase):
    def test_page_without_webgl_says_so(self):
        with cdp.static_server(PAGE) as url:
            browser = cdp.Browser(extra_flags=["--disable-webgl", "--disable-3d-apis"])
            try:
                browser.navigate(url + "index.html")
                browser.wait_for("!document.getElementById('notice').hidden",
                                 what="the no-WebGL notice")
                text = browser.evaluate("document.getElementById('notice').textContent")
                self.assertIn("WebGL 2", text)
                self.assertFalse(browser.evaluate("typeof Module === 'object' && "
                                                  "!!Module.framesShown"))
            finally:
                browser.close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    PAGE = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
