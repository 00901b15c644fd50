#include "screen_legend.h"

char attribute_letter(uint8_t attr) {
  struct Letter {
    uint8_t attr;
    char letter;
  };
  static constexpr Letter LEGEND[] = {
      {0x00, ' '},  // black on black
      {0x07, '.'},  // the default grey on black
      {0x1D, 'S'},  // specification
      {0x1C, 'F'},  // free memory
      {0x1E, 'D'},  // date and time
      {0x0E, 'y'},  // hidden or system name
      {0x0F, 'W'},  // directory, prompt
      {0x0B, 'c'},  // file name
      {0x02, 'g'},  // size
      {0x06, 'b'},  // date-time text
      {0x04, 'r'},  // divider
      {0x4E, 'R'},  // summary bar
      {0x4F, 'N'},  // summary figure
  };
  for (const Letter& entry : LEGEND)
    if (entry.attr == attr) return entry.letter;
  return '?';
}

int ansi_index(int cga) {
  constexpr int SWAPPED[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return SWAPPED[cga & 7] | (cga & 8);
}
