#include "unstorededits.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

#include "boundary.h"
#include "maskedfield.h"

namespace {

QWidget* Control(const MaskedField& field) { return field.Edit(); }
QWidget* Control(const MemoField& field) { return field.Memo(); }

}  // namespace

std::string UnstoredEdits::RefusedText(std::string_view caption, std::string_view why) {
    std::string text = "\"";
    text += caption;
    text += "\" was not stored.\r\n";
    text += why;
    return text;
}

void UnstoredEdits::Join(std::string& text, std::string_view message) {
    if (message.empty()) return;
    if (!text.empty()) text += "\r\n\r\n";
    text += message;
}

UnstoredEdits::Pending* UnstoredEdits::Find(const QWidget* field) {
    const auto at = std::find_if(pending_.begin(), pending_.end(), [field](const Pending& p) { return p.field == field; });
    return at == pending_.end() ? nullptr : &*at;
}

void UnstoredEdits::BeginSave() {
    for (Pending& p : pending_) p.toldSinceSave = false;
}

void UnstoredEdits::Refused(const QWidget* field, const QString& text, std::string message) {
    Pending* pending = Find(field);
    if (pending == nullptr) {
        pending_.push_back({field, text, std::move(message), false, false});
        pending = &pending_.back();
    } else if (pending->text != text || pending->message != message) {
        pending->text = text;
        pending->message = std::move(message);
        pending->told = false;
    }
    // Told once: a save that meets it again (each activation of the window saves) stays quiet.
    if (pending->told) return;
    pending->told = true;
    pending->toldSinceSave = true;
    prompter_.Inform(pending->message);
}

void UnstoredEdits::Stored(const QWidget* field) {
    std::erase_if(pending_, [field](const Pending& p) { return p.field == field; });
}

void UnstoredEdits::LetGo(const QWidget* field) {
    Pending* pending = Find(field);
    if (pending == nullptr) return;
    const bool tell = !pending->toldSinceSave;
    const std::string message = pending->message;
    Stored(field);
    if (tell) prompter_.Inform(message);
}

bool UnstoredEdits::Holds(const QWidget* field) const {
    return std::any_of(pending_.begin(), pending_.end(), [field](const Pending& p) { return p.field == field; });
}

template <class Field>
void UnstoredEdits::ShowField(Field& field, const QString& text) {
    if (Holds(Control(field)) && field.Modified()) return;
    Stored(Control(field));
    field.Show(text);
}

void UnstoredEdits::Show(MaskedField& field, const QString& text) { ShowField(field, text); }
void UnstoredEdits::Show(MemoField& field, const QString& text) { ShowField(field, text); }

template <class Field>
bool UnstoredEdits::AnswerField(Field& field, bool taken, std::string_view caption, std::string_view why) {
    if (taken) {
        Stored(Control(field));
        field.ClearModified();
    } else {
        Refused(Control(field), field.Text(), RefusedText(caption, why));
    }
    return taken;
}

bool UnstoredEdits::Answer(MaskedField& field, bool taken, std::string_view caption, std::string_view why) {
    return AnswerField(field, taken, caption, why);
}

bool UnstoredEdits::Answer(MemoField& field, bool taken, std::string_view caption, std::string_view why) {
    return AnswerField(field, taken, caption, why);
}

std::string UnstoredEdits::Text() const {
    std::string text;
    for (const Pending& p : pending_) Join(text, p.message);
    return text;
}

bool UnstoredEdits::ShowRecord(zb::SystemKey system, const void* component) {
    if (system == system_ && component == component_) return true;
    system_ = system;
    component_ = component;
    // Forgotten before telling: the box lets events run, and a showing inside it must not tell
    // the same again.
    std::vector<Pending> lost;
    lost.swap(pending_);
    std::string text;
    for (const Pending& p : lost) {
        if (!p.toldSinceSave) Join(text, p.message);
    }
    if (!text.empty()) prompter_.Inform(text);
    return false;
}
