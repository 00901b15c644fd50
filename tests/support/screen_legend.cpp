#include "screen_legend.h"

#include <sstream>
#include <vector>

#include "cp437.h"

namespace {

// The text colour a palette index shows.
int cga_of(int ansi) { return ansi_index(ansi); }

}  // namespace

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

// A row as capture-pane -e gives it, one legend letter a cell ('?' for the terminal's default
// colours or colours the program never uses); the colours in force at its start are those
// the row before left.
std::string attribute_row(const std::string& styled, int& fg, int& bg) {
  std::string row;
  for (size_t pos = 0; pos < styled.size();) {
    if (styled.compare(pos, 2, "\x1b[") == 0) {
      size_t end = styled.find_first_of("ABCDEFGHJKSTfmnsu", pos + 2);
      if (end == std::string::npos) break;
      if (styled[end] == 'm') {
        std::vector<int> params;
        std::istringstream list(styled.substr(pos + 2, end - pos - 2));
        for (std::string p; std::getline(list, p, ';');)
          params.push_back(p.empty() ? 0 : std::stoi(p));
        if (params.empty()) params.push_back(0);
        for (size_t i = 0; i < params.size(); ++i) {
          int p = params[i];
          if (p == 0)
            fg = bg = -1;
          else if (p >= 30 && p <= 37)
            fg = cga_of(p - 30);
          else if (p >= 90 && p <= 97)
            fg = cga_of(p - 90 + 8);
          else if (p >= 40 && p <= 47)
            bg = cga_of(p - 40);
          else if (p >= 100 && p <= 107)
            bg = cga_of(p - 100 + 8);
          else if (p == 39)
            fg = -1;
          else if (p == 49)
            bg = -1;
          else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
            (p == 38 ? fg : bg) = cga_of(params[i + 2] & 15);
            i += 2;
          }
        }
      }
      pos = end + 1;
      continue;
    }
    decode_utf8(styled, pos);
    row += fg < 0 || bg < 0 ? '?' : attribute_letter(static_cast<uint8_t>(bg << 4 | fg));
  }
  return row;
}
