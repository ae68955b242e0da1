#include "platform/sdl/window_sdl.h"

#include <SDL.h>

#include "text/unicode.h"

namespace glyphmint {

namespace {

// The program's key codes for the SDL keys it reacts to; 0 for the rest.
int32_t ProgramKeyCode(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return KeyBackspace;
    case SDLK_TAB: return KeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyEnter;
    case SDLK_ESCAPE: return KeyEscape;
    case SDLK_DELETE: return KeyDelete;
    case SDLK_F4: return KeyF4;
    case SDLK_LSHIFT: return KeyLeftShift;
    case SDLK_RSHIFT: return KeyRightShift;
    default: return 0;
    }
}

// SDL sends no text for the editing keys; the character queue carries their
// control codes as a typed-character stream does, and the panel ignores them.
char16_t ControlCharacter(int32_t code) {
    switch (code) {
    case KeyBackspace:
    case KeyTab:
    case KeyEnter:
    case KeyEscape: return static_cast<char16_t>(code);
    default: return 0;
    }
}

int32_t ProgramMouseButton(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseLeft;
    case SDL_BUTTON_MIDDLE: return MouseMiddle;
    case SDL_BUTTON_RIGHT: return MouseRight;
    default: return button; // the extra buttons follow, 4 and 5
    }
}

} // namespace

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(const char* caption, int32_t x, int32_t y, int32_t outerWidth, int32_t outerHeight,
                     std::string& error) {
    // The close box must only post an event, and Ctrl+C in a terminal should
    // stop the program the ordinary way rather than become a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;

    window_ = SDL_CreateWindow(caption, x, y, outerWidth, outerHeight, SDL_WINDOW_HIDDEN);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        Close();
        return false;
    }
    // The renderer first: an OpenGL renderer makes SDL destroy and recreate
    // the native window, and doing that to a window already mapped has left
    // it unmapped on a busy X server, so the window is shown only once it is
    // the one the program keeps.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_ShowWindow(window_);
    // SDL places and sizes the client area; the outer rectangle is what the
    // program promises, so take the frame off where the window system draws
    // one. The frame is only known once the window is shown.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
        (top > 0 || left > 0 || bottom > 0 || right > 0)) {
        SDL_SetWindowSize(window_, outerWidth - left - right, outerHeight - top - bottom);
        SDL_SetWindowPosition(window_, x + left, y + top);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    clientWidth_ = w < Canvas::DefaultWidth ? w : Canvas::DefaultWidth;
    clientHeight_ = h < Canvas::DefaultHeight ? h : Canvas::DefaultHeight;

    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, clientWidth_,
                                 clientHeight_);
    if (!texture_) {
        error = std::string("cannot create the screen texture: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);

    SDL_DisplayMode mode{};
    int refresh = 60;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;
    framePeriod_ = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(refresh);

    SDL_StartTextInput();
    input_.Pump = [this] { PumpEvents(); };
    return true;
}

void SdlWindow::Close() {
    input_.Pump = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
}

void SdlWindow::CopyToScreen(const Canvas& canvas) {
    if (!renderer_) return;
    // The texture is the client area's size; the canvas rows are longer, so
    // the pitch skips the invisible right-hand part of each row.
    SDL_UpdateTexture(texture_, nullptr, canvas.Buffer().Pixels.data(),
                      static_cast<int>(Canvas::DefaultWidth * sizeof(uint32_t)));
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

void SdlWindow::Flip(const Canvas& canvas) {
    if (!renderer_) return;
    CopyToScreen(canvas);
    SDL_RenderPresent(renderer_);
    PaceToRefresh();
}

void SdlWindow::WaitForRefresh() {
    if (!renderer_) return;
    // Nothing is presented, so no driver waits for us: the schedule does.
    if (nextFrame_ == 0) nextFrame_ = SDL_GetPerformanceCounter() + framePeriod_;
    PaceToRefresh();
}

void SdlWindow::PresentNow(const Canvas& canvas) {
    if (!renderer_) return;
    CopyToScreen(canvas);
    if (vsync_) SDL_RenderSetVSync(renderer_, 0);
    SDL_RenderPresent(renderer_);
    if (vsync_) SDL_RenderSetVSync(renderer_, 1);
    // Progress frames do not pace, but the next flip must not try to catch
    // up on the time the render took.
    nextFrame_ = 0;
}

void SdlWindow::PaceToRefresh() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    // A driver that honours vsync has already waited inside the present, so
    // the boundary has passed and nothing more happens here; one that cannot
    // wait (the software renderer, a virtual display) returns at once and the
    // loop sleeps the rest of the refresh period instead of spinning.
    if (nextFrame_ != 0 && now < nextFrame_) {
        const uint64_t waitMs = (nextFrame_ - now) * 1000u / frequency;
        if (waitMs > 0) SDL_Delay(static_cast<uint32_t>(waitMs));
        now = SDL_GetPerformanceCounter();
    }
    // After a long frame (a render) start a fresh schedule rather than
    // running a burst of unpaced frames to catch up.
    if (nextFrame_ == 0 || now > nextFrame_ + framePeriod_)
        nextFrame_ = now + framePeriod_;
    else
        nextFrame_ += framePeriod_;
}

void SdlWindow::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

void SdlWindow::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        input_.PostEvent({InputEventKind::Close, 0});
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            input_.PostEvent({InputEventKind::Close, 0});
        else
            input_.PostEvent({InputEventKind::Other, 0});
        break;
    case SDL_KEYDOWN: {
        const int32_t code = ProgramKeyCode(event.key.keysym.sym);
        input_.KeyDown(code);
        if (const char16_t control = ControlCharacter(code)) input_.TypeCharacter(control);
        input_.PostEvent({InputEventKind::KeyDown, code});
        break;
    }
    case SDL_KEYUP: {
        const int32_t code = ProgramKeyCode(event.key.keysym.sym);
        input_.KeyUp(code);
        input_.PostEvent({InputEventKind::KeyUp, code});
        break;
    }
    case SDL_TEXTINPUT:
        for (char16_t unit : Utf8ToUtf16(event.text.text)) input_.TypeCharacter(unit);
        break;
    case SDL_MOUSEMOTION:
        input_.MouseMove(event.motion.x, event.motion.y);
        input_.PostEvent({InputEventKind::MouseMove, 0});
        break;
    case SDL_MOUSEBUTTONDOWN: {
        const int32_t button = ProgramMouseButton(event.button.button);
        input_.MouseMove(event.button.x, event.button.y);
        input_.MouseDown(button);
        input_.PostEvent({InputEventKind::MouseDown, button});
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        const int32_t button = ProgramMouseButton(event.button.button);
        input_.MouseMove(event.button.x, event.button.y);
        input_.MouseUp(button);
        input_.PostEvent({InputEventKind::MouseUp, button});
        break;
    }
    default:
        break;
    }
}

} // namespace glyphmint
