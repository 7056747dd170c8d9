#include "maskedfield.h"

#include <algorithm>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include "qtprompter.h"

QString QtInputMask(std::string_view mask) {
    QString qt;
    for (char c : mask) {
        qt += c == '0' ? QLatin1Char('9') : c == '9' ? QLatin1Char('0') : QLatin1Char(c);
    }
    return qt;
}

QString AlignedForMask(const QString& qtMask, const QString& text, bool fillRequired) {
    // Only number masks: an optional sign, digits, ".", digits.
    const qsizetype point = qtMask.indexOf(QLatin1Char('.'));
    if (point <= 0 || qtMask.count(QLatin1Char('.')) != 1) return text;
    const bool signed_ = qtMask[0] == QLatin1Char('#');
    for (qsizetype i = signed_ ? 1 : 0; i < qtMask.size(); ++i) {
        if (i != point && qtMask[i] != QLatin1Char('0') && qtMask[i] != QLatin1Char('9')) return text;
    }
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    QString sign;
    if (signed_ && !digits.isEmpty() && (digits[0] == QLatin1Char('+') || digits[0] == QLatin1Char('-'))) {
        sign = digits.left(1);
        digits.remove(0, 1);
    }
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? digits : digits.left(dot);
    const QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    for (const QString& part : {whole, fraction}) {
        for (QChar c : part) {
            if (!c.isDigit()) return text;
        }
    }
    // A field without a digit stays as it is: aligning must not make a number of it.
    if (whole.isEmpty() && fraction.isEmpty()) return text;
    const qsizetype first = signed_ ? 1 : 0;  // the first place of a digit
    const qsizetype fractionPlaces = qtMask.size() - point - 1;
    if (whole.size() > point - first || fraction.size() > fractionPlaces) return text;
    // The digits end at the point; the places before them are blank where the mask lets them
    // be, else zeros (required places, and after a sign), so no blank stands inside the number.
    QString aligned = signed_ ? (sign.isEmpty() ? QStringLiteral(" ") : sign) : QString();
    const qsizetype padding = point - first - whole.size();
    for (qsizetype i = 0; i < padding; ++i) {
        const bool zero = qtMask[first + i] == QLatin1Char('9') || !sign.isEmpty();
        if (zero && !fillRequired) return text;
        aligned += zero ? QLatin1Char('0') : QLatin1Char(' ');
    }
    aligned += whole + QLatin1Char('.') + fraction;
    return aligned + QString(fractionPlaces - fraction.size(), QLatin1Char(' '));
}

void KeepWidestTextShown(QLineEdit* edit, const QString& pattern) {
    const QFontMetrics metrics(edit->font());
    auto wider = [&metrics](QChar a, QChar b) {
        return metrics.horizontalAdvance(b) > metrics.horizontalAdvance(a) ? b : a;
    };
    QChar digit = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c) digit = wider(digit, QLatin1Char(c));
    const QChar sign = wider(QLatin1Char('+'), QLatin1Char('-'));
    QString widest = pattern;
    for (QChar& c : widest) {
        if (c == QLatin1Char('0')) c = digit;
        if (c == QLatin1Char('+')) c = sign;
    }
    // The line edit keeps 2 pixels inside its frame on each side and one for the cursor, and
    // lets a glyph's overhang in.
    const int text = metrics.horizontalAdvance(widest) + 2 * 2 + 1 + std::max(0, -metrics.minLeftBearing()) +
                     std::max(0, -metrics.minRightBearing());
    const QMargins margins = edit->textMargins();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, text, metrics.height());
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QSize outer = edit->style()->sizeFromContents(
        QStyle::CT_LineEdit, &option, QSize(text + margins.left() + margins.right(), metrics.height()), edit);
    edit->setMinimumWidth(std::max(edit->minimumWidth(), outer.width()));
}

namespace keyrules {

KeyRule OnlyAt(std::initializer_list<std::pair<int, QString>> allowed) {
    std::vector<std::pair<int, QString>> rules(allowed);
    return [rules](int position, QChar key, const QString&) {
        for (const auto& [at, keys] : rules) {
            if (at == position) return keys.contains(key);
        }
        return true;
    };
}

namespace {
// A type of its own, so that a field can tell a number's rule from the others.
struct DecimalKeys {
    bool withSign;
    bool operator()(int, QChar key, const QString& text) const {
        if (key.isDigit()) return true;
        for (QChar once : {QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('.')}) {
            if (key == once && (withSign || once == QLatin1Char('.'))) return !text.contains(once);
        }
        return false;
    }
};
}  // namespace

KeyRule UnsignedDecimal() { return DecimalKeys{false}; }

KeyRule SignedDecimal() { return DecimalKeys{true}; }

KeyRule Digits() {
    return [](int, QChar key, const QString&) { return key.isDigit(); };
}

}  // namespace keyrules

