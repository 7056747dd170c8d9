#pragma once
// What an edit frame's fields hold that the record they edit refused (a text the list file
// cannot hold, a fainter magnitude it would drop, a position or parallax that does not read).
// Nothing typed is dropped without a word: each refused value stays in its field(s), told once
// when it is first met, kept through any new showing of the same record (a box closing, the
// window activated) while the record holds what it was refused over, and told once more, as
// dropped, when the frame lets go of the record. A value the record takes meanwhile from
// elsewhere (a command, a look-up) replaces the refused one. The window names every pending
// value when it saves, and asks before New, Open or closing drop them.
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zb_types.h"

class MaskedField;
class QLineEdit;
class MemoField;
class QWidget;

namespace zb {
class Prompter;
}  // namespace zb

class ToldTogether;

// How the frames of one window tell what they refuse: one state that every frame's
// UnstoredEdits shares, so that the window sets it once for all of them.
struct UnstoredTelling {
    // While set, a value first met is kept pending without a word: the caller names it in the
    // box that follows (NamePending).
    bool quiet = false;
    // While set, what is refused or dropped is gathered there instead of being told: one user's
    // act (a click on another system) is told in one box.
    ToldTogether* gathering = nullptr;
    // A value became pending or stopped being (the window's modified mark).
    std::function<void()> changed;
};

// Between a value and its error in a refused pair's text.
inline const QString kPlusOrMinus = QStringLiteral(" \u00b1 ");

class UnstoredEdits {
public:
    // prompter must outlive this.
    explicit UnstoredEdits(zb::Prompter& prompter) : prompter_(prompter) {}
    UnstoredEdits(const UnstoredEdits&) = delete;
    UnstoredEdits& operator=(const UnstoredEdits&) = delete;

    // The message of a text the record refused: the field by its caption, and why.
    static std::string RefusedText(std::string_view caption, std::string_view why);
    // Several messages told in one box: message added to text after a blank line.
    static void Join(std::string& text, std::string_view message);

    // Where the frame's fields are, as a save names them ("Names page"); asked when a value is
    // refused. Without one the place is left out.
    void SetPlace(std::function<std::string()> place) { place_ = std::move(place); }
    // Tells as the window's other frames do (telling must outlive this); without, on its own.
    void ShareTelling(UnstoredTelling& telling) { telling_ = &telling; }
    UnstoredTelling& Telling() { return *telling_; }

    // The value of a group of fields (the first is the group's key) was refused: it stays
    // pending, and firstTelling (empty: RefusedText(caption, why)) is told unless this same value
    // (whichever field of the group was left) was told before. What each field last showed of
    // the record is what the value was refused over. drop, when given, is what letting the value
    // go does to the record (a value the record itself holds), run when it is told as dropped.
    void Refused(std::vector<const QWidget*> fields, const QString& value, std::string caption, std::string why,
                 std::string firstTelling = {}, std::function<void()> drop = {});
    // The same for a group of line fields refused as one value: their texts joined by between
    // (kPlusOrMinus for a value and its error).
    void RefusedGroup(std::initializer_list<const QLineEdit*> edits, const QString& between, std::string caption,
                      std::string why, std::string firstTelling = {});
    // The value of the group holding field was taken, or replaced by the user's own choice:
    // nothing of it is pending.
    void Stored(const QWidget* field);
    // The field is to show something else: its refused value goes, told as dropped.
    void LetGo(const QWidget* field);
    // Whether the field belongs to a refused value, which a new showing of the same record keeps.
    bool Holds(const QWidget* field) const;
    bool Empty() const { return pending_.empty(); }
    // A field shown from its record (text: what the record holds), unless it belongs to a
    // refused value and the record still holds what that was refused over: then it keeps what
    // it shows. A record that holds another value now replaces the refused one in every field
    // of its group, without a word: the user's own command set it.
    void Show(MaskedField& field, const QString& text);
    void Show(MemoField& field, const QString& text);
    // After the field's setter answered taken: the field is saved (no longer modified), or keeps
    // the refused text, pending with why. Answers taken.
    bool Answer(MaskedField& field, bool taken, std::string_view caption, std::string_view why);
    bool Answer(MemoField& field, bool taken, std::string_view caption, std::string_view why);
    // Every pending value named with its place and why, one after another (empty when none);
    // each counts as told from now on.
    std::string NamePending();
    // Forgets every pending value without a word (the user chose to let them go).
    void Drop();
    // The frame shows a record (a system by its key, a component or location also by its
    // address; none for nothing): when it is another than the last, the pending values go with
    // the last one, told as dropped. True when it is the same record.
    bool ShowRecord(zb::SystemKey system, const void* part = nullptr);

private:
    struct Pending {
        std::vector<const QWidget*> fields;
        QString value;
        std::string caption;
        std::string why;
        std::string firstTelling;
        std::string place;
        bool told;
        // Per field: what the record held as the value was refused (unknown: taken at the next
        // showing).
        std::vector<std::optional<QString>> heldOver;
        std::function<void()> drop;
    };
    std::vector<Pending>::iterator At(const QWidget* field);
    Pending* Find(const QWidget* field);
    const Pending* Find(const QWidget* field) const;
    // The record now holds another value than the one at was refused over (shownNow shows it):
    // every field of the group shows the record's, and nothing of it is pending.
    void Replace(std::vector<Pending>::iterator at, const QWidget* shownNow);
    void Changed() const;
    // The value at, no longer pending.
    Pending Take(std::vector<Pending>::iterator at);
    // The same, stored or replaced after all: a first telling of it still gathered is not told.
    Pending Forget(std::vector<Pending>::iterator at);
    static std::string DroppedText(const Pending& pending);
    // Lets go of these values: their drops run, then they are told as dropped (in one box).
    void TellDropped(std::vector<Pending>& lost);
    template <class Field>
    void ShowField(Field& field, const QString& text);
    template <class Field>
    bool AnswerField(Field& field, bool taken, std::string_view caption, std::string_view why);

