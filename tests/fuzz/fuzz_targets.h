// Fuzz targets: each takes any bytes and aborts (through a failed check) only on a real fault.
// Built as libFuzzer programs with clang (the fuzz preset), and replayed on their seed corpora
// by the test executable.
#pragma once

#include <cstddef>
#include <cstdint>

// The argument, resolved on a fake drive table: a result within the length limit, or a refusal.
int fuzz_search_spec(const uint8_t* data, size_t size);
// A pattern and a name: matching never fails, "*.*" matches every name, a plain name itself.
int fuzz_matcher(const uint8_t* data, size_t size);
// A directory's names (split at line feeds): every short name valid and unique.
int fuzz_short_names(const uint8_t* data, size_t size);
// The bytes as a time zone file and as a rule string (whose rules file they are too): every
// conversion in range, and the same with the offsets the zone keeps ahead as without them.
int fuzz_time_zone(const uint8_t* data, size_t size);
// Bytes and timeouts (0xFF) fed to the key decoder: it never holds a key after a timeout.
// POSIX only, as the next two.
int fuzz_key_decoder(const uint8_t* data, size_t size);
// A screen of any cells on a terminal of any size: no control byte reaches the terminal.
int fuzz_renderer(const uint8_t* data, size_t size);
// The argument, resolved and searched on a real tree made for the run, the tree the working
// directory: the search lists the real entries of a directory there, or fails for a documented
// reason (never "no such directory" for one that is there), the same way each time.
int fuzz_tree_search(const uint8_t* data, size_t size);

// Aborts with a message when a fuzz check fails.
void fuzz_check(bool ok, const char* what);
