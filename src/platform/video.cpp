// The video services on the cell screen.
#include <algorithm>
#include <cstring>

#include "backends.h"
#include "installed.h"
#include "services.h"

namespace {

// The one screen every service here works on. Cells lie row after row, so (row, column) is at row
// * cols + column.
ScreenState screen;

constexpr Cell BLANK{' ', 0x07};

// Blanks every cell but keeps the cursor, pulled inside the new size. Both sizes must be at least
// 1, or the "- 1" below wraps to 65535.
void reset_screen(uint16_t rows, uint16_t cols) {
  screen.rows = rows;
  screen.cols = cols;
  screen.cells.assign(size_t{rows} * cols, BLANK);
  screen.cursor_row = std::min<uint16_t>(screen.cursor_row, rows - 1);
  screen.cursor_col = std::min<uint16_t>(screen.cursor_col, cols - 1);
}

bool inside(uint16_t row, uint16_t column) { return row < screen.rows && column < screen.cols; }

// Cells from (row, column) to the end of the screen, at most count of them.
size_t cells_from(uint16_t row, uint16_t column, size_t count) {
  // The position must be inside the screen, or the subtraction wraps; callers check that first. On
  // 25 rows of 80, (24, 70) starts at 1990 and leaves 10 cells.
  size_t start = size_t{row} * screen.cols + column;
  return std::min(count, screen.cells.size() - start);
}

// Fills n cells with one cell, in copies of a growing run rather than cell by cell: a page's
// clear fills thousands.
void fill_cells(Cell* first, size_t n, Cell fill) {
  if (n == 0) return;
  first[0] = fill;
  for (size_t done = 1; done < n;) {
    size_t more = std::min(done, n - done);
    std::memcpy(first + done, first, more * sizeof(Cell));
    done += more;
  }
}

void scroll_up_one() {
  auto& cells = screen.cells;
  // Copying forwards is right for this overlap, since the destination lies before the source. The
  // cursor is left to the caller.
  std::copy(cells.begin() + screen.cols, cells.end(), cells.begin());
  std::fill(cells.end() - screen.cols, cells.end(), BLANK);
  ++screen.scrolled;
}

}  // namespace

void start_screen(uint16_t rows, uint16_t cols) {
  screen = ScreenState{};
  reset_screen(rows, cols);
  screen.cursor_row = 0;
  screen.cursor_col = 0;
}

void show_screen(ShowReason reason) { installed_backends().display->show(screen, reason); }

const ScreenState& screen_state() { return screen; }

uint16_t VioGetMode(VIOMODEINFO* mode) {
  if (mode->cb != sizeof(VIOMODEINFO)) return ERROR_INVALID_PARAMETER;
  mode->fbType = 0x01;  // colour text mode
  mode->color = 4;      // 16 colours
  mode->col = screen.cols;
  mode->row = screen.rows;
  mode->hres = static_cast<uint16_t>(screen.cols * 9);
  mode->vres = static_cast<uint16_t>(screen.rows * 16);
  mode->fmt_ID = 0;
  mode->attrib = 1;
  return NO_ERROR;
}

uint16_t VioSetMode(const VIOMODEINFO* mode) {
  if (mode->cb != sizeof(VIOMODEINFO)) return ERROR_INVALID_PARAMETER;
  if (mode->col < 1 || mode->col > 255 || mode->row < 1 || mode->row > 255) return ERROR_VIO_MODE;
  // Setting the size already in use keeps the screen's contents; only a change blanks them.
  if (mode->col != screen.cols || mode->row != screen.rows) reset_screen(mode->row, mode->col);
  return NO_ERROR;
}

// Changes characters only: attributes and the cursor stay as they are. Text runs on past a row's
// end into the next row, and what would pass the screen's end is dropped without an error.
uint16_t VioWrtCharStr(std::string_view text, uint16_t row, uint16_t column) {
  if (!inside(row, column)) return ERROR_INVALID_PARAMETER;
  size_t n = cells_from(row, column, text.size());
  Cell* cell = &screen.cells[size_t{row} * screen.cols + column];
  for (size_t i = 0; i < n; ++i) cell[i].ch = static_cast<uint8_t>(text[i]);
  // ConsoleDisplay paints nothing until this count leaves zero, so each service that draws cells
  // must raise it.
  ++screen.draw_count;
  return NO_ERROR;
}

