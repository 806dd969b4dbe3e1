// Prints its arguments, one per line, then a zero byte and a line more (a captured
// output is cut at the zero within its piece). With "--hang" first it then keeps its
// output open for a minute.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    int first = 1;
    const bool hang = argc > 1 && std::strcmp(argv[1], "--hang") == 0;
    if (hang)
        ++first;
    for (int i = first; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    std::fwrite("\0hidden\n", 1, 8, stdout);
    std::fflush(stdout);
    if (hang)
        std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
