/*
 * Lets the player choose a colour in a modal window and hands it back as 16-bit components.
 * pick_colour turns the start colour into hue, saturation and value, opens the window and lends
 * one PickerState to a Picker, whose loop turns mouse and key input into changes of that state and
 * redraws. Input changes hue, saturation and value; the RGB result is derived from them. Events
 * set aside for the program are collected during the loop and queued again only once the window is
 * gone and the GL context and keyboard focus are restored.
 */
#include "platform/colour_picker.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "system/quit_signals.h"

namespace {

using namespace picker_layout;

struct Rgb {
    int r, g, b;
};

// The picker's colour: hue in degrees [0, 360), saturation and value in [0, 1]. rgb is what OK
// returns; it is exact for the start colour until the player changes something.
struct PickerState {
    double hue = 0, saturation = 0, value = 1;
    Rgb rgb{255, 255, 255};
    // Set once by pick_colour and not changed by input, so the old colour stays on show for
    // comparison.
    Rgb start{255, 255, 255};
};

// Splits the hue circle into six sectors of 60 degrees. In each, one component gets the full
// chroma c, one the partial x and one nothing; m then lifts all three so that the largest equals
// v. Hue 30 with s = v = 1 gives hp = 0.5, x = 0.5 and m = 0, so the result is 255, 128, 0.
Rgb hsv_to_rgb(double h, double s, double v) {
    const double c = v * s;
    const double hp = std::fmod(h, 360.0) / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hp)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    const double m = v - c;
    // The clamp keeps a rounding error at either end from leaving 0..255, the range pack needs.
    auto byte = [](double f) { return std::clamp(static_cast<int>(std::lround(f * 255)), 0, 255); };
    return {byte(r + m), byte(g + m), byte(b + m)};
}

// The inverse of hsv_to_rgb. Black has no saturation and a grey has no hue, so both get 0 there
// instead of a division by zero.
void rgb_to_hsv(Rgb c, double& h, double& s, double& v) {
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double d = hi - lo;
    v = hi;
    s = hi > 0 ? d / hi : 0;
    if (d <= 0) {
        h = 0;
    } else if (hi == r) {
        // Adding 6 before the fmod keeps the hue from going negative when blue exceeds green: 255,
        // 0, 255 gives -1 + 6 = 5, so 300 degrees.
        h = 60 * std::fmod((g - b) / d + 6, 6.0);
    } else if (hi == g) {
        h = 60 * ((b - r) / d + 2);
    } else {
        h = 60 * ((r - g) / d + 4);
    }
}

// Must follow every change of hue, saturation or value, or the shown and returned colour lags
// behind. The conversion goes this way only while the picker runs, so a hue survives a trip
// through black or grey, where RGB could not hold it.
void set_from_hsv(PickerState& p) {
    p.rgb = hsv_to_rgb(p.hue, p.saturation, p.value);
}

// The right and bottom edges are outside, so touching areas do not overlap: OK covers rows 125 to
// 158 and Cancel starts at 159.
bool inside(int x, int y, int left, int top, int width, int height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// Five-by-seven capitals for the two button labels.
struct Glyph {
    char letter;
    // One byte per row from the top; bit 0x10 is the leftmost of the five columns and bit 0x01 the
    // rightmost.
    uint8_t rows[7];
};
// Holds just the letters of OK and CANCEL. draw_label leaves a blank space for a character without
// an entry, so a new label may need new glyphs.
constexpr Glyph kGlyphs[] = {
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
};
// A font dot is 2 by 2 pixels, and a letter advances by 12: five columns and one of spacing.
constexpr int kScale = 2, kAdvance = 6 * kScale;

// Draws in the renderer's current colour, which the caller must set first. The spacing after the
// last letter is left out of the width so that the text centres properly: "OK" is 2 * 12 - 2 = 22
// pixels wide and starts 11 left of the centre.
void draw_label(SDL_Renderer* r, const char* text, int centreX, int centreY) {
    const int width = static_cast<int>(SDL_strlen(text)) * kAdvance - kScale;
    int x = centreX - width / 2;
    const int y = centreY - 7 * kScale / 2;
    for (const char* t = text; *t; ++t, x += kAdvance) {
        for (const Glyph& g : kGlyphs) {
            if (g.letter != *t) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g.rows[row] & (0x10 >> col)) {
                        SDL_Rect dot{x + col * kScale, y + row * kScale, kScale, kScale};
                        SDL_RenderFillRect(r, &dot);
                    }
        }
    }
}

void fill(SDL_Renderer* r, int x, int y, int w, int h, Rgb c) {
    SDL_SetRenderDrawColor(r, Uint8(c.r), Uint8(c.g), Uint8(c.b), 255);
    SDL_Rect rect{x, y, w, h};
    SDL_RenderFillRect(r, &rect);
}

