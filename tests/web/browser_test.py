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
KEY_I = ("KeyI", 73)
SHIFT = ("ShiftLeft", 16)
CONTROL = ("ControlLeft", 17)
# The canvas, which the page shows at exactly 640 x 480 in the browser's 640 x 480 view.
CANVAS = {"x": 0, "y": 0, "width": 640, "height": 480}
# Where the balloon floats in the intro (its colour is chosen at random at every start), and
# where its string hangs down to the thrower's hand as the balloon bobs.
INTRO_BALLOON = (500, 220, 565, 292)
INTRO_STRING = (515, 280, 550, 400)
SAVE_FILE = "/persist/skyfloater/balloon.sav"
# The level's first weapon: a thrower tosses the sling up right where the balloon waits at the
# start of play, so a balloon left alone catches it. The colours are the sling's (drawn over the
# balloon while it is held) and its stone's, which no other picture of the game has.
SLING = (146, 88, 48)
STONE = (164, 160, 152)

# Holds the game's frames from the page's first one on: the page gets its animation frames as
# usual, but the game's callback waits for them while window.holdAfterFrame frames have been
# shown (0 lets them all through). Held like this the picture stays the game's first frame for
# as long as the check looks at it, however slowly the machine makes screenshots.
FRAME_HOLD = """(() => {
    const request = window.requestAnimationFrame.bind(window);
    window.holdAfterFrame = 1;
    window.requestAnimationFrame = callback => request(function frame(time) {
        const shown = (window.Module && window.Module.framesShown) || 0;
        if (window.holdAfterFrame > 0 && shown >= window.holdAfterFrame) return request(frame);
        callback(time);
    });
})();"""

# A game pad for a browser that has none, as the Gamepad API gives one: navigator.getGamepads
# lists it once window.testPad.connect() has announced it with a 'gamepadconnected' event, in
# the "standard" layout (buttons 0 A, 1 B, 9 Start, 12-15 D-pad up, down, left, right; axes
# 0 and 1 the left stick). Each change moves its timestamp on, as a real pad's state does.
GAME_PAD = """(() => {
    const pads = [null, null, null, null];
    const pad = {
        id: 'Skyfloater test pad (STANDARD GAMEPAD)', index: 0, connected: true,
        mapping: 'standard', timestamp: performance.now(), axes: [0, 0, 0, 0],
        buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
    };
    Object.assign(pad, PAD_LAYOUT);
    Object.defineProperty(navigator, 'getGamepads', {configurable: true, value: () => pads});
    const changed = () => { pad.timestamp = performance.now() + Math.random(); };
    window.testPad = {
        connect() {
            pads[0] = pad;
            const event = new Event('gamepadconnected');
            Object.defineProperty(event, 'gamepad', {value: pad});
            window.dispatchEvent(event);
        },
        button(index, pressed) {
            pad.buttons[index] = {pressed, touched: pressed, value: pressed ? 1 : 0};
            changed();
        },
        axis(index, value) {
            pad.axes[index] = value;
            changed();
        },
    };
})();"""
PAD_A, PAD_DPAD_LEFT = 0, 14
# The same pad as the browser gives one it knows no layout of (mapping ""): its axes and
# buttons in the order the device has them, here the stick on axes 0 and 1 and 16 buttons.
# Its button 14 is no D-pad.
STANDARD_PAD = GAME_PAD.replace("PAD_LAYOUT", "{}")
PLAIN_STICK = GAME_PAD.replace(
    "PAD_LAYOUT", "{id: '  Skyfloater  test stick ', mapping: '', axes: [0, 0, 0, 0, 0, 0], "
    "buttons: Array.from({length: 16}, () => ({pressed: false, touched: false, value: 0}))}")


