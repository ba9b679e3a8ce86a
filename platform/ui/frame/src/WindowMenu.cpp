/*
 * Builds the frame's window menu for a given state, offering only the commands that fit that
 * state. A chosen action maps back to its command through the integer stored in the action's data.
 * The frame creates the menu, runs it with exec and runs the returned command.
 */
#include "plusitem/ui/WindowMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace plusitem::ui {

// Restore is offered in every state except Normal. RollUp is offered neither when rolled up nor
// when minimized, which matches the frame's rollUp guard. Close is offered in every state.
bool WindowMenu::offers(Command command, FrameState state) {
    switch (command) {
        case Command::Minimize:
            return state != FrameState::Minimized;
        case Command::Maximize:
            return state != FrameState::Maximized;
        case Command::Restore:
            return state != FrameState::Normal;
        case Command::RollUp:
            return state != FrameState::RolledUp && state != FrameState::Minimized;
        case Command::Close:
            return true;
    }
    // Reached only for a value outside the enum.
    return false;
}

std::unique_ptr<QMenu> WindowMenu::create(FrameState state, QWidget* parent) {
    auto menu = std::make_unique<QMenu>(parent);
    menu->setToolTipsVisible(false);
    // Adds and tags an action only when offers allows it, and returns null otherwise.
    const auto add = [&](Command command, const char* text) {
        if (!offers(command, state))
            return static_cast<QAction*>(nullptr);
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(static_cast<int>(command));
        return action;
    };
    add(Command::Minimize, "Mi&nimize");
    add(Command::Maximize, "Ma&ximize");
    add(Command::Restore, "&Restore");
    add(Command::RollUp, "Ro&llUp");
    menu->addSeparator();
    // Close is offered in every state, so this action always exists.
    QAction* close = add(Command::Close, "&Close");
    // The menu is a popup of its own, so the key is only shown here; the frame's own shortcut
    // does the closing.
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    close->setShortcutContext(Qt::WidgetShortcut);
    close->setShortcutVisibleInContextMenu(true);
    return menu;
}

WindowMenu::Command WindowMenu::commandOf(const QAction* action) {
    // Reads back the integer that create stored in the action's data.
    return static_cast<Command>(action->data().toInt());
}

}  // namespace plusitem::ui
