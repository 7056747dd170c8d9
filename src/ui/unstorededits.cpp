#include "unstorededits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <algorithm>

#include "boundary.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "qtext.h"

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

std::string UnstoredEdits::DroppedText(const Pending& pending) {
    return "\"" + pending.caption + "\" was not stored, and what it held is dropped: \"" +
           zb::QuoteForMessage(S(pending.value)) + "\"\r\n" + pending.why;
}

UnstoredEdits::Pending* UnstoredEdits::Find(const QWidget* field) {
    const auto at = std::find_if(pending_.begin(), pending_.end(), [field](const Pending& p) {
        return std::find(p.fields.begin(), p.fields.end(), field) != p.fields.end();
    });
    return at == pending_.end() ? nullptr : &*at;
}

const UnstoredEdits::Pending* UnstoredEdits::Find(const QWidget* field) const {
    return const_cast<UnstoredEdits*>(this)->Find(field);
}

void UnstoredEdits::Changed() const {
    if (telling_->changed) telling_->changed();
}

template <class Pred>
void UnstoredEdits::Remove(Pred pred) {
    if (std::erase_if(pending_, pred) > 0) Changed();
}

void UnstoredEdits::Refused(std::vector<const QWidget*> fields, const QString& value, std::string caption,
                            std::string why, std::string firstTelling) {
    if (fields.empty()) return;
    if (firstTelling.empty()) firstTelling = RefusedText(caption, why);
    Pending* pending = Find(fields.front());
    Pending refused{std::move(fields), value, std::move(caption), std::move(why), std::move(firstTelling),
                    place_ ? place_() : std::string(), false};
    if (pending == nullptr) {
        pending_.push_back(std::move(refused));
        pending = &pending_.back();
        Changed();
    } else if (pending->value != value) {
        *pending = std::move(refused);
    }
    // Told once: a save that meets the same value again (each activation of the window saves)
    // stays quiet, and so does one whose caller names it next.
    if (pending->told || telling_->quiet) return;
    pending->told = true;
    prompter_.Inform(pending->firstTelling);
}

void UnstoredEdits::Stored(const QWidget* field) {
    Remove([field](const Pending& p) { return std::find(p.fields.begin(), p.fields.end(), field) != p.fields.end(); });
}

void UnstoredEdits::LetGo(const QWidget* field) {
    const Pending* pending = Find(field);
    if (pending == nullptr) return;
    // Forgotten before telling: the box lets events run, and a showing inside it must not tell
    // the same again.
    const std::string message = DroppedText(*pending);
    Stored(field);
    TellDropped(message);
}

void UnstoredEdits::RefusedGroup(std::initializer_list<const QLineEdit*> edits, const QString& between,
                                 std::string caption, std::string why, std::string firstTelling) {
    QStringList texts;
    for (const QLineEdit* edit : edits) texts << edit->text();
    Refused(std::vector<const QWidget*>(edits.begin(), edits.end()), texts.join(between), std::move(caption),
            std::move(why), std::move(firstTelling));
}

void UnstoredEdits::TellDropped(const std::string& text) {
    if (telling_->droppedSink != nullptr) {
        Join(*telling_->droppedSink, text);
    } else {
        prompter_.Inform(text);
    }
}

bool UnstoredEdits::Holds(const QWidget* field) const { return Find(field) != nullptr; }

template <class Field>
void UnstoredEdits::ShowField(Field& field, const QString& text) {
    if (!Holds(Control(field))) {
        field.Show(text);
        return;
    }
    // Typed and refused: kept as typed.
    if (field.Modified()) return;
    // The record's own value refused (a fainter magnitude the V leaves too bright) stays
    // pending while the record still holds it, so nothing is told again; a value the record no
    // longer holds is no longer there to keep.
    const QString before = field.Text();
    field.Show(text);
    if (field.Text() != before) Stored(Control(field));
}

void UnstoredEdits::Show(MaskedField& field, const QString& text) { ShowField(field, text); }
void UnstoredEdits::Show(MemoField& field, const QString& text) { ShowField(field, text); }

template <class Field>
bool UnstoredEdits::AnswerField(Field& field, bool taken, std::string_view caption, std::string_view why) {
    if (taken) {
        Stored(Control(field));
        field.ClearModified();
    } else {
        Refused({Control(field)}, field.Text(), std::string(caption), std::string(why));
    }
    return taken;
}

bool UnstoredEdits::Answer(MaskedField& field, bool taken, std::string_view caption, std::string_view why) {
    return AnswerField(field, taken, caption, why);
}

bool UnstoredEdits::Answer(MemoField& field, bool taken, std::string_view caption, std::string_view why) {
    return AnswerField(field, taken, caption, why);
}

std::string UnstoredEdits::NamePending() {
    std::string text;
    for (Pending& p : pending_) {
        Join(text, (p.place.empty() ? std::string() : p.place + ": ") + RefusedText(p.caption, p.why));
        p.told = true;
    }
    return text;
}

void UnstoredEdits::Drop() {
    Remove([](const Pending&) { return true; });
}

bool UnstoredEdits::ShowRecord(zb::SystemKey system, const void* part) {
    if (system == system_ && part == part_) return true;
    system_ = system;
    part_ = part;
    // Forgotten before telling: the box lets events run, and a showing inside it must not tell
    // the same again.
    std::vector<Pending> lost;
    lost.swap(pending_);
    if (lost.empty()) return false;
    Changed();
    std::string text;
    for (const Pending& p : lost) Join(text, DroppedText(p));
    TellDropped(text);
    return false;
}

void DroppedTogether::Tell(zb::Prompter& prompter) {
    if (outer_) return;
    Release();
    std::string text;
    text.swap(text_);
    if (!text.empty()) prompter.Inform(text);
}
