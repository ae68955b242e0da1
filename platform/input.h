// Polled input: the bookkeeping that turns a stream of window events into
// the counts and queues the main loop and the panel query.
//
// Kept from every event as it arrives: per key a held state and a press
// count (the count grows only when the key goes from up to down, so key
// repeat adds nothing); a queue of typed 16-bit character codes; the mouse
// position; per mouse button a held state and a press count; and a queue of
// events of which the main loop takes one per frame. Both queues hold at most
// 256 entries and drop new ones when full. A press-count query returns the
// count and resets it to 0.
//
// Key codes are the program's own small numbers (Backspace 8, Enter 13,
// Escape 27, Delete 46, F4 115, left Shift 160, right Shift 161), not those
// of any window system; the window layer maps its keys onto them.
//
// This struct knows nothing of windows. Every query first calls Pump, which
// the window layer sets to feed pending operating-system messages in; tests
// leave it empty and feed events by hand.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

namespace glyphmint {

constexpr int32_t KeyBackspace = 8;
constexpr int32_t KeyTab = 9;
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeyEscape = 27;
constexpr int32_t KeyDelete = 46;
constexpr int32_t KeyF4 = 115;
constexpr int32_t KeyLeftShift = 160;
constexpr int32_t KeyRightShift = 161;
constexpr int32_t KeyCodeCount = 256; // codes 1..255; 0 means "no key of ours"

constexpr int32_t MouseLeft = 0;
constexpr int32_t MouseMiddle = 1;
constexpr int32_t MouseRight = 2;
constexpr int32_t MouseButtonCount = 8;

constexpr size_t InputQueueCapacity = 256;

enum class InputEventKind { None, Close, KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, Other };

struct InputEvent {
    InputEventKind Kind = InputEventKind::None;
    int32_t Code = 0; // key code for key events, button for mouse buttons
};

struct InputState {
    std::function<void()> Pump; // empty: nothing to fetch

    // Feeding, called by the window layer for each message (and by tests).
    void KeyDown(int32_t code);
    void KeyUp(int32_t code);
    void TypeCharacter(char16_t code);
    void MouseMove(int32_t x, int32_t y);
    void MouseDown(int32_t button);
    void MouseUp(int32_t button);
    void PostEvent(InputEvent event);

    // Queries; each pumps first.
    // The oldest event, removed; Kind None when none waits.
    InputEvent TakeEvent();
    int32_t TakeKeyPresses(int32_t code);
    bool KeyHeld(int32_t code);
    // The oldest typed character code, removed; 0 when none waits.
    char16_t TakeCharacter();
    int32_t MouseX();
    int32_t MouseY();
    int32_t TakeMousePresses(int32_t button);
    bool MouseHeld(int32_t button);
    // True when nothing waits to be taken: no event, typed character, key press
    // or button press (held keys and the pointer do not count).
    bool Quiet();

    // The raw state, for inspection without pumping.
    std::array<bool, KeyCodeCount> KeysHeld{};
    std::array<int32_t, KeyCodeCount> KeyPresses{};
    std::array<bool, MouseButtonCount> ButtonsHeld{};
    std::array<int32_t, MouseButtonCount> ButtonPresses{};
    std::deque<char16_t> Characters;
    std::deque<InputEvent> Events;
    int32_t PointerX = 0;
    int32_t PointerY = 0;

private:
    void PumpPending() {
        if (Pump) Pump();
    }
};

} // namespace glyphmint
