#pragma once
// Routing of window messages to handlers through constant tables of rows.
//
// Matching rule: a message is handled by the first row, in table order, whose message,
// notification code and identifier range all match (for messages other than WM_COMMAND the code
// and identifier are 0). A message that no row of a table matches goes on to the table of the
// base class, and past the last table to the default handling.
#include <windows.h>

#include <type_traits>

class CommandTarget;

using VoidHandler = void (CommandTarget::*)();
using IconHandler = HICON (CommandTarget::*)();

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

// Rows are built through these so that a handler of the wrong form, or a member of a class that
// does not route commands, fails to compile.
template <class T>
constexpr CommandRow CommandRowFor(UINT message, UINT code, UINT firstId, UINT lastId,
                                   void (T::*handler)()) {
    static_assert(std::is_base_of_v<CommandTarget, T>);
    return {message, code, firstId, lastId, HandlerForm::Void, static_cast<VoidHandler>(handler),
            nullptr};
}

template <class T>
constexpr CommandRow CommandRowFor(UINT message, UINT code, UINT firstId, UINT lastId,
                                   HICON (T::*handler)()) {
    static_assert(std::is_base_of_v<CommandTarget, T>);
    return {message, code, firstId, lastId, HandlerForm::Icon, nullptr,
            static_cast<IconHandler>(handler)};
}

// A button click or list notification from one control.
template <class T>
constexpr CommandRow OnControl(UINT code, UINT id, void (T::*handler)()) {
    return CommandRowFor(WM_COMMAND, code, id, id, handler);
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
