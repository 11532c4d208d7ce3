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
import pictures  # noqa: E402

PAGE = None
# The desktop build's intro frame, as the frame-picture tests keep it.
DESKTOP_INTRO = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                             "shell", "fixtures", "intro.png")

ARROW_RIGHT = ("ArrowRight", 39)
ARROW_LEFT = ("ArrowLeft", 37)
ARROW_DOWN = ("ArrowDown", 40)
ESCAPE = ("Escape", 27)
KEY_R = ("KeyR", 82)
KEY_C = ("KeyC", 67)
KEY_F = ("KeyF", 70)
SHIFT = ("ShiftLeft", 16)
# The canvas, which the page shows at exactly 640 x 480 in the browser's 640 x 480 view.
CANVAS = {"x": 0, "y": 0, "width": 640, "height": 480}
# Where the balloon floats in the intro (its colour is chosen at random at every start), and
# where its string hangs down to the thrower's hand as the balloon bobs.
INTRO_BALLOON = (500, 220, 565, 292)
INTRO_STRING = (515, 280, 550, 400)
SAVE_FILE = "/persist/skyfloater/balloon.sav"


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

    def start_play(self):
        """Leaves the intro with a tap of Down and waits until the balloon has floated to its
        place in play, left of where it stood in the intro, and rests there. Returns the
        balloon's colour."""
        intro = self.picture()
        # A backdrop block may stand behind the balloon.
        balloon = pictures.colour_at_most(
            intro, INTRO_BALLOON, skip={(255, 255, 255)} | pictures.flat_colours(intro))
        self.browser.tap(*ARROW_DOWN, frames=10)
        last = None
        for _ in range(100):
            centre = pictures.centre_of_colour(self.picture(), balloon)
            if centre and last and centre[0] < INTRO_BALLOON[0] - 100 and \
                    abs(centre[0] - last[0]) < 2:
                return balloon
            last = centre
            self.browser.wait_frames(5)
        self.fail("the balloon never came to rest in play")

    def picture(self):
        """The game's picture as it is shown, without the page's line about sound over it."""
        b = self.browser
        b.evaluate("document.getElementById('sound').style.visibility = 'hidden'")
        shot = pictures.decode_png(b.screenshot_png(CANVAS))
        b.evaluate("document.getElementById('sound').style.visibility = ''")
        return shot

    def test_intro_is_the_desktop_frame_and_sound_starts_with_a_key(self):
        self.open_game()
        b = self.browser
        # Everything of the intro that is not chosen at random at each start (the balloon's
        # colour, the backdrop blocks) is the desktop's picture, pixel for pixel. The thrower
        # waves: one of the frames shows him as the desktop's frame does.
        with open(DESKTOP_INTRO, "rb") as f:
            desktop = pictures.decode_png(f.read())
        best = None
        # The matching frame comes round with the thrower's wave; a slow screenshot on a busy
        # machine sees fewer of the frames, so it looks at many.
        for _ in range(150):
            shown = self.picture()
            largest, differing, compared = pictures.compare_fixed_parts(
                shown, desktop, [INTRO_BALLOON, INTRO_STRING])
            # A frame that leaves too little to compare (the black one before the intro is
            # drawn) does not count.
            if compared > 200000:
                if best is None or differing < best[1]:
                    best = (largest, differing)
                if largest <= 1:
                    break
            b.wait_frames(2)
        self.assertIsNotNone(best, "no frame of the intro showed")
        if best[0] > 1:
            kept = os.path.join(tempfile.gettempdir(), "skyfloater-web-intro.png")
            with open(kept, "wb") as f:
                f.write(self.browser.screenshot_png(CANVAS))
            self.fail("no intro frame is the desktop's: at best %d pixels differ, by up to %d "
                      "(the last one is in %s)" % (best[1], best[0], kept))
        # Without a gesture the browser keeps the sound off, and the page says how to start it.
        self.assertFalse(b.evaluate("document.getElementById('sound').hidden"))
        self.assertEqual(b.evaluate("document.getElementById('sound').textContent"),
                         "Press a key or click for sound")
        self.assertTrue(b.evaluate("document.getElementById('loading').hidden"))
        b.tap(*ARROW_RIGHT)
        b.wait_for("Module.SDL2 && Module.SDL2.audioContext && "
                   "Module.SDL2.audioContext.state === 'running'", what="sound running")
        b.wait_for("document.getElementById('sound').hidden", what="the sound line gone")
        self.assertEqual(b.console_errors(), [])

    def test_arrow_keys_steer_the_balloon(self):
        self.open_game()
        b = self.browser
        balloon = self.start_play()
        # Right moves the balloon right, then Left (held longer, as it first has to stop the
        # drift) moves it left. Hostile objects come at random and push the balloon back when
        # they hit it, so a try that met one is made again, at most three times in all.
        seen = []
        for _ in range(3):
            start = pictures.centre_of_colour(self.picture(), balloon)
            self.assertIsNotNone(start, "no balloon in the picture")
            b.key(*ARROW_RIGHT)
            b.wait_frames(40)
            b.key(*ARROW_RIGHT, down=False)
            right = pictures.centre_of_colour(self.picture(), balloon)
            b.key(*ARROW_LEFT)
            b.wait_frames(60)
            b.key(*ARROW_LEFT, down=False)
            left = pictures.centre_of_colour(self.picture(), balloon)
            seen.append((start, right, left))
            if right and left and right[0] > start[0] + 20 and left[0] < right[0] - 20:
                break
        else:
            self.fail("the balloon did not follow Right and Left: %s" % seen)
        self.assertEqual(b.console_errors(), [])

    def test_a_run_ends_in_game_over_and_r_starts_another(self):
        self.open_game()
        b = self.browser
        balloon = self.start_play()
        # Left alone the balloon is hit until its health runs out (some 40 s); in the game-over
        # state it drifts on undrawn.
        gone = 0
        for _ in range(400):
            if pictures.centre_of_colour(self.picture(), balloon, least=50) is None:
                gone += 1
                if gone == 8:
                    break
            else:
                gone = 0
            b.wait_frames(15)
        self.assertEqual(gone, 8, "the run never ended")
        b.tap(*KEY_R, frames=10)
        for _ in range(40):
            again = pictures.centre_of_colour(self.picture(), balloon)
            if again:
                break
            b.wait_frames(5)
        self.assertIsNotNone(again, "R started no new run")
        self.assertEqual(b.console_errors(), [])

    def test_shift_f_switches_the_page_to_full_screen_and_back_while_the_run_goes_on(self):
        self.open_game()
        b = self.browser
        start = b.frames()
        for full in (True, False):
            b.key(*SHIFT)
            b.tap(*KEY_F)
            b.key(*SHIFT, down=False)
            b.wait_for("!!document.fullscreenElement === %s" % ("true" if full else "false"),
                       what="full screen" if full else "the page back from full screen")
            b.wait_frames(10)  # the game goes on: no new start, no end
            self.assertTrue(b.evaluate("document.getElementById('notice').hidden"))
        self.assertGreater(b.frames(), start + 20, "the game started again")
        self.assertEqual(b.console_errors(), [])

    def test_c_picks_the_balloon_colour_in_the_pages_colour_input(self):
        self.open_game()
        b = self.browser
        b.evaluate("window.colourOpened = 0; document.getElementById('colour')"
                   ".addEventListener('click', () => { window.colourOpened += 1; })")
        b.tap(*KEY_C)
        b.wait_for("window.colourOpened === 1", what="the page's colour input opened")
        # The player's choice in the input: the page hands it to the game.
        b.evaluate("""(() => {
            const input = document.getElementById('colour');
            input.value = '#00c0ff';
            input.dispatchEvent(new Event('change'));
        })()""")
        # The page hands the colour over with a press of C the game takes at its next step;
        # the balloon is looked at until it shows the colour, over at most 200 frames.
        start = b.frames()
        while pictures.centre_of_colour(self.picture(), (0, 0xC0, 0xFF)) is None:
            self.assertLess(b.frames(), start + 200, "the balloon did not take the chosen colour")
            b.wait_frames(5)
        self.assertEqual(b.evaluate("window.colourOpened"), 1, "the input opened again")
        self.assertEqual(b.console_errors(), [])

    def test_escape_ends_the_run_then_a_key_starts_again_and_the_record_stays(self):
        self.open_game()
        b = self.browser
        self.start_play()
        b.key(*ESCAPE)
        b.wait_for("!document.getElementById('notice').hidden", what="the still screen")
        b.key(*ESCAPE, down=False)
        # The quit path saved the settings, and the browser keeps them.
        b.wait_for("FS.analyzePath('%s').exists" % SAVE_FILE, what="balloon.sav written")
        saved = b.evaluate("FS.readFile('%s', {encoding: 'utf8'})" % SAVE_FILE)
        self.assertRegex(saved, r"^\d")
        frames = b.frames()
        self.assertEqual(b.evaluate("new Promise(r => setTimeout(() => r(Module.framesShown), 500))"),
                         frames, "the ended game still draws")
        # A key on the still page starts the game again, which reads what was kept. The mark
        # set on the ended page tells its own objects from the new page's, and the new page may
        # still be loading its elements when it is first asked.
        b.evaluate("window.endedPage = true")
        since = b.event_count()
        b.key(*KEY_R)
        # The page reloads once the browser has kept the files; nothing is asked of it until
        # the new page has loaded.
        b.wait_event("Page.loadEventFired", since=since, timeout=120)
        b.wait_for("!window.endedPage && typeof FS === 'object' && "
                   "(Module.framesShown || 0) >= 3 && "
                   "document.getElementById('notice') !== null && "
                   "document.getElementById('notice').hidden", timeout=120,
                   what="the game started again")
        self.assertEqual(b.evaluate("FS.readFile('%s', {encoding: 'utf8'})" % SAVE_FILE), saved)
        self.assertEqual(b.console_errors(), [])

    def test_a_hidden_page_holds_the_run(self):
        self.open_game()
        b = self.browser
        self.start_play()
        b.evaluate("""
            window.setHidden = hidden => {
                Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
                Object.defineProperty(document, 'visibilityState', {
                    configurable: true, get: () => hidden ? 'hidden' : 'visible'});
                document.dispatchEvent(new Event('visibilitychange'));
            };
            setHidden(true);""")
        b.wait_frames(5)
        held = self.picture()
        b.wait_frames(40)
        self.assertEqual(pictures.largest_difference(held, self.picture())[1], 0,
                         "the hidden game's picture moved on")
        b.evaluate("setHidden(false)")
        b.wait_frames(40)
        self.assertGreater(pictures.largest_difference(held, self.picture())[1], 0,
                           "the game did not go on when shown again")
        # Hidden and shown again at once, before the game had a pass: the run goes on.
        b.evaluate("setHidden(true); setHidden(false)")
        b.wait_frames(5)
        shown = self.picture()
        b.wait_frames(40)
        self.assertGreater(pictures.largest_difference(shown, self.picture())[1], 0,
                           "the game stayed held after a quick hide and show")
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
