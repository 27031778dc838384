/*
 * Exits with 0 if the installed library parses hexadecimal and reports the expected version; 1 and
 * 2 tell the failures apart.
 */
#include <stdio.h>
#include <string.h>

#include <vozarezaz.h>

int main(void) {
  int64_t v = 0;
  if (zrn_num_i64("0x1F", 4, &v) != 0 || v != 31) return 1;
  printf("installed vozarezaz %s\n", zarnel_version());
  return strcmp(zarnel_version(), "0.6.32") == 0 ? 0 : 2;
}
