#pragma once
// What an edit frame's fields hold that the record they edit refused (a text the list file
// cannot hold, a fainter magnitude it would drop). Nothing typed is dropped without a word: each
// refused value stays in its field, told when it is first met (the field left, or a save of the
// frame) and again when it would be lost, as the frame lets go of its record to show another or
// none; a save of the list asks whether any is pending.
#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "zb_types.h"

class MaskedField;
class MemoField;
class QWidget;

namespace zb {
class Prompter;
}  // namespace zb

class UnstoredEdits {
public:
    // prompter must outlive this.
    explicit UnstoredEdits(zb::Prompter& prompter) : prompter_(prompter) {}

    // The message of a text the record refused: the field by its caption, and why.
    static std::string RefusedText(std::string_view caption, std::string_view why);
    // Several messages told in one box: message added to text after a blank line.
    static void Join(std::string& text, std::string_view message);

    // The frame starts saving its fields: what is told from now on is not told again when the
    // frame then lets go of its record.
    void BeginSave();
    // field's value (text, as shown) was refused with message: it stays pending, and is told
    // unless this same value was told before.
    void Refused(const QWidget* field, const QString& text, std::string message);
    // The field's value was taken, or replaced by the user's own choice: nothing of it is pending.
    void Stored(const QWidget* field);
    // The field is to show something else: its refused value goes, told once more unless the
    // frame's last save told it.
    void LetGo(const QWidget* field);
    // Whether the field holds a refused value, which a new showing of the same record keeps.
    bool Holds(const QWidget* field) const;
    // A field shown from its record, unless it holds a typed value the record refused.
    void Show(MaskedField& field, const QString& text);
    void Show(MemoField& field, const QString& text);
    // After the field's setter answered taken: the field is saved (no longer modified), or keeps
    // the refused text, pending with why. Answers taken.
    bool Answer(MaskedField& field, bool taken, std::string_view caption, std::string_view why);
    bool Answer(MemoField& field, bool taken, std::string_view caption, std::string_view why);
    // Every pending refusal's message, one after another; empty when none.
    std::string Text() const;
    // The frame shows a record (a system by its key, a component also by its address; none for
    // nothing): when it is another than the last, the pending values go with the last one, and
    // those not told since the frame's last save are told now. True when it is the same record.
    bool ShowRecord(zb::SystemKey system, const void* component = nullptr);

private:
    struct Pending {
        const QWidget* field;
        QString text;
        std::string message;
        bool told;
        bool toldSinceSave;
    };
    Pending* Find(const QWidget* field);
    template <class Field>
    void ShowField(Field& field, const QString& text);
    template <class Field>
    bool AnswerField(Field& field, bool taken, std::string_view caption, std::string_view why);

    zb::Prompter& prompter_;
    std::vector<Pending> pending_;
    zb::SystemKey system_ = zb::SystemKey::None;
    const void* component_ = nullptr;
};
