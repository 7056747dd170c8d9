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

// What the field last showed of its record, when that is known.
std::optional<QString> LastShownOf(const QWidget* field) {
    if (const MaskedField* masked = MaskedField::Of(field)) return masked->LastShown();
    if (const MemoField* memo = MemoField::Of(field)) return memo->LastShown();
    return std::nullopt;
}

void ShowIn(const QWidget* field, const QString& text) {
    if (MaskedField* masked = MaskedField::Of(field)) {
        masked->Show(text);
    } else if (MemoField* memo = MemoField::Of(field)) {
        memo->Show(text);
    }
}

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

std::vector<UnstoredEdits::Pending>::iterator UnstoredEdits::At(const QWidget* field) {
    return std::find_if(pending_.begin(), pending_.end(), [field](const Pending& p) {
        return std::find(p.fields.begin(), p.fields.end(), field) != p.fields.end();
    });
}

UnstoredEdits::Pending* UnstoredEdits::Find(const QWidget* field) {
    const auto at = At(field);
    return at == pending_.end() ? nullptr : &*at;
}

const UnstoredEdits::Pending* UnstoredEdits::Find(const QWidget* field) const {
    return const_cast<UnstoredEdits*>(this)->Find(field);
}

void UnstoredEdits::Changed() const {
    if (telling_->changed) telling_->changed();
}

void UnstoredEdits::Refused(std::vector<const QWidget*> fields, const QString& value, std::string caption,
                            std::string why, std::string firstTelling, std::function<void()> drop) {
    if (fields.empty()) return;
    if (firstTelling.empty()) firstTelling = RefusedText(caption, why);
    Pending* pending = Find(fields.front());
    std::vector<std::optional<QString>> heldOver;
    for (const QWidget* field : fields) {
        std::optional<QString> held = LastShownOf(field);
        // Taken at a showing since the last refusal of the same group.
        if (!held && pending != nullptr) {
            const auto at = std::find(pending->fields.begin(), pending->fields.end(), field);
            if (at != pending->fields.end()) held = pending->heldOver[static_cast<std::size_t>(at - pending->fields.begin())];
        }
        heldOver.push_back(std::move(held));
    }
    Pending refused{std::move(fields),       value, std::move(caption), std::move(why), std::move(firstTelling),
                    place_ ? place_() : std::string(), false, std::move(heldOver), std::move(drop)};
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
    if (telling_->gathering != nullptr) {
        telling_->gathering->Refused(this, pending->fields.front(), pending->firstTelling);
    } else {
        prompter_.Inform(pending->firstTelling);
    }
}

UnstoredEdits::Pending UnstoredEdits::Take(std::vector<Pending>::iterator at) {
    Pending taken = std::move(*at);
    pending_.erase(at);
    Changed();
    return taken;
}

UnstoredEdits::Pending UnstoredEdits::Forget(std::vector<Pending>::iterator at) {
    if (telling_->gathering != nullptr) telling_->gathering->Withdrawn(this, at->fields.front());
    return Take(at);
}

void UnstoredEdits::Stored(const QWidget* field) {
    const auto at = At(field);
    if (at != pending_.end()) Forget(at);
}

void UnstoredEdits::LetGo(const QWidget* field) {
    const auto at = At(field);
    if (at == pending_.end()) return;
    // Forgotten before telling: the box lets events run, and a showing inside it must not tell
    // the same again.
    std::vector<Pending> lost;
    lost.push_back(Take(at));
    TellDropped(lost);
}

void UnstoredEdits::RefusedGroup(std::initializer_list<const QLineEdit*> edits, const QString& between,
                                 std::string caption, std::string why, std::string firstTelling) {
    QStringList texts;
    for (const QLineEdit* edit : edits) texts << edit->text();
    Refused(std::vector<const QWidget*>(edits.begin(), edits.end()), texts.join(between), std::move(caption),
            std::move(why), std::move(firstTelling));
}

void UnstoredEdits::TellDropped(std::vector<Pending>& lost) {
    std::string text;
    for (Pending& p : lost) {
        // What the window tells as dropped is gone from the record too.
        if (p.drop) p.drop();
        if (telling_->gathering != nullptr) {
            telling_->gathering->Dropped(this, p.fields.front(), DroppedText(p));
        } else {
            Join(text, DroppedText(p));
        }
    }
    if (!text.empty()) prompter_.Inform(text);
}

bool UnstoredEdits::Holds(const QWidget* field) const { return Find(field) != nullptr; }

template <class Field>
void UnstoredEdits::ShowField(Field& field, const QString& text) {
    const QWidget* control = Control(field);
    const auto at = At(control);
    if (at == pending_.end()) {
        field.Show(text);
        return;
    }
    const auto index =
        static_cast<std::size_t>(std::find(at->fields.begin(), at->fields.end(), control) - at->fields.begin());
    std::optional<QString>& heldOver = at->heldOver[index];
    // Compared as shown: two texts of one value (a blank record's and a stored zero) are one.
    const QString shown = field.ShownFor(text);
    // Unknown at the refusal (the field's own value had been saved since it was last shown):
    // the record has held this since.
    if (!heldOver) heldOver = shown;
    // Kept as it stands: typed, or the record's own value refused (a fainter magnitude the V
    // leaves too bright), which stays pending while the record holds it.
    if (*heldOver == shown) return;
    Replace(at, control);
    field.Show(text);
}

void UnstoredEdits::Replace(std::vector<Pending>::iterator at, const QWidget* shownNow) {
    const Pending replaced = Forget(at);
    // The group's other fields as the record holds them: each was shown before this one, or
    // is shown again next.
    for (std::size_t i = 0; i < replaced.fields.size(); ++i) {
        if (replaced.fields[i] != shownNow && replaced.heldOver[i]) ShowIn(replaced.fields[i], *replaced.heldOver[i]);
    }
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
    if (pending_.empty()) return;
    pending_.clear();
    Changed();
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
    TellDropped(lost);
    return false;
}

void ToldTogether::Refused(const UnstoredEdits* frame, const QWidget* key, const std::string& text) {
    told_.push_back({frame, key, text});
}

void ToldTogether::Dropped(const UnstoredEdits* frame, const QWidget* key, const std::string& text) {
    // The dropped text says that it was not stored as well.
    for (Told& told : told_) {
        if (told.frame == frame && told.key == key) {
            told.text = text;
            return;
        }
    }
    told_.push_back({frame, key, text});
}

void ToldTogether::Withdrawn(const UnstoredEdits* frame, const QWidget* key) {
    std::erase_if(told_, [frame, key](const Told& told) { return told.frame == frame && told.key == key; });
}

void ToldTogether::Tell(zb::Prompter& prompter) {
    if (outer_) return;
    Release();
    std::string text;
    for (const Told& told : told_) UnstoredEdits::Join(text, told.text);
    told_.clear();
    if (!text.empty()) prompter.Inform(text);
}

void TellTogether(UnstoredTelling& telling, zb::Prompter& prompter, const std::function<void()>& act) {
    ToldTogether together(telling);
    try {
        act();
    } catch (...) {
        together.Tell(prompter);
        throw;
    }
    together.Tell(prompter);
}
