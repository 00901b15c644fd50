// A console of the program's own: the one the system makes for a console program started
// without one (a double-click in Explorer), which closes as soon as the program ends.
#pragma once

#include <string_view>

#include "win32.h"

// Whether no other process is attached to the program's console: no shell started it there.
bool alone_on_console();

// What the bottom row says while the program waits before its own console closes.
inline constexpr std::wstring_view CLOSING_PROMPT = L"Press any key to close this window";

// Where the closing prompt goes: on the bottom row of the window, over the screen the program
// drew there; or, where it only wrote text at the console's cursor (its help, a refusal), in that
// flow of text on a line of its own, moving the cursor by text alone as the text before it did
// (a console shown on a terminal need not hold what the terminal shows above its cursor).
enum class PromptPlace { bottom_row, after_text };

// Says CLOSING_PROMPT (white on black) at its place and waits for a key from input (key presses
// typed before are dropped). Then the cells it took are blank, or as they were on the bottom
// row, and the cursor is where it was (at the start of its line), so that what the console shows
// is what it would have been without the wait.
void wait_before_closing(HANDLE output, HANDLE input, PromptPlace place);
