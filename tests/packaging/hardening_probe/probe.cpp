// A stack buffer filled with a length known only at run time: what the stack protector guards and
// the fortified copy checks.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    char buffer[64] = {};
    const char* text = argc > 1 ? argv[1] : "";
    std::memcpy(buffer, text, std::strlen(text) % sizeof buffer);
    std::printf("%s %d\n", buffer, argc);
    return 0;
}
