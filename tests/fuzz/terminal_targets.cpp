// The fuzz targets of the terminal host's own parts: the key decoder and the renderer.
#include "control_bytes.h"
#include "fuzz_targets.h"
#include "key_decoder.h"
#include "renderer.h"

// The lowest bit of the first byte picks the character set, and that same byte is then fed as
// input too.
int fuzz_key_decoder(const uint8_t* data, size_t size) {
  KeyDecoder decoder(size > 0 && (data[0] & 1) ? Charset::utf8 : Charset::ascii);
  for (size_t i = 0; i < size; ++i) {
    // 0xFF acts as a timeout only while the decoder holds something; otherwise it is fed like any
    // other byte.
    if (data[i] == 0xFF && decoder.pending())
      decoder.timeout();
    else
      decoder.feed(data[i]);
    while (decoder.next()) {
    }
  }
  decoder.timeout();
  // Checked before the final drain, so pending must be false even if finished keys are still
  // waiting.
  fuzz_check(!decoder.pending(), "nothing held after a timeout");
  while (decoder.next()) {
  }
  return 0;
}

int fuzz_renderer(const uint8_t* data, size_t size) {
  // The first four bytes set the sizes, the cursor and the scrolling; cells start at the fifth.
  if (size < 4) return 0;
  // Adding 1 after the remainder keeps each dimension above zero, and the terminal may come out
  // smaller or larger than the screen.
  TerminalSize terminal{static_cast<uint16_t>(1 + data[0] % 60),
                        static_cast<uint16_t>(1 + data[1] % 120)};
  ScreenState screen;
  screen.rows = static_cast<uint16_t>(1 + data[2] % 30);
  screen.cols = 80;
  screen.cells.assign(size_t{screen.rows} * 80, Cell{' ', 0x07});
  // Each pair of bytes is a character and its attribute. An odd last byte is ignored, and cells
  // beyond the input stay blank.
  for (size_t i = 4; i + 1 < size && (i - 4) / 2 < screen.cells.size(); i += 2)
    screen.cells[(i - 4) / 2] = Cell{data[i], data[i + 1]};
  screen.cursor_row = static_cast<uint16_t>(data[3] % screen.rows);
  screen.cursor_col = static_cast<uint16_t>(data[3] % 80);
  for (Charset charset : {Charset::utf8, Charset::ascii}) {
    TerminalRenderer renderer(charset);
    std::string out;
    renderer.render(screen, terminal, out);
    // An odd fourth byte raises the scroll count between the two renders while the cells stay the
    // same; an even one repeats the same screen.
    screen.scrolled += data[3] & 1;
    renderer.render(screen, terminal, out);
    fuzz_check(find_control_bytes(out).empty(), "no control byte from a cell");
    std::string lines = text_lines(screen, charset);
    fuzz_check(find_control_bytes(lines).empty(), "no control byte in text lines");
  }
  return 0;
}
