// Makes a benchmark directory: make_tree DIR COUNT [STYLE]. Styles:
//   project  a third 8.3 names, the rest long names that need aliases, a few hundred
//            subdirectories (the default);
//   counter  300 subdirectories, then half FILE%04d.TXT (8.3 up to FILE9999, aliases from
//            FILE10000 on) and half "some long name %06d.markdown";
//   camera   IMG_%06d.JPG, as a camera names its photos;
//   prefix   every name under one long common prefix (a cache's entries), differing only in
//            the last digits;
//   shared8  unique long names (50 to 60 bytes) that share their first eight characters, so
//            every one of them needs an alias from the same six;
//   scripts  300 subdirectories, then names in Cyrillic, Greek, Chinese, Japanese, Korean and
//            Latin letters with accents outside code page 437;
//   real     300 subdirectories, then names shaped as /usr/lib and /usr/share/doc have them
//            (libraries with versions, packages), each with numbered variants.
// Every seventh file has a size; the rest are empty. A style's subdirectories take its first
// names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Stems shaped as a Debian system's /usr/lib/x86_64-linux-gnu and /usr/share/doc have them.
const char* const REAL[] = {
    "blas",
    "grcrt1.o",
    "libFLAC.so.12.0.0",
    "libGLdispatch.so",
    "libSM.so.6",
    "libXcomposite.so",
    "libXft.so",
    "libXss.so",
    "libabsl_bad_variant_access.so.20220623.0.0",
    "libabsl_debugging_internal.so.20220623.0.0",
    "libabsl_flags_parse.so.20220623.0.0",
    "libabsl_leak_check.so.20220623.0.0",
    "libabsl_random_internal_randen_hwaes.so.20220623.0.0",
    "libabsl_stacktrace.so.20220623.0.0",
    "libabsl_time.so.20220623.0.0",
    "libarchive.so.13",
    "libatomic.so.1.2.0",
    "libbabeltrace-dummy.so.1.0.0",
    "libbpf.so.1.1.2",
    "libc++.so.1",
    "libcares.so.2",
    "libcrmf.a",
    "libcurl-nss.so.4.8.0",
    "libdeflate.so.0",
    "libdw.so.1",
    "libexpatw.so",
    "libfontconfig.a",
    "libfreetype.so.6",
    "libgcrypt.so.20.4.1",
    "libgif.so.7.2.0",
    "libgmp.so.10.4.1",
    "libgnutls.so.30.34.3",
    "libgpr.so.29",
    "libgrpc_plugin_support.so.1.51.1",
    "libgstfft-1.0.so.0.2200.0",
    "libgtest_main.a",
    "libhogweed.so",
    "libicutu.so",
    "libjansson.so.4",
    "libkrb5.so.3.3",
    "liblua5.3-c++.so.0.0.0",
    "libmagic.so.1.0.0",
    "libmount.so.1.1.0",
    "libncursesw.so.6",
    "libnss_dns.so.2",
    "libonig.so.5.3.0",
    "libpackagekit-glib2.so.18.1.3",
    "libpangoft2-1.0.so.0.5000.12",
    "libpixman-1.so.0",
    "libpq.a",
    "libpulse.so.0.24.2",
    "librhash.so.0",
    "libsensors.so.5",
    "libsqlite3.a",
    "libtasn1.so.6",
    "libtiff.so.6.0.0",
    "libtsan.so.2",
    "libunwind.so.8",
    "libvorbis.so.0",
    "libxcb-cursor.so.0.0.0",
    "libxcb-shm.so.0.0.0",
    "libxml2.so",
    "libxmlsec1-openssl.a",
    "libyaml-0.so.2.0.9",
    "preloadable_libintl.so",
    "alsa-topology-conf",
    "binutils-mingw-w64-x86-64",
    "clang-tidy-14",
    "dbus-bin",
    "dmsetup",
    "fp-units-base",
    "fpc-source-3.2.2",
    "gettext-base",
    "google-cloud-cli-app-engine-java",
    "gpg-wks-server",
    "iproute2",
    "libaliased-perl",
    "libasyncns0",
    "libb-hooks-endofscope-perl",
    "libbrotli1",
    "libcairo2",
    "libclass-method-modifiers-perl",
    "libcryptsetup12",
    "libdbus-1-3",
    "libdrm-nouveau2",
    "liberror-prone-java",
    "libfile-find-rule-perl",
    "libgail-common",
    "libgeronimo-annotation-1.3-spec-java",
    "libglib2.0-bin",
    "libgnat-12",
    "libgssapi-krb5-2",
    "libhtml-form-perl",
    "libimport-into-perl",
    "libjansson4",
    "libkmod2",
    "liblsan0",
    "libmaven-shared-utils-java",
    "libnamespace-clean-perl",
    "libnsl2",
    "libopengl-dev",
    "libpango-1.0-0",
    "libpixman-1-0",
    "libproc-processtable-perl",
    "libreadline-dev",
    "libsasl2-modules-db",
    "libsmartcols1",
    "libstemmer0d",
    "libterm-readkey-perl",
    "libtk8.6",
    "libutempter0",
    "libwine",
    "libxcb-image0",
    "libxdamage1",
    "libxml-sax-base-perl",
    "libxrandr2",
    "libxxhash0",
    "llvm-14-dev",
    "maven",
    "openjdk-17-jdk",
    "pinentry-curses",
    "python-apt-common",
    "python3-lazr.uri",
    "python3-venv",
    "scrnsaverproto",
    "tcl",
    "util-linux-extra",
    "xdg-utils",
};

