// Stands in for the desktop's browser in the help tests: the test makes it the program that
// opens HTML files, and it writes the file it was asked to open into the file named by
// QZ_PAGE_LOG, which the test reads.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  char log[MAX_PATH] = "";
  if (argc < 2 || !GetEnvironmentVariableA("QZ_PAGE_LOG", log, MAX_PATH)) return 1;
  std::FILE* file = std::fopen(log, "wb");
  if (!file) return 1;
  std::fputs(argv[1], file);
  std::fclose(file);
  return 0;
}
