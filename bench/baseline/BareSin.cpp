// bare_sin THREADS: each thread evaluates sin of the integers 0 to 9,999,999 in a bare loop, the
// work of one race pass; prints each thread's time in milliseconds.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

LARGE_INTEGER g_frequency;
double g_ms[16];

DWORD WINAPI Evaluate(void* slot) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int block = 0; block < 10; ++block)
        for (int i = 0; i < 1000000; ++i) {
            int n = i;
            asm("" : "+r"(n));  // hides the argument, so that no call is worked out in advance
            double r = std::sin(static_cast<double>(n));
            asm volatile("" : : "m"(r));  // keeps the call
        }
    QueryPerformanceCounter(&end);
    g_ms[reinterpret_cast<INT_PTR>(slot)] = 1000.0 * (end.QuadPart - start.QuadPart) / g_frequency.QuadPart;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int threads = argc > 1 ? std::atoi(argv[1]) : 1;
    if (threads < 1 || threads > 16) threads = 1;
    QueryPerformanceFrequency(&g_frequency);
    HANDLE handles[16];
    for (INT_PTR t = 0; t < threads; ++t) handles[t] = CreateThread(nullptr, 0, &Evaluate, reinterpret_cast<void*>(t), 0, nullptr);
    WaitForMultipleObjects(threads, handles, TRUE, INFINITE);
    for (int t = 0; t < threads; ++t) std::printf("%.3f\n", g_ms[t]);
    return 0;
}
