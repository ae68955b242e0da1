#include "platform/input.h"

#include <utility>

namespace glyphmint {

namespace {

bool ValidKey(int32_t code) { return code > 0 && code < KeyCodeCount; }
bool ValidButton(int32_t button) { return button >= 0 && button < MouseButtonCount; }

// Press counts saturate instead of overflowing; nobody presses a key two
// billion times between two queries, but a stuck feed must not be undefined.
void CountPress(int32_t& count) {
    if (count < INT32_MAX) ++count;
}

// Counts a press only when the key or button goes from up to down, so key
// repeat adds nothing.
void Press(bool& held, int32_t& count) {
    if (!held) CountPress(count);
    held = true;
}

template <typename T>
T TakeFront(std::deque<T>& queue, T none) {
    if (queue.empty()) return none;
    const T front = queue.front();
    queue.pop_front();
    return front;
}

} // namespace

void InputState::KeyDown(int32_t code) {
    if (ValidKey(code)) Press(KeysHeld[static_cast<size_t>(code)], KeyPresses[static_cast<size_t>(code)]);
}

void InputState::KeyUp(int32_t code) {
    if (ValidKey(code)) KeysHeld[static_cast<size_t>(code)] = false;
}

void InputState::TypeCharacter(char16_t code) {
    if (Characters.size() < InputQueueCapacity) Characters.push_back(code);
}

void InputState::MouseMove(int32_t x, int32_t y) {
    PointerX = x;
    PointerY = y;
}

void InputState::MouseDown(int32_t button) {
    if (ValidButton(button)) Press(ButtonsHeld[static_cast<size_t>(button)], ButtonPresses[static_cast<size_t>(button)]);
}

void InputState::MouseUp(int32_t button) {
    if (ValidButton(button)) ButtonsHeld[static_cast<size_t>(button)] = false;
}

void InputState::PostEvent(InputEvent event) {
    if (Events.size() < InputQueueCapacity) Events.push_back(event);
}

InputEvent InputState::TakeEvent() {
    PumpPending();
    return TakeFront(Events, InputEvent{});
}

int32_t InputState::TakeKeyPresses(int32_t code) {
    PumpPending();
    return ValidKey(code) ? std::exchange(KeyPresses[static_cast<size_t>(code)], 0) : 0;
}

bool InputState::KeyHeld(int32_t code) {
    PumpPending();
    return ValidKey(code) && KeysHeld[static_cast<size_t>(code)];
}

char16_t InputState::TakeCharacter() {
    PumpPending();
    return TakeFront(Characters, char16_t{0});
}

int32_t InputState::MouseX() {
    PumpPending();
    return PointerX;
}

int32_t InputState::MouseY() {
    PumpPending();
    return PointerY;
}

int32_t InputState::TakeMousePresses(int32_t button) {
    PumpPending();
    return ValidButton(button) ? std::exchange(ButtonPresses[static_cast<size_t>(button)], 0) : 0;
}

bool InputState::Quiet() {
    PumpPending();
    for (const int32_t presses : KeyPresses)
        if (presses != 0) return false;
    for (const int32_t presses : ButtonPresses)
        if (presses != 0) return false;
    return Events.empty() && Characters.empty();
}

bool InputState::MouseHeld(int32_t button) {
    PumpPending();
    return ValidButton(button) && ButtonsHeld[static_cast<size_t>(button)];
}

} // namespace glyphmint
