// dialog_poke TITLE ACTION...: puts a running program's dialog into a state, for pictures, and
// reads back what a user would see. Actions run in order; each one that reads prints one line.
//   click ID        presses the button with that control number (posted, as a user's click)
//   clicks N ID     presses it N times
//   text ID TEXT    sets the control's text
//   select ID INDEX selects a list entry as a user's choice would
//   open ID         opens the drop-down list
//   wait MS         waits
//   centre          moves the dialog to the middle of the screen, where message boxes appear
//   waitbox MS      waits up to MS for a message box of the program, then prints its text
//   ok              presses OK in the program's message box
//   cycle N ID ID   presses the two buttons in turn, N times or until a message box appears,
//                   and prints how many rounds were made
//   count ID        prints the number of entries in a list box
//   bar ID          prints a progress bar's position
//   waitbar ID POS  waits (up to 10 s) until the bar has reached POS
//   bars ID ID MS   prints both bars' positions every MS until both are full (up to 30 s)
//   answers MS      prints whether the dialog answers a message within MS
//   now             prints the system time, UTC, as the live view's records give it, so that
//                   bar readings and the view's readings can share one clock
//   priorities      prints the process's priority class and each thread's priority
//   memory          prints how much of the process's address space is taken (reserved or
//                   committed), of how much, and its largest free block, in MiB
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Driver.h"