// A name in another script, before its counter, and the extension after it.
struct Scripted {
  const char* stem;
  const char* extension;
};
const Scripted SCRIPTS[] = {
    {"Фотография", ".jpg"},       {"Отчёт за квартал", ".docx"}, {"Φωτογραφία διακοπών", ".jpg"},
    {"Λογαριασμός", ".pdf"},      {"会议记录", ".txt"},          {"報告書", ".xlsx"},
    {"しゃしんフォルダ", ".png"}, {"사진 모음", ".jpg"},         {"Żółta łódź", ".txt"},
    {"Přehled účtů", ".xlsx"},    {"Őszi képek", ".png"},        {"Şarkı sözleri", ".txt"},
};

const char* const PLACES[] = {"Lisbon", "Kraków", "the Alps", "Norway", "Sicily", "Iceland"};
const char* const WHAT[] = {"beach", "old town", "museum", "harbour", "mountain hut", "market"};

bool is(const char* style, const char* name) { return std::strcmp(style, name) == 0; }

// The real style's name: a stem with its variant number, as a further version of a library
// (libfoo.so.6.12), before a short extension (libpq-12.a) or at the end (python3-venv-12).
std::string real_name(long i) {
  constexpr long STEMS = std::size(REAL);
  std::string stem = REAL[i % STEMS], variant = std::to_string(i / STEMS);
  if (stem.find(".so") != std::string::npos) return stem + "." + variant;
  size_t dot = stem.rfind('.');
  if (dot != std::string::npos && stem.size() - dot <= 4)
    return stem.substr(0, dot) + "-" + variant + stem.substr(dot);
  return stem + "-" + variant;
}

// The name of entry i of the style, or an empty string for a style not known.
std::string name_of(const char* style, long i, long directories) {
  char name[256];
  long j = i - directories;
  if (is(style, "project")) {
    if (i < directories)
      std::snprintf(name, sizeof name, "dir%05ld", i);
    else if (i % 3 == 0)
      std::snprintf(name, sizeof name, "f%07ld.dat", i);
    else
      std::snprintf(name, sizeof name, "A Long File Name %ld.text", i);
  } else if (is(style, "counter")) {
    if (i < directories)
      std::snprintf(name, sizeof name, "dir%05ld", i);
    else if (j % 2 == 0)
      std::snprintf(name, sizeof name, "FILE%04ld.TXT", j / 2);
    else
      std::snprintf(name, sizeof name, "some long name %06ld.markdown", j / 2);
  } else if (is(style, "camera")) {
    std::snprintf(name, sizeof name, "IMG_%06ld.JPG", i);
  } else if (is(style, "prefix")) {
    std::snprintf(name, sizeof name, "org.example.viewer.cache.thumbnails.large.entry-%07ld.png",
                  i);
  } else if (is(style, "shared8")) {
    constexpr long PLACE_COUNT = std::size(PLACES), WHAT_COUNT = std::size(WHAT);
    std::snprintf(name, sizeof name, "Holidays in %s: the %s, photo %07ld.jpeg",
                  PLACES[i % PLACE_COUNT], WHAT[i / PLACE_COUNT % WHAT_COUNT], i);
  } else if (is(style, "scripts")) {
    const Scripted& scripted = SCRIPTS[i % std::size(SCRIPTS)];
    std::snprintf(name, sizeof name, "%s %ld%s", scripted.stem, i,
                  i < directories ? "" : scripted.extension);
  } else if (is(style, "real")) {
    return real_name(i);
  } else {
    return "";
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const char* style = argc == 4 ? argv[3] : "project";
  if ((argc != 3 && argc != 4) || name_of(style, 0, 0).empty()) {
    std::fprintf(stderr,
                 "usage: make_tree DIR COUNT "
                 "[project|counter|camera|prefix|shared8|scripts|real]\n");
    return 2;
  }
  std::string dir = argv[1];
  long count = std::atol(argv[2]);
  mkdir(dir.c_str(), 0755);
  bool flat = is(style, "camera") || is(style, "prefix") || is(style, "shared8");
  long directories = flat ? 0 : count < 1000 ? count / 10 : 300;
  for (long i = 0; i < count; ++i) {
    std::string path = dir + "/" + name_of(style, i, directories);
    // Each name is made anew (O_EXCL), so a style that named two entries alike is caught.
    int fd = -1;
    if (i < directories ? mkdir(path.c_str(), 0755) != 0
                        : (fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)) < 0 ||
                              (i % 7 == 0 && ftruncate(fd, i * 13) != 0)) {
      std::fprintf(stderr, "make_tree: %s: %s\n", path.c_str(), std::strerror(errno));
      return 1;
    }
    if (fd >= 0) close(fd);
  }
  return 0;
}
