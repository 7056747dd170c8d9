#pragma once
// One edit field of an edit frame: its input mask, the keys it takes, its modified flag and the
// "exit" that writes its group back when the field is left.
//
// The frames' masks are written in a notation that is Qt's input-mask notation with "0" and
// "9" exchanged: "0" is a required digit and "9" an optional one. They are translated to Qt's
// here once. An exit is reported on every focus-out, also when the mask is not filled in (Qt sends
// no editingFinished then).
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

namespace zb {
class Prompter;
}

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// A mask of the frames' notation in Qt's: "0" and "9" exchanged, every other character as it is.
QString QtInputMask(std::string_view mask);

// A number shown in a number mask ("#", digits, ".", digits in Qt's notation): the integer
// part ends at the point, with no blank inside the number (zeros in required places and
// between a sign and the digits). Other masks, and texts whose digits do not fit, are returned as they are.
// Without fillRequired a text that would need such zeros is returned as it is.
QString AlignedForMask(const QString& qtMask, const QString& text, bool fillRequired = true);

// Never narrower than what shows the widest text of the pattern whole, in the edit's own font
// ("0" stands for the font's widest digit, "+" for its wider sign): a field too narrow scrolls
// its text and hides the first characters (a declination's sign, a parallax's hundreds).
void KeepWidestTextShown(QLineEdit* edit, const QString& pattern);

// Which typed character a field takes: position is where it would go (the first character
// that is not a mask literal at or after the cursor), text the field's text before it.
using KeyRule = std::function<bool(int position, QChar key, const QString& text)>;

namespace keyrules {
// Only the listed characters at the given positions; any character elsewhere.
KeyRule OnlyAt(std::initializer_list<std::pair<int, QString>> allowed);
// Digits and one "." (the decimal separator whatever the locale).
KeyRule UnsignedDecimal();
// Digits and at most one each of "+", "-" and ".".
KeyRule SignedDecimal();
// Digits only; the field's length limits how many.
KeyRule Digits();
}  // namespace keyrules

class MaskedField final : public QObject {
    Q_OBJECT
public:
    // Watches edit (not owned; the field is its child). mask in the frames' notation, or
    // empty for none; rule may be empty (every key taken). A number field (a mask with a
    // decimal point, or a decimal rule) takes a typed "," as its point.
    MaskedField(QLineEdit* edit, std::string_view mask = {}, KeyRule rule = {});

    // The field watching edit; null when it has none.
    static MaskedField* Of(const QWidget* edit);

    QLineEdit* Edit() const { return edit_; }
    QString Text() const;
    // Shows text without marking the field modified and without running change handlers; a
    // number is aligned in its mask.
    void Show(const QString& text);
    // What Show(text) puts in the field (a number aligned in its mask).
    QString ShownFor(const QString& text) const;
    // ShownFor the text last shown, unless the field's own value was saved since (the record
    // then holds what was typed, in its own form): what the record held as the field last
    // showed it.
    const std::optional<QString>& LastShown() const { return lastShown_; }
    // What was typed, aligned in its mask as Show does, but never given a digit it lacks
    // (done when the field is left).
    void Align();
    // What the user typed since the field was last shown or saved.
    bool Modified() const;
    // The typed value was saved (or needs no saving): no longer modified.
    void ClearModified();

signals:
    // The field lost the focus.
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int TypingPosition() const;
    // The text the rule judges a typed character against.
    QString TextTypedInto() const;

    QLineEdit* edit_;
    QString qtMask_;  // without the blank-character part
    KeyRule rule_;
    // A mask with a decimal point or a decimal rule: a typed "," is taken as ".".
    bool number_;
    std::optional<QString> lastShown_;
};

// A multi-line field of an edit frame: shown without marking it modified, and an exit when it
// is left modified. A memo left untouched writes nothing: what it shows may be older than the
// system or component now current.
class MemoField final : public QObject {
    Q_OBJECT
public:
    // Watches memo (not owned; this object is its child).
    explicit MemoField(QPlainTextEdit* memo);

    // The field watching memo; null when it has none.
    static MemoField* Of(const QWidget* memo);

    QPlainTextEdit* Memo() const { return memo_; }
    // Shows text (empty: clears) as unmodified.
    void Show(const QString& text);
    // As MaskedField's.
    QString ShownFor(const QString& text) const { return text; }
    const std::optional<QString>& LastShown() const { return lastShown_; }
    QString Text() const;
    bool Modified() const;
    // The typed text was saved (or needs no saving): no longer modified.
    void ClearModified();

signals:
    // The memo lost the focus with typed text not yet written back.
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* memo_;
    std::optional<QString> lastShown_;
};

// The modified flag Qt keeps for edits but not for a drop-down list or a check box: set by every
// change of the control's value while its signals are not blocked (a user's choice), cleared
// when the frame shows or saves the value.
class ChoiceModified final : public QObject {
    Q_OBJECT
public:
    // Watches the control (not owned; this object is its child); prompter, which must outlive
    // the control, shows what the guard catches.
    ChoiceModified(zb::Prompter& prompter, QComboBox* box);
    ChoiceModified(zb::Prompter& prompter, QAbstractButton* box);

    bool Modified() const { return modified_; }
    void ClearModified() { modified_ = false; }

private:
    bool modified_ = false;
};
