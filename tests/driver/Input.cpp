/*
 * Drives windows in two ways: messages posted to a given window, which need no focus, and
 * SendInput, which the system routes as it does a real keyboard and mouse. Posting returns before
 * the target has handled the message, so the code that depends on an effect polls for it with
 * WaitUntil. The list functions read and set the selection through Ask.
 */
#include "Input.h"

#include <cstdlib>
#include <vector>

#include "Wait.h"
#include "WindowSearch.h"

namespace {

// Builds a key message's lParam: repeat count 1 in the low word, scan code from bit 16, Alt in bit
// 29, and in bits 30 and 31 "was down" and "is being released". Releasing Alt+F4, scan code 0x3E,
// gives 0xE03E0001.
LPARAM KeyData(WORD vk, bool release, bool alt) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM data = 1 | (scan << 16);
    if (alt) data |= 1u << 29;
    if (release) data |= 3u << 30;
    return data;
}

}  // namespace

void PostKey(HWND target, WORD vk) {
    PostMessageW(target, WM_KEYDOWN, vk, KeyData(vk, false, false));
    PostMessageW(target, WM_KEYUP, vk, KeyData(vk, true, false));
}

void PostAltF4(HWND target) {
    PostMessageW(target, WM_SYSKEYDOWN, VK_F4, KeyData(VK_F4, false, true));
    PostMessageW(target, WM_SYSKEYUP, VK_F4, KeyData(VK_F4, true, true));
}

void PostChars(HWND target, const std::string& text) {
    // The unsigned type matters: byte 0xE9 must go as 233, not sign-extended to a negative value.
    for (unsigned char c : text) PostMessageA(target, WM_CHAR, c, 1);
}

void RealKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    auto key = [&](WORD vk, DWORD flags) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = flags;
        inputs.push_back(in);
    };
    for (WORD vk : keys) key(vk, 0);
    for (const auto* it = keys.end(); it != keys.begin();) key(*--it, KEYEVENTF_KEYUP);
    // One call for the whole sequence keeps other input from falling between its keys.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void RealClick(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const POINT target{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[2]{};
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    // The pointer first, so that the press lands where it has arrived.
    in[0].mi.dx = (target.x * 65536 + sw / 2) / sw;
    // Absolute coordinates divide the screen into 65536 steps; half the screen size is added to
    // round. On a height of 1080, y = 540 becomes 32768.
    in[0].mi.dy = (target.y * 65536 + sh / 2) / sh;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, in, sizeof(INPUT));
    // One pixel of slack allows for the rounding to those steps and back.
    WaitUntil(
        [&] {
            POINT at;
            return GetCursorPos(&at) && std::abs(at.x - target.x) <= 1 && std::abs(at.y - target.y) <= 1;
        },
        2000, 10);
    in[0].mi = {};
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, in, sizeof(INPUT));
}

void ChooseListEntry(HWND dialog, int listId, int index) {
    HWND list = GetDlgItem(dialog, listId);
    Ask(list, CB_SETCURSEL, index, 0);
    // CB_SETCURSEL does not notify the parent, so the notification is posted separately.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void ChooseWithKeys(HWND dialog, int listId, int index) {
    HWND list = GetDlgItem(dialog, listId);
    auto selection = [&] { return static_cast<int>(Ask(list, CB_GETCURSEL)); };
    int count = static_cast<int>(Ask(list, CB_GETCOUNT));
    // With 5 entries the farthest way is 5 presses, from no selection to the last; the bound
    // leaves room for the final check.
    for (int presses = 0; presses <= count + 1; ++presses) {
        int current = selection();
        if (current == index) return;
        PostKey(list, current < index ? VK_DOWN : VK_UP);
        // Reading the selection before the key has taken effect would send one key too many.
        if (!WaitUntil([&] { return selection() != current; }, kTimeout.shows, 2)) return;
    }
}