void frame(SDL_Renderer* r, int x, int y, int w, int h, Rgb c) {
    SDL_SetRenderDrawColor(r, Uint8(c.r), Uint8(c.g), Uint8(c.b), 255);
    SDL_Rect rect{x, y, w, h};
    SDL_RenderDrawRect(r, &rect);
}

// Owns the two textures and borrows the window, the renderer and the state, all of which must
// outlive it. The changed state is the result; run only tells whether it was confirmed.
class Picker {
public:
    Picker(SDL_Window* window, SDL_Renderer* renderer, PickerState& state)
        : window_(window), renderer_(renderer), p_(state) {
        // The square is a streaming texture because draw rewrites it whenever the hue changes; the
        // bar is filled once here. If either cannot be created, its pointer stays null and draw
        // leaves that picture out.
        square_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    SQUARE_SIZE, SQUARE_SIZE);
        hueBar_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    HUE_WIDTH, HUE_ROWS);
        std::vector<Uint32> bar(HUE_WIDTH * HUE_ROWS);
        for (int row = 0; row < HUE_ROWS; ++row) {
            const Rgb c = hsv_to_rgb(row * 2.0, 1, 1);
            std::fill_n(bar.begin() + row * HUE_WIDTH, HUE_WIDTH, pack(c));
        }
        if (hueBar_) SDL_UpdateTexture(hueBar_, nullptr, bar.data(), HUE_WIDTH * 4);
    }
    // Has to run while the renderer still exists, because destroying a renderer also frees its
    // textures.
    ~Picker() {
        if (square_) SDL_DestroyTexture(square_);
        if (hueBar_) SDL_DestroyTexture(hueBar_);
    }

    // Runs until answered: true for OK.
    bool run(std::vector<SDL_Event>& foreign) {
        const Uint32 id = SDL_GetWindowID(window_);
        bool focused = false;
        draw();
        for (;;) {
            // Polled rather than waited for: SDL's wait wakes itself through a second X
            // connection that can outlive this window.
            SDL_Event e;
            if (!SDL_PollEvent(&e)) {
                // Asked to end from outside: the picker gives way so the game can quit.
                if (quit_signal_arrived()) return false;
                // Keeps an idle picker from spinning; the queue and the quit signal are looked at
                // again about every 10 ms.
                SDL_Delay(10);
                continue;
            }
            switch (e.type) {
                case SDL_QUIT:
                    foreign.push_back(e);  // the game decides about quitting, later
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.windowID != id) {
                        foreign.push_back(e);
                    } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                        return false;
                    } else if (!focused && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        // Drawn, so mapped: take the keyboard (this also raises the window).
                        SDL_SetWindowInputFocus(window_);
                        // Focus is taken once only, so later exposures do not pull the keyboard
                        // back to the picker.
                        focused = true;
                    }
                    break;
                // The picker is modal: every key is its own, whichever window the desktop
                // thinks has the keyboard.
                case SDL_KEYDOWN:
                    switch (key(e.key.keysym)) {
                        case Answer::Ok:
                            return true;
                        case Answer::Cancel:
                            return false;
                        case Answer::None:
                            break;
                    }
                    break;
                case SDL_KEYUP:
                    // Releases go back to the program, so that a key it saw held before the
                    // picker took the keyboard (an arrow, Shift) does not stay held for it.
                    foreign.push_back(e);
                    break;
                case SDL_TEXTINPUT:
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
                        // The area is remembered before drag is called, since drag acts on it.
                        // Calling drag at once makes a plain click set the colour without any
                        // mouse motion.
                        pressedOn_ = hit(e.button.x, e.button.y);
                        drag(e.button.x, e.button.y);
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.windowID == id && (e.motion.state & SDL_BUTTON_LMASK))
                        drag(e.motion.x, e.motion.y);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
                        // A button counts only when press and release fall on the same one, so the
                        // player can back out by moving off it before letting go.
                        const Area released = hit(e.button.x, e.button.y);
                        const Area pressed = pressedOn_;
                        pressedOn_ = Area::None;
                        if (released == pressed && released == Area::Ok) return true;
                        if (released == pressed && released == Area::Cancel) return false;
                    }
                    break;
                case SDL_MOUSEWHEEL:
                    break;
                default:
                    foreign.push_back(e);
                    break;
            }
            draw();
        }
    }

