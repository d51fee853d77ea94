#include <cstdio>

int main() {
  std::fputs("fmwiden: not assembled yet\n", stderr);
  return 1;
}
