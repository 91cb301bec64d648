#pragma once
// Routing of window messages to handlers through constant tables of rows.
//
// Matching rule: a message is handled by the first row, in table order, whose message,
// notification code and identifier range all match (for messages other than WM_COMMAND the code
// and identifier are 0). A message that no row of a table matches goes on to the table of the
// base class, and past the last table to the default handling.
//
// Tables are constant-initialised (function-local `static constexpr`, or constinit at namespace
// scope): a table behind a thread-safe guard would pull the threading and exception runtime into
// every program. A row holds a plain function that calls the member handler, which a pointer to
// member converted to the base class cannot do in a constant expression.
#include <windows.h>

#include <type_traits>

class CommandTarget;

using VoidHandler = void (*)(CommandTarget& target);
using IconHandler = HICON (*)(CommandTarget& target);

enum class HandlerForm : unsigned char { End, Void, Icon };

struct CommandRow {
    UINT message;
    UINT code;
    UINT firstId;
    UINT lastId;
    HandlerForm form;
    VoidHandler onVoid;
    IconHandler onIcon;
};

struct CommandTable {
    const CommandTable* base;
    const CommandRow* rows;  // ends with a row whose form is End
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual const CommandTable* GetCommandTable() const { return nullptr; }
};

namespace command_table_detail {

// The two handler forms, a member without arguments and without result or with an icon as
// result; any other form has no specialisation and fails to compile.
template <class Member>
struct HandlerOf;
template <class T>
struct HandlerOf<void (T::*)()> {
    using Class = T;
    static constexpr HandlerForm form = HandlerForm::Void;
};
template <class T>
struct HandlerOf<HICON (T::*)()> {
    using Class = T;
    static constexpr HandlerForm form = HandlerForm::Icon;
};

template <auto Handler>
using ClassOf = typename HandlerOf<decltype(Handler)>::Class;

template <auto Handler>
void CallVoid(CommandTarget& target) {
    (static_cast<ClassOf<Handler>&>(target).*Handler)();
}

template <auto Handler>
HICON CallIcon(CommandTarget& target) {
    return (static_cast<ClassOf<Handler>&>(target).*Handler)();
}

}  // namespace command_table_detail

// A row for a member handler of a class that routes commands.
template <auto Handler>
constexpr CommandRow CommandRowFor(UINT message, UINT code, UINT firstId, UINT lastId) {
    namespace d = command_table_detail;
    static_assert(std::is_base_of_v<CommandTarget, d::ClassOf<Handler>>, "handlers are members of a CommandTarget");
    if constexpr (d::HandlerOf<decltype(Handler)>::form == HandlerForm::Void)
        return {message, code, firstId, lastId, HandlerForm::Void, &d::CallVoid<Handler>, nullptr};
    else
        return {message, code, firstId, lastId, HandlerForm::Icon, nullptr, &d::CallIcon<Handler>};
}

// A button click or list notification from one control.
template <auto Handler>
constexpr CommandRow OnControl(UINT code, UINT id) {
    return CommandRowFor<Handler>(WM_COMMAND, code, id, id);
}

constexpr CommandRow kEndOfTable{0, 0, 0, 0, HandlerForm::End, nullptr, nullptr};

// The first matching row of the table or of its bases, or null.
inline const CommandRow* FindCommandRow(const CommandTable* table, UINT message, UINT code,
                                        UINT id) {
    for (; table; table = table->base) {
        for (const CommandRow* row = table->rows; row->form != HandlerForm::End; ++row) {
            if (row->message == message && row->code == code && row->firstId <= id &&
                id <= row->lastId)
                return row;
        }
    }
    return nullptr;
}