private:
    enum class Area { None, Square, Hue, Ok, Cancel };
    enum class Answer { None, Ok, Cancel };

    // Matches ARGB8888 with full opacity: 255, 128, 0 becomes 0xFFFF8000. A component outside
    // 0..255 would spill into its neighbours.
    static Uint32 pack(Rgb c) { return 0xFF000000u | Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b; }

    static Area hit(int x, int y) {
        if (inside(x, y, SQUARE_X, SQUARE_Y, SQUARE_SIZE, SQUARE_SIZE)) return Area::Square;
        if (inside(x, y, HUE_X, HUE_Y, HUE_WIDTH, HUE_ROWS)) return Area::Hue;
        if (inside(x, y, SIDE_X, OK_Y, SIDE_WIDTH, BUTTON_HEIGHT)) return Area::Ok;
        if (inside(x, y, SIDE_X, CANCEL_Y, SIDE_WIDTH, BUTTON_HEIGHT)) return Area::Cancel;
        return Area::None;
    }

    // A press or drag that began in the square or on the bar follows the mouse, also outside.
    void drag(int x, int y) {
        if (pressedOn_ == Area::Square) {
            // Dividing by 180, one less than the size, lets the first and last pixel reach exactly
            // 0 and 1. An x of 102 is 90 pixels in and gives saturation 0.5. Value runs upwards,
            // hence the subtraction from 1 on the next line.
            p_.saturation = std::clamp(x - SQUARE_X, 0, SQUARE_SIZE - 1) / double(SQUARE_SIZE - 1);
            p_.value = 1 - std::clamp(y - SQUARE_Y, 0, SQUARE_SIZE - 1) / double(SQUARE_SIZE - 1);
            set_from_hsv(p_);
        } else if (pressedOn_ == Area::Hue) {
            // Two degrees a row, with 358 as the largest hue the bar can give; y = 72 is row 60
            // and gives 120 degrees.
            p_.hue = std::clamp(y - HUE_Y, 0, HUE_ROWS - 1) * 2.0;
            set_from_hsv(p_);
        }
    }

    Answer key(const SDL_Keysym& k) {
        const double step = (k.mod & KMOD_SHIFT) ? 10.0 : 1.0;
        // One step is one pixel of the square, 1/180 of the range, or ten pixels with Shift.
        const double unit = step / (SQUARE_SIZE - 1);
        switch (k.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                return Answer::Ok;
            case SDLK_ESCAPE:
                return Answer::Cancel;
            case SDLK_LEFT:
                p_.saturation = std::max(0.0, p_.saturation - unit);
                break;
            case SDLK_RIGHT:
                p_.saturation = std::min(1.0, p_.saturation + unit);
                break;
            case SDLK_UP:
                p_.value = std::min(1.0, p_.value + unit);
                break;
            case SDLK_DOWN:
                p_.value = std::max(0.0, p_.value - unit);
                break;
            case SDLK_PAGEUP:
                // Unlike saturation and value, which stop at their ends, the hue wraps round. The
                // added 360 keeps fmod's argument positive: from 0, one step back gives 358.
                p_.hue = std::fmod(p_.hue + 360 - 2 * step, 360.0);
                break;
            case SDLK_PAGEDOWN:
                p_.hue = std::fmod(p_.hue + 2 * step, 360.0);
                break;
            default:
                // Returns before the conversion below, so an unrelated key leaves the exact start
                // colour alone.
                return Answer::None;
        }
        set_from_hsv(p_);
        return Answer::None;
    }

    void draw() {
        // The square's picture depends on the hue alone, so its 181 * 181 pixels are computed
        // again only when the hue differs from the one last drawn.
        if (square_ && drawnHue_ != p_.hue) {
            void* pixels = nullptr;
            int pitch = 0;
            if (SDL_LockTexture(square_, nullptr, &pixels, &pitch) == 0) {
                for (int y = 0; y < SQUARE_SIZE; ++y) {
                    // The pitch is in bytes and may exceed the width of a row, so the step is made
                    // on a byte pointer before the cast.
                    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
                    for (int x = 0; x < SQUARE_SIZE; ++x)
                        row[x] = pack(hsv_to_rgb(p_.hue, x / double(SQUARE_SIZE - 1),
                                                 1 - y / double(SQUARE_SIZE - 1)));
                }
                SDL_UnlockTexture(square_);
                // Recorded only after a successful lock, so a failed one is tried again at the
                // next draw.
                drawnHue_ = p_.hue;
            }
        }
        const Rgb panel{236, 236, 232}, border{90, 90, 88}, ink{20, 20, 20};
        fill(renderer_, 0, 0, WIDTH, HEIGHT, panel);
        SDL_Rect squareRect{SQUARE_X, SQUARE_Y, SQUARE_SIZE, SQUARE_SIZE};
        if (square_) SDL_RenderCopy(renderer_, square_, nullptr, &squareRect);
        SDL_Rect hueRect{HUE_X, HUE_Y, HUE_WIDTH, HUE_ROWS};
        if (hueBar_) SDL_RenderCopy(renderer_, hueBar_, nullptr, &hueRect);
        frame(renderer_, SQUARE_X - 1, SQUARE_Y - 1, SQUARE_SIZE + 2, SQUARE_SIZE + 2, border);
        frame(renderer_, HUE_X - 1, HUE_Y - 1, HUE_WIDTH + 2, HUE_ROWS + 2, border);

        // Markers: a small ring in the square, a notch pair beside the bar.
        const int mx = SQUARE_X + int(std::lround(p_.saturation * (SQUARE_SIZE - 1)));
        const int my = SQUARE_Y + int(std::lround((1 - p_.value) * (SQUARE_SIZE - 1)));
        // Black on pale, bright colours and white elsewhere, so that the ring stands out from the
        // square beneath it.
        const Rgb ring = p_.value > 0.5 && p_.saturation < 0.5 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
        frame(renderer_, mx - 4, my - 4, 9, 9, ring);
        const int hy = HUE_Y + int(std::lround(p_.hue / 2));
        fill(renderer_, HUE_X - 4, hy - 1, 3, 3, ink);
        fill(renderer_, HUE_X + HUE_WIDTH + 1, hy - 1, 3, 3, ink);

        fill(renderer_, SIDE_X, NEW_Y, SIDE_WIDTH, NEW_HEIGHT, p_.rgb);
        fill(renderer_, SIDE_X, OLD_Y, SIDE_WIDTH, OLD_HEIGHT, p_.start);
        // One border encloses both swatches, which touch: the new colour ends at row 56, where the
        // old one begins.
        frame(renderer_, SIDE_X - 1, NEW_Y - 1, SIDE_WIDTH + 2, NEW_HEIGHT + OLD_HEIGHT + 2,
              border);

        for (const auto& [y, label] : {std::pair{OK_Y, "OK"}, std::pair{CANCEL_Y, "CANCEL"}}) {
            fill(renderer_, SIDE_X, y, SIDE_WIDTH, BUTTON_HEIGHT, Rgb{250, 250, 246});
            frame(renderer_, SIDE_X, y, SIDE_WIDTH, BUTTON_HEIGHT, border);
            // fill and frame leave their own colour set in the renderer, so the label's ink has to
            // be chosen after them.
            SDL_SetRenderDrawColor(renderer_, Uint8(ink.r), Uint8(ink.g), Uint8(ink.b), 255);
            draw_label(renderer_, label, SIDE_X + SIDE_WIDTH / 2, y + BUTTON_HEIGHT / 2);
        }
        SDL_RenderPresent(renderer_);
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    PickerState& p_;
    SDL_Texture* square_ = nullptr;
    SDL_Texture* hueBar_ = nullptr;
    // -1 lies outside the hue range, which forces the first draw to fill the square.
    double drawnHue_ = -1;
    // Where the left button went down, None while it is up; it decides what a drag changes and
    // which button a release can trigger.
    Area pressedOn_ = Area::None;
};

}  // namespace