    zb::Prompter& prompter_;
    std::function<std::string()> place_;
    UnstoredTelling ownTelling_;
    UnstoredTelling* telling_ = &ownTelling_;
    std::vector<Pending> pending_;
    zb::SystemKey system_ = zb::SystemKey::None;
    const void* part_ = nullptr;
};

// What the frames refuse and drop while it lives is gathered, to be told in one box (Tell): a
// value first met and dropped within it is told once, as dropped. Within another such gathering
// it gathers nothing itself: the outer one tells.
class ToldTogether {
public:
    explicit ToldTogether(UnstoredTelling& telling) : telling_(telling), outer_(telling.gathering != nullptr) {
        if (!outer_) telling_.gathering = this;
    }
    ~ToldTogether() { Release(); }
    ToldTogether(const ToldTogether&) = delete;
    ToldTogether& operator=(const ToldTogether&) = delete;
    // Tells what was gathered, once; the frames tell at once again from here on.
    void Tell(zb::Prompter& prompter);

    // A value first met, by the frame's fields and the group's key.
    void Refused(const UnstoredEdits* frame, const QWidget* key, const std::string& text);
    // A value dropped: told in place of its first telling when that was gathered here.
    void Dropped(const UnstoredEdits* frame, const QWidget* key, const std::string& text);
    // A value stored or replaced after all: its first telling, if gathered here, is not told.
    void Withdrawn(const UnstoredEdits* frame, const QWidget* key);

private:
    void Release() {
        if (outer_) return;
        telling_.gathering = nullptr;
        outer_ = true;
    }
    struct Told {
        const UnstoredEdits* frame;
        const QWidget* key;
        std::string text;
    };
    UnstoredTelling& telling_;
    std::vector<Told> told_;
    bool outer_;
};

// Runs act with what the frames refuse and drop meanwhile told in one box at its end, also when
// it fails.
void TellTogether(UnstoredTelling& telling, zb::Prompter& prompter, const std::function<void()>& act);

// The frames' refusals quiet while it lives (a save or a question that names them next).
class QuietUnstored {
public:
    explicit QuietUnstored(UnstoredTelling& telling) : telling_(telling), was_(telling.quiet) { telling_.quiet = true; }
    ~QuietUnstored() { telling_.quiet = was_; }
    QuietUnstored(const QuietUnstored&) = delete;
    QuietUnstored& operator=(const QuietUnstored&) = delete;

private:
    UnstoredTelling& telling_;
    bool was_;
};
