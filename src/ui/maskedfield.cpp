#include "maskedfield.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

QString QtInputMask(std::string_view mask) {
    QString qt;
    for (char c : mask) {
        qt += c == '0' ? QLatin1Char('9') : c == '9' ? QLatin1Char('0') : QLatin1Char(c);
    }
    return qt;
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

KeyRule UnsignedDecimal() {
    return [](int, QChar key, const QString& text) {
        if (key.isDigit()) return true;
        return key == QLatin1Char('.') && !text.contains(QLatin1Char('.'));
    };
}

KeyRule SignedDecimal() {
    return [](int, QChar key, const QString& text) {
        if (key.isDigit()) return true;
        for (QChar once : {QLatin1Char('+'), QLatin1Char('-'), QLatin1Char('.')}) {
            if (key == once) return !text.contains(once);
        }
        return false;
    };
}

KeyRule Digits() {
    return [](int, QChar key, const QString&) { return key.isDigit(); };
}

}  // namespace keyrules

namespace {

// Qt mask characters that stand for an input position (the rest are literals).
bool IsInputCode(QChar c) { return QStringLiteral("AaNnXx90DdHhBb#").contains(c); }

}  // namespace

MaskedField::MaskedField(QLineEdit* edit, std::string_view mask, KeyRule rule)
    : QObject(edit), edit_(edit), qtMask_(QtInputMask(mask)), rule_(std::move(rule)) {
    if (!qtMask_.isEmpty()) edit_->setInputMask(qtMask_);
    edit_->installEventFilter(this);
}

void MaskedField::Show(const QString& text) {
    const QSignalBlocker block(edit_);
    edit_->setText(text);
    edit_->setModified(false);
}

bool MaskedField::Modified() const { return edit_->isModified(); }

void MaskedField::ClearModified() { edit_->setModified(false); }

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
            emit exited();
        } else if (event->type() == QEvent::KeyPress && rule_) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Only typed characters are checked; editing and moving keys always pass.
            const bool typed = text.size() == 1 && text[0].isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (typed && !rule_(TypingPosition(), text[0], TextTypedInto())) return true;  // dropped
        }
    }
    return QObject::eventFilter(watched, event);
}
