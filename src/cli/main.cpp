#include <cstdio>

int main() {
    std::fputs("zarnik-cli: not built yet\n", stderr);
    return 2;
}
