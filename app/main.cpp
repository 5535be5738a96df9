#include <cstdio>

int main() {
    std::puts("Brimwell: the app is not built yet.");
    return 0;
}