uint16_t VioWrtNAttr(uint8_t attr, uint32_t count, uint16_t row, uint16_t column) {
  if (!inside(row, column)) return ERROR_INVALID_PARAMETER;
  size_t n = cells_from(row, column, count);
  Cell* cell = &screen.cells[size_t{row} * screen.cols + column];
  for (size_t i = 0; i < n; ++i) cell[i].attr = attr;
  ++screen.draw_count;
  return NO_ERROR;
}

uint16_t VioWrtNCell(Cell fill, uint32_t count, uint16_t row, uint16_t column) {
  if (!inside(row, column)) return ERROR_INVALID_PARAMETER;
  size_t n = cells_from(row, column, count);
  std::fill_n(&screen.cells[size_t{row} * screen.cols + column], n, fill);
  ++screen.draw_count;
  return NO_ERROR;
}

uint16_t VioScrollDn(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right, uint16_t lines,
                     Cell fill) {
  bottom = std::min<uint16_t>(bottom, screen.rows - 1);
  right = std::min<uint16_t>(right, screen.cols - 1);
  if (top > bottom || left > right) return ERROR_INVALID_PARAMETER;
  if (top == 0 && left == 0 && bottom == screen.rows - 1 && right == screen.cols - 1)
    show_screen(ShowReason::before_clear);
  uint32_t height = bottom - top + 1u;
  uint32_t shift = std::min<uint32_t>(lines, height);
  uint32_t width = right - left + 1u;
  Cell* cells = screen.cells.data() + left;
  for (uint32_t r = bottom + 1u; r-- > top + shift;)
    std::copy_n(cells + size_t{r - shift} * screen.cols, width, cells + size_t{r} * screen.cols);
  // The rows filled lie one after another where they are as wide as the screen.
  if (width == screen.cols) {
    fill_cells(cells + size_t{top} * screen.cols, size_t{shift} * width, fill);
  } else {
    for (uint32_t r = top; r < top + shift; ++r)
      fill_cells(cells + size_t{r} * screen.cols, width, fill);
  }
  ++screen.draw_count;
  return NO_ERROR;
}

uint16_t VioSetCurPos(uint16_t row, uint16_t column) {
  if (!inside(row, column)) return ERROR_INVALID_PARAMETER;
  screen.cursor_row = row;
  screen.cursor_col = column;
  return NO_ERROR;
}

uint16_t VioGetCurPos(uint16_t* row, uint16_t* column) {
  *row = screen.cursor_row;
  *column = screen.cursor_col;
  return NO_ERROR;
}

uint16_t VioWrtTTY(std::string_view text) {
  // The display gets the whole text first, with the screen as it was before the text. draw_count
  // is not raised here, so teletype output alone does not make ConsoleDisplay paint a frame.
  installed_backends().display->teletype(text, screen);
  for (char c : text) {
    // A line feed keeps the column; only a carriage return or a wrap goes back to column 0.
    if (c == '\n') {
      if (screen.cursor_row + 1 < screen.rows)
        ++screen.cursor_row;
      else
        scroll_up_one();
    } else if (c == '\r') {
      screen.cursor_col = 0;
    } else {
      screen.cells[size_t{screen.cursor_row} * screen.cols + screen.cursor_col].ch =
          static_cast<uint8_t>(c);
      // Wraps as soon as the last column is filled, so the cursor is always on a real cell for the
      // next write. A character in the bottom right corner therefore scrolls the screen at once.
      if (++screen.cursor_col == screen.cols) {
        screen.cursor_col = 0;
        if (screen.cursor_row + 1 < screen.rows)
          ++screen.cursor_row;
        else
          scroll_up_one();
      }
    }
  }
  return NO_ERROR;
}
