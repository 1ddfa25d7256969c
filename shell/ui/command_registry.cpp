/*
 * Creates one QAction per frame command, each starting disabled, and routes every click through
 * trigger, so menus, tool bars and posted commands share one enabled rule. Handlers are attached
 * later with set_handler. refresh runs every refresh_period_ms and after each click: it reads one
 * CommandState, sets each action's enabled and checked look, and emits refreshed. retranslate
 * fills texts and tips from the command table.
 */
#include "shell/ui/command_registry.h"

#include "platform/ui/translations.h"

#include <QAction>

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent)
{
    for (const FrameCommand& c : frame_commands()) {
        auto* a = new QAction(this);
        a->setObjectName(QString("cmd_%1").arg(c.id));
        a->setData(c.id);
        a->setCheckable(command_checkable(c.id));
        // Disabled until a refresh finds both a handler and a rule that allows the command.
        a->setEnabled(false);
        int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] {
            // A checkable action flips itself on a click; the handler decides,
            // and the next refresh shows the state that results.
            trigger(id);
            refresh();
        });
        // Keyed by id, so the action and handler of a command are found together by every other
        // method.
        entries_[c.id] = Entry { a, {} };
    }
    retranslate();
    connect(&timer_, &QTimer::timeout, this, &CommandRegistry::refresh);
    timer_.start(refresh_period_ms);
}

QAction* CommandRegistry::action(int id) const
{
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.action;
}

void CommandRegistry::set_handler(int id, std::function<void()> handler)
{
    auto it = entries_.find(id);
    if (it != entries_.end())
        it->second.handler = std::move(handler);
}

bool CommandRegistry::has_handler(int id) const
{
    auto it = entries_.find(id);
    return it != entries_.end() && it->second.handler != nullptr;
}

bool CommandRegistry::trigger(int id)
{
    auto it = entries_.find(id);
    // Unknown ids, ids without a handler and commands whose rule is off refuse to run; the rule is
    // read from fresh state, not from the action's last refreshed look.
    if (it == entries_.end() || !it->second.handler || !command_enabled(id, state_source_()))
        return false;
    // The handler may run a dialog that destroys nothing here, but copy it
    // all the same: a handler may replace itself.
    std::function<void()> handler = it->second.handler;
    handler();
    return true;
}

void CommandRegistry::refresh()
{
    CommandState s = state_source_();
    for (auto& [id, e] : entries_) {
        // Enabled needs both a handler and the rule, so a command without a handler stays grey
        // whatever the state.
        e.action->setEnabled(e.handler != nullptr && command_enabled(id, s));
        if (e.action->isCheckable())
            e.action->setChecked(command_checked(id, s));
    }
    emit refreshed();
}

void CommandRegistry::retranslate()
{
    for (auto& [id, e] : entries_) {
        // Every id in entries_ was taken from frame_commands() in the constructor.
        const FrameCommand* c = find_frame_command(id);
        e.action->setText(tr_ui(c->text));
        // The tip falls back to the menu text when the command's own tip is empty, with mnemonic
        // ampersands removed: "&Save" gives "Save".
        e.action->setToolTip(tr_ui(*c->tool_tip ? c->tool_tip : c->text).remove('&'));
        e.action->setStatusTip(e.action->toolTip());
    }
}