bool pick_colour(const char* title, uint16_t* red, uint16_t* green, uint16_t* blue) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    PickerState state;
    // Only the high byte is kept: 0x80FF becomes 128 and would come back as 0x8000, even when the
    // player confirms without a change.
    state.start = state.rgb = Rgb{*red >> 8, *green >> 8, *blue >> 8};
    rgb_to_hsv(state.rgb, state.hue, state.saturation, state.value);

    // The picker draws in software; whatever GL context the program draws with stays its own
    // and is current again afterwards.
    SDL_Window* glWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    // The window that gets the keyboard back afterwards: without a window manager nobody else
    // would give it back, and no key would reach the program any more.
    SDL_Window* keyboardOwner = SDL_GetKeyboardFocus();
    if (!keyboardOwner) keyboardOwner = glWindow;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    bool chosen = false;
    // Held here rather than pushed back at once, because the picker's own poll would only fetch
    // the same events again.
    std::vector<SDL_Event> foreign;
    SDL_Window* window =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT,
                         SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (window) {
        if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) {
            {
                // The inner block ends the picker, and with it the textures, before the renderer
                // is destroyed.
                Picker picker(window, renderer, state);
                chosen = picker.run(foreign);
            }
            SDL_DestroyRenderer(renderer);
        }
        SDL_DestroyWindow(window);
    }
    if (glWindow && glContext) SDL_GL_MakeCurrent(glWindow, glContext);
    if (keyboardOwner) {
        SDL_RaiseWindow(keyboardOwner);
        SDL_SetWindowInputFocus(keyboardOwner);
    }
    // What belonged to other windows goes back to the queue for the program's own pump.
    for (SDL_Event& e : foreign) SDL_PushEvent(&e);
    // SDL counts these calls, so this undoes just the initialisation above and leaves video
    // running if the program had already started it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // After a cancel or a failure the caller's components keep their old values.
    if (chosen) {
        *red = uint16_t(state.rgb.r << 8);
        *green = uint16_t(state.rgb.g << 8);
        *blue = uint16_t(state.rgb.b << 8);
    }
    return chosen;
}