namespace {

// Qt mask characters that stand for an input position (the rest are literals).
bool IsInputCode(QChar c) { return QStringLiteral("AaNnXx90DdHhBb#").contains(c); }

}  // namespace

MaskedField::MaskedField(QLineEdit* edit, std::string_view mask, KeyRule rule)
    : QObject(edit),
      edit_(edit),
      qtMask_(QtInputMask(mask)),
      rule_(std::move(rule)),
      number_(qtMask_.contains(QLatin1Char('.')) || rule_.target<keyrules::DecimalKeys>() != nullptr) {
    if (!qtMask_.isEmpty()) edit_->setInputMask(qtMask_);
    edit_->installEventFilter(this);
}

MaskedField* MaskedField::Of(const QWidget* edit) {
    return edit == nullptr ? nullptr : edit->findChild<MaskedField*>(QString(), Qt::FindDirectChildrenOnly);
}

QString MaskedField::Text() const { return edit_->text(); }

QString MaskedField::ShownFor(const QString& text) const { return AlignedForMask(qtMask_, text); }

void MaskedField::Show(const QString& text) {
    const QSignalBlocker block(edit_);
    const QString shown = ShownFor(text);
    edit_->setText(shown);
    edit_->setModified(false);
    lastShown_ = shown;
}

void MaskedField::Align() {
    if (qtMask_.isEmpty()) return;
    // Typed text gets no digit it lacks: a mask left unfilled stays unfilled.
    const QString aligned = AlignedForMask(qtMask_, edit_->text(), false);
    if (aligned == edit_->displayText()) return;
    const QSignalBlocker block(edit_);
    const bool modified = edit_->isModified();
    edit_->setText(aligned);
    edit_->setModified(modified);
}

bool MaskedField::Modified() const { return edit_->isModified(); }

void MaskedField::ClearModified() {
    edit_->setModified(false);
    lastShown_.reset();
}

int MaskedField::TypingPosition() const {
    int position = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    if (qtMask_.isEmpty()) return position;
    // Typing on a literal (a blank or "." of the mask) goes to the next input position.
    int shown = 0;  // position in the shown text, skipping case switches and escapes
    for (int i = 0; i < qtMask_.size(); ++i) {
        QChar c = qtMask_[i];
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!')) continue;
        if (c == QLatin1Char('\\') && i + 1 < qtMask_.size()) {
            ++i;
            ++shown;
            continue;
        }
        if (shown >= position && IsInputCode(c)) return shown;
        ++shown;
    }
    return position;
}

QString MaskedField::TextTypedInto() const {
    // A typed character replaces the selection of a free field, so a "-" typed over a selected
    // "-12" is not a second sign; a masked field keeps its length and is checked as it is.
    QString text = edit_->text();
    if (qtMask_.isEmpty() && edit_->hasSelectedText()) text.remove(edit_->selectionStart(), edit_->selectedText().size());
    return text;
}

bool MaskedField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusOut) {
            // Another window taking the activation (a message box shown by the exit of the
            // field left just before) does not leave this field: its exit would ask again.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
                Align();
                emit exited();
            }
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Only typed characters are checked; editing and moving keys always pass.
            const bool typed = text.size() == 1 && text[0].isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (typed && number_ && text[0] == QLatin1Char(',')) {
                // A decimal comma is the point whatever the locale: sent on as the point's key,
                // it meets the rule and the mask's point (one point, the jump to it) as "." does.
                QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                                key->isAutoRepeat());
                QCoreApplication::sendEvent(edit_, &point);
                return true;
            }
            if (typed && rule_ && !rule_(TypingPosition(), text[0], TextTypedInto())) return true;  // dropped
        }
    }
    return QObject::eventFilter(watched, event);
}

MemoField::MemoField(QPlainTextEdit* memo) : QObject(memo), memo_(memo) { memo_->installEventFilter(this); }

MemoField* MemoField::Of(const QWidget* memo) {
    return memo == nullptr ? nullptr : memo->findChild<MemoField*>(QString(), Qt::FindDirectChildrenOnly);
}

void MemoField::Show(const QString& text) {
    memo_->setPlainText(text);
    ClearModified();
    lastShown_ = text;
}

QString MemoField::Text() const { return memo_->toPlainText(); }

bool MemoField::Modified() const { return memo_->document()->isModified(); }

void MemoField::ClearModified() {
    memo_->document()->setModified(false);
    lastShown_.reset();
}

bool MemoField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::FocusOut && Modified()) emit exited();
    return QObject::eventFilter(watched, event);
}

ChoiceModified::ChoiceModified(zb::Prompter& prompter, QComboBox* box) : QObject(box) {
    ConnectGuarded(prompter, box, &QComboBox::currentIndexChanged, this, [this] { modified_ = true; });
}

ChoiceModified::ChoiceModified(zb::Prompter& prompter, QAbstractButton* box) : QObject(box) {
    ConnectGuarded(prompter, box, &QAbstractButton::toggled, this, [this] { modified_ = true; });
}
