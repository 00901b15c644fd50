// Stands in for the renderer's tests where libvterm, the emulator they feed, is not installed.
#include <gtest/gtest.h>

TEST(TerminalRenderer, NeedsATerminalEmulator) {
  GTEST_SKIP() << "libvterm is not installed: the renderer's bytes are not checked on an emulator";
}
