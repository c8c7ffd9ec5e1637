// The "az" the test suite finds first on PATH when a test has not put the fake before it: it runs
// nothing, records the call (its arguments and the command line of the test that made it) in
// ZOLM_AZ_GUARD_LOG for the suite's final check, and fails.

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    std::ifstream parent("/proc/" + std::to_string(::getppid()) + "/cmdline", std::ios::binary);
    std::string caller{std::istreambuf_iterator<char>(parent), std::istreambuf_iterator<char>()};
    for (char& c : caller) {
        if (c == '\0') c = ' ';
    }
    std::string call = "az";
    for (int i = 1; i < argc; ++i)
        call += std::string(" ") + argv[i];
    std::ofstream(ZOLM_AZ_GUARD_LOG, std::ios::app) << call << "    (from: " << caller << ")\n";
    std::cerr << "az test guard: this test ran az without the fake az first on its PATH\n";
    return 127;
}
