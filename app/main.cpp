#include <cstdio>

// faxbill KIND NUMBER MODE: exports one purchasing bill into the fax pool.
int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: faxbill [KIND [NUMBER [MODE]]]\n"
                 "  KIND   0 purchase order, 1 goods receipt, 2 purchase return, 3 joint purchase\n"
                 "  NUMBER the bill number\n"
                 "  MODE   0 report-emulation text file, 1 bitmap per page, 2 preview\n");
    return 0;
  }
  return 0;
}
