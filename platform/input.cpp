#include "platform/input.h"

namespace glyphmint {

namespace {

bool ValidKey(int32_t code) { return code > 0 && code < KeyCodeCount; }
bool ValidButton(int32_t button) { return button >= 0 && button < MouseButtonCount; }

// Press counts saturate instead of overflowing; nobody presses a key two
// billion times between two queries, but a stuck feed must not be undefined.
void CountPress(int32_t& count) {
    if (count < INT32_MAX) ++count;
}

} // namespace

void InputState::KeyDown(int32_t code) {
    if (!ValidKey(code)) return;
    bool& held = KeysHeld[static_cast<size_t>(code)];
    if (!held) CountPress(KeyPresses[static_cast<size_t>(code)]);
    held = true;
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
    if (!ValidButton(button)) return;
    bool& held = ButtonsHeld[static_cast<size_t>(button)];
    if (!held) CountPress(ButtonPresses[static_cast<size_t>(button)]);
    held = true;
}

void InputState::MouseUp(int32_t button) {
    if (ValidButton(button)) ButtonsHeld[static_cast<size_t>(button)] = false;
}

void InputState::PostEvent(InputEvent event) {
    if (Events.size() < InputQueueCapacity) Events.push_back(event);
}

InputEvent InputState::TakeEvent() {
    PumpPending();
    if (Events.empty()) return {};
    const InputEvent event = Events.front();
    Events.pop_front();
    return event;
}

int32_t InputState::TakeKeyPresses(int32_t code) {
    PumpPending();
    if (!ValidKey(code)) return 0;
    const int32_t count = KeyPresses[static_cast<size_t>(code)];
    KeyPresses[static_cast<size_t>(code)] = 0;
    return count;
}

bool InputState::KeyHeld(int32_t code) {
    PumpPending();
    return ValidKey(code) && KeysHeld[static_cast<size_t>(code)];
}

char16_t InputState::TakeCharacter() {
    PumpPending();
    if (Characters.empty()) return 0;
    const char16_t code = Characters.front();
    Characters.pop_front();
    return code;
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
    if (!ValidButton(button)) return 0;
    const int32_t count = ButtonPresses[static_cast<size_t>(button)];
    ButtonPresses[static_cast<size_t>(button)] = 0;
    return count;
}

bool InputState::MouseHeld(int32_t button) {
    PumpPending();
    return ValidButton(button) && ButtonsHeld[static_cast<size_t>(button)];
}

} // namespace glyphmint
