/* The least that a durable play must do, for the play benchmark to measure a
   play against: read the door list and the template, write as many bytes as
   each bulletin holds to a temporary file beside it, flush it to disk and move
   it over the bulletin; where the play keeps a history, first append a line
   as long as the play's. Linked statically, as doortally is.
     floor_play [--append BYTES HISTORY] BYTES BULLETIN [BYTES BULLETIN]...
   (in the board's folder) */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[4 << 20];

static void Require(int ok, const char* what) {
  if (!ok) {
    perror(what);
    exit(1);
  }
}

static size_t Size(const char* text) {
  const size_t size = strtoul(text, NULL, 10);
  Require(size <= sizeof buffer, "size");
  return size;
}

int main(int argc, char** argv) {
  int next = 1;
  const char* history = NULL;
  size_t line_size = 0;
  if (argc > 3 && strcmp(argv[1], "--append") == 0) {
    line_size = Size(argv[2]);
    history = argv[3];
    next = 4;
  }
  Require(argc - next >= 2 && (argc - next) % 2 == 0,
          "usage: floor_play [--append BYTES HISTORY] BYTES BULLETIN [BYTES BULLETIN]...");
  const char* inputs[] = {"qtdrlist.dat", "qtbull.ans"};
  for (int i = 0; i < 2; ++i) {
    const int fd = open(inputs[i], O_RDONLY);
    Require(fd >= 0 && read(fd, buffer, sizeof buffer) >= 0 && close(fd) == 0, inputs[i]);
  }
  if (history != NULL) {
    const int fd = open(history, O_WRONLY | O_APPEND | O_CREAT, 0644);
    Require(fd >= 0 && write(fd, buffer, line_size) == (ssize_t)line_size && close(fd) == 0,
            history);
  }
  for (; next < argc; next += 2) {
    const size_t size = Size(argv[next]);
    const char* bulletin = argv[next + 1];
    Require(strlen(bulletin) < 4000, "bulletin path");
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.floor", bulletin);
    const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Require(out >= 0 && write(out, buffer, size) == (ssize_t)size, temp);
    Require(fdatasync(out) == 0 && close(out) == 0 && rename(temp, bulletin) == 0, temp);
  }
  return 0;
}
