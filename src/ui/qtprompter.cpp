/*
 * Shows the core's prompts in Qt's modal boxes and dialogs. Each QtPrompter method holds a
 * NormalCursor while its dialog is open and parents the dialog on parent_. Its title is the
 * application name, or "Zorbet" when none is set. RunGuarded and PostGuarded keep a handler's
 * exception from reaching Qt: on failure they run restore, then show the error text through the
 * prompter. PostGuarded does this on the context object's thread, at its next event. QtFileFilter
 * turns the core's "description|masks" pairs into Qt's filter list for the file choosers.
 */
#include "qtprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <filesystem>
#include <system_error>

#include "busycursor.h"
#include "qtext.h"
#include "zb_errors.h"

namespace {


QString Title() {
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Zorbet") : name;
}

}  // namespace

// Parts are taken in pairs, so a last description without masks is dropped;
// "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*.*)".
QString QtFileFilter(std::string_view filter) {
    const QStringList parts = Q(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString masks = parts[i + 1].trimmed();
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the masks from the parentheses of the description.
        filters << (description.contains(QLatin1Char('(')) && description.endsWith(QLatin1Char(')'))
                        ? description
                        : description + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

// restore runs only when action throws; a successful action returns before it.
void RunGuarded(zb::Prompter& prompter, const std::function<void()>& action, const std::function<void()>& restore) {
    std::string message;
    try {
        action();
        return;
    } catch (...) {
        // The text is taken inside the handler, the only place where std::current_exception still
        // holds the thrown exception.
        message = zb::ErrorText(std::current_exception());
    }
    // Neither a failing restore nor a failing box may let the error reach Qt.
    try {
        if (restore) restore();
    } catch (...) {
    }
    try {
        prompter.Inform(message);
    } catch (...) {
    }
}

void PostGuarded(zb::Prompter& prompter, QObject* context, std::function<void()> handler,
                 std::function<void()> restore) {
    // prompter is captured by reference, so it must still exist when the queued call runs.
    QMetaObject::invokeMethod(
        context,
        [&prompter, handler = std::move(handler), restore = std::move(restore)] {
            RunGuarded(prompter, handler, restore);
        },
        Qt::QueuedConnection);
}

bool ConfirmReplace(zb::Prompter& prompter, const std::string& path) {
    const std::filesystem::path file = std::filesystem::path(path);
    std::error_code error;
    // A failing check (error set) also returns false here, so the file is taken as absent and no
    // question is asked.
    if (!std::filesystem::exists(file, error)) return true;
    return prompter.AskYesNo(file.filename().string() + " already exists.\r\nDo you want to replace it?");
}

void QtPrompter::Inform(std::string_view message) {
    NormalCursor normal;
    QMessageBox::information(parent_, Title(), Q(message));
}

bool QtPrompter::AskYesNo(std::string_view question) {
    NormalCursor normal;
    return QMessageBox::question(parent_, Title(), Q(question), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int QtPrompter::AskButtons(std::string_view question, const std::vector<std::string>& buttons,
                           std::string_view caption, int defaultButton) {
    NormalCursor normal;
    // An empty caption falls back to the application title.
    QMessageBox box(QMessageBox::Question, caption.empty() ? Title() : Q(caption), Q(question), QMessageBox::NoButton,
                    parent_);
    std::vector<QPushButton*> made;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The last button is the cancelling answer: Escape and the close box choose it.
        const bool last = i + 1 == buttons.size() && buttons.size() > 1;
        made.push_back(box.addButton(Q(buttons[i]), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    // With a single button, that button (AcceptRole) is also the Escape answer.
    if (!made.empty()) box.setEscapeButton(made.back());
    // An index outside the made buttons leaves Qt's own default choice.
    if (defaultButton >= 0 && defaultButton < static_cast<int>(made.size()))
        box.setDefaultButton(made[static_cast<std::size_t>(defaultButton)]);
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (box.clickedButton() == made[i]) return static_cast<int>(i);
    }
    // -1 when the clicked button is not one of those made, as with an empty button list.
    return -1;
}

std::string QtPrompter::InputBox(std::string_view caption, std::string_view prompt, std::string_view defaultText) {
    // A cancelled query gives back the default text, so callers cannot tell a cancel from
    // accepting the default.
    return InputQuery(caption, prompt, defaultText).value_or(std::string(defaultText));
}

std::optional<std::string> QtPrompter::InputQuery(std::string_view caption, std::string_view prompt,
                                                  std::string_view text) {
    NormalCursor normal;
    bool ok = false;
    const QString answer = QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(text), &ok);
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

std::optional<std::string> QtPrompter::ChooseOpenFile(std::string_view caption, std::string_view filter,
                                                      std::string_view startFolder) {
    NormalCursor normal;
    const QString chosen = QFileDialog::getOpenFileName(parent_, Q(caption), Q(startFolder), QtFileFilter(filter));
    // Qt returns an empty name on cancel, which becomes nullopt.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtPrompter::ChooseSaveFile(std::string_view caption, std::string_view filter,
                                                      std::string_view suggestedPath) {
    NormalCursor normal;
    // Qt's own overwrite question is turned off; ConfirmReplace asks the same question through the
    // prompter.
    const QString chosen = QFileDialog::getSaveFileName(parent_, Q(caption), Q(suggestedPath), QtFileFilter(filter),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtPrompter::ChooseFolder(std::string_view caption, std::string_view startFolder) {
    NormalCursor normal;
    const QString chosen = QFileDialog::getExistingDirectory(parent_, Q(caption), Q(startFolder));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}
