/* The least that a durable play must do, for the play benchmark to measure a
   play against: read the door list and the template, write as many bytes as
   the bulletin holds to a temporary file beside it, flush it to disk and move
   it over the bulletin. Linked statically, as doortally is.
     floor_play BYTES BULLETIN      (in the board's folder) */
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

int main(int argc, char** argv) {
  Require(argc == 3 && strlen(argv[2]) < 4000, "usage: floor_play BYTES BULLETIN");
  const size_t size = strtoul(argv[1], NULL, 10);
  Require(size <= sizeof buffer, "size");
  const char* inputs[] = {"qtdrlist.dat", "qtbull.ans"};
  for (int i = 0; i < 2; ++i) {
    const int fd = open(inputs[i], O_RDONLY);
    Require(fd >= 0 && read(fd, buffer, sizeof buffer) >= 0 && close(fd) == 0, inputs[i]);
  }
  char temp[4096];
  snprintf(temp, sizeof temp, "%s.floor", argv[2]);
  const int out = open(temp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Require(out >= 0 && write(out, buffer, size) == (ssize_t)size, temp);
  Require(fdatasync(out) == 0 && close(out) == 0 && rename(temp, argv[2]) == 0, temp);
  return 0;
}