class PageTest(unittest.TestCase):
    """The checks share one browser; each opens the game afresh on a page with no storage."""

    @classmethod
    def setUpClass(cls):
        cls.server = cdp.static_server(PAGE)
        cls.url = cls.server.__enter__()
        try:
            cls.browser = cdp.Browser()
        except BaseException:
            cls.server.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)

    def setUp(self):
        self.scripts = []
        # The last check's page is left first, so nothing of it writes into the storage after
        # it was cleared.
        self.browser.navigate("about:blank")
        self.browser.clear_storage(self.url)
        self.since = self.browser.event_count()

    def tearDown(self):
        for handle in self.scripts:
            self.browser.remove_script(handle)

    def add_script(self, source):
        self.scripts.append(self.browser.add_script(source))

    def console_errors(self):
        return self.browser.console_errors(self.since)

    def open_game(self, frames=3):
        self.browser.navigate(self.url + "index.html")
        self.browser.wait_for(
            "typeof Module === 'object' && (Module.framesShown || 0) >= %d" % frames,
            timeout=120, what="the game's first frames")

    def start_play(self):
        """Waits until the intro has ended by itself and the balloon has floated to its place in
        play, left of where it stood in the intro, and rests there: where the level's thrower
        tosses the sling. Down, tapped for a frame in the intro (which it does not steer),
        starts the sound as a player's first key does. Returns the balloon's colour."""
        intro = self.picture()
        # A backdrop block may stand behind the balloon.
        balloon = pictures.colour_at_most(
            intro, INTRO_BALLOON, skip={(255, 255, 255)} | pictures.flat_colours(intro))
        self.browser.tap(*ARROW_DOWN, frames=1)
        last = None
        for _ in range(100):
            centre = pictures.centre_of_colour(self.picture(), balloon)
            if centre and last and centre[0] < INTRO_BALLOON[0] - 100 and \
                    abs(centre[0] - last[0]) < 2:
                return balloon
            last = centre
            self.browser.wait_frames(5)
        self.fail("the balloon never came to rest in play")

    def picture_png(self):
        """The game's picture as it is shown, without the page's line about sound over it."""
        b = self.browser
        b.evaluate("document.getElementById('sound').style.visibility = 'hidden'")
        shot = b.screenshot_png(CANVAS)
        b.evaluate("document.getElementById('sound').style.visibility = ''")
        return shot

    def picture(self):
        return pictures.decode_png(self.picture_png())

    def toggle_immortality(self):
        """Shift+I: while it is on, hits cost no health, so the run lasts however slowly the
        checks go."""
        b = self.browser
        b.key(*SHIFT)
        b.tap(*KEY_I)
        b.key(*SHIFT, down=False)

    def wait_for_the_sling(self, balloon):
        """Waits until the balloon, left where it rests in play, holds the sling the level's
        thrower tosses up to it, and returns the picture that shows it."""
        start = self.browser.frames()
        while True:
            shown = self.picture()
            centre = pictures.centre_of_colour(shown, balloon)
            if centre:
                x, y = centre
                if pictures.pixels_of_colour(shown, SLING, (x - 70, y - 70, x + 70, y + 70)) > 40:
                    return shown
            if self.browser.frames() >= start + 600:
                self.fail("the balloon caught no sling (the picture is in %s)"
                          % self.keep(self.picture_png(), "sling"))
            self.browser.wait_frames(5)

    def expect_shots(self, balloon, press, release, what):
        """With the sling held and no stone flying yet, press makes the balloon shoot: stones
        fly to its right until release."""
        b = self.browser
        held = self.wait_for_the_sling(balloon)
        self.assertEqual(pictures.pixels_of_colour(held, STONE), 0, "a stone flew before " + what)
        press()
        start = b.frames()
        try:
            while True:
                shown = self.picture()
                stones = pictures.centre_of_colour(shown, STONE, least=20)
                at = pictures.centre_of_colour(shown, balloon)
                if stones and at and stones[0] > at[0]:
                    break
                if b.frames() >= start + 150:
                    self.fail(what + " shot no stone (the picture is in %s)"
                              % self.keep(self.picture_png(), "shots"))
                b.wait_frames(3)
        finally:
            release()

    def expect_steering(self, right, left, what):
        """right(down) and left(down) press and let go of the controls that steer the balloon
        right and left: right moves it right, then left (held longer, as it first has to stop
        the drift) moves it left. Hostile objects come and push the balloon back when they hit
        it, so a try that met one is made again, at most three times in all (with the balloon
        immortal, so that the run lasts)."""
        b = self.browser
        balloon = self.balloon
        seen = []
        for _ in range(3):
            start = pictures.centre_of_colour(self.picture(), balloon)
            self.assertIsNotNone(start, "no balloon in the picture after %s" % seen)
            right(True)
            b.wait_frames(40)
            right(False)
            after_right = pictures.centre_of_colour(self.picture(), balloon)
            left(True)
            b.wait_frames(60)
            left(False)
            after_left = pictures.centre_of_colour(self.picture(), balloon)
            seen.append((start, after_right, after_left))
            if after_right and after_left and after_right[0] > start[0] + 20 and \
                    after_left[0] < after_right[0] - 20:
                return
        self.fail("the balloon did not follow %s: %s" % (what, seen))

    def keep(self, png, name):
        """Keeps a picture the check saw for the failure's message; returns its path."""
        path = os.path.join(tempfile.gettempdir(), "skyfloater-web-%s.png" % name)
        with open(path, "wb") as f:
            f.write(png)
        return path

    def test_intro_is_the_desktop_frame_and_sound_starts_with_a_key(self):
        # The game's first frame, held while it is looked at: everything of the intro that is
        # not chosen at random at each start (the balloon's colour, the backdrop blocks) is
        # the desktop's picture, pixel for pixel. Only the balloon bobs in the intro, and the
        # view moves on only after it, so the first frame is the desktop's intro frame.
        self.add_script(FRAME_HOLD)
        self.open_game(frames=1)
        b = self.browser
        with open(DESKTOP_INTRO, "rb") as f:
            desktop = pictures.decode_png(f.read())
        png = self.picture_png()
        first = pictures.decode_png(png)
        largest, differing, compared = pictures.compare_fixed_parts(
            first, desktop, [INTRO_BALLOON, INTRO_STRING])
        if largest > 1 or compared < 200000:
            kept = self.keep(png, "intro")
            self.fail("the intro is not the desktop's: %d of %d pixels differ, by up to %d "
                      "(the picture is in %s)" % (differing, compared, largest, kept))
        # The balloon, whatever its colour, floats at the top of its string as on the desktop:
        # most of its box is the one colour of its skin.
        skin = pictures.colour_at_most(first, INTRO_BALLOON,
                                       skip={(255, 255, 255)} | pictures.flat_colours(first))
        if pictures.pixels_of_colour(first, skin, INTRO_BALLOON) < 600:
            self.fail("the first frame shows no balloon (the picture is in %s)"
                      % self.keep(png, "intro"))
        self.assertEqual(b.frames(), 1, "the held game went on")
        # Let go, the game goes on from there.
        b.evaluate("window.holdAfterFrame = 0")
        b.wait_frames(10)
        # Without a gesture the browser keeps the sound off, and the page says how to start it.
        self.assertFalse(b.evaluate("document.getElementById('sound').hidden"))
        self.assertEqual(b.evaluate("document.getElementById('sound').textContent"),
                         "Press a key or click for sound")
        self.assertTrue(b.evaluate("document.getElementById('loading').hidden"))
        b.tap(*ARROW_RIGHT)
        b.wait_for("Module.SDL2 && Module.SDL2.audioContext && "
                   "Module.SDL2.audioContext.state === 'running'", what="sound running")
        b.wait_for("document.getElementById('sound').hidden", what="the sound line gone")
        self.assertEqual(self.console_errors(), [])

    def test_arrow_keys_steer_the_balloon(self):
        self.open_game()
        self.balloon = self.start_play()
        b = self.browser
        self.toggle_immortality()
        self.expect_steering(lambda down: b.key(*ARROW_RIGHT, down=down),
                             lambda down: b.key(*ARROW_LEFT, down=down), "Right and Left")
        self.assertEqual(self.console_errors(), [])

    def test_control_fires_then_the_run_ends_in_game_over_and_r_starts_another(self):
        self.open_game()
        b = self.browser
        balloon = self.start_play()
        self.toggle_immortality()
        self.expect_shots(balloon, lambda: b.key(*CONTROL), lambda: b.key(*CONTROL, down=False),
                          "Control")
        self.toggle_immortality()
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
        self.assertEqual(self.console_errors(), [])

    def test_a_pad_plugged_in_during_play_fires_and_steers(self):
        # The browser's Gamepad API as SDL reads it, with a pad in the "standard" layout
        # announced once play has begun: A fires, the stick and the D-pad steer.
        self.add_script(STANDARD_PAD)
        self.open_game()
        b = self.browser
        self.balloon = self.start_play()
        self.toggle_immortality()
        b.evaluate("testPad.connect()")
        self.expect_shots(self.balloon, lambda: b.evaluate("testPad.button(%d, true)" % PAD_A),
                          lambda: b.evaluate("testPad.button(%d, false)" % PAD_A), "the pad's A")
        self.expect_steering(
            lambda down: b.evaluate("testPad.axis(0, %d)" % (1 if down else 0)),
            lambda down: b.evaluate("testPad.button(%d, %s)" % (PAD_DPAD_LEFT,
                                                               "true" if down else "false")),
            "the pad's stick and D-pad")
        self.assertEqual(self.console_errors(), [])

    def test_a_pad_in_no_standard_layout_is_a_plain_joystick(self):
        # Its first button fires and its stick steers, as an unmapped pad's do on the desktop;
        # what would be the D-pad's left in the standard layout is only a button here and
        # steers nothing (a try the balloon was pushed in is made again, three in all).
        self.add_script(PLAIN_STICK)
        self.open_game()
        b = self.browser
        self.balloon = self.start_play()
        self.toggle_immortality()
        b.evaluate("testPad.connect()")
        self.expect_shots(self.balloon, lambda: b.evaluate("testPad.button(0, true)"),
                          lambda: b.evaluate("testPad.button(0, false)"), "the stick's button 0")
        self.expect_steering(lambda down: b.evaluate("testPad.axis(0, %d)" % (1 if down else 0)),
                             lambda down: b.evaluate("testPad.axis(0, %d)" % (-1 if down else 0)),
                             "the stick")
        # Steered right (away from where it rests in play), the balloon floats back left by
        # itself: with the button held it floats back no faster than with another (11) held.
        def floats_back(button):
            b.evaluate("testPad.axis(0, 1)")
            b.wait_frames(40)
            b.evaluate("testPad.axis(0, 0)")
            start = pictures.centre_of_colour(self.picture(), self.balloon)
            b.evaluate("testPad.button(%d, %s)" % (button, "true"))
            b.wait_frames(60)
            b.evaluate("testPad.button(%d, %s)" % (button, "false"))
            after = pictures.centre_of_colour(self.picture(), self.balloon)
            self.assertTrue(start and after, "no balloon in the picture")
            return after[0] - start[0]
        moved = []
        for _ in range(3):
            moved.append((floats_back(11), floats_back(PAD_DPAD_LEFT)))
            if moved[-1][1] > moved[-1][0] - 30:
                break
        self.assertGreater(moved[-1][1], moved[-1][0] - 30, "button %d steered the balloon left "
                           "(moved with button 11, then with it: %s)" % (PAD_DPAD_LEFT, moved))
        self.assertEqual(self.console_errors(), [])

    def test_shift_f_switches_the_page_to_full_screen_and_back_while_the_run_goes_on(self):
        self.open_game()
        b = self.browser
        # A request the browser refuses is counted, for the failure's message; each request
        # notes the event it was made in, as the browser grants one only within the player's
        # key (and only for a few seconds after it, which a busy machine's frames can outlast).
        b.evaluate("""(() => {
            window.refused = 0;
            document.addEventListener('fullscreenerror', () => { window.refused += 1; });
            window.requestsMadeIn = [];
            const request = Element.prototype.requestFullscreen;
            Element.prototype.requestFullscreen = function () {
                requestsMadeIn.push(window.event ? window.event.type : 'no event');
                return request.apply(this, arguments);
            };
        })()""")
        start = b.frames()
        for full in (True, False):
            # F held for one frame: the browser counts the key as the player's for a few
            # seconds only, which a busy machine's slow frames could outlast.
            b.key(*SHIFT)
            b.tap(*KEY_F, frames=1)
            b.key(*SHIFT, down=False)
            try:
                b.wait_for("!!document.fullscreenElement === %s" % ("true" if full else "false"),
                           what="full screen" if full else "the page back from full screen")
            except AssertionError as e:
                self.fail("%s (the browser refused %d requests; %d frames since the page opened)"
                          % (e, b.evaluate("window.refused"), b.frames() - start))
            b.wait_frames(10)  # the game goes on: no new start, no end
            self.assertTrue(b.evaluate("document.getElementById('notice').hidden"))
        self.assertEqual(b.evaluate("requestsMadeIn"), ["keyup"],
                         "the page asked for full screen outside the player's key")
        self.assertGreater(b.frames(), start + 20, "the game started again")
        self.assertEqual(self.console_errors(), [])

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
        self.assertEqual(self.console_errors(), [])

    def test_escape_ends_the_run_then_a_key_starts_again_and_the_record_stays(self):
        # Escape is the visit's first key: the browser does not count it as the player's, so
        # the sound it would start is still waiting when the game ends and closes it.
        self.open_game()
        b = self.browser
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
        self.assertEqual(self.console_errors(), [])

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
        self.assertEqual(self.console_errors(), [])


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