namespace {

HWND g_dialog;
DWORD g_pid;

HWND Box() {
    const std::vector<HWND> boxes = BoxesOf(g_pid, g_dialog);
    return boxes.empty() ? nullptr : boxes.front();
}

// Texts are read as UTF-16 and printed as UTF-8, the same letters under any code page.
void PrintBoxText(HWND box) {
    const std::wstring text = BoxTextOf(box);
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("box: %s\n", utf8);
}

int BarPosition(int id) { return ProgressBarPosition(GetDlgItem(g_dialog, id)); }

// Whether the dialog's thread answers a message within the time.
bool Answers(DWORD timeoutMs) { return Ask(g_dialog, WM_NULL, 0, 0, -1, timeoutMs) != -1; }

const char* ClassName(DWORD c) {
    switch (c) {
    case REALTIME_PRIORITY_CLASS: return "REALTIME_PRIORITY_CLASS";
    case HIGH_PRIORITY_CLASS: return "HIGH_PRIORITY_CLASS";
    case NORMAL_PRIORITY_CLASS: return "NORMAL_PRIORITY_CLASS";
    case IDLE_PRIORITY_CLASS: return "IDLE_PRIORITY_CLASS";
    default: return "other";
    }
}

void PrintPriorities() {
    const DWORD priorityClass = PriorityClassOf(g_pid);
    std::printf("class: %s\n", priorityClass ? ClassName(priorityClass) : "(cannot open)");
    for (DWORD thread : ThreadIds(g_pid)) {
        const int level = ThreadLevel(thread);
        std::printf("thread %lu: %d\n", thread, level == THREAD_PRIORITY_ERROR_RETURN ? -99 : level);
    }
}

// Walks the process's address space as the system describes it, region by region.
void PrintMemory() {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, g_pid);
    if (!process) {
        std::printf("memory: (cannot open)\n");
        return;
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const auto top = reinterpret_cast<ULONG_PTR>(system.lpMaximumApplicationAddress);
    unsigned long long taken = 0, largestFree = 0;
    MEMORY_BASIC_INFORMATION region;
    for (ULONG_PTR at = 0; at < top && VirtualQueryEx(process, reinterpret_cast<void*>(at), &region, sizeof region);
         at = reinterpret_cast<ULONG_PTR>(region.BaseAddress) + region.RegionSize) {
        if (region.State != MEM_FREE)
            taken += region.RegionSize;
        else if (region.RegionSize > largestFree)
            largestFree = region.RegionSize;
    }
    CloseHandle(process);
    std::printf("memory: %.0f MiB of %.0f MiB of address space taken, largest free block %.1f MiB\n",
                taken / 1048576.0, (top + 1.0) / 1048576.0, largestFree / 1048576.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    WaitUntil([&] { return (g_dialog = FindWindowA("#32770", argv[1])) != nullptr; }, 10000, 100);
    if (!g_dialog) return 1;
    GetWindowThreadProcessId(g_dialog, &g_pid);
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "click") && i + 1 < argc) {
            PostMessageA(GetDlgItem(g_dialog, std::atoi(argv[++i])), BM_CLICK, 0, 0);
        } else if (!std::strcmp(a, "clicks") && i + 2 < argc) {
            int n = std::atoi(argv[++i]);
            HWND button = GetDlgItem(g_dialog, std::atoi(argv[++i]));
            for (int k = 0; k < n; ++k) {
                PostMessageA(button, BM_CLICK, 0, 0);
                Sleep(20);
            }
        } else if (!std::strcmp(a, "text") && i + 2 < argc) {
            int id = std::atoi(argv[++i]);
            const std::wstring text = FromSystemCodePage(argv[++i]);
            Ask(GetDlgItem(g_dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        } else if (!std::strcmp(a, "select") && i + 2 < argc) {
            int id = std::atoi(argv[++i]);
            ChooseListEntry(g_dialog, id, std::atoi(argv[++i]));
        } else if (!std::strcmp(a, "open") && i + 1 < argc) {
            PostMessageA(GetDlgItem(g_dialog, std::atoi(argv[++i])), CB_SHOWDROPDOWN, TRUE, 0);
        } else if (!std::strcmp(a, "now")) {
            SYSTEMTIME t;
            GetSystemTime(&t);
            std::printf("now: %04hu-%02hu-%02huT%02hu:%02hu:%02hu.%03huZ\n", t.wYear, t.wMonth, t.wDay, t.wHour,
                        t.wMinute, t.wSecond, t.wMilliseconds);
        } else if (!std::strcmp(a, "wait") && i + 1 < argc) {
            Sleep(std::atoi(argv[++i]));
        } else if (!std::strcmp(a, "centre")) {
            RECT r;
            GetWindowRect(g_dialog, &r);
            int w = r.right - r.left, h = r.bottom - r.top;
            SetWindowPos(g_dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                         (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        } else if (!std::strcmp(a, "waitbox") && i + 1 < argc) {
            HWND box = nullptr;
            WaitUntil([&] { return (box = Box()) != nullptr; }, std::atoi(argv[++i]));
            if (box) {
                Sleep(200);  // let it paint
                PrintBoxText(box);
            } else {
                std::printf("box: none\n");
            }
        } else if (!std::strcmp(a, "ok")) {
            if (HWND box = Box()) PressBoxOk(box);
        } else if (!std::strcmp(a, "cycle") && i + 3 < argc) {
            int n = std::atoi(argv[++i]);
            HWND first = GetDlgItem(g_dialog, std::atoi(argv[++i]));
            HWND second = GetDlgItem(g_dialog, std::atoi(argv[++i]));
            int round = 0;
            for (; round < n && !Box(); ++round) {
                PostMessageA(first, BM_CLICK, 0, 0);
                Answers(kTimeout.answer);
                if (Box()) break;
                PostMessageA(second, BM_CLICK, 0, 0);
                Answers(kTimeout.answer);
            }
            bool boxed = Box() != nullptr;
            std::printf("rounds: %d%s\n", round + (boxed ? 1 : 0), boxed ? ", then a box" : "");
        } else if (!std::strcmp(a, "count") && i + 1 < argc) {
            const size_t n = ListBoxEntries(GetDlgItem(g_dialog, std::atoi(argv[++i]))).size();
            std::printf("count: %d\n", static_cast<int>(n));
        } else if (!std::strcmp(a, "bar") && i + 1 < argc) {
            std::printf("bar: %d\n", BarPosition(std::atoi(argv[++i])));
        } else if (!std::strcmp(a, "waitbar") && i + 2 < argc) {
            int id = std::atoi(argv[++i]), pos = std::atoi(argv[++i]);
            WaitUntil([&] { return BarPosition(id) >= pos; }, 10000, 1);
        } else if (!std::strcmp(a, "bars") && i + 3 < argc) {
            int a1 = std::atoi(argv[++i]), a2 = std::atoi(argv[++i]), ms = std::atoi(argv[++i]);
            DWORD start = GetTickCount();
            for (;;) {
                int p1 = BarPosition(a1), p2 = BarPosition(a2);
                std::printf("bars at %5lu ms: %2d %2d\n", GetTickCount() - start, p1, p2);
                std::fflush(stdout);
                if ((p1 >= 10 && p2 >= 10) || GetTickCount() - start > 30000) break;
                Sleep(ms);
            }
        } else if (!std::strcmp(a, "answers") && i + 1 < argc) {
            DWORD t0 = GetTickCount();
            bool ok = Answers(std::atoi(argv[++i]));
            std::printf("answers: %s (%lu ms)\n", ok ? "yes" : "no", GetTickCount() - t0);
        } else if (!std::strcmp(a, "priorities")) {
            PrintPriorities();
        } else if (!std::strcmp(a, "memory")) {
            PrintMemory();
        }
        std::fflush(stdout);
        Sleep(50);
    }
    return 0;
}
