#pragma once
// The core's questions to the user as Qt message, question and input boxes and file choosers.
// A busy cursor is lifted while a box is up, so the user never answers under an hourglass.
#include <QObject>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

#include "boundary.h"

class QWidget;

// "Description|*.ext;*.ext2|..." (description and masks in pairs) as a Qt name filter list
// ("Description (*.ext *.ext2);;..."). A description that already names its masks in
// parentheses is kept as it is.
QString QtFileFilter(std::string_view filter);

// Before a file is written under a name the user chose: when the file exists, asks
// "<file name> already exists.\r\nDo you want to replace it?" and answers Yes; true otherwise.
// The choosers do not ask themselves, because the callers add an extension to the typed name
// first and the question must name the file that will really be replaced.
bool ConfirmReplace(zb::Prompter& prompter, const std::string& path);

// Runs a handler at the GUI boundary: an error never reaches Qt. restore (may be empty) puts
// back what the handler may have left half done (a flag, a shown list, its controls), then the
// error's message is shown through the prompter. It puts back nothing else: a busy cursor that
// the handler did not set belongs to the code that set it. Nothing leaves it, not even when
// memory has run out (the message is then a short fixed one, or none when the box cannot be
// shown).
void RunGuarded(zb::Prompter& prompter, const std::function<void()>& action,
                const std::function<void()>& restore = {});

// Connects a signal to a handler that runs through RunGuarded. The handler takes the signal's
// arguments, or none. Every signal of the GUI reaches its handler this way.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectGuarded(zb::Prompter& prompter, Sender* sender, Signal signal, QObject* context,
                                       Handler handler, std::function<void()> restore = {},
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(
        sender, signal, context,
        [&prompter, handler = std::move(handler), restore = std::move(restore)](const auto&... args) -> void {
            const auto call = [&] {
                if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) {
                    handler(args...);
                } else {
                    handler();
                }
            };
            // Handed over by reference: a std::function holding the call itself may need memory,
            // and running out of it before the guard is up would reach Qt.
            RunGuarded(prompter, std::cref(call), restore);
        },
        type);
}

// Runs handler through RunGuarded at the context's next turn of the event loop (from any
// thread); nothing runs once context is gone. Throws, queueing nothing, when the call cannot be
// queued (memory ran out).
void PostGuarded(zb::Prompter& prompter, QObject* context, std::function<void()> handler,
                 std::function<void()> restore = {});

class QtPrompter final : public zb::Prompter {
public:
    // Boxes are centred on parent (may be null).
    explicit QtPrompter(QWidget* parent) : parent_(parent) {}

    void Inform(std::string_view message) override;
    bool AskYesNo(std::string_view question) override;
    int AskButtons(std::string_view question, const std::vector<std::string>& buttons,
                   std::string_view caption, int defaultButton) override;
    std::string InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) override;
    std::optional<std::string> InputQuery(std::string_view caption, std::string_view prompt,
                                          std::string_view text) override;
    std::optional<std::string> ChooseOpenFile(std::string_view caption, std::string_view filter,
                                              std::string_view startFolder) override;
    std::optional<std::string> ChooseSaveFile(std::string_view caption, std::string_view filter,
                                              std::string_view suggestedPath) override;
    std::optional<std::string> ChooseFolder(std::string_view caption, std::string_view startFolder) override;

private:
    QWidget* parent_;
};
