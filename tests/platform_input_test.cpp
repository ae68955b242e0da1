/*
 * Checks how InputState gathers input between queries: the key, mouse, character and event calls
 * feed it, and the Take methods hand out what has gathered and remove it. Press counts are kept
 * apart from the held state, so a press still counts after its key has gone up. A query runs Pump
 * first when one is set, so it sees what that pump delivers.
 */
#include <gtest/gtest.h>

#include "platform/input.h"

namespace glyphmint {
namespace {

TEST(Input, KeyPressCountsGrowOnlyFromUpToDownAndResetOnQuery) {
    InputState input;
    input.KeyDown(KeyEnter);
    input.KeyDown(KeyEnter); // key repeat while held
    input.KeyDown(KeyEnter);
    EXPECT_TRUE(input.KeyHeld(KeyEnter));
    input.KeyUp(KeyEnter);
    EXPECT_FALSE(input.KeyHeld(KeyEnter));
    input.KeyDown(KeyEnter);
    // Four KeyDown calls came in, but only the first and the one after KeyUp found the key up,
    // hence 2.
    EXPECT_EQ(input.TakeKeyPresses(KeyEnter), 2);
    EXPECT_EQ(input.TakeKeyPresses(KeyEnter), 0);
    // Still held: no new press until it goes up and down again.
    input.KeyDown(KeyEnter);
    EXPECT_EQ(input.TakeKeyPresses(KeyEnter), 0);
    EXPECT_EQ(input.TakeKeyPresses(KeyEscape), 0);
}

TEST(Input, KeysOutsideTheTableAreIgnored) {
    InputState input;
    // KeyCodeCount is one past the last index, so it must be rejected just like the negative code.
    for (int32_t code : {0, -1, KeyCodeCount, 100000}) {
        input.KeyDown(code);
        EXPECT_EQ(input.TakeKeyPresses(code), 0) << code;
        EXPECT_FALSE(input.KeyHeld(code)) << code;
    }
}

TEST(Input, MouseButtonsCountPressesPerButton) {
    InputState input;
    input.MouseMove(300, 40);
    input.MouseDown(MouseLeft);
    input.MouseUp(MouseLeft);
    input.MouseDown(MouseLeft);
    input.MouseDown(MouseRight);
    EXPECT_EQ(input.MouseX(), 300);
    EXPECT_EQ(input.MouseY(), 40);
    EXPECT_TRUE(input.MouseHeld(MouseLeft));
    EXPECT_EQ(input.TakeMousePresses(MouseLeft), 2);
    EXPECT_EQ(input.TakeMousePresses(MouseLeft), 0);
    EXPECT_EQ(input.TakeMousePresses(MouseRight), 1);
    EXPECT_EQ(input.TakeMousePresses(MouseButtonCount), 0);
}

TEST(Input, QueuesKeepOrderAndDropNewEntriesWhenFull) {
    InputState input;
    for (size_t i = 0; i < InputQueueCapacity + 10; ++i) {
        input.TypeCharacter(static_cast<char16_t>(u'A' + i % 26));
        input.PostEvent({InputEventKind::KeyDown, static_cast<int32_t>(i)});
    }
    EXPECT_EQ(input.Characters.size(), InputQueueCapacity);
    EXPECT_EQ(input.Events.size(), InputQueueCapacity);
    for (size_t i = 0; i < InputQueueCapacity; ++i) {
        EXPECT_EQ(input.TakeCharacter(), static_cast<char16_t>(u'A' + i % 26));
        // The letters repeat after 26 entries but the event codes do not, so the code shows
        // exactly which entries were kept.
        EXPECT_EQ(input.TakeEvent().Code, static_cast<int32_t>(i)); // the oldest first; the late ten were dropped
    }
    // An empty queue answers at once with a neutral value, 0 or None.
    EXPECT_EQ(input.TakeCharacter(), 0);
    EXPECT_EQ(input.TakeEvent().Kind, InputEventKind::None);
}

TEST(Input, EveryQueryPumpsFirst) {
    InputState input;
    int pumps = 0;
    // A pump that delivers a key press, a character and a close request the
    // first time it runs: each query must see what its own pump brought.
    input.Pump = [&] {
        // Only the first run delivers; the character and the close request then wait in their
        // queues for the later queries.
        if (pumps++ == 0) {
            input.KeyDown(KeyF4);
            input.TypeCharacter(u'x');
            input.PostEvent({InputEventKind::Close, 0});
        }
    };
    EXPECT_EQ(input.TakeKeyPresses(KeyF4), 1);
    EXPECT_EQ(input.TakeCharacter(), u'x');
    EXPECT_EQ(input.TakeEvent().Kind, InputEventKind::Close);
    input.KeyHeld(KeyF4);
    input.MouseX();
    input.MouseY();
    input.TakeMousePresses(MouseLeft);
    input.MouseHeld(MouseLeft);
    // Three queries with checked results and five with ignored ones make 8, one pump each.
    EXPECT_EQ(pumps, 8);
}

} // namespace
} // namespace glyphmint
